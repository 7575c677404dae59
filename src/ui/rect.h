// A screen rectangle, corners included, like every hit test of the toolkit.
#pragma once
#include <cstdint>

struct Rect {
    int16_t x1, y1, x2, y2;
};

constexpr bool rect_hit(const Rect& r, int16_t x, int16_t y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}
