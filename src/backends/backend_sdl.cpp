// The real machine: an SDL2 window showing the 640x480 framebuffer scaled
// by a whole number, the system cursor as the mouse pointer, SDL keyboard
// events turned into PC key codes, and an SDL audio device pulling
// audio_mix().
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "backends/signal_waker.h"
#include "backends/window_icon.h"
#include "backends/x11_geometry.h"
#include "backends/x11_present.h"
#include "backends/xlib_watch.h"
#include "playback/audio.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/letterbox.h"
#include "platform/end_request.h"
#include "platform/platform.h"
#include "platform/utf8_text.h"

namespace {

constexpr const char* WINDOW_TITLE = "DavaDez";
constexpr const char* INVISIBLE_VIDEO_DRIVERS[] = {"offscreen", "dummy"};
constexpr int PREFERRED_SCALE = 2;
// Room left for the window frame and title bar when deciding whether the
// desktop takes the preferred scale.
constexpr int DECORATION_MARGIN = 32;
// An idle query waits this long for an event (any event ends the wait at
// once, so input is never late). After a quiet spell the wait grows: each
// wake-up costs SDL a handful of system calls, and an editor left alone
// should cost nothing. Only loops that watch the clock see the coarser step.
// Right after input the program is usually in the middle of acting on it,
// asking several more questions before it draws: those waits stay short so
// that the answer is on screen within a frame.
constexpr int BUSY_WAIT_MS = 1;
constexpr uint32_t BUSY_FOR_MS = 100;
// Just after a press or a key the program acts on it at once: no waiting.
constexpr uint32_t ACTING_FOR_MS = 20;
constexpr int IDLE_WAIT_MS = 8;
constexpr int QUIET_WAIT_MS = 20;
constexpr uint32_t QUIET_AFTER_MS = 1000;
// A busy program presents at most this often; an idle one at once.
constexpr uint32_t PRESENT_INTERVAL_MS = 10;
constexpr int AUDIO_CHANNELS = 2;
constexpr int BYTES_PER_FRAME = AUDIO_CHANNELS * static_cast<int>(sizeof(int16_t));

using Layout = Letterbox;  // the frame within the window

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;  // 8-bit paletted copy of g_framebuffer
    SDL_Surface* converted = nullptr;  // the frame in a window surface's format other than 32-bit
    // Presenting through x11_present.h, with no window surface.
    bool x11_direct = false;
    Layout layout{0, 0, SCREEN_W, SCREEN_H};
    int window_w = 0, window_h = 0;
    bool need_present = false;  // exposed or resized: present even if clean
    bool clear_borders = false;
    std::string title = WINDOW_TITLE;
    uint32_t last_present = 0;
    uint32_t last_poll = 0;      // SDL_GetTicks() of the last look at events
    uint32_t last_activity = 0;       // of the last event
    uint32_t last_command_input = 0;  // of the last button press or key
    // Idle waits in a row that ran out with no event, nothing drawn between.
    int fruitless_waits = 0;
    SDL_AudioDeviceID audio = 0;
    std::string dropped_file;  // waiting for the program to take it
    bool key_repeating = false;  // the last key down was the keyboard's auto-repeat
    // The window or the whole X connection is gone: nothing may be drawn or
    // destroyed through it any more.
    bool display_lost = false;
    // The window's size as the display server has it, asked again only after
    // a window event or a full-screen change, not on every present.
    bool real_size_known = false;
    int real_w = 0, real_h = 0;
    char error[256] = "";
};

SdlState sdl;

void set_error(const char* what) {
    std::snprintf(sdl.error, sizeof sdl.error, "%s: %s", what, SDL_GetError());
}

void update_layout(int win_w, int win_h) {
    if (win_w == sdl.window_w && win_h == sdl.window_h) return;
    sdl.window_w = win_w;
    sdl.window_h = win_h;
    sdl.layout = fit_letterbox(win_w, win_h);
    sdl.need_present = true;
    sdl.clear_borders = true;
}

