// Where the 640x480 picture sits in a window of any size, and which picture
// pixel a window pixel shows. Pure arithmetic, so the back end's mapping can
// be tested without a window.
#pragma once

struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;  // the picture's rectangle in the window
};

// Largest whole scale that fits, centred; a window smaller than the picture
// (a tiny full-screen display) gets it shrunk to fit, aspect kept.
Letterbox fit_letterbox(int window_w, int window_h);

// The picture pixel under window pixel (wx, wy). Points in the black border
// around the picture are clamped to the nearest edge pixel, and the answer
// is false for them: a press there must not act on that edge.
bool window_to_picture(const Letterbox& box, int wx, int wy, int& x, int& y);

// The window pixel at the centre of picture pixel (x, y).
void picture_to_window(const Letterbox& box, int x, int y, int& wx, int& wy);
