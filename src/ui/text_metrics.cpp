#include "ui/text_metrics.h"

namespace {

// Face 1 at sizes 9 and 10 and face 2 at size 10 exist for drawing only;
// face 5 is measured but never drawn.
constexpr TextMetricRow SERIF[TEXT_METRIC_SIZES] = {
    {19, 2, 1, 16, 2},  {20, 2, 2, 18, 2},  {23, 4, 3, 20, 4},  {32, 5, 3, 28, 5},  {42, 7, 4, 37, 7},
    {52, 9, 5, 46, 9},  {64, 12, 6, 56, 12}, {79, 16, 8, 69, 16}, {95, 19, 0, 0, 0}, {111, 22, 0, 0, 0},
};
// Face 2 keeps two more rows above its letters than its line offset from
// size 4 on (one at sizes 1-3), clear of the frame or highlight edge that
// widgets draw at the wanted top.
constexpr TextMetricRow SMALL[TEXT_METRIC_SIZES] = {
    {5, 1, 0, 3, 0},   {6, 1, 0, 4, 0},   {7, 1, 0, 4, 0},   {10, 2, 0, 8, 0},  {12, 2, 0, 10, 0},
    {14, 3, 2, 13, 1}, {18, 4, 2, 16, 2}, {22, 5, 3, 20, 3}, {24, 6, 0, 24, 4}, {28, 7, 0, 0, 0},
};
constexpr TextMetricRow FACE5[TEXT_METRIC_SIZES] = {
    {22, 0, 7, 19, 8},   {24, 0, 8, 22, 8},   {27, 0, 9, 24, 10},  {37, 0, 12, 33, 14}, {49, 0, 16, 44, 19},
    {61, 0, 20, 55, 24}, {74, 0, 24, 66, 30}, {92, 0, 30, 82, 38}, {0, 0, 0, 0, 0},     {0, 0, 0, 0, 0},
};

// The row of a size the line tables list, else nullptr.
const TextMetricRow* listed_row(TextFace font, int size) {
    const TextMetricRow* r = text_metric_row(font, size);
    return r != nullptr && r->line_height != 0 ? r : nullptr;
}

}  // namespace

const TextMetricRow* text_metric_row(TextFace font, int size) {
    if (size < 1 || size > TEXT_METRIC_SIZES) return nullptr;
    switch (font) {
        case TextFace::triplex: case TextFace::sans_serif: case TextFace::gothic: return &SERIF[size - 1];
        case TextFace::small: return &SMALL[size - 1];
        case TextFace::script: return &FACE5[size - 1];
        default: return nullptr;
    }
}

int line_height(TextFace font, int size) {
    const TextMetricRow* r = text_metric_row(font, size);
    return r ? r->line_height : 0;
}

int line_offset(TextFace font, int size) {
    const TextMetricRow* r = text_metric_row(font, size);
    return r ? r->line_offset : 0;
}

int font_text_height(TextFace font, int size) {
    const TextMetricRow* r = listed_row(font, size);
    return r ? r->cell_height : 0;
}

int font_text_offset(TextFace font, int size) {
    const TextMetricRow* r = listed_row(font, size);
    return r ? r->field_offset : 0;
}
