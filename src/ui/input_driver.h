// The mouse and keyboard "driver": what a DOS mouse driver and the BIOS key
// buffer did. Back ends feed it raw events; the program reads counts that
// accumulate between its polls, so no click is ever lost.
#pragma once
#include <cstdint>
#include <string>

// Key codes of the key buffer. Plain keys arrive as their character code;
// extended keys as 0 followed by one of the scan codes below.
// Ctrl with a letter arrives as its control character (Ctrl+A = 1 ...
// Ctrl+Z = 26); the back ends send Ctrl+Shift+Z as Ctrl+Y, the two
// spellings of Redo.
enum KeyCode : uint8_t {
    KEY_CTRL_A = 1, KEY_CTRL_C = 3, KEY_CTRL_E = 5, KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_ENTER = 13,
    KEY_CTRL_N = 14, KEY_CTRL_O = 15, KEY_CTRL_Q = 17, KEY_CTRL_S = 19, KEY_CTRL_V = 22, KEY_CTRL_X = 24,
    KEY_CTRL_Y = 25, KEY_CTRL_Z = 26, KEY_ESCAPE = 27
};
// A reader's "no key was read": never a byte of the key buffer.
constexpr uint8_t NO_KEY = 254;
// The letter of a control character: 'A' for Ctrl+A.
constexpr char ctrl_letter(uint8_t code) { return static_cast<char>('A' + code - KEY_CTRL_A); }
enum ScanCode : uint8_t {
    SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63,
    SCAN_F6 = 64, SCAN_F7 = 65, SCAN_F8 = 66, SCAN_F9 = 67, SCAN_F10 = 68,
    SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77,
    SCAN_END = 79, SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INSERT = 82, SCAN_DELETE = 83
};

// --- fed by the back end ---------------------------------------------------
void input_feed_motion(int x, int y);        // program coordinates, clamped
void input_feed_button(int button, bool down); // 0 left, 1 right
// `repeat`: the key is held and this press is the keyboard's auto-repeat.
void input_feed_key(uint8_t code, bool repeat = false);          // one byte of the key buffer
void input_feed_extended_key(uint8_t scan, bool repeat = false); // pushes 0 then the scan code
// A typed character given as its UTF-8 bytes: all of them or none.
void input_feed_text_char(const std::string& bytes, bool repeat = false);
void input_feed_close_request();             // the window's close box
void input_feed_wheel(int steps);            // positive = towards the user (down)
// The window lost the keyboard and mouse: a held button will never report
// its release to us, so it counts as released now.
void input_feed_focus_lost();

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

// Where and when (platform ticks) the button was last pressed; false when
// it never was.
bool drv_last_press(int button, int& x, int& y, uint32_t& ticks);
bool drv_last_release(int button, int& x, int& y, uint32_t& ticks);
// A key came after the button's last release.
bool drv_key_after_release(int button);
// Wheel steps since last read (positive = down); reading clears them. It
// does not pump: a loop asks it beside the button or key queries.
int drv_wheel_steps();

bool key_waiting();
uint8_t read_key();  // waits for a key when none is there
// Whether the byte read_key() returned last came from a held key's
// auto-repeat (both bytes of an extended key carry the same flag).
bool last_key_repeated();

// True once after the user asked to close the window.
bool take_close_request();

// Marks the pointer state changed so the next pump re-presents.
bool drv_pointer_changed_take();

// Back to the power-on state (tests use it between scenarios).
void input_driver_reset_all();
// Counts input_driver_reset_all calls, so records kept above the driver
// can tell they belong to an earlier run.
uint32_t drv_generation();
