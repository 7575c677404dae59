// The program's thin layer over the mouse driver and keyboard: hide while
// drawing, ask for presses/releases since last asked, hit-test rectangles,
// drop pending clicks, wait for a key or a button.
#pragma once
#include <cstdint>

enum ButtonCode : int16_t { BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_EITHER = 2 };

// The click that closed the last box, dialog or menu.
struct ClosedMark {
    bool active = false;
    int x = 0, y = 0;
    uint32_t ticks = 0;  // when that click was let go
    uint32_t generation = 0;
};

// What the program keeps about the mouse; it lives in the toolkit's context
// (ui/ui_context.h).
struct MouseState {
    int16_t last_button = -1;  // see mouse_last_button
    bool present = false;
    ClosedMark closed;
};

// The button that satisfied the last press or release query: -1, 0 or 1.
int16_t mouse_last_button();
bool mouse_is_present();

bool mouse_init();
void mouse_hide();
void mouse_show();
void mouse_position(int16_t& x, int16_t& y);
void mouse_set_position(int16_t x, int16_t y);
// A press that lands where a box, dialog or menu just closed, within the
// double-click time, is the second half of the click that closed it: it is
// dropped, so it never reaches what lay under the closed window.
bool mouse_pressed(int16_t button);
bool mouse_released(int16_t button);
bool in_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x, int16_t y);
void mouse_flush();
bool mouse_button_down(int16_t button);
// Wheel steps since last asked; positive is down (towards the user).
int16_t mouse_wheel_steps();

constexpr uint32_t DOUBLE_CLICK_MS = 400;
constexpr int16_t DOUBLE_CLICK_SLOP = 4;  // pixels a hand may drift between the two clicks
// Called by whatever closes a box, dialog, pull-down or pop-up list: marks
// the place and time of the click that closed it (none when that click is
// older than the double-click time, as after a key).
void mouse_note_closed();
// Forgets the mark (tests, and a fresh start).
void mouse_forget_closed();
// One look at keyboard and buttons: key NO_KEY = no key; event -1 = nothing.
void poll_input(int16_t button, int16_t& event, uint8_t& key);
void wait_input(int16_t button, int16_t& event, uint8_t& key);
// Read and drop every waiting key.
void flush_keyboard();