// Window pixel to program coordinate, clamped to the screen; false in the
// border around the picture.
bool window_to_program(int wx, int wy, int& x, int& y) { return window_to_picture(sdl.layout, wx, wy, x, y); }

bool feed_window_point(int wx, int wy) {
    int x, y;
    bool inside = window_to_program(wx, wy, x, y);
    input_feed_motion(x, y);
    return inside;
}

int program_button(uint8_t sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return 0;
    if (sdl_button == SDL_BUTTON_RIGHT) return 1;
    return -1;
}

// Full screen. A window manager that refuses it, or none at all, leaves
// the X window as it was while SDL believes it is the display's size: the
// picture came out shifted and cropped. So the X window's own geometry is
// asked; where full screen had no effect, a borderless window covering the
// display stands in, and the next F11 puts the old geometry back.
struct FullScreen {
    bool on = false;
    bool borderless = false;  // the stand-in, not SDL's full screen
    SDL_Rect before{};        // the window's place and size before
};
FullScreen g_full;
// How long a window manager gets to carry out full screen.
constexpr uint32_t FULLSCREEN_SETTLE_MS = 300;

// The window's size as the display server has it; SDL's idea where that
// cannot be asked.
void real_window_size(int& w, int& h) {
    SDL_GetWindowSize(sdl.window, &w, &h);
    if (!sdl.display_lost) x11_window_size(sdl.window, w, h);
}

bool covers(const SDL_Rect& display) {
    int w, h;
    real_window_size(w, h);
    return w >= display.w && h >= display.h;
}

// Waits a moment for the window to cover the display.
bool settles_covering(const SDL_Rect& display) {
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        SDL_PumpEvents();
        if (covers(display)) return true;
        if (SDL_GetTicks() - start >= FULLSCREEN_SETTLE_MS) return false;
        SDL_Delay(10);
    }
}

void enter_fullscreen() {
    SDL_GetWindowPosition(sdl.window, &g_full.before.x, &g_full.before.y);
    real_window_size(g_full.before.w, g_full.before.h);
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(sdl.window), 0), &display) != 0) return;
    g_full.on = true;
    g_full.borderless = false;
    if (SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 && settles_covering(display)) return;
    SDL_SetWindowFullscreen(sdl.window, 0);
    g_full.borderless = true;
    SDL_SetWindowBordered(sdl.window, SDL_FALSE);
    SDL_SetWindowPosition(sdl.window, display.x, display.y);
    SDL_SetWindowSize(sdl.window, display.w, display.h);
    settles_covering(display);
}

void leave_fullscreen() {
    g_full.on = false;
    if (g_full.borderless)
        SDL_SetWindowBordered(sdl.window, SDL_TRUE);
    else
        SDL_SetWindowFullscreen(sdl.window, 0);
    SDL_SetWindowSize(sdl.window, g_full.before.w, g_full.before.h);
    SDL_SetWindowPosition(sdl.window, g_full.before.x, g_full.before.y);
    SDL_PumpEvents();
}

void toggle_fullscreen() {
    // The window manager may have ended full screen on its own.
    const bool sdl_full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (g_full.on && !g_full.borderless && !sdl_full) g_full.on = false;
    if (g_full.on)
        leave_fullscreen();
    else
        enter_fullscreen();
    sdl.real_size_known = false;
    sdl.need_present = true;
    sdl.clear_borders = true;
}

struct KeyMap {
    SDL_Keycode sym;
    uint8_t code;
};

// Keys that arrive as one character code.
constexpr KeyMap PLAIN_KEYS[] = {
    {SDLK_BACKSPACE, KEY_BACKSPACE}, {SDLK_RETURN, KEY_ENTER}, {SDLK_KP_ENTER, KEY_ENTER},
    {SDLK_ESCAPE, KEY_ESCAPE},       {SDLK_TAB, KEY_TAB},
};

