// Option selector: a small raised box with a down-arrow mark showing the
// current choice of a fixed list, acting as a drop-down list. A click pops
// the whole list up with the current entry over the box and leaves it open;
// a click on an entry, or the arrow keys and Enter, choose; Esc or a click
// off the list close it unchanged. A press held and slid to another entry
// chooses where it is let go. When the list has to move to stay on screen,
// nothing follows the pointer until it moves to another row.
#pragma once
#include <cstdint>

#include "ui/graphics.h"
#include <string>
#include <vector>

constexpr size_t SELECTOR_ENTRY_MAX = 20;  // longer entry texts are cut

struct OptionSelector {
    int16_t x, y;        // top-left corner of the box
    int16_t width;       // widest entry text + 2
    int16_t colour;      // fill of the box and the pop-up list
    TextFace font;
    int16_t size;
    int16_t count;
    int16_t current;     // 0-based index of the shown entry
    std::vector<std::string> entries;
};

// choices and more_choices are ';'-separated; more_choices may be empty.
// initial is 1-based. Leaves the text style set to (font, horizontal, size).
void selector_create(OptionSelector& sel, int16_t x, int16_t y, int16_t colour, TextFace font, int16_t size,
                     int16_t initial, const std::string& choices, const std::string& more_choices);
bool selector_hit(const OptionSelector& sel);
void selector_draw(const OptionSelector& sel);
// Pops up the list and returns the chosen entry, 1-based (also kept in current).
int16_t selector_pick(OptionSelector& sel);
void selector_free(OptionSelector& sel);
