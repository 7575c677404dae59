// Pixel metrics of one line of text, by face and size, used to stack lines
// in the option selector's pop-up list and in the list box.
#pragma once

// Height of one line of text in the face and size; 0 for unlisted ones.
int line_height(int font, int size);
// How far above the wanted top a line is drawn (left/top justified) so that
// its letters start at that top; 0 for unlisted faces and sizes.
int line_offset(int font, int size);

// The per-size metric tables run over sizes 1..9, one row for the faces
// 1, 3 and 4, one for face 2 and one for face 5; anything else is 0.
constexpr int LINE_METRIC_SIZES = 9;
int metric_table_lookup(const int (&serif)[LINE_METRIC_SIZES], const int (&small)[LINE_METRIC_SIZES],
                        const int (&face5)[LINE_METRIC_SIZES], int font, int size);
