#include "ui/frames.h"

#include "ui/graphics.h"

namespace {

// Top and left edges in one colour, right and bottom in the other (drawn
// last, so they own the corners); the drawing colour is left as it was.
void draw_bevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int top_left, int bottom_right) {
    int old = get_colour();
    set_colour(top_left);
    line(x1, y1, x2, y1);
    line(x1, y1, x1, y2);
    set_colour(bottom_right);
    line(x2, y1, x2, y2);
    line(x1, y2, x2, y2);
    set_colour(old);
}

}  // namespace

void draw_raised_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    draw_bevel(x1, y1, x2, y2, WHITE, BLACK);
}

void draw_sunken_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    draw_bevel(x1, y1, x2, y2, BLACK, WHITE);
}
