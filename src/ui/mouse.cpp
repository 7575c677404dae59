// The program's thin layer over the mouse driver and the key buffer.
#include "ui/mouse.h"

#include "platform/platform.h"
#include "ui/input_driver.h"
#include "ui/ui_context.h"

namespace {

constexpr int16_t NO_EVENT = -1;

int distance(int a, int b) { return a > b ? a - b : b - a; }

// Whether the press just counted is the second click of the one that closed
// a window. The mark is used once: a third click goes through.
bool second_click_of_close(int button) {
    if (!g_ui.mouse.closed.active || button != BUTTON_LEFT) return false;
    int x, y;
    uint32_t t;
    // A mark from before a driver reset (a fresh start) means nothing.
    if (g_ui.mouse.closed.generation != drv_generation()) g_ui.mouse.closed.active = false;
    drv_last_press(button, x, y, t);
    if (!g_ui.mouse.closed.active) return false;
    const bool soon = t >= g_ui.mouse.closed.ticks && t - g_ui.mouse.closed.ticks <= DOUBLE_CLICK_MS;
    const bool same_place = distance(x, g_ui.mouse.closed.x) <= DOUBLE_CLICK_SLOP && distance(y, g_ui.mouse.closed.y) <= DOUBLE_CLICK_SLOP;
    g_ui.mouse.closed.active = false;
    return soon && same_place;
}

// One rule for presses and releases: left first; with "either" a pending
// right count is left alone when the left one answers.
int take_count(bool presses, int button) {
    if (!presses) return drv_button_releases(button);
    const int n = drv_button_presses(button);
    if (n > 0 && second_click_of_close(button)) return n - 1;
    return n;
}

bool query_button(int16_t button, bool presses) {
    int16_t& last_button = g_ui.mouse.last_button;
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
    mouse_forget_closed();
    g_ui.mouse.present = true;
    drv_mouse_set_position(0, 0);
    drv_mouse_show();
    return true;
}

int16_t mouse_last_button() { return g_ui.mouse.last_button; }

bool mouse_is_present() { return g_ui.mouse.present; }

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

bool mouse_button_down(int16_t button) { return drv_button_down(button); }

int16_t mouse_wheel_steps() { return static_cast<int16_t>(drv_wheel_steps()); }

void mouse_note_closed() {
    // Closed by a key, or long after the click: no double-click to catch.
    int x, y;
    uint32_t t;
    g_ui.mouse.closed = ClosedMark{};
    if (!drv_last_release(BUTTON_LEFT, x, y, t) || platform_ticks() - t > DOUBLE_CLICK_MS ||
        drv_key_after_release(BUTTON_LEFT))
        return;
    g_ui.mouse.closed = ClosedMark{true, x, y, t, drv_generation()};
}

void mouse_forget_closed() { g_ui.mouse.closed = ClosedMark{}; }

void poll_input(int16_t button, int16_t& event, uint8_t& key) {
    key = NO_KEY;
    event = 0;
    if (key_waiting()) {
        key = read_key();
        return;
    }
    if (mouse_pressed(button)) {
        event = g_ui.mouse.last_button;
    } else {
        mouse_released(button);
        event = g_ui.mouse.last_button;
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