// Keys that arrive as 0 and a PC scan code.
constexpr KeyMap EXTENDED_KEYS[] = {
    {SDLK_F1, SCAN_F1},         {SDLK_F2, SCAN_F2},       {SDLK_F3, SCAN_F3},     {SDLK_F4, SCAN_F4},
    {SDLK_F5, SCAN_F5},         {SDLK_F6, SCAN_F6},       {SDLK_F7, SCAN_F7},     {SDLK_F8, SCAN_F8},
    {SDLK_F9, SCAN_F9},         {SDLK_F10, SCAN_F10},     {SDLK_HOME, SCAN_HOME}, {SDLK_UP, SCAN_UP},
    {SDLK_PAGEUP, SCAN_PGUP},   {SDLK_LEFT, SCAN_LEFT},   {SDLK_RIGHT, SCAN_RIGHT}, {SDLK_END, SCAN_END},
    {SDLK_DOWN, SCAN_DOWN},     {SDLK_PAGEDOWN, SCAN_PGDN}, {SDLK_INSERT, SCAN_INSERT},
    {SDLK_DELETE, SCAN_DELETE},
};

void handle_key_down(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    // The text event that follows a key down carries no repeat flag of its own.
    sdl.key_repeating = key.repeat != 0;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        if (!key.repeat) toggle_fullscreen();
        return;
    }
    // Ctrl with a letter gives its control character (no text event comes
    // for it); Ctrl+Shift+Z is the other spelling of Redo, Ctrl+Y.
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
        const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
        input_feed_key(shift && sym == SDLK_z ? uint8_t(KEY_CTRL_Y) : uint8_t(sym - SDLK_a + 1), sdl.key_repeating);
        return;
    }
    for (const KeyMap& k : PLAIN_KEYS)
        if (k.sym == sym) {
            input_feed_key(k.code, sdl.key_repeating);
            return;
        }
    for (const KeyMap& k : EXTENDED_KEYS)
        if (k.sym == sym) {
            input_feed_extended_key(k.code, sdl.key_repeating);
            return;
        }
}

void handle_text(const char* text) {
    // Ctrl combinations were given as control characters by the key event.
    if ((SDL_GetModState() & KMOD_CTRL) != 0) return;
    // Printable ASCII as one key; any other character as its whole UTF-8
    // sequence (a text field takes it, the rest of the program ignores it).
    constexpr unsigned char FIRST_PRINTABLE = 32, LAST_PRINTABLE = 126;
    const std::string typed = text;
    for (size_t i = 0; i < typed.size();) {
        const int n = utf8_char_bytes(typed, i);
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        if (n > 1)
            input_feed_text_char(typed.substr(i, size_t(n)), sdl.key_repeating);
        else if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE)
            input_feed_key(c, sdl.key_repeating);
        i += size_t(n);
    }
}

// A window destroyed from outside ends the editor in order, as a signal does.
void check_window_gone() {
    if (sdl.display_lost || !xlib_window_gone()) return;
    sdl.display_lost = true;
    request_end(EndReason::DisplayLost);
}

void handle_event(const SDL_Event& ev) {
    sdl.last_activity = SDL_GetTicks();
    sdl.fruitless_waits = 0;
    if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_KEYDOWN || ev.type == SDL_TEXTINPUT ||
        ev.type == SDL_DROPFILE)
        sdl.last_command_input = sdl.last_activity;
    switch (ev.type) {
        case SDL_QUIT: input_feed_close_request(); break;
        case SDL_WINDOWEVENT:
            sdl.real_size_known = false;
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE: input_feed_close_request(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    sdl.need_present = true;
                    sdl.clear_borders = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: update_layout(ev.window.data1, ev.window.data2); break;
                // A button released over another window never reaches us.
                case SDL_WINDOWEVENT_FOCUS_LOST: input_feed_focus_lost(); break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION: feed_window_point(ev.motion.x, ev.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = program_button(ev.button.button);
            if (button < 0) break;
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            // A press in the black border is no press on the nearest edge;
            // a release anywhere ends what a press inside began.
            if (!feed_window_point(ev.button.x, ev.button.y) && down) break;
            input_feed_button(button, down);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // SDL counts up as positive; the program counts towards the user.
            int steps = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? ev.wheel.y : -ev.wheel.y;
            if (steps != 0) input_feed_wheel(steps);
            break;
        }
        case SDL_SYSWMEVENT: xlib_look_at(ev); break;
        case SDL_KEYDOWN: handle_key_down(ev.key); break;
        case SDL_TEXTINPUT: handle_text(ev.text.text); break;
        case SDL_DROPFILE:
            if (ev.drop.file) sdl.dropped_file = ev.drop.file;
            SDL_free(ev.drop.file);
            break;
        default: break;
    }
}

