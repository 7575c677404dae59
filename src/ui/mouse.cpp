// The program's thin layer over the mouse driver and the key buffer.
#include "ui/mouse.h"

#include "ui/input_driver.h"

int16_t last_button = -1;
bool mouse_present = false;

namespace {

constexpr uint8_t NO_KEY = 254;
constexpr int16_t NO_EVENT = -1;

// One rule for presses and releases: left first; with "either" a pending
// right count is left alone when the left one answers.
int take_count(bool presses, int button) {
    return presses ? drv_button_presses(button) : drv_button_releases(button);
}

bool query_button(int16_t button, bool presses) {
    last_button = -1;
    if (button == BUTTON_LEFT || button == BUTTON_EITHER) {
        if (take_count(presses, BUTTON_LEFT) != 0) {
            last_button = BUTTON_LEFT;
            return true;
        }
    }
    if (button == BUTTON_RIGHT || button == BUTTON_EITHER) {
        if (take_count(presses, BUTTON_RIGHT) != 0) {
            last_button = BUTTON_RIGHT;
            return true;
        }
    }
    return false;
}

}  // namespace

bool mouse_init() {
    // The driver is ours and always there; the reset is what detection did.
    drv_mouse_reset();
    mouse_present = true;
    drv_mouse_set_position(0, 0);
    drv_mouse_show();
    return true;
}

void mouse_hide() { drv_mouse_hide(); }

void mouse_show() { drv_mouse_show(); }

void mouse_position(int16_t& x, int16_t& y) {
    int px, py;
    drv_mouse_position(px, py);
    x = static_cast<int16_t>(px);
    y = static_cast<int16_t>(py);
}

void mouse_set_position(int16_t x, int16_t y) { drv_mouse_set_position(x, y); }

bool mouse_pressed(int16_t button) { return query_button(button, true); }

bool mouse_released(int16_t button) { return query_button(button, false); }

bool in_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x, int16_t y) {
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void mouse_flush() {
    int16_t x, y;
    mouse_position(x, y);
    drv_mouse_reset();
    mouse_set_position(x, y);
    drv_mouse_show();
}

void poll_input(int16_t button, int16_t& event, uint8_t& key) {
    key = NO_KEY;
    event = 0;
    if (key_waiting()) {
        key = read_key();
        return;
    }
    if (mouse_pressed(button)) {
        event = last_button;
    } else {
        mouse_released(button);
        event = last_button;
    }
}

void wait_input(int16_t button, int16_t& event, uint8_t& key) {
    do {
        poll_input(button, event, key);
    } while (event == NO_EVENT && key == NO_KEY);
}

void flush_keyboard() {
    while (key_waiting()) read_key();
}
