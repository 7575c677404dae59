/*
 * Loads a face's character widths from its metrics file into the shared toolkit context and
 * answers width queries from that copy; load_font_metrics must run before widths mean anything.
 */
#include "ui/font_metrics.h"

#include <cstdio>

#include "platform/files.h"
#include "ui/text_metrics.h"
#include "ui/ui_context.h"

std::string font_metrics_file_name(TextFace face) {
    const int font = static_cast<int>(face);
    // Faces 0..9 overwrite the digit at index 4, so face 3 gives "Font3.Siz"; face 12 or -1 gives
    // "Font12.Siz" or "Font-1.Siz".
    std::string name = "Font0.Siz";
    if (font >= 0 && font <= 9) {
        name[4] = static_cast<char>('0' + font);
        return name;
    }
    return "Font" + std::to_string(font) + ".Siz";
}

void load_font_metrics(TextFace font) {
    std::string path = data_file_path(font_metrics_file_name(font));
    FILE* f = checked_open(path, "rb");
    // The file is read as one 760-byte record: a short file is a read error.
    FontMetrics loaded = {};
    // The 2D width array is contiguous bytes, so one read fills it in file order.
    checked_read(f, loaded.width, METRIC_FILE_BYTES, path);
    checked_close(f, path);
    loaded.font = font;
    // The context's metrics are replaced only after the whole record was read.
    g_ui.font_metrics = loaded;
}

int metric_char_width(int ch, int size) {
    if (size < 1 || size > METRIC_SIZES) return 0;
    if (ch < METRIC_FIRST_CHAR || ch >= METRIC_FIRST_CHAR + METRIC_CHARS) ch = ' ';
    // For 'A' (65) at size 2 this reads width[33][1].
    return g_ui.font_metrics.width[ch - METRIC_FIRST_CHAR][size - 1];
}

TextFace loaded_metrics_face() { return g_ui.font_metrics.font; }