// The cursor follows the driver's counter as it stands between drawing
// steps, never inside them.
void sync_cursor() {
    check_window_gone();
    if (sdl.display_lost) return;
    if (drv_pointer_changed_take()) SDL_ShowCursor(drv_mouse_visible() ? SDL_ENABLE : SDL_DISABLE);
}

// Program pixels, inclusive.
struct Area {
    int top = 0, bottom = SCREEN_H - 1, left = 0, right = SCREEN_W - 1;
};

// First window pixel whose nearest program pixel is at or past `p`, on an
// axis of `program` pixels shown as `window` pixels.
int window_start(int p, int program, int window) { return (p * window + program - 1) / program; }

// The window pixels an area of the picture covers, relative to the picture's
// corner: rows [top, bottom), columns [left, right).
struct WindowSpan {
    int top, bottom, left, right;
};

WindowSpan window_span(const Layout& l, const Area& a) {
    return {window_start(a.top, SCREEN_H, l.h), window_start(a.bottom + 1, SCREEN_H, l.h),
            window_start(a.left, SCREEN_W, l.w), window_start(a.right + 1, SCREEN_W, l.w)};
}

// Nearest-neighbour copy of window rows [row, row_end) and the span's columns
// of the 8-bit frame into 32-bit pixels: `out` is the first row's first
// column, `pitch` pixels apart.
void scale_rows(uint32_t* out, size_t pitch, const uint32_t colour[16], const Layout& l, const WindowSpan& s, int row,
                int row_end) {
    const size_t row_bytes = static_cast<size_t>(s.right - s.left) * sizeof(uint32_t);
    int prev_src_y = -1;
    const uint32_t* prev_row = nullptr;
    for (int dy = row; dy < row_end; ++dy, out += pitch) {
        const int sy = dy * SCREEN_H / l.h;
        if (sy == prev_src_y) {
            std::memcpy(out, prev_row, row_bytes);
            continue;
        }
        const uint8_t* src = g_framebuffer[sy];
        for (int dx = s.left; dx < s.right; ++dx) out[dx - s.left] = colour[src[dx * SCREEN_W / l.w] & 15];
        prev_src_y = sy;
        prev_row = out;
    }
}

// An area of the frame into a 32-bit window surface; returns the window
// pixels it wrote.
SDL_Rect scale_into_32bit(SDL_Surface* dst, const Layout& l, const Area& a) {
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i)
        colour[i] = SDL_MapRGB(dst->format, g_palette_rgb[i][0], g_palette_rgb[i][1], g_palette_rgb[i][2]);
    const WindowSpan s = window_span(l, a);
    const size_t pitch = static_cast<size_t>(dst->pitch) / sizeof(uint32_t);
    uint32_t* first = static_cast<uint32_t*>(dst->pixels) + static_cast<size_t>(l.y + s.top) * pitch + l.x + s.left;
    scale_rows(first, pitch, colour, l, s, s.top, s.bottom);
    return SDL_Rect{l.x + s.left, l.y + s.top, s.right - s.left, s.bottom - s.top};
}

// The same straight into the X window, one band of rows after another.
void scale_into_x11(const Layout& l, const Area& a) {
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i) colour[i] = x11_pixel(g_palette_rgb[i][0], g_palette_rgb[i][1], g_palette_rgb[i][2]);
    const WindowSpan s = window_span(l, a);
    const int w = s.right - s.left;
    for (int row = s.top; row < s.bottom;) {
        int rows = s.bottom - row;
        uint32_t* band = x11_band(w, rows);
        scale_rows(band, static_cast<size_t>(w), colour, l, s, row, row + rows);
        x11_put_band(l.x + s.left, l.y + row, w, rows);
        row += rows;
    }
}

