// Shared pieces of the tests that compare whole screens: a copy of the
// framebuffer, a busy background on which a pixel restored wrongly shows,
// and PNG dumps for looking at a failure by eye.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_state.h"
#include "ui/graphics.h"
#include "backends/script.h"

namespace screen_test {

using Screen = std::vector<uint8_t>;

inline Screen snapshot() { return framebuffer_copy(); }

inline int at(const Screen& s, int x, int y) { return s[static_cast<size_t>(y) * SCREEN_W + x]; }

// Neighbouring pixels differ and no colour forms a long run, so a restore
// that is off by a pixel, or a pixel written twice, shows.
inline void paint_background() {
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            g_framebuffer[y][x] = static_cast<uint8_t>((x * 7 + y * 13 + (x ^ y)) % 16);
}

// Writes the screen to $DAVADEZ_PNG_DIR/name when that variable is set.
inline void save_png_if_asked(const std::string& name) {
    dump_png(name);
}

inline bool same_text_settings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.direction == b.direction && a.size == b.size && a.horiz == b.horiz &&
           a.vert == b.vert;
}

}  // namespace screen_test
