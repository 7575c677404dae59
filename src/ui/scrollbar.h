// Scroll bars and sliders: an integer value 0..maximum shown as a thumb in
// a track between two arrow buttons. Four bars at most exist at once; a bar
// is horizontal when it is wider than high.
#pragma once
#include <cstdint>

constexpr int SCROLLBAR_SLOTS = 4;
constexpr int16_t SCROLLBAR_MIN_THICKNESS = 5;
constexpr int16_t SCROLLBAR_ARROW_LENGTH = 22;  // arrow buttons cover s..s+22, e-22..e
constexpr int16_t SCROLLBAR_THUMB_LENGTH = 10;  // the thumb covers p..p+10

struct ScrollBar {
    int16_t x1, y1, x2, y2;  // corners included, x1 <= x2, y1 <= y2
    int16_t thickness;       // across the bar
    int16_t value;           // 0..maximum
    int16_t maximum;         // 0 or less: nothing to scroll
    bool horizontal;
};

// Bars are addressed by slot, 1..SCROLLBAR_SLOTS; 0 means none. A slot is
// free when its rectangle is all zero. The records live in the toolkit's
// context (ui/ui_context.h).
// The bar in a slot (1..SCROLLBAR_SLOTS).
ScrollBar& scrollbar_record(int16_t slot);
// Bars in use.
int scrollbar_count();

void scrollbars_init();
int16_t scrollbar_free_slot();  // lowest free slot, 0 when none
// Fills the slot (value 0) without drawing. A bar thinner than 5 pixels ends
// the program.
void scrollbar_create(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maximum);
void scrollbar_free(int16_t slot);
void scrollbar_draw(int16_t slot);
// Acts on a left press at (x, y) on the bar; a press on the thumb drags it
// until the left button is released.
void scrollbar_click(int16_t slot, int16_t x, int16_t y);
int16_t scrollbar_at_pointer();  // last bar in use under the pointer, 0 when none
bool scrollbar_any_at_pointer();
void scrollbar_set_value(int16_t slot, int16_t value);  // ignored outside 0..maximum
int16_t scrollbar_value(int16_t slot);
// Where the thumb starts along the bar for a value (x for a horizontal bar,
// y for a vertical one).
int16_t scrollbar_thumb_pos(const ScrollBar& bar, int16_t value);
