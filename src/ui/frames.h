// Bevelled frames, the toolkit's raised and sunken edges for buttons,
// panels and widgets.
#pragma once
#include <cstdint>

// Both leave the drawing colour unchanged.
void draw_raised_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void draw_sunken_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
