// Draws the palette's twelve button pictures with the program's own drawing
// and glyph code and stores them in the picture file's layout: 29 columns
// of 19 rows of int16 colour indices each, column after column, 0 clear.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "make_data.h"
#include "notation/glyphs.h"
#include "notation/palette.h"
#include "ui/graphics.h"

namespace {

constexpr int ART_COLOUR = BLUE;      // notes and arrows on the cyan buttons
constexpr int REST_COLOUR = DARKGRAY; // any colour: the rests are drawn as silhouettes
// Where a picture is drawn while it is made: cell (c, r) is pixel (AX + c, AY + r).
constexpr int AX = 100, AY = 100;
// Where a full-size note is drawn before it is shrunk into the picture.
constexpr int NOTE_X = 300, NOTE_Y = 100;
constexpr int CENTRE_COLUMN = 14;     // middle of the 27 drawn columns
constexpr int MIDDLE_ROW = 10;

using Picture = std::vector<int16_t>;  // (c - 1) * rows + (r - 1)

void clear_scratch() {
    set_viewport(0, 0, get_max_x(), get_max_y(), true);
    set_fill_style(SOLID_FILL, BLACK);
    bar(0, 0, get_max_x(), get_max_y());
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
    set_write_mode(COPY_PUT);
}

Picture read_drawn_picture() {
    Picture pic(PICTURE_COLUMNS * PICTURE_ROWS, 0);
    for (int c = 1; c <= PICTURE_COLUMNS; ++c)
        for (int r = 1; r <= PICTURE_ROWS; ++r) pic[(c - 1) * PICTURE_ROWS + (r - 1)] = int16_t(get_pixel(AX + c, AY + r));
    return pic;
}

// The arrows: |<  <  >  >|
void draw_arrow(bool left, bool with_bar) {
    set_colour(ART_COLOUR);
    set_fill_style(SOLID_FILL, ART_COLOUR);
    const int half = 6;  // rows above and below the point
    const int length = 11;
    int tip = left ? CENTRE_COLUMN - length / 2 + (with_bar ? 2 : 0) : CENTRE_COLUMN + length / 2 - (with_bar ? 2 : 0);
    int base = left ? tip + length : tip - length;
    int points[] = {AX + tip, AY + MIDDLE_ROW, AX + base, AY + MIDDLE_ROW - half, AX + base, AY + MIDDLE_ROW + half,
                    AX + tip, AY + MIDDLE_ROW};
    fill_poly(4, points);
    if (with_bar) {
        int bar_x = left ? tip - 3 : tip + 1;
        bar(AX + bar_x, AY + MIDDLE_ROW - half, AX + bar_x + 2, AY + MIDDLE_ROW + half);
    }
}

// Draws the note full size and fits it into the 19 rows: the head's seven
// rows are kept as drawn, and the 22 rows of stem and flags above it are
// sampled down to the 12 rows left, one source row per picture row, so
// each flag stays a separate one-pixel stroke.
Picture shortened_note(uint8_t value) {
    switch (value) {
        case VALUE_HALF: draw_half_note(NOTE_X, NOTE_Y, ART_COLOUR, true); break;
        case VALUE_QUARTER: draw_quarter_note(NOTE_X, NOTE_Y, ART_COLOUR, true); break;
        case VALUE_EIGHTH: draw_eighth_note(NOTE_X, NOTE_Y, ART_COLOUR, true); break;
        case VALUE_16TH: draw_16th_note(NOTE_X, NOTE_Y, ART_COLOUR, true); break;
        default: draw_32nd_note(NOTE_X, NOTE_Y, ART_COLOUR, true); break;
    }
    const int head_rows = 2 * NOTE_HEAD_RY + 1;
    const int stem_rows = PICTURE_ROWS - head_rows;          // picture rows for stem and flags
    const int stem_top = NOTE_Y - STEM_LENGTH;
    const int stem_source_rows = STEM_LENGTH - NOTE_HEAD_RY;  // stem_top .. head top - 1
    const int left = NOTE_X - NOTE_HEAD_RX;                   // head's left edge ...
    const int right = NOTE_X + 10;                            // ... to the flags' right end
    const int first_c = CENTRE_COLUMN - (right - left) / 2;
    Picture pic(PICTURE_COLUMNS * PICTURE_ROWS, 0);
    for (int r = 1; r <= PICTURE_ROWS; ++r) {
        int j = r - 1;
        int sy = j < stem_rows ? stem_top + (2 * j + 1) * stem_source_rows / (2 * stem_rows)
                               : NOTE_Y - NOTE_HEAD_RY + (j - stem_rows);
        for (int x = left; x <= right; ++x)
            pic[(first_c + x - left - 1) * PICTURE_ROWS + j] = int16_t(get_pixel(x, sy));
    }
    return pic;
}

// A rest on a short staff line: the whole rest hangs below it, the half
// rest sits on it.
void draw_rest_on_line(bool hanging) {
    const int line_row = hanging ? 7 : 12;
    set_colour(REST_COLOUR);
    line(AX + 5, AY + line_row, AX + 23, AY + line_row);
    const int rest_c = CENTRE_COLUMN - 5;  // the bar is 11 wide
    if (hanging)
        draw_whole_rest(AX + rest_c, AY + line_row + 1, REST_COLOUR);
    else
        draw_half_rest(AX + rest_c, AY + line_row - 4, REST_COLOUR);
}

Picture make_picture(int p) {
    clear_scratch();
    switch (p) {
        case 1: draw_arrow(true, true); break;
        case 2: draw_arrow(true, false); break;
        case 3: draw_arrow(false, false); break;
        case 4: draw_arrow(false, true); break;
        case 5: draw_whole_note(AX + CENTRE_COLUMN, AY + MIDDLE_ROW, ART_COLOUR); break;
        case 6: return shortened_note(VALUE_HALF);
        case 7: return shortened_note(VALUE_QUARTER);
        case 8: return shortened_note(VALUE_EIGHTH);
        case 9: return shortened_note(VALUE_16TH);
        case 10: return shortened_note(VALUE_32ND);
        case 11: draw_rest_on_line(true); break;
        case 12: draw_rest_on_line(false); break;
    }
    return read_drawn_picture();
}

}  // namespace

void make_palette_pictures(const std::string& dir) {
    graphics_open();
    std::vector<uint8_t> bytes;
    bytes.reserve(PICTURE_FILE_BYTES);
    for (int p = 1; p <= PICTURE_COUNT; ++p) {
        const Picture pic = make_picture(p);
        for (int16_t v : pic) {
            bytes.push_back(uint8_t(v & 0xFF));
            bytes.push_back(uint8_t((v >> 8) & 0xFF));
        }
    }
    write_data_file(dir, PALETTE_PICTURE_FILE, bytes.data(), bytes.size());
    graphics_reset_state();
}
