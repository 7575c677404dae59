// The list box: a scrollable column of text entries with a vertical scroll
// bar at its right edge. One list exists at a time, addressed as number 1.
// Entries are stored whole; a text wider than the box is clipped on screen.
#pragma once
#include <cstdint>

#include "ui/graphics.h"
#include <string>
#include <vector>

constexpr int16_t LIST_BAR_COLUMN = 16;  // text area ends at x2 - 16
constexpr int16_t LIST_ROW_GAP = 1;      // blank pixel rows between two rows' letters

struct ListBox {
    bool exists;
    int16_t x1, y1, x2, y2;  // the whole box, scroll bar included
    int16_t count;
    TextFace font;
    int16_t size;
    int16_t pitch;           // rows this far apart: the face's line height, or roomy
    int16_t bar;             // scroll bar slot
    int16_t selected;        // 0-based, set when a click ends
    int16_t highlighted;     // row on screen, 0-based; -1 none
    int16_t top;             // entry in the top row
    uint8_t colour;          // frame area
    uint8_t max_length;      // kept for the callers' record; entries are not cut
    std::vector<std::string> entries;
    int16_t last_pick;       // entry the last press picked, -1 none
    uint32_t last_pick_ticks;  // when that press came
};

// The one list lives in the toolkit's context (ui/ui_context.h).

// Roomy rows: as far apart as the tallest letters of the face and size
// reach, and one pixel between.
int16_t list_row_pitch(TextFace font, int16_t size);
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

// What a press on the list did.
enum class ListPress : uint8_t { Nothing, Picked, DoubleClicked };
// Handles a left press the dialog has already taken on the list: the bar,
// a row (sliding along the rows while held) or scrolling by holding above
// or below. Picked when it ended on a row; DoubleClicked when it picked
// the entry the press before picked, within the double-click time. The
// next press is the dialog's again.
ListPress list_take_press(int16_t list);
// Marks entry i (0-based) selected, with the list scrolled so that it
// shows; call it before list_draw.
void list_select(int16_t list, int16_t i);
// The list's rows roomy (list_row_pitch) rather than a line height apart.
void list_use_roomy_rows(int16_t list);
// Marks entry i (0-based) selected with the list at its top; nothing is
// marked when the entry lies further down.
void list_select_from_top(int16_t list, int16_t i);
// Scrolls so that entry `top` is the first row (kept within the list),
// the selection kept, and redraws the rows.
void list_scroll_to(int16_t list, int16_t top);
// Selects entry i (kept within the list), scrolling as little as shows
// it, and redraws the rows.
void list_move_to(int16_t list, int16_t i);
void list_free(int16_t list);
