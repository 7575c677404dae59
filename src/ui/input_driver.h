// The mouse and keyboard "driver": what a DOS mouse driver and the BIOS key
// buffer did. Back ends feed it raw events; the program reads counts that
// accumulate between its polls, so no click is ever lost.
#pragma once
#include <cstdint>

// --- fed by the back end ---------------------------------------------------
void input_feed_motion(int x, int y);        // program coordinates, clamped
void input_feed_button(int button, bool down); // 0 left, 1 right
void input_feed_key(uint8_t code);           // one byte of the key buffer
void input_feed_extended_key(uint8_t scan);  // pushes 0 then the scan code
void input_feed_close_request();             // the window's close box

// --- read by the program ---------------------------------------------------
// Driver reset: clears every pending press/release count and hides the
// pointer (the driver's visibility counter goes back to -1).
void drv_mouse_reset();
void drv_mouse_show();   // counter += 1, never above 0 (visible at 0)
void drv_mouse_hide();   // counter -= 1
bool drv_mouse_visible();
int drv_mouse_hide_depth(); // 0 when visible, n when n shows are needed
void drv_mouse_position(int& x, int& y);
void drv_mouse_set_position(int x, int y);
bool drv_button_down(int button);
// Count of presses / releases since last read; reading clears that count.
int drv_button_presses(int button);
int drv_button_releases(int button);

bool key_waiting();
uint8_t read_key();  // waits for a key when none is there

// True once after the user asked to close the window.
bool take_close_request();

// Marks the pointer state changed so the next pump re-presents.
bool drv_pointer_changed_take();

// Back to the power-on state (tests use it between scenarios).
void input_driver_reset_all();
