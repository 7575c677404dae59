/*
 * Maps between the SCREEN_W x SCREEN_H picture and a window of any size through one Letterbox
 * rectangle, which fit_letterbox computes and both converters read.
 */
#include "ui/letterbox.h"

#include <algorithm>

#include "ui/graphics.h"

Letterbox fit_letterbox(int window_w, int window_h) {
    Letterbox b;
    const int scale = std::min(window_w / SCREEN_W, window_h / SCREEN_H);
    if (scale >= 1) {
        b.w = SCREEN_W * scale;
        b.h = SCREEN_H * scale;
    } else if (window_w * SCREEN_H <= window_h * SCREEN_W) {
        b.w = std::max(window_w, 1);
        b.h = std::max(window_w * SCREEN_H / SCREEN_W, 1);
    } else {
        b.h = std::max(window_h, 1);
        b.w = std::max(window_h * SCREEN_W / SCREEN_H, 1);
    }
    b.x = (window_w - b.w) / 2;
    b.y = (window_h - b.h) / 2;
    return b;
}

bool window_to_picture(const Letterbox& box, int wx, int wy, int& x, int& y) {
    const int dx = wx - box.x, dy = wy - box.y;
    const bool inside = dx >= 0 && dx < box.w && dy >= 0 && dy < box.h;
    // Divided only inside: a negative offset would round towards zero.
    x = std::clamp(dx, 0, box.w - 1) * SCREEN_W / box.w;
    y = std::clamp(dy, 0, box.h - 1) * SCREEN_H / box.h;
    return inside;
}

void picture_to_window(const Letterbox& box, int x, int y, int& wx, int& wy) {
    // Adding half a box width rounds to the pixel's centre: with box.w 1280, x 3 gives box.x +
    // (3840 + 640) / 640 = box.x + 7.
    wx = box.x + (x * box.w + box.w / 2) / SCREEN_W;
    wy = box.y + (y * box.h + box.h / 2) / SCREEN_H;
}
