// Character widths of a stroked face, read from its metrics file
// "Font<n>.Siz", and the fixed text height and baseline offset tables that
// text fields use.
#pragma once
#include <cstdint>
#include <string>

#include "ui/graphics.h"

constexpr int METRIC_FIRST_CHAR = 32;
constexpr int METRIC_CHARS = 95;        // codes 32..126
constexpr int METRIC_SIZES = 8;         // sizes 1..8
constexpr int METRIC_FILE_BYTES = METRIC_CHARS * METRIC_SIZES;  // 760

struct FontMetrics {
    // width[ch - 32][size - 1]: advance of ch in pixels; the file's byte
    // (ch - 32) * 8 + (size - 1).
    uint8_t width[METRIC_CHARS][METRIC_SIZES];
    TextFace font;  // the loaded face; face 0 before the first load
};

// The loaded face's metrics live in the toolkit's context (ui/ui_context.h).
// The face loaded last; face 0 before the first load.
TextFace loaded_metrics_face();

// Reads Font<n>.Siz (found through data_file_path). A missing or short file
// ends the program with the run-time error report.
void load_font_metrics(TextFace font);

// Width of `ch` at `size` in the loaded face. Codes outside 32..126 have no
// entry and measure as a space; sizes outside 1..8 measure 0.
int metric_char_width(int ch, int size);

// The file name for a face: "Font0.Siz" with its digit replaced.
std::string font_metrics_file_name(TextFace font);
