// Font1.Siz and Font2.Siz: the advance of every character 32..126 at sizes
// 1..8, taken from the renderer itself so that a text field's caret always
// falls between the characters as drawn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "make_data.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"

namespace {
void write_font_file(const std::string& dir, TextFace font) {
    uint8_t table[METRIC_FILE_BYTES];
    for (int ch = METRIC_FIRST_CHAR; ch < METRIC_FIRST_CHAR + METRIC_CHARS; ++ch)
        for (int size = 1; size <= METRIC_SIZES; ++size) {
            int advance = char_advance(font, size, static_cast<unsigned char>(ch));
            if (advance < 0 || advance > 255) {  // cannot happen at sizes 1..8
                std::fprintf(stderr, "make_data: advance %d of '%c' does not fit a byte\n", advance, ch);
                std::exit(1);
            }
            table[(ch - METRIC_FIRST_CHAR) * METRIC_SIZES + (size - 1)] = static_cast<uint8_t>(advance);
        }
    write_data_file(dir, font_metrics_file_name(font), table, sizeof table);
}
}  // namespace

void make_font_files(const std::string& dir) {
    write_font_file(dir, TRIPLEX_FONT);
    write_font_file(dir, SMALL_FONT);
}
