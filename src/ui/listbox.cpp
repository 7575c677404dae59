/*
 * Keeps the single list box in g_ui.listbox. list_create fills the record, list_draw paints the
 * frame, scroll bar, rows and marked row, and list_click or list_take_press run handle_press,
 * which follows the held left button until it is released. All geometry derives from the row pitch
 * R: the rows that fit, and V, the rows that can be marked inside the frame. A mark is an
 * exclusive-or inversion, so highlighted must name the row inverted now, or -1; redrawing the
 * entries wipes any mark.
 */
#include "ui/listbox.h"

#include <algorithm>
#include <utility>

#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/text_log.h"
#include "ui/text_metrics.h"
#include "ui/ui_context.h"

namespace {

constexpr int16_t TEXT_INSET = 2;         // entries start 2 pixels into the text area
constexpr int16_t BAR_INSET_LEFT = 14;    // the bar spans x2 - 14 .. x2 - 1
constexpr int16_t BAR_FRAME_LEFT = 15;    // its frame starts at x2 - 15

int16_t row_pitch(const ListBox& l) { return l.pitch; }

int16_t text_right(const ListBox& l) { return l.x2 - LIST_BAR_COLUMN; }

// Draws the entries from entry k on, as many rows as fit whole.
void draw_entries(const ListBox& l, int16_t k) {
    const int16_t r = row_pitch(l), t = line_offset(l.font, l.size);
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(l.font, HORIZ_DIR, l.size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_fill_style(SOLID_FILL, BLACK);
    set_colour(WHITE);
    mouse_hide();
    // Blacking out the text area also erases an inverted row, so callers reset highlighted or
    // toggle it again afterwards.
    bar(l.x1 + 1, l.y1 + 1, text_right(l), l.y2 - 1);
    set_viewport(l.x1 + 1, l.y1 + 1, text_right(l), l.y2 - 1, true);
    text_log_list_rows(true);
    for (int16_t i = 0; i < list_selectable(l); ++i) {
        if (k < l.count) {
            // Screen (x1 + 3, y1 + i R - T), given in the viewport's coordinates.
            out_text_xy(TEXT_INSET, i * r - t - 1, l.entries[k]);
            ++k;
        }
    }
    text_log_list_rows(false);
    mouse_show();
    set_viewport(0, 0, get_max_x(), get_max_y(), false);
    restore_text_settings(saved);
}

// R + 1 lines in exclusive-or: the black row turns white with black text.
void toggle_row(const ListBox& l, int16_t row) {
    const int16_t r = row_pitch(l);
    mouse_hide();
    set_write_mode(XOR_PUT);
    set_colour(WHITE);
    for (int16_t y = l.y1 + 1 + row * r; y <= l.y1 + 1 + (row + 1) * r; ++y) line(l.x1 + 1, y, text_right(l), y);
    set_write_mode(COPY_PUT);
    mouse_show();
}

void remove_highlight(ListBox& l) {
    if (l.highlighted >= 0) toggle_row(l, l.highlighted);
    l.highlighted = -1;
}

void show_top(ListBox& l) {
    // Only the bar and entries are redrawn; the mark is gone from the screen, so callers set
    // highlighted themselves.
    scrollbar_set_value(l.bar, l.top);
    scrollbar_draw(l.bar);
    draw_entries(l, l.top);
}

// The rows from l.top with the bar, the selection marked where it shows.
void show_rows(ListBox& l) {
    show_top(l);
    // The selection is marked only when it lies among the V shown rows: selected 12, top 5 and V 9
    // give row 7.
    const int16_t row = int16_t(l.selected - l.top);
    l.highlighted = row >= 0 && row < list_selectable(l) ? row : int16_t(-1);
    if (l.highlighted >= 0) toggle_row(l, l.highlighted);
}

int16_t top_in_range(const ListBox& l, int top) {
    // With 20 entries and V 9, top stays within 0..11; with fewer entries than V it is pinned to
    // 0.
    return int16_t(std::clamp(top, 0, std::max<int>(0, l.count - list_selectable(l))));
}

}  // namespace

int16_t list_row_pitch(TextFace font, int16_t size) {
    // The text cell holds every letter's ink, descenders and brackets too.
    const int16_t letters = int16_t(font_text_height(font, size));
    return letters > 0 ? int16_t(letters + LIST_ROW_GAP) : int16_t(0);
}

int16_t list_rows(const ListBox& l) {
    int16_t r = row_pitch(l);
    // A pitch of 0 yields no rows instead of dividing by zero; a box 100 high with R 10 has 10
    // rows.
    return r > 0 ? (l.y2 - l.y1) / r : 0;
}

int16_t list_selectable(const ListBox& l) {
    int16_t rows = list_rows(l);
    // A marked row inverts R+1 lines from y1+1 and must stay inside the frame. With height 100 and
    // R 10, the tenth row would reach y1+101, so 9 rows are selectable.
    return rows * row_pitch(l) >= (l.y2 - l.y1) - 1 ? rows - 1 : rows;
}

int16_t list_bottom(const ListBox& l) { return l.y1 + list_selectable(l) * row_pitch(l); }

int16_t list_scroll_max(const ListBox& l) {
    int16_t rows = list_rows(l);
    // With 20 entries, height 100 and R 10 this gives 20 - 10 + 1 = 11; it goes negative when
    // there are fewer entries than rows.
    return l.count - rows + (rows * row_pitch(l) >= (l.y2 - l.y1) ? 1 : 0);
}

void list_init() { g_ui.listbox = ListBox{}; }

void list_create(int16_t, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t count, TextFace font,
                 int16_t size, uint8_t colour, uint8_t max_length) {
    ListBox& l = g_ui.listbox;
    l = ListBox{};
    l.exists = true;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    l.count = count < 0 ? 0 : count;
    l.font = font;
    l.size = size;
    l.pitch = int16_t(line_height(font, size));
    l.colour = colour;
    l.max_length = max_length;
    // Row 0 starts marked, so the first list_draw inverts the top row.
    l.selected = l.highlighted = l.top = 0;
    l.bar = scrollbar_free_slot();
    l.last_pick = -1;
    l.entries.assign(l.count, std::string());
}

void list_set_entry(int16_t, int16_t i, const std::string& text) {
    ListBox& l = g_ui.listbox;
    if (i >= 1 && i <= l.count) l.entries[i - 1] = text;
}

void list_sort(int16_t) {
    ListBox& l = g_ui.listbox;
    // Sorting moves texts only; selected and top keep their numbers.
    std::sort(l.entries.begin(), l.entries.end());
}

void list_draw(int16_t) {
    ListBox& l = g_ui.listbox;
    if (!l.exists) return;
    mouse_hide();
    // The scroll range is recomputed on every draw, so a changed pitch or count takes effect here.
    scrollbar_create(l.bar, l.x2 - BAR_INSET_LEFT, l.y1 + 1, l.x2 - 1, l.y2 - 1, list_scroll_max(l));
    if (l.bar != 0) scrollbar_record(l.bar).value = l.top;  // 0 unless list_select scrolled
    set_fill_style(SOLID_FILL, l.colour);
    set_colour(WHITE);
    bar(l.x1, l.y1, l.x2, l.y2);
    scrollbar_draw(l.bar);
    set_colour(WHITE);
    rectangle(l.x1, l.y1, l.x2, l.y2);
    rectangle(l.x2 - BAR_FRAME_LEFT, l.y1 + 1, l.x2 - 1, l.y2 - 1);
    set_fill_style(SOLID_FILL, BLACK);
    bar(l.x1 + 1, l.y1 + 1, text_right(l), l.y2 - 1);
    mouse_show();
    draw_entries(l, l.top);
    // With no row marked, row 0 is marked and entry 0 is selected before the toggle.
    if (l.highlighted < 0) {
        l.highlighted = 0;
        l.selected = 0;
    }
    toggle_row(l, l.highlighted);
}

int16_t list_at(int16_t x, int16_t y) {
    const ListBox& l = g_ui.listbox;
    return l.exists && in_rect(l.x1, l.y1, l.x2, l.y2, x, y) ? 1 : 0;
}

namespace {

// The press already taken: everything list_click does after its wait.
void handle_press(ListBox& l) {
    set_colour(WHITE);
    int16_t px, py;
    mouse_position(px, py);
    const int16_t r = row_pitch(l), v = list_selectable(l), bottom = list_bottom(l);
    const int16_t max_y = get_max_y();

    // Any scroll bar under the pointer hands the click to this list's bar; the entries redraw
    // wipes the mark, hence -1.
    if (scrollbar_any_at_pointer()) {
        scrollbar_click(l.bar, px, py);
        l.top = scrollbar_value(l.bar);
        draw_entries(l, l.top);
        l.highlighted = -1;
    } else if (in_rect(l.x1, l.y1, text_right(l), l.y2, px, py)) {
        // Looked at once even for a click whose release came with the press.
        bool released = false;
        do {
            mouse_position(px, py);
            // A face without a line height has no rows to choose.
            const int16_t row = r > 0 ? int16_t((py - l.y1) / r) : int16_t(-1);
            if (in_rect(l.x1, l.y1, text_right(l), bottom, px, py)) {
                // Only rows that show an entry can be chosen.
                if (row != l.highlighted && row >= 0 && row < v && l.top + row < l.count) {
                    if (l.highlighted >= 0) toggle_row(l, l.highlighted);
                    toggle_row(l, row);
                    l.highlighted = row;
                }
            } else if (in_rect(l.x1, 0, l.x2, l.y1 - 1, px, py)) {
                // Held above the box: scroll up one entry per redraw.
                remove_highlight(l);
                do {
                    if (l.top > 0) {
                        --l.top;
                        show_top(l);
                        mouse_position(px, py);
                    }
                    // The release is consumed here, so released carries it past the outer loop
                    // test, which would not see it again.
                    released = mouse_released(BUTTON_LEFT);
                } while (!released && in_rect(l.x1, 0, l.x2, l.y1 - 1, px, py) && l.top != 0);
                l.highlighted = -1;
            } else if (in_rect(l.x1, bottom + 1, l.x2, max_y, px, py)) {
                // Held below the rows: scroll down one entry per redraw.
                remove_highlight(l);
                while (l.top + v < l.count) {
                    ++l.top;
                    show_top(l);
                    mouse_position(px, py);
                    released = mouse_released(BUTTON_LEFT);
                    if (released || !in_rect(l.x1, bottom + 1, l.x2, max_y, px, py)) break;
                }
                l.highlighted = -1;
            }
        } while (!released && !mouse_released(BUTTON_LEFT));
    }
    // A click that ends with no row highlighted (after scrolling) keeps the
    // entry chosen before.
    if (l.highlighted >= 0) l.selected = l.top + l.highlighted;
    mouse_flush();
}

}  // namespace

void list_click(int16_t) {
    ListBox& l = g_ui.listbox;
    if (!l.exists) return;
    // Waits by polling mouse_pressed until a left press arrives; nothing else ends the wait.
    while (!mouse_pressed(BUTTON_LEFT)) {
    }
    handle_press(l);
}

ListPress list_take_press(int16_t) {
    ListBox& l = g_ui.listbox;
    if (!l.exists) return ListPress::Nothing;
    uint32_t ticks = 0;
    int px = 0, py = 0;
    // Only the tick of the dialog's press is used; the position is read again inside handle_press.
    drv_last_press(BUTTON_LEFT, px, py, ticks);
    handle_press(l);
    if (l.highlighted < 0) {
        l.last_pick = -1;
        return ListPress::Nothing;
    }
    // Unsigned subtraction keeps the gap right across tick wrap-around. Entry 5 picked at tick
    // 1000 and again at 1300 is a double click when DOUBLE_CLICK_MS is at least 300.
    const bool again = l.last_pick == l.selected && ticks - l.last_pick_ticks <= DOUBLE_CLICK_MS;
    l.last_pick = again ? int16_t(-1) : l.selected;  // a third click starts anew
    l.last_pick_ticks = ticks;
    return again ? ListPress::DoubleClicked : ListPress::Picked;
}

void list_select(int16_t, int16_t i) {
    ListBox& l = g_ui.listbox;
    if (!l.exists || i < 0 || i >= l.count) return;
    const int16_t v = list_selectable(l);
    // With 20 entries, V 9 and scroll range 11, selecting entry 15 sets top 11 and marks row 4. An
    // entry already shown leaves top alone, and nothing is redrawn here.
    if (i < l.top || i >= l.top + v) l.top = i < v ? int16_t(0) : int16_t(std::min<int>(i, std::max<int>(0, list_scroll_max(l))));
    l.selected = i;
    l.highlighted = int16_t(i - l.top);
}

void list_use_roomy_rows(int16_t) {
    ListBox& l = g_ui.listbox;
    // Only the pitch changes; the rows, V and scroll range follow from it wherever they are next
    // computed.
    if (l.exists) l.pitch = list_row_pitch(l.font, l.size);
}

void list_select_from_top(int16_t, int16_t i) {
    ListBox& l = g_ui.listbox;
    if (!l.exists || i < 0 || i >= l.count) return;
    l.top = 0;
    l.selected = i;
    // Not shown from the top: nothing marked, the selection kept.
    l.highlighted = i < list_selectable(l) ? i : int16_t(-1);
}

void list_scroll_to(int16_t, int16_t top) {
    ListBox& l = g_ui.listbox;
    if (!l.exists) return;
    const int16_t t = top_in_range(l, top);
    // When top is unchanged there is no redraw and the mark stays.
    if (t == l.top) return;
    remove_highlight(l);
    l.top = t;
    show_rows(l);
}

void list_move_to(int16_t, int16_t i) {
    ListBox& l = g_ui.listbox;
    if (!l.exists || l.count == 0) return;
    i = int16_t(std::clamp<int>(i, 0, l.count - 1));
    // At least one row, so a box too short for any row still scrolls to i.
    const int16_t v = std::max<int16_t>(1, list_selectable(l));
    int top = l.top;
    if (i < top) top = i;
    // Scrolling is minimal: top 0, V 9 and i 12 give top 4, with the selection on the last row.
    if (i >= top + v) top = i - v + 1;
    remove_highlight(l);
    l.selected = i;
    l.top = top_in_range(l, top);
    show_rows(l);
}

int16_t list_selected(int16_t) {
    const ListBox& l = g_ui.listbox;
    // A negative selection is reported as 0.
    return l.selected < 0 ? 0 : l.selected;
}

void list_free(int16_t) {
    ListBox& l = g_ui.listbox;
    if (!l.exists) return;
    // The bar's slot is released before the record is cleared and loses its number.
    scrollbar_free(l.bar);
    l = ListBox{};
}