// The frame as last shown, so that a present sends only the rows that
// changed: a note click changes a few dozen rows, and pushing the whole
// scaled window through the display server costs several milliseconds.
uint8_t g_shown[SCREEN_H][SCREEN_W];

// The smallest area holding every pixel that differs from what is shown;
// false when none does. Columns too: the play cursor changes one column
// over most of the height.
bool changed_area(Area& a) {
    int& first = a.top;
    int& last = a.bottom;
    first = 0;
    while (first < SCREEN_H && std::memcmp(g_shown[first], g_framebuffer[first], SCREEN_W) == 0) ++first;
    if (first == SCREEN_H) return false;
    last = SCREEN_H - 1;
    while (last > first && std::memcmp(g_shown[last], g_framebuffer[last], SCREEN_W) == 0) --last;
    a.left = SCREEN_W;
    a.right = -1;
    for (int y = first; y <= last; ++y) {
        const uint8_t* shown = g_shown[y];
        const uint8_t* now = g_framebuffer[y];
        int x = 0;
        while (x < a.left && shown[x] == now[x]) ++x;
        a.left = std::min(a.left, x);
        x = SCREEN_W - 1;
        while (x > a.right && shown[x] == now[x]) --x;
        a.right = std::max(a.right, x);
    }
    return true;
}

// Black around the picture only: the picture itself is written whole next,
// and filling a large window twice costs a visible moment at start-up.
template <typename Fill>
void clear_borders(int window_w, int window_h, const Layout& l, Fill fill) {
    const int right = l.x + l.w, bottom = l.y + l.h;
    const SDL_Rect bands[] = {
        {0, 0, window_w, l.y},                          // above
        {0, bottom, window_w, window_h - bottom},       // below
        {0, l.y, l.x, l.h},                             // left
        {right, l.y, window_w - right, l.h},            // right
    };
    for (const SDL_Rect& r : bands)
        if (r.w > 0 && r.h > 0) fill(r);
}

void present_to_surface(SDL_Surface* surface, const Layout& l, const Area& area, bool whole) {
    if (sdl.clear_borders) {
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        clear_borders(surface->w, surface->h, l, [&](const SDL_Rect& r) { SDL_FillRect(surface, &r, black); });
    }
    if (surface->format->BytesPerPixel == 4) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        SDL_Rect rect = scale_into_32bit(surface, l, area);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (whole)
            SDL_UpdateWindowSurface(sdl.window);
        else
            SDL_UpdateWindowSurfaceRects(sdl.window, &rect, 1);
    } else {
        // Other window formats (16 or 24 bits): SDL scales no paletted picture
        // into another format, so the frame is converted at its own size
        // first and then scaled within the window's format.
        for (int y = 0; y < SCREEN_H; ++y)
            std::memcpy(static_cast<uint8_t*>(sdl.frame->pixels) + y * sdl.frame->pitch, g_framebuffer[y], SCREEN_W);
        if (sdl.converted && sdl.converted->format->format != surface->format->format) {
            SDL_FreeSurface(sdl.converted);
            sdl.converted = nullptr;
        }
        if (!sdl.converted)
            sdl.converted = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, surface->format->BitsPerPixel,
                                                           surface->format->format);
        SDL_Rect dst{l.x, l.y, l.w, l.h};
        if (sdl.converted && SDL_BlitSurface(sdl.frame, nullptr, sdl.converted, nullptr) == 0)
            SDL_BlitScaled(sdl.converted, nullptr, surface, &dst);
        SDL_UpdateWindowSurface(sdl.window);
    }
}

void present_to_x11(const Layout& l, const Area& area) {
    if (sdl.clear_borders)
        clear_borders(sdl.window_w, sdl.window_h, l, [](const SDL_Rect& r) { x11_fill_black(r.x, r.y, r.w, r.h); });
    scale_into_x11(l, area);
    x11_flush();
}

