// Note glyphs and staff primitives, drawn from lines, ellipses and bars.
#include "notation/glyphs.h"

#include "ui/graphics.h"

namespace {

// With STEM_LENGTH 25 the flags 1, 2 and 3 start 25, 20 and 15 pixels from the head, so each added
// flag sits nearer it.
constexpr int FLAG_STEP = 5;       // each further flag starts this much nearer the head
constexpr int FLAG_RISE = 10;      // vertical run of one flag
constexpr int REST_DOT_RADIUS = 2;

// Two neighbouring one-pixel lines make the stem two pixels wide, right of the head when up and
// left when down; it takes the colour the head set.
void draw_stem(int16_t x, int16_t y, bool stem_up) {
    if (stem_up) {
        line(x + 6, y, x + 6, y - STEM_LENGTH);
        line(x + 5, y, x + 5, y - STEM_LENGTH);
    } else {
        line(x - 6, y, x - 6, y + STEM_LENGTH);
        line(x - 5, y, x - 5, y + STEM_LENGTH);
    }
}

// Flag n (1..3); each lies FLAG_STEP pixels further down the stem.
void draw_flag(int16_t x, int16_t y, bool stem_up, int n) {
    // Distance from the head to this flag's start along the stem: n = 1 gives 25, n = 3 gives 25 -
    // 2 * 5 = 15.
    int along = STEM_LENGTH - (n - 1) * FLAG_STEP;
    if (stem_up)
        line(x + 6, y - along, x + 10, y - along + FLAG_RISE);
    else
        line(x - 5, y + along, x + 3, y + along - FLAG_RISE);
}

// A second outline one pixel shorter in its vertical radius thickens the ring at top and bottom.
void draw_open_head(int16_t x, int16_t y, int16_t colour) {
    set_colour(colour);
    ellipse(x, y, 0, 360, NOTE_HEAD_RX, NOTE_HEAD_RY);
    ellipse(x, y, 0, 360, NOTE_HEAD_RX, NOTE_HEAD_RY - 1);
}

void draw_filled_head(int16_t x, int16_t y, int16_t colour) {
    set_colour(colour);
    // Both colours are set: the outline takes the line colour and the inside the fill colour, so
    // the head is one solid colour.
    set_fill_style(SOLID_FILL, colour);
    fill_ellipse(x, y, NOTE_HEAD_RX, NOTE_HEAD_RY);
}

// Uses whatever fill style is set; the eighth rest sets it before its first dot.
void draw_rest_dot(int16_t x, int16_t y) {
    fill_ellipse(x, y, REST_DOT_RADIUS, REST_DOT_RADIUS);
}

}  // namespace

void draw_staff(int16_t x, int16_t y, int16_t spacing, int16_t width, int16_t colour) {
    set_colour(colour);
    int off = 0;
    // Lines fall 0..4 and 6..10 spacings below y: with spacing 8 the first staff runs y..y+32 and
    // the second y+48..y+80, leaving one empty line position between them.
    for (int staff = 0; staff < 2; ++staff) {
        for (int i = 0; i < LINES_PER_STAFF; ++i) {
            line(x, y + off, x + width, y + off);
            off += spacing;
        }
        if (staff == 0) off += spacing;  // the gap that holds middle C
    }
    line(x, y, x, y + GRAND_STAFF_SPACES * spacing);
    line(x + width, y, x + width, y + GRAND_STAFF_SPACES * spacing);
}

void draw_whole_note(int16_t x, int16_t y, int16_t colour) {
    draw_open_head(x, y, colour);
}

void draw_half_note(int16_t x, int16_t y, int16_t colour, bool stem_up) {
    draw_open_head(x, y, colour);
    draw_stem(x, y, stem_up);
}

void draw_quarter_note(int16_t x, int16_t y, int16_t colour, bool stem_up) {
    draw_filled_head(x, y, colour);
    draw_stem(x, y, stem_up);
}

void draw_eighth_note(int16_t x, int16_t y, int16_t colour, bool stem_up) {
    // Each shorter value draws the one above it and adds one flag, so a 32nd is a quarter with
    // flags 1, 2 and 3.
    draw_quarter_note(x, y, colour, stem_up);
    draw_flag(x, y, stem_up, 1);
}

void draw_16th_note(int16_t x, int16_t y, int16_t colour, bool stem_up) {
    draw_eighth_note(x, y, colour, stem_up);
    draw_flag(x, y, stem_up, 2);
}

void draw_32nd_note(int16_t x, int16_t y, int16_t colour, bool stem_up) {
    draw_16th_note(x, y, colour, stem_up);
    draw_flag(x, y, stem_up, 3);
}

void draw_sharp(int16_t x, int16_t y, int16_t colour) {
    set_colour(colour);
    line(x, y + 2, x + 6, y + 2);
    line(x, y + 4, x + 6, y + 4);
    line(x + 1, y, x + 1, y + 5);
    line(x + 5, y, x + 5, y + 5);
}

void draw_flat(int16_t x, int16_t y, int16_t colour) {
    set_colour(colour);
    set_fill_style(SOLID_FILL, colour);
    line(x, y, x, y + 5);
    line(x, y + 3, x + 3, y + 4);
    line(x + 3, y + 4, x, y + 5);
}

void draw_whole_rest(int16_t x, int16_t y, int16_t colour) {
    set_fill_style(SOLID_FILL, colour);
    bar(x, y, x + 10, y + 3);
}

void draw_half_rest(int16_t x, int16_t y, int16_t colour) {
    draw_whole_rest(x, y, colour);
}

void draw_quarter_rest(int16_t x, int16_t y, int16_t colour) {
    // The zigzag is drawn in thick lines; the width goes back to normal afterwards so later lines
    // are not thick.
    set_line_style(SOLID_LINE, 0, THICK_WIDTH);
    set_colour(colour);
    line(x, y, x + 5, y + 4);
    line(x + 5, y + 4, x, y + 7);
    line(x, y + 7, x + 4, y + 10);
    line(x + 4, y + 10, x, y + 12);
    line(x, y + 12, x + 4, y + 18);
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
}

void draw_eighth_rest(int16_t x, int16_t y, int16_t colour) {
    set_colour(colour);
    set_fill_style(SOLID_FILL, colour);
    draw_rest_dot(x + 2, y);
    line(x + 2, y, x + 8, y);
    line(x + 8, y, x + 2, y + 15);
}

// Each shorter rest adds a dot and hook five pixels lower and one pixel further left than the
// last.
void draw_16th_rest(int16_t x, int16_t y, int16_t colour) {
    draw_eighth_rest(x, y, colour);
    draw_rest_dot(x + 1, y + 5);
    line(x + 1, y + 5, x + 6, y + 5);
}

void draw_32nd_rest(int16_t x, int16_t y, int16_t colour) {
    draw_16th_rest(x, y, colour);
    draw_rest_dot(x, y + 10);
    line(x, y + 10, x + 4, y + 10);
}
