// Note glyphs and staff primitives: the vector shapes the notation is made
// of. Every shape is drawn at an anchor (x, y) in screen pixels; note heads
// are centred on the anchor. Each primitive leaves a known drawing colour
// behind, and sheet rendering writes its letters and numbers in that colour.
#pragma once
#include <cstdint>

#include "notation/staff_geometry.h"

// Stem and flag geometry, shared with the sheet (marks sit beside the stem).
constexpr int16_t STEM_LENGTH = 25;

// Ten staff lines (two staves of five with a gap of one spacing between
// them) and the two end lines. Leaves the colour set to `colour`.
void draw_staff(int16_t x, int16_t y, int16_t spacing, int16_t width, int16_t colour);

// Notes: the colour (and, for filled heads, the solid fill) is set to
// `colour`; stem and flags are drawn in it.
void draw_whole_note(int16_t x, int16_t y, int16_t colour);
void draw_half_note(int16_t x, int16_t y, int16_t colour, bool stem_up);
void draw_quarter_note(int16_t x, int16_t y, int16_t colour, bool stem_up);
void draw_eighth_note(int16_t x, int16_t y, int16_t colour, bool stem_up);
void draw_16th_note(int16_t x, int16_t y, int16_t colour, bool stem_up);
void draw_32nd_note(int16_t x, int16_t y, int16_t colour, bool stem_up);

// Accidental signs, anchored at their top-left corner.
void draw_sharp(int16_t x, int16_t y, int16_t colour);
void draw_flat(int16_t x, int16_t y, int16_t colour);

// Rests. The whole and half rests set only the fill colour: the line colour
// stays what it was. The others set the line colour.
void draw_whole_rest(int16_t x, int16_t y, int16_t colour);
void draw_half_rest(int16_t x, int16_t y, int16_t colour);
void draw_quarter_rest(int16_t x, int16_t y, int16_t colour);
void draw_eighth_rest(int16_t x, int16_t y, int16_t colour);
void draw_16th_rest(int16_t x, int16_t y, int16_t colour);
void draw_32nd_rest(int16_t x, int16_t y, int16_t colour);
