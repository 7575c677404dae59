// The list box: a scrollable column of text entries with a vertical scroll
// bar at its right edge. One list exists at a time, addressed as number 1.
// Entries are stored whole; a text wider than the box is clipped on screen.
#pragma once
#include <cstdint>

#include "ui/graphics.h"
#include <string>
#include <vector>

constexpr int16_t LIST_BAR_COLUMN = 16;  // text area ends at x2 - 16

struct ListBox {
    bool exists;
    int16_t x1, y1, x2, y2;  // the whole box, scroll bar included
    int16_t count;
    TextFace font;
    int16_t size;
    int16_t bar;             // scroll bar slot
    int16_t selected;        // 0-based, set when a click ends
    int16_t highlighted;     // row on screen, 0-based; -1 none
    int16_t top;             // entry in the top row
    uint8_t colour;          // frame area
    uint8_t max_length;      // kept for the callers' record; entries are not cut
    std::vector<std::string> entries;
};

extern ListBox g_listbox;

// Derived geometry.
int16_t list_rows(const ListBox& l);        // height div R
int16_t list_selectable(const ListBox& l);  // V
int16_t list_bottom(const ListBox& l);      // y1 + V * R
int16_t list_scroll_max(const ListBox& l);

void list_init();
void list_create(int16_t list, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t count, TextFace font,
                 int16_t size, uint8_t colour, uint8_t max_length);
void list_set_entry(int16_t list, int16_t i, const std::string& text);  // i is 1-based
void list_sort(int16_t list);   // ascending by character codes
void list_draw(int16_t list);
int16_t list_at(int16_t x, int16_t y);  // 1 when (x, y) is in the box
// Waits for the next left press and handles it: the bar, a row (sliding
// along the rows while held), or scrolling by holding above or below.
void list_click(int16_t list);
int16_t list_selected(int16_t list);
void list_free(int16_t list);
