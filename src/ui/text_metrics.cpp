#include "ui/text_metrics.h"

namespace {

// Faces 1, 3 and 4 share one row; face 2 and face 5 have their own.
constexpr int SERIF_LINE_HEIGHT[LINE_METRIC_SIZES] = {16, 18, 20, 28, 37, 46, 56, 69, 0};
constexpr int SERIF_LINE_OFFSET[LINE_METRIC_SIZES] = {2, 2, 4, 5, 7, 9, 12, 16, 0};
constexpr int SMALL_LINE_HEIGHT[LINE_METRIC_SIZES] = {3, 4, 4, 8, 10, 13, 16, 20, 24};
constexpr int SMALL_LINE_OFFSET[LINE_METRIC_SIZES] = {0, 0, 0, 0, 0, 1, 2, 3, 4};
constexpr int FACE5_LINE_HEIGHT[LINE_METRIC_SIZES] = {19, 22, 24, 33, 44, 55, 66, 82, 0};
constexpr int FACE5_LINE_OFFSET[LINE_METRIC_SIZES] = {8, 8, 10, 14, 19, 24, 30, 38, 0};

}  // namespace

int metric_table_lookup(const int (&serif)[LINE_METRIC_SIZES], const int (&small)[LINE_METRIC_SIZES],
                        const int (&face5)[LINE_METRIC_SIZES], int font, int size) {
    if (size < 1 || size > LINE_METRIC_SIZES) return 0;
    switch (font) {
        case 1: case 3: case 4: return serif[size - 1];
        case 2: return small[size - 1];
        case 5: return face5[size - 1];
        default: return 0;
    }
}

int line_height(int font, int size) {
    return metric_table_lookup(SERIF_LINE_HEIGHT, SMALL_LINE_HEIGHT, FACE5_LINE_HEIGHT, font, size);
}

int line_offset(int font, int size) {
    return metric_table_lookup(SERIF_LINE_OFFSET, SMALL_LINE_OFFSET, FACE5_LINE_OFFSET, font, size);
}
