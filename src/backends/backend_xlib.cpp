// The X11 side of the SDL back end: a lost connection to the X server, a
// window destroyed from outside, and the window's real size. Kept apart because the X headers declare
// names (KeyCode) that the input driver uses too.
#include <SDL.h>
#include <SDL_syswm.h>

#include "backends/x11_geometry.h"
#include "backends/xlib_watch.h"

namespace {

struct XlibWatch {
    bool watching = false;
    Window window = 0;
    bool window_gone = false;
    XErrorHandler previous = nullptr;
};

XlibWatch g_watch;

// Xlib ends the process as soon as this returns, so the orderly end runs
// here and never comes back.
int on_io_error(Display*) {
    display_lost_now();
    return 0;
}

// Requests on a window destroyed from outside fail until its DestroyNotify
// is read; Xlib's default would end the process on the first of them.
int on_error(Display* display, XErrorEvent* error) {
    const bool about_our_window = error->resourceid == g_watch.window &&
                                  (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (about_our_window) {
        g_watch.window_gone = true;
        return 0;
    }
    return g_watch.previous ? g_watch.previous(display, error) : 0;
}

}  // namespace

void xlib_watch_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_watch.window = info.info.x11.window;
    XSetIOErrorHandler(on_io_error);
    g_watch.previous = XSetErrorHandler(on_error);
    // DestroyNotify reaches us only as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    g_watch.watching = true;
}

void xlib_look_at(const SDL_Event& ev) {
    if (!g_watch.watching || ev.type != SDL_SYSWMEVENT || !ev.syswm.msg || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = ev.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_watch.window) g_watch.window_gone = true;
}

bool xlib_window_gone() { return g_watch.window_gone; }

bool x11_window_size(SDL_Window* window, int& w, int& h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Window root;
    int x, y;
    unsigned int rw, rh, border, depth;
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &rw, &rh, &border, &depth))
        return false;
    w = int(rw);
    h = int(rh);
    return true;
}
