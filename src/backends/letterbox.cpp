/*
 * Places a picture in a window at the largest whole scale that fits, or shrunk with its aspect
 * kept, and centres it.
 */
#include "backends/letterbox.h"

#include <algorithm>

Letterbox fit_letterbox(int win_w, int win_h, int pic_w, int pic_h) {
    win_w = std::max(win_w, 1);
    win_h = std::max(win_h, 1);
    Letterbox l;
    const int scale = std::min(win_w / pic_w, win_h / pic_h);
    if (scale >= 1) {
        l.w = pic_w * scale;
        l.h = pic_h * scale;
    } else if (win_w * pic_h <= win_h * pic_w) {
        l.w = win_w;
        l.h = std::max(win_w * pic_h / pic_w, 1);
    } else {
        l.h = win_h;
        l.w = std::max(win_h * pic_w / pic_h, 1);
    }
    l.x = (win_w - l.w) / 2;
    l.y = (win_h - l.h) / 2;
    return l;
}
