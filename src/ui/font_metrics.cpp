#include "ui/font_metrics.h"

#include <cstdio>

#include "platform/files.h"
#include "ui/text_metrics.h"

FontMetrics g_font_metrics = {};

namespace {
constexpr int HEIGHT_SIZES = LINE_METRIC_SIZES;  // the height tables run to size 9

constexpr int SERIF_HEIGHT[HEIGHT_SIZES] = {19, 20, 23, 32, 42, 52, 64, 79, 0};
constexpr int SERIF_OFFSET[HEIGHT_SIZES] = {1, 2, 3, 3, 4, 5, 6, 8, 0};
constexpr int SMALL_HEIGHT[HEIGHT_SIZES] = {5, 6, 7, 10, 12, 14, 18, 22, 24};
constexpr int SMALL_OFFSET[HEIGHT_SIZES] = {0, 0, 0, 0, 0, 2, 2, 3, 0};
constexpr int FACE5_HEIGHT[HEIGHT_SIZES] = {22, 24, 27, 37, 49, 61, 74, 92, 0};
constexpr int FACE5_OFFSET[HEIGHT_SIZES] = {7, 8, 9, 12, 16, 20, 24, 30, 0};

}  // namespace

std::string font_metrics_file_name(int font) {
    std::string name = "Font0.Siz";
    if (font >= 0 && font <= 9) {
        name[4] = static_cast<char>('0' + font);
        return name;
    }
    return "Font" + std::to_string(font) + ".Siz";
}

void load_font_metrics(int font) {
    std::string path = data_file_path(font_metrics_file_name(font));
    FILE* f = checked_open(path, "rb");
    // The file is read as one 760-byte record: a short file is a read error.
    FontMetrics loaded = {};
    checked_read(f, loaded.width, METRIC_FILE_BYTES, path);
    checked_close(f, path);
    loaded.font = font;
    g_font_metrics = loaded;
}

int font_text_height(int font, int size) {
    return metric_table_lookup(SERIF_HEIGHT, SMALL_HEIGHT, FACE5_HEIGHT, font, size);
}

int font_text_offset(int font, int size) {
    return metric_table_lookup(SERIF_OFFSET, SMALL_OFFSET, FACE5_OFFSET, font, size);
}

int metric_char_width(int ch, int size) {
    if (size < 1 || size > METRIC_SIZES) return 0;
    if (ch < METRIC_FIRST_CHAR || ch >= METRIC_FIRST_CHAR + METRIC_CHARS) ch = ' ';
    return g_font_metrics.width[ch - METRIC_FIRST_CHAR][size - 1];
}
