// Shared between the graphics layer's own files; nobody else includes it.
#pragma once
#include <vector>

namespace gfx {

struct Point {
    int x, y;
};

// The pixels of a Bresenham line, ends included, in order from the first
// point; the same pixels whichever end is given first.
void line_pixels(int x1, int y1, int x2, int y2, std::vector<Point>& out);

// Starts a new primitive: within one primitive each screen pixel is written
// at most once, so an exclusive-or primitive drawn twice restores the screen.
void begin_primitive();
// Writes one viewport-relative pixel of the current primitive, clipped.
void plot(int x, int y, int colour, bool exclusive_or);
// The run x1..x2 (x1 <= x2) of viewport row y in screen pixels, cut to the
// viewport (when clipping) and the screen; false when nothing is left.
bool clip_row(int x1, int x2, int y, int& ay, int& ax1, int& ax2);
// plot for the run x1..x2 (x1 <= x2) of row y, clipped once.
void plot_row(int x1, int x2, int y, int colour, bool exclusive_or);
// plot for the run y1..y2 (y1 <= y2) of column x, clipped once.
void plot_column(int x, int y1, int y2, int colour, bool exclusive_or);

// Text settings back to face 0, size 1, horizontal, left/top.
void reset_text_state();

}  // namespace gfx
