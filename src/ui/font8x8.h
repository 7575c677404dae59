// The 8x8 bitmap face (face 0) for the printable codes 32..126.
#pragma once
#include <cstdint>

constexpr int BITMAP_CELL = 8;  // pixels per side at size 1

// The eight rows of a character, top first; bit 7 is the leftmost pixel.
// Codes outside 32..126 are blank.
const uint8_t* bitmap_glyph(unsigned char ch);
