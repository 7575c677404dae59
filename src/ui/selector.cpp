#include "ui/selector.h"

#include <algorithm>
#include <vector>

#include "ui/frames.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/text_metrics.h"

namespace {

constexpr int TEXT_COLOUR = WHITE;
constexpr int16_t TEXT_INSET = 2;     // text starts this far right of the box edge
constexpr int16_t BOX_EXTRA = 4;      // box height = line height + 4
constexpr int16_t ROW_GAP = 2;        // pop-up row pitch = line height + 2
constexpr int16_t BOTTOM_MARGIN = 10; // lowest y of a box: max y - 10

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
    // A list that had to move puts another entry under the pointer: until
    // the hand moves off that row or clicks again, nothing follows the
    // pointer and a release chooses nothing. The second half of a
    // double-click on the box is no new click.
    const bool moved = top != wanted_top;
    bool armed = !moved;
    if (moved) mouse_note_closed();
    const int16_t bottom = top + sel.count * r + 2;

    mouse_hide();
    std::vector<uint8_t> under(image_size(sel.x, top, sel.x + sel.width, bottom));
    get_image(sel.x, top, sel.x + sel.width, bottom, under.data());
    bar(sel.x, top, sel.x + sel.width, bottom);
    draw_raised_box(sel.x, top, sel.x + sel.width, bottom);
    for (int16_t i = 0; i < sel.count; ++i) out_text_xy(sel.x + TEXT_INSET, top + i * r - t, sel.entries[i]);
    set_write_mode(XOR_PUT);
    toggle_row(sel, top, sel.current, r);
    mouse_show();

    int16_t px = 0, py = 0;
    if (moved) mouse_position(px, py);
    const int16_t opening_row = moved ? row_under(sel, top, r, px, py) : -1;
    bool clicked = false;  // a click of its own armed the list; its release ends it
    bool opening_released = !mouse_button_down(BUTTON_LEFT);
    for (;;) {
        if (!armed) {
            // Releases while unarmed choose nothing. The opening press's
            // one marks the place: a second click there soon is a double-click.
            if (mouse_pressed(BUTTON_LEFT)) {
                armed = clicked = true;
            } else if (mouse_released(BUTTON_LEFT) && !opening_released) {
                opening_released = true;
                mouse_note_closed();
            }
        } else if (mouse_released(BUTTON_LEFT) || (clicked && !mouse_button_down(BUTTON_LEFT))) {
            break;
        }
        mouse_position(px, py);
        if (!armed && row_under(sel, top, r, px, py) != opening_row) armed = true;
        bool in_list = row_under(sel, top, r, px, py) >= 0;
        bool in_current = in_rect(sel.x + 1, top + sel.current * r, sel.x + sel.width, top + sel.current * r + r, px, py);
        if (armed && in_list && !in_current) {
            mouse_hide();
            toggle_row(sel, top, sel.current, r);
            sel.current = (py - top) / r;
            toggle_row(sel, top, sel.current, r);
            mouse_show();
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
