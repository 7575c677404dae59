#include "ui/selector.h"

#include <algorithm>
#include <vector>

#include "ui/frames.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_log.h"
#include "ui/text_metrics.h"

namespace {

constexpr int TEXT_COLOUR = WHITE;
constexpr int16_t TEXT_INSET = 2;     // text starts this far right of the box edge
constexpr int16_t BOX_EXTRA = 4;      // box height = line height + 4
constexpr int16_t ROW_GAP = 2;        // pop-up row pitch = line height + 2
constexpr int16_t BOTTOM_MARGIN = 10; // lowest y of a box: max y - 10
// The down-arrow mark sits inside the box's right end, so no box grows;
// the shown text stops short of it.
constexpr int16_t ARROW_ROWS = 3;     // rows of the mark; its top row is 2 * rows - 1 wide
constexpr int16_t ARROW_MARGIN = 2;   // from the frame's right line to the mark
constexpr int16_t ARROW_ROOM = 2 * ARROW_ROWS - 1 + ARROW_MARGIN + 1;  // kept clear of text

void split_into(std::vector<std::string>& out, const std::string& list) {
    size_t start = 0;
    for (;;) {
        size_t semi = list.find(';', start);
        std::string text = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (text.size() > SELECTOR_ENTRY_MAX) text.resize(SELECTOR_ENTRY_MAX);
        out.push_back(text);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

// R - 1 lines in exclusive-or: a cyan row turns light red with black text.
void toggle_row(const OptionSelector& s, int16_t top, int16_t row, int16_t pitch) {
    set_colour(WHITE);
    int16_t y0 = top + row * pitch;
    for (int16_t y = y0 + 2; y <= y0 + pitch; ++y) line(s.x + 1, y, s.x + s.width - 1, y);
}

// The row of the pop-up list under (px, py); -1 off the list.
int16_t row_under(const OptionSelector& s, int16_t top, int16_t pitch, int16_t px, int16_t py) {
    if (!in_rect(s.x + 1, top, s.x + s.width, top + s.count * pitch - 1, px, py)) return -1;
    return int16_t((py - top) / pitch);
}

// Marks entry `to` in the open list instead of the current one.
void mark_entry(OptionSelector& s, int16_t top, int16_t pitch, int to) {
    to = std::clamp(to, 0, s.count - 1);
    if (to == s.current) return;
    mouse_hide();
    toggle_row(s, top, s.current, pitch);
    s.current = int16_t(to);
    toggle_row(s, top, s.current, pitch);
    mouse_show();
}

// The keys of the open list: Esc closes it with the choice it had, Enter
// takes the marked entry, the arrows, Home, End, PgUp and PgDn move the
// mark; other keys are dropped. True when the list closes.
bool list_key_ends(OptionSelector& sel, int16_t before, int16_t top, int16_t pitch) {
    while (key_waiting()) {
        const uint8_t code = read_key();
        if (code == 0) {
            switch (read_key()) {
                case SCAN_UP: mark_entry(sel, top, pitch, sel.current - 1); break;
                case SCAN_DOWN: mark_entry(sel, top, pitch, sel.current + 1); break;
                case SCAN_HOME: case SCAN_PGUP: mark_entry(sel, top, pitch, 0); break;
                case SCAN_END: case SCAN_PGDN: mark_entry(sel, top, pitch, sel.count - 1); break;
                default: break;
            }
        } else if (code == KEY_ESCAPE) {
            mark_entry(sel, top, pitch, before);
            return true;
        } else if (code == KEY_ENTER) {
            return true;
        }
    }
    return false;
}

// A small down-pointing triangle at the box's right end.
void draw_arrow_mark(const OptionSelector& sel, int16_t box_bottom) {
    const int16_t right = int16_t(sel.x + sel.width - ARROW_MARGIN - 1);
    const int16_t top = int16_t((sel.y + box_bottom) / 2 - ARROW_ROWS / 2);
    set_colour(TEXT_COLOUR);
    for (int16_t k = 0; k < ARROW_ROWS; ++k)
        line(right - 2 * (ARROW_ROWS - 1) + k, top + k, right - k, top + k);
}

}  // namespace

void selector_create(OptionSelector& sel, int16_t x, int16_t y, int16_t colour, TextFace font, int16_t size,
                     int16_t initial, const std::string& choices, const std::string& more_choices) {
    int16_t max_x = get_max_x(), max_y = get_max_y();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (y > max_y - BOTTOM_MARGIN) y = max_y - BOTTOM_MARGIN;
    sel.x = x;
    sel.y = y;
    sel.colour = colour;
    sel.font = font;
    sel.size = size;
    sel.entries.clear();
    split_into(sel.entries, choices);
    if (!more_choices.empty()) split_into(sel.entries, more_choices);
    sel.count = int16_t(sel.entries.size());
    // A start value from a file may lie outside the list; the pop-up would
    // then be placed and marked outside its box.
    sel.current = int16_t(std::clamp<int>(initial - 1, 0, sel.count - 1));
    set_text_style(font, HORIZ_DIR, size);
    int widest = 0;
    for (const std::string& e : sel.entries) {
        int w = text_width(e);
        if (w > widest) widest = w;
    }
    sel.width = int16_t(widest + 2);
    if (sel.x + sel.width > max_x) sel.x = max_x - sel.width;
}

bool selector_hit(const OptionSelector& sel) {
    int16_t px, py;
    mouse_position(px, py);
    return in_rect(sel.x, sel.y, sel.x + sel.width,
                   sel.y + line_height(sel.font, sel.size) - line_offset(sel.font, sel.size), px, py);
}

namespace {
// Saves the caller's text settings and sets the selector's own.
void begin_selector_drawing(const OptionSelector& sel, TextSettings& saved) {
    get_text_settings(saved);
    set_text_style(sel.font, HORIZ_DIR, sel.size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_fill_style(SOLID_FILL, sel.colour);
    set_colour(TEXT_COLOUR);
}
}  // namespace

void selector_draw(const OptionSelector& sel) {
    TextSettings saved;
    begin_selector_drawing(sel, saved);
    int16_t h = line_height(sel.font, sel.size);
    mouse_hide();
    bar(sel.x, sel.y, sel.x + sel.width, sel.y + h + BOX_EXTRA);
    draw_raised_box(sel.x, sel.y, sel.x + sel.width, sel.y + h + BOX_EXTRA);
    if (sel.current >= 0 && sel.current < sel.count)
        out_text_xy(sel.x + TEXT_INSET, sel.y - line_offset(sel.font, sel.size), sel.entries[sel.current]);
    // The widest entries run under the mark: their end is painted over.
    bar(sel.x + sel.width - ARROW_ROOM, sel.y + 1, sel.x + sel.width - 1, sel.y + h + BOX_EXTRA - 1);
    draw_arrow_mark(sel, int16_t(sel.y + h + BOX_EXTRA));
    mouse_show();
    restore_text_settings(saved);
}

int16_t selector_pick(OptionSelector& sel) {
    mouse_flush();
    TextSettings saved;
    begin_selector_drawing(sel, saved);
    const int16_t t = line_offset(sel.font, sel.size);
    const int16_t r = line_height(sel.font, sel.size) + ROW_GAP;
    const int16_t max_y = get_max_y();

    const int16_t wanted_top = int16_t(sel.y - sel.current * r);
    int16_t top = wanted_top;
    if (top < 0) top = 0;
    if (top + sel.count * r + 2 > max_y) top = max_y - sel.count * r - 2;
    const bool moved = top != wanted_top;
    if (moved) mouse_note_closed();
    const int16_t bottom = top + sel.count * r + 2;

    mouse_hide();
    std::vector<uint8_t> under(image_size(sel.x, top, sel.x + sel.width, bottom));
    get_image(sel.x, top, sel.x + sel.width, bottom, under.data());
    bar(sel.x, top, sel.x + sel.width, bottom);
    draw_raised_box(sel.x, top, sel.x + sel.width, bottom);
    text_log_popup(sel.x, top, sel.x + sel.width, bottom);
    for (int16_t i = 0; i < sel.count; ++i) out_text_xy(sel.x + TEXT_INSET, top + i * r - t, sel.entries[i]);
    text_log_popup(0, 0, -1, 0);
    set_write_mode(XOR_PUT);
    toggle_row(sel, top, sel.current, r);
    mouse_show();

    // The opening press, while held, marks the row under the pointer once
    // the hand leaves the row it started on; let go on another row, it
    // chooses there, let go where it started, the list stays open. An open
    // list marks the row under the pointer and closes at a click: on an
    // entry that entry is chosen, off the list nothing changes.
    // The opening press may have slid on, or even been let go, before the
    // list was up: its own place decides where it started.
    int16_t px = 0, py = 0;
    mouse_position(px, py);
    int16_t opening_row = row_under(sel, top, r, px, py);
    int hx = 0, hy = 0;
    uint32_t press_ticks = 0, release_ticks = 0;
    if (drv_last_press(BUTTON_LEFT, hx, hy, press_ticks)) opening_row = row_under(sel, top, r, int16_t(hx), int16_t(hy));
    int16_t last_row = opening_row;
    bool open = !mouse_button_down(BUTTON_LEFT);  // the opening press is over
    bool dragged = false;                         // the opening press left its row
    if (open && drv_last_release(BUTTON_LEFT, hx, hy, release_ticks) && release_ticks >= press_ticks) {
        const int16_t let_go = row_under(sel, top, r, int16_t(hx), int16_t(hy));
        if (let_go >= 0 && let_go != opening_row) {
            mark_entry(sel, top, r, let_go);
            open = false;
            dragged = true;
        }
    }
    bool pressed_in_list = false;                 // a click of the open list is under way
    bool pressed_off_list = false;
    const int16_t before = sel.current;
    for (;;) {
        if (list_key_ends(sel, before, top, r)) break;
        mouse_position(px, py);
        const int16_t row = row_under(sel, top, r, px, py);
        if (row != last_row) {
            last_row = row;
            if (row >= 0) mark_entry(sel, top, r, row);
            if (!open && row != opening_row) dragged = true;
        }
        if (!open) {
            if (mouse_released(BUTTON_LEFT) || !mouse_button_down(BUTTON_LEFT)) {
                if (dragged) break;
                open = true;
                // On a moved list a second click there soon is a double-click.
                if (moved) mouse_note_closed();
            }
            continue;
        }
        if (pressed_in_list || pressed_off_list) {
            if (mouse_released(BUTTON_LEFT) || !mouse_button_down(BUTTON_LEFT)) {
                mouse_position(px, py);
                const int16_t at = row_under(sel, top, r, px, py);
                if (pressed_off_list)
                    mark_entry(sel, top, r, before);
                else if (at >= 0)
                    mark_entry(sel, top, r, at);  // a moved list marks nothing until then
                break;
            }
        } else if (mouse_pressed(BUTTON_LEFT)) {
            // The second half of a double-click on a moved list's box is
            // dropped by mouse_pressed, so it never chooses what came to lie
            // under the box.
            mouse_position(px, py);
            if (row_under(sel, top, r, px, py) >= 0)
                pressed_in_list = true;
            else
                pressed_off_list = true;
        }
    }

    set_write_mode(COPY_PUT);
    mouse_hide();
    put_image(sel.x, top, under.data(), under.size(), PUT_COPY);
    mouse_show();
    restore_text_settings(saved);
    mouse_flush();
    // Only a moved list lies over things that are not its own dialog's.
    if (moved) mouse_note_closed();
    return sel.current + 1;
}

void selector_free(OptionSelector& sel) { sel = OptionSelector{}; }
