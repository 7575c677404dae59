// Watching the X server under the SDL window (backend_xlib.cpp).
#pragma once
#include <SDL.h>

// On X11: a lost connection calls display_lost_now(), and errors about the
// window and its DestroyNotify mark it gone instead of ending the process.
// Elsewhere nothing.
void xlib_watch_display(SDL_Window* window);
// Every event the back end reads passes here.
void xlib_look_at(const SDL_Event& ev);
// The window was destroyed from outside.
bool xlib_window_gone();
// Defined by the SDL back end: the display is gone, end in order now.
[[noreturn]] void display_lost_now();
