// The mouse and keyboard driver: state fed by the back end between polls,
// read by the program through the drv_* and key functions.
//
// Waiting rule: every query first pumps without waiting; only when that
// query then finds nothing new does it pump once more allowing a short wait
// and look again. A busy loop (events arriving) never sleeps, an idle
// polling loop sleeps a few milliseconds per query instead of spinning.
#include "ui/input_driver.h"

#include "platform/end_request.h"
#include "platform/platform.h"

namespace {
// Every wait of the program passes here, so an end asked for from outside
// is noticed in whatever loop the program is in.
void pump(bool may_wait) {
    platform_pump(may_wait);
    throw_if_end_requested();
}
}  // namespace

namespace {

constexpr int MAX_X = 639;
constexpr int MAX_Y = 479;
constexpr int BUTTONS = 2;
// Room for a good burst of typing; the ring drops keys when full, as the
// BIOS buffer did.
constexpr int KEY_BUFFER_SIZE = 256;
constexpr int POINTER_HIDDEN_AT_START = -1;

struct DriverState {
    int x = 0, y = 0;
    bool down[BUTTONS] = {false, false};
    int presses[BUTTONS] = {0, 0};
    int releases[BUTTONS] = {0, 0};
    uint8_t keys[KEY_BUFFER_SIZE] = {};
    bool repeated[KEY_BUFFER_SIZE] = {};  // per byte: from auto-repeat
    bool last_read_repeated = false;
    int key_head = 0;   // next byte to read
    int key_count = 0;  // bytes waiting
    int visibility = POINTER_HIDDEN_AT_START;  // visible at 0
    bool close_requested = false;
    // Where and when each button last went down ([0]) and up ([1]).
    int edge_x[2][BUTTONS] = {}, edge_y[2][BUTTONS] = {};
    uint32_t edge_ticks[2][BUTTONS] = {};
    bool edge_seen[2][BUTTONS] = {};
    // Order of arrival: each button edge and key takes the next number.
    uint64_t arrivals = 0;
    uint64_t edge_arrival[2][BUTTONS] = {};
    uint64_t last_key_arrival = 0;
    int wheel = 0;
    bool visible_reported = false;  // what drv_pointer_changed_take last said
    // Last position handed to the program, to tell whether a query found
    // anything new.
    int reported_x = -1, reported_y = -1;
};

DriverState g_drv;

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool valid_button(int button) { return button >= 0 && button < BUTTONS; }

bool key_room(int bytes) { return g_drv.key_count + bytes <= KEY_BUFFER_SIZE; }

void push_key(uint8_t code, bool repeat) {
    g_drv.last_key_arrival = ++g_drv.arrivals;
    const int slot = (g_drv.key_head + g_drv.key_count) % KEY_BUFFER_SIZE;
    g_drv.keys[slot] = code;
    g_drv.repeated[slot] = repeat;
    ++g_drv.key_count;
}

}  // namespace

// --- fed by the back end ---------------------------------------------------

void input_feed_motion(int x, int y) {
    g_drv.x = clamp(x, 0, MAX_X);
    g_drv.y = clamp(y, 0, MAX_Y);
}

void input_feed_button(int button, bool down) {
    if (!valid_button(button)) return;
    // Counts follow transitions: a held button adds nothing.
    if (down != g_drv.down[button]) {
        ++(down ? g_drv.presses : g_drv.releases)[button];
        const int e = down ? 0 : 1;
        g_drv.edge_x[e][button] = g_drv.x;
        g_drv.edge_y[e][button] = g_drv.y;
        g_drv.edge_ticks[e][button] = platform_ticks();
        g_drv.edge_seen[e][button] = true;
        g_drv.edge_arrival[e][button] = ++g_drv.arrivals;
    }
    g_drv.down[button] = down;
}

void input_feed_key(uint8_t code, bool repeat) {
    if (key_room(1)) push_key(code, repeat);
}

void input_feed_extended_key(uint8_t scan, bool repeat) {
    // Both bytes or neither, so the buffer never holds half a key.
    if (!key_room(2)) return;
    push_key(0, repeat);
    push_key(scan, repeat);
}

