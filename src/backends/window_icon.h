// The window's icon: the launcher's icon (dist/davadez.svg) drawn at one
// size at build time, as straight RGBA bytes, row by row from the top.
#pragma once

constexpr int WINDOW_ICON_SIZE = 64;
extern const unsigned char WINDOW_ICON_RGBA[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4];
