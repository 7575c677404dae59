// Kept apart from the SDL back end: Xlib's names (Window, KeyCode, ...)
// clash with the program's own.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "backends/x11_geometry.h"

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
