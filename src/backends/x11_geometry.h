// The size of a window as the X server has it, asked directly: SDL keeps its
// own idea, which full screen without a window manager leaves wrong.
#pragma once

struct SDL_Window;

// False where the question cannot be asked (not on X, or an X error).
bool x11_window_size(SDL_Window* window, int& w, int& h);
