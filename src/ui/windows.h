// The window manager: framed, filled rectangles over the editor screen.
// Opening a window saves the screen under it; closing puts it back, newest
// first, so a dialog never has to repaint what it covered.
#pragma once
#include <cstdint>
#include <vector>

// Deeper than the program ever nests; an 11th window counts as no room.
constexpr int WINDOW_STACK_SIZE = 10;

struct WindowRecord {
    int16_t x1, y1, x2, y2;  // corners included
    int16_t line_style;      // 0 = solid
    int16_t border_colour;
    int16_t fill_pattern;    // 1 = solid
    int16_t fill_colour;
    std::vector<uint8_t> saved_image;  // the screen under x1..x2 x y1..y2
    int16_t saved_x, saved_y;          // where the image goes back
};

// The stack itself and its memory limit live in the toolkit's context
// (ui/ui_context.h).

void init_windows();
// The caller hides the pointer around open and close; the window manager
// does not touch it. Leaves colour = border_colour, the line style and the
// fill as set for the window. A window that cannot save its background (or
// an 11th window) ends the program with "Out Of Memory in Window Manager".
void open_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t line_style,
                 int16_t border_colour, int16_t fill_pattern, int16_t fill_colour);
// Puts the newest window's background back; does nothing with none open.
void close_window();
int window_depth();
// The newest window; nullptr with none open.
const WindowRecord* top_window();