void present() {
    SDL_Surface* surface = nullptr;
    if (!sdl.x11_direct && !(surface = SDL_GetWindowSurface(sdl.window))) return;
    // The picture follows the window as the display server has it, never
    // more than the surface SDL gave us.
    if (!sdl.real_size_known) {
        real_window_size(sdl.real_w, sdl.real_h);
        sdl.real_size_known = true;
    }
    if (surface)
        update_layout(std::min(surface->w, sdl.real_w), std::min(surface->h, sdl.real_h));
    else
        update_layout(sdl.real_w, sdl.real_h);
    const Layout& l = sdl.layout;
    bool whole = sdl.need_present || sdl.clear_borders || (surface && surface->format->BytesPerPixel != 4);
    Area area;
    if (!whole && !changed_area(area)) {
        g_framebuffer_dirty = false;  // drawn over with the same pixels
        return;
    }
    if (surface)
        present_to_surface(surface, l, area, whole);
    else
        present_to_x11(l, area);
    // Whole rows: outside the area's columns they are equal anyway.
    std::memcpy(&g_shown[area.top][0], &g_framebuffer[area.top][0],
                static_cast<size_t>(area.bottom - area.top + 1) * SCREEN_W);
    g_framebuffer_dirty = false;
    sdl.need_present = false;
    sdl.clear_borders = false;
    sdl.last_present = SDL_GetTicks();
    sdl.fruitless_waits = 0;
}

void present_if_needed(bool idle) {
    if (!sdl.window || sdl.display_lost || !(g_framebuffer_dirty || sdl.need_present)) return;
    if (!idle && SDL_GetTicks() - sdl.last_present < PRESENT_INTERVAL_MS) return;
    present();
}

void audio_callback(void*, Uint8* stream, int len) {
    audio_mix(reinterpret_cast<int16_t*>(stream), len / BYTES_PER_FRAME);
}

int initial_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    bool room = usable.w >= SCREEN_W * PREFERRED_SCALE &&
                usable.h >= SCREEN_H * PREFERRED_SCALE + DECORATION_MARGIN;
    return room ? PREFERRED_SCALE : 1;
}

}  // namespace

