// Pixel metrics of the stroked faces, by face and size, in one table: the
// cell the graphics layer draws a line of text in, the gap above its
// capitals, the text field's height and offset, and the line pitch the
// option selector's pop-up list and the list box stack lines by.
#pragma once
#include "ui/graphics.h"

constexpr int TEXT_METRIC_SIZES = 10;  // sizes 1..10

struct TextMetricRow {
    int cell_height;   // the graphics layer's text cell (text_height)
    int cap_gap;       // rows between the cell's top and the tops of the letters
    int field_offset;  // a text field's text offset
    int line_height;   // one stacked line; 0 where the face has no line metrics
    int line_offset;   // how far above the wanted top a stacked line is drawn
};

// The row for a face and size: faces 1, 3 and 4 share the serif rows, face 2
// and face 5 have their own; nullptr for anything else.
const TextMetricRow* text_metric_row(TextFace font, int size);

// Height of one line of text in the face and size; 0 for unlisted ones.
int line_height(TextFace font, int size);
// How far above the wanted top a line is drawn (left/top justified) so that
// its letters start at that top; 0 for unlisted faces and sizes.
int line_offset(TextFace font, int size);
// A text field's height and text offset: the sizes with line metrics only,
// 0 for anything else.
int font_text_height(TextFace font, int size);
int font_text_offset(TextFace font, int size);
