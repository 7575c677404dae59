// Where the 640x480 picture goes inside a window of any size: the largest
// whole scale that fits, centred with black borders; a window smaller than
// the picture (a tiny full-screen display) gets it shrunk, aspect kept.
// Plain arithmetic, so the window's real size can be fed in at every present.
#pragma once

struct Letterbox {
    int x = 0, y = 0;  // top left of the picture in the window
    int w = 0, h = 0;  // its size in window pixels
};

Letterbox fit_letterbox(int win_w, int win_h, int pic_w, int pic_h);
