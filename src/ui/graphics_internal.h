// Shared between the graphics layer's own files; nobody else includes it.
#pragma once

namespace gfx {

// Starts a new primitive: within one primitive each screen pixel is written
// at most once, so an exclusive-or primitive drawn twice restores the screen.
void begin_primitive();
// Writes one viewport-relative pixel of the current primitive, clipped.
void plot(int x, int y, int colour, bool exclusive_or);
// A one-pixel solid line of the current primitive (Bresenham, ends included).
void plain_line(int x1, int y1, int x2, int y2, int colour, bool exclusive_or);

// Text settings back to face 0, size 1, horizontal, left/top.
void reset_text_state();

}  // namespace gfx
