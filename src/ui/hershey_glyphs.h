// Stroke tables of the two stroked faces, generated at build time from the
// Hershey font files by tools/hershey2cpp.
#pragma once
#include <cstdint>

constexpr int HERSHEY_FACES = 2;        // 0: serif (face 1), 1: small plain (face 2)
constexpr int HERSHEY_CHARS = 95;       // codes 32..126
constexpr int HERSHEY_FIRST_CHAR = 32;
constexpr int8_t HERSHEY_PEN_UP = -128; // in g_hershey_coords: lift the pen

// Coordinates are in Hershey units relative to the glyph's centre, y down.
struct HersheyGlyph {
    int8_t left, right;  // side bearings: the advance is right - left
    uint16_t first;      // index of the first coordinate pair in g_hershey_coords
    uint16_t pairs;      // number of pairs, pen-up markers included
};

extern const HersheyGlyph g_hershey_glyphs[HERSHEY_FACES][HERSHEY_CHARS];
// Pairs (x, y); a pair whose x is HERSHEY_PEN_UP starts a new stroke.
extern const int8_t g_hershey_coords[];