bool platform_open() {
    // The X window or else the window surface is all we present through; no
    // GPU renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        set_error("No display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)");
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing: the
    // editor would wait for a click nobody can make.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : INVISIBLE_VIDEO_DRIVERS)
        if (driver && std::strcmp(driver, invisible) == 0) {
            std::snprintf(sdl.error, sizeof sdl.error,
                          "No X or Wayland display to show the window on (SDL offered its invisible \"%s\" driver)",
                          driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return false;
        }
    int scale = initial_scale();
    sdl.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_W * scale,
                                  SCREEN_H * scale, SDL_WINDOW_RESIZABLE);
    if (!sdl.window) {
        set_error("The display refused a 640x480 window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_SetWindowMinimumSize(sdl.window, SCREEN_W, SCREEN_H);
    // The launcher's icon on the window too; a window without it still works.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<unsigned char*>(WINDOW_ICON_RGBA), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
            WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(sdl.window, icon);
        SDL_FreeSurface(icon);
    }
    sdl.frame = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 8, SDL_PIXELFORMAT_INDEX8);
    if (!sdl.frame) {
        set_error("No memory for the 640x480 picture");
        platform_close();
        return false;
    }
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {g_palette_rgb[i][0], g_palette_rgb[i][1], g_palette_rgb[i][2], 255};
    SDL_SetPaletteColors(sdl.frame->format->palette, colours, 0, 16);

    int w, h;
    SDL_GetWindowSize(sdl.window, &w, &h);
    update_layout(w, h);
    // Until the program shows the pointer, the driver has it hidden.
    drv_pointer_changed_take();
    SDL_ShowCursor(drv_mouse_visible() ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    input_feed_motion(0, 0);
    xlib_watch_display(sdl.window);
    sdl.x11_direct = x11_present_open(sdl.window);
    return true;
}

const char* platform_error_text() { return sdl.error; }

void display_lost_now() {
    sdl.display_lost = true;
    end_now_through_handler(EndReason::DisplayLost);
    platform_exit(0);  // nothing installed to end in order
}

namespace {

// platform_audio_prepare's driver start-up, and whether it holds a count of
// SDL's audio subsystem (handed over to the next device opened).
std::thread g_audio_start;
bool g_audio_started = false;

void finish_audio_start() {
    if (g_audio_start.joinable()) g_audio_start.join();
}

void release_audio_start() {
    finish_audio_start();
    if (g_audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audio_started = false;
}

void close_audio_device() {
    if (sdl.audio == 0) return;
    SDL_CloseAudioDevice(sdl.audio);
    sdl.audio = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void platform_close() {
    platform_audio_close();
    release_audio_start();
    signal_waker_stop();
    if (sdl.display_lost) {
        // Destroying a window that is gone is an X error, which ends the
        // process before the orderly end is done.
        x11_present_close(false);
        sdl.x11_direct = false;
        sdl.frame = nullptr;
        sdl.converted = nullptr;
        sdl.window = nullptr;
        return;
    }
    x11_present_close(true);
    sdl.x11_direct = false;
    if (sdl.frame) SDL_FreeSurface(sdl.frame);
    if (sdl.converted) SDL_FreeSurface(sdl.converted);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.frame = nullptr;
    sdl.converted = nullptr;
    sdl.window = nullptr;
    sdl.window_w = sdl.window_h = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {
// A frame of a 60 Hz display: a moving line is drawn within a frame of its
// time (the heard position itself moves a whole audio buffer at once), and
// each wake-up costs the display server's round of system calls.
constexpr int ANIMATING_WAIT_MS = 16;
bool g_animating = false;
// While a button is held a loop may act on time alone (a list scrolls on
// while the pointer rests above it), and while sound plays the program
// watches for the song's end: only otherwise does an idle wait block.
constexpr int AUDIBLE_WAIT_MS = 50;
bool nothing_moves_by_itself() {
    return !g_animating && SDL_GetMouseState(nullptr, nullptr) == 0 && !platform_audio_is_open();
}
// Blocks until an event comes; an end signal posts one (signal_waker.h).
// Without the watcher a signal would wait for the next input: the wait then
// stays finite.
constexpr int WAIT_FOR_EVER = -1;
// Only a program that keeps asking, drawing nothing, is waiting for input:
// a single question (a box dropping typed keys before it draws itself) must
// come back, or the box would show only at the next event. A few finite
// waits in a row tell the two apart.
constexpr int WAITS_BEFORE_BLOCKING = 4;
}  // namespace

void platform_set_animating(bool on) { g_animating = on; }

namespace {
uint32_t g_wake_at = 0;  // 0: no deadline
}  // namespace

void platform_wake_at(uint32_t ticks) { g_wake_at = ticks; }

void platform_set_title(const std::string& title) {
    if (!sdl.window || sdl.display_lost || title == sdl.title) return;
    sdl.title = title;
    SDL_SetWindowTitle(sdl.window, title.c_str());
}

void platform_pump(bool may_wait) {
    if (!sdl.window) return;
    SDL_Event ev;
    if (!may_wait) {
        // Queries come in bursts; asking the display server more than once
        // a millisecond only costs CPU.
        uint32_t now = SDL_GetTicks();
        if (now == sdl.last_poll) return;
        sdl.last_poll = now;
        while (SDL_PollEvent(&ev)) handle_event(ev);
        sync_cursor();
        present_if_needed(false);
        return;
    }
    // Idle: the query just before found nothing. Show the frame, then sleep
    // until an event comes or the wait runs out.
    sync_cursor();
    present_if_needed(true);
    uint32_t now = SDL_GetTicks();
    if (now - sdl.last_command_input < ACTING_FOR_MS) {
        while (SDL_PollEvent(&ev)) handle_event(ev);
        sync_cursor();
        sdl.last_poll = now;
        return;
    }
    uint32_t since = now - sdl.last_activity;
    int wait_ms = since < BUSY_FOR_MS ? BUSY_WAIT_MS : since < QUIET_AFTER_MS ? IDLE_WAIT_MS : QUIET_WAIT_MS;
    if (g_animating) wait_ms = std::min(wait_ms, ANIMATING_WAIT_MS);
    if (since >= QUIET_AFTER_MS && platform_audio_is_open() && !g_animating) wait_ms = AUDIBLE_WAIT_MS;
    if (since >= QUIET_AFTER_MS && sdl.fruitless_waits >= WAITS_BEFORE_BLOCKING && nothing_moves_by_itself() &&
        signal_waker_ready())
        wait_ms = WAIT_FOR_EVER;
    if (g_wake_at != 0) {
        const int32_t left = int32_t(g_wake_at - now);
        const int until = left > 0 ? left : 0;
        if (wait_ms == WAIT_FOR_EVER || wait_ms > until) wait_ms = until;
    }
    if (SDL_WaitEventTimeout(&ev, wait_ms)) {
        handle_event(ev);
        while (SDL_PollEvent(&ev)) handle_event(ev);
        sync_cursor();
        present_if_needed(false);
    } else {
        ++sdl.fruitless_waits;
    }
    sdl.last_poll = SDL_GetTicks();
}

bool platform_take_dropped_file(std::string& path) {
    if (sdl.dropped_file.empty()) return false;
    path.swap(sdl.dropped_file);
    sdl.dropped_file.clear();
    return true;
}

void platform_warp_pointer(int x, int y) {
    // Only when the pointer is over our window: pulling it in from another
    // application would be rude. The driver holds the position either way.
    if (!sdl.window || sdl.display_lost || SDL_GetMouseFocus() != sdl.window) return;
    int wx, wy;
    picture_to_window(sdl.layout, x, y, wx, wy);
    int cur_x, cur_y, px, py;
    SDL_GetMouseState(&cur_x, &cur_y);
    window_to_program(cur_x, cur_y, px, py);
    if (px == x && py == y) return;  // already over that pixel: no jitter
    SDL_WarpMouseInWindow(sdl.window, wx, wy);
}

uint32_t platform_ticks() { return SDL_GetTicks(); }

void platform_sleep(int ms) {
    // What was drawn before the pause is on screen during it.
    if (sdl.window) {
        sync_cursor();
        present_if_needed(true);
    }
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

void platform_audio_prepare() {
    // With a device open too: the count it takes keeps the driver up while
    // that device closes and the next one opens.
    if (g_audio_start.joinable() || g_audio_started) return;
    g_audio_start = std::thread([] {
        g_audio_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // SDL keeps per-thread data (its error text) for a thread it did
        // not make until told: gone with the thread, not left to the exit.
        SDL_TLSCleanup();
    });
}

bool platform_audio_open(int rate) {
    finish_audio_start();
    close_audio_device();
    const bool ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The device holds its own count from here on.
    release_audio_start();
    if (!ready) return false;
    // The dummy driver swallows the sound: for the editor that is no output.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && SDL_strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = AUDIO_CHANNELS;
    want.samples = static_cast<Uint16>(audio_buffer_frames(rate));  // a time, not a count
    want.callback = audio_callback;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes.
    sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdl.audio == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(sdl.audio, 0);
    return true;
}

void platform_audio_close() {
    finish_audio_start();
    close_audio_device();
}

bool platform_audio_is_open() { return sdl.audio != 0; }

void platform_audio_lock() {
    if (sdl.audio != 0) SDL_LockAudioDevice(sdl.audio);
}

void platform_audio_unlock() {
    if (sdl.audio != 0) SDL_UnlockAudioDevice(sdl.audio);
}

void platform_exit(int code) {
    std::fflush(stdout);
    // The device's thread ends here, also when the display is gone and
    // SDL_Quit is not called: nothing of it is left running at exit.
    platform_audio_close();
    release_audio_start();
    if (!sdl.display_lost) SDL_Quit();
    std::exit(code);
}