void input_feed_text_char(const std::string& bytes, bool repeat) {
    // A field never sees half a character.
    if (!key_room(int(bytes.size()))) return;
    for (char b : bytes) push_key(static_cast<uint8_t>(b), repeat);
}

void input_feed_close_request() { g_drv.close_requested = true; }

void input_feed_wheel(int steps) { g_drv.wheel += steps; }

void input_feed_focus_lost() {
    for (int b = 0; b < BUTTONS; ++b) input_feed_button(b, false);
}

// --- read by the program ---------------------------------------------------

void drv_mouse_reset() {
    for (int b = 0; b < BUTTONS; ++b) {
        g_drv.presses[b] = 0;
        g_drv.releases[b] = 0;
    }
    g_drv.wheel = 0;
    g_drv.visibility = POINTER_HIDDEN_AT_START;
}

void drv_mouse_show() {
    if (g_drv.visibility < 0) ++g_drv.visibility;
}

void drv_mouse_hide() { --g_drv.visibility; }

bool drv_mouse_visible() { return g_drv.visibility >= 0; }

int drv_mouse_hide_depth() { return -g_drv.visibility; }

void drv_mouse_position(int& x, int& y) {
    pump(false);
    if (g_drv.x == g_drv.reported_x && g_drv.y == g_drv.reported_y) pump(true);
    x = g_drv.reported_x = g_drv.x;
    y = g_drv.reported_y = g_drv.y;
}

void drv_mouse_set_position(int x, int y) {
    input_feed_motion(x, y);
    platform_warp_pointer(g_drv.x, g_drv.y);
}

bool drv_button_down(int button) { return valid_button(button) && g_drv.down[button]; }

namespace {

// Reads and clears one of the two count tables, pumping as described above.
int take_count(int (&counts)[BUTTONS], int button) {
    if (!valid_button(button)) return 0;
    pump(false);
    if (counts[button] == 0) pump(true);
    int n = counts[button];
    counts[button] = 0;
    return n;
}

}  // namespace

int drv_button_presses(int button) { return take_count(g_drv.presses, button); }

int drv_button_releases(int button) { return take_count(g_drv.releases, button); }

namespace {
bool last_edge(int e, int button, int& x, int& y, uint32_t& ticks) {
    if (!valid_button(button)) return false;
    x = g_drv.edge_x[e][button];
    y = g_drv.edge_y[e][button];
    ticks = g_drv.edge_ticks[e][button];
    return g_drv.edge_seen[e][button];
}
}  // namespace

bool drv_last_press(int button, int& x, int& y, uint32_t& ticks) { return last_edge(0, button, x, y, ticks); }

bool drv_last_release(int button, int& x, int& y, uint32_t& ticks) { return last_edge(1, button, x, y, ticks); }

bool drv_key_after_release(int button) {
    return valid_button(button) && g_drv.last_key_arrival > g_drv.edge_arrival[1][button];
}

int drv_wheel_steps() {
    // Asked beside the button and key queries, which already pump.
    const int n = g_drv.wheel;
    g_drv.wheel = 0;
    return n;
}

bool key_waiting() {
    pump(false);
    if (g_drv.key_count == 0) pump(true);
    return g_drv.key_count > 0;
}

uint8_t read_key() {
    pump(false);
    while (g_drv.key_count == 0) pump(true);
    uint8_t code = g_drv.keys[g_drv.key_head];
    g_drv.last_read_repeated = g_drv.repeated[g_drv.key_head];
    g_drv.key_head = (g_drv.key_head + 1) % KEY_BUFFER_SIZE;
    --g_drv.key_count;
    return code;
}

bool last_key_repeated() { return g_drv.last_read_repeated; }

bool take_close_request() {
    bool requested = g_drv.close_requested;
    g_drv.close_requested = false;
    return requested;
}

bool drv_pointer_changed_take() {
    bool visible = drv_mouse_visible();
    bool changed = visible != g_drv.visible_reported;
    g_drv.visible_reported = visible;
    return changed;
}

namespace {
uint32_t g_generation = 0;
}

void input_driver_reset_all() {
    g_drv = DriverState{};
    ++g_generation;
}

uint32_t drv_generation() { return g_generation; }
