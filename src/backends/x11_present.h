// The picture drawn straight into the X window, a band of rows at a time.
// SDL's window surface is a 32-bit copy of the whole window (4.8 MB at twice
// the picture's size) kept for the whole run; the band is 128 KB.
#pragma once
#include <cstdint>

struct SDL_Window;

// False where this cannot be used (not on X, or a visual other than 8-bit
// channels in 32-bit pixels): the window surface presents then.
bool x11_present_open(SDL_Window* window);
// `talk_to_server` is false once the display is gone.
void x11_present_close(bool talk_to_server);
// The pixel value of a colour in the window's visual.
uint32_t x11_pixel(uint8_t r, uint8_t g, uint8_t b);
// Room for up to `rows` rows of `w` pixels, `rows` lowered to what the band
// holds (at least one). Valid until the next call.
uint32_t* x11_band(int w, int& rows);
// Sends the band's first `rows` rows of `w` pixels to the window at (x, y).
void x11_put_band(int x, int y, int w, int rows);
void x11_fill_black(int x, int y, int w, int h);
// Hands what was sent to the server now.
void x11_flush();
