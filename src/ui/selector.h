// Option selector: a small raised box showing the current choice of a fixed
// list; a press pops the whole list up with the current entry under the
// pointer, and the entry under the pointer at the release is chosen. When
// the list has to move to stay on screen, the release of the opening press
// chooses nothing and the next click chooses.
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
