#include "ui/boxes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/end_request.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/ui_context.h"
#include "ui/windows.h"

namespace {

constexpr size_t BUTTON_CAPTION_CHARS = 25;
constexpr int CAPTION_SIZE = 4;         // face 2 size for captions
constexpr int BOX_TEXT_SIZE = 5;        // face 2 size for the box message
constexpr int BOX_MIN_HALF = 35;        // a box is at least 70 pixels wide
constexpr int BOX_MAX_HALF = 310;       // and at most 621: longer text wraps
constexpr int BOX_LINE_PITCH = BOX_TEXT_LINE_PITCH;
constexpr int BOX_TOP_DY = 10;          // box top above the screen centre
constexpr int BOX_BOTTOM_DY = 35;       // box bottom below the screen centre
constexpr int BOX_BUTTON_TOP_DY = 10;   // buttons from cy + 10 ...
constexpr int BOX_BUTTON_BOTTOM_DY = 30;  // ... to cy + 30
constexpr int CONTINUE_HALF = 30;       // the Continue button is 61 pixels wide
constexpr int CHOICE_CAPTION_PAD = 12;  // a choice button is its caption and this each side
constexpr int CHOICE_GAP = 8;           // between two choice buttons
constexpr int CHOICE_EDGE = 8;          // from the outer buttons to the box's border
constexpr int16_t MESSAGE_SLOT = 5;
constexpr int MESSAGE_FILL = RED;
constexpr int CONFIRM_FILL = CYAN;
constexpr int BOX_BORDER = LIGHTGRAY;
constexpr uint8_t BOX_BUTTON_COLOUR = LIGHTGRAY;

bool valid_slot(int16_t slot) { return slot >= 1 && slot <= BUTTON_SLOTS; }

ButtonRecord& slot_record(int16_t slot) { return g_ui.buttons[size_t(slot - 1)]; }


// Lines in colour a along the left and top edges, in colour b along the
// right and bottom edges, k pixels inside the rectangle.
void bevel(const ButtonRecord& b, int k, int a, int c) {
    set_colour(a);
    line(b.x1 + k, b.y2 - k, b.x1 + k, b.y1 + k);
    line(b.x1 + k, b.y1 + k, b.x2 - k, b.y1 + k);
    set_colour(c);
    line(b.x2 - k, b.y1 + k, b.x2 - k, b.y2 - k);
    line(b.x2 - k, b.y2 - k, b.x1 + k, b.y2 - k);
}

void raised_bevel(const ButtonRecord& b) {
    bevel(b, 1, WHITE, DARKGRAY);
    bevel(b, 2, WHITE, DARKGRAY);
}

// The wait both boxes share: until a key is waiting (0) or the left button
// is pressed on a defined button (that slot). Presses elsewhere are dropped.
// Only a click tests the buttons: a key pressed while the pointer happens to
// rest on a button closes the box like any other key, instead of showing
// the button pressed until some later release.
int16_t wait_button_or_key(bool* enter = nullptr) {
    for (;;) {
        if (key_waiting()) {
            if (enter != nullptr) *enter = read_key() == KEY_ENTER;
            return 0;
        }
        if (mouse_pressed(BUTTON_LEFT)) {
            const int16_t slot = button_at_pointer();
            if (slot != 0) return slot;
        }
    }
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, int max_width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = text.find(' ', i);
        const std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        const std::string joined = line.empty() ? word : line + ' ' + word;
        if (text_width(joined) <= max_width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = word;
        // A word wider than a line (a long path) is broken where it must be.
        while (text_width(line) > max_width && line.size() > 1) {
            size_t n = line.size() - 1;
            while (n > 1 && text_width(line.substr(0, n)) > max_width) --n;
            lines.push_back(line.substr(0, n));
            line = line.substr(n);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> box_text_lines(const std::string& text) {
    return wrap_text(text, 2 * (BOX_MAX_HALF - BOX_TEXT_MARGIN));
}

namespace {

struct BoxGeometry {
    int16_t cx, cy, half;
};


// Steps shared by both boxes: measure the text, open the window, write the
// text. A text too wide for the screen wraps; the box grows upwards by a
// line for each, so a one-line box keeps its place. Leaves the pointer hidden.
BoxGeometry open_box(const std::string& text, int fill, int min_half = BOX_MIN_HALF) {
    BoxGeometry g;
    g.cx = static_cast<int16_t>(get_max_x() / 2);
    g.cy = static_cast<int16_t>(get_max_y() / 2);
    set_text_style(SMALL_FONT, HORIZ_DIR, BOX_TEXT_SIZE);
    const std::vector<std::string> lines = box_text_lines(text);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, text_width(l));
    g.half = static_cast<int16_t>(std::max(widest / 2 + BOX_TEXT_MARGIN, min_half));
    const int extra = BOX_LINE_PITCH * (static_cast<int>(lines.size()) - 1);
    mouse_hide();
    open_window(g.cx - g.half, g.cy - BOX_TOP_DY - extra, g.cx + g.half, g.cy + BOX_BOTTOM_DY, SOLID_LINE,
                BOX_BORDER, SOLID_FILL, fill);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    set_colour(WHITE);
    for (size_t i = 0; i < lines.size(); ++i)
        out_text_xy(g.cx + 2, g.cy - extra + BOX_LINE_PITCH * static_cast<int>(i), lines[i]);
    return g;
}

// Puts the screen back and drops what the user did while closing.
void close_box() {
    mouse_hide();
    close_window();
    mouse_show();
    flush_keyboard();
    if (mouse_pressed(BUTTON_LEFT)) mouse_flush();
    mouse_note_closed();
}

}  // namespace

const ButtonRecord& button_record(int16_t slot) { return slot_record(slot); }

void buttons_init() { g_ui.buttons = {}; }

void buttons_clear() { buttons_init(); }

void button_delete(int16_t slot) {
    if (valid_slot(slot)) slot_record(slot) = ButtonRecord{};
}

int16_t button_free_slot() {
    for (int16_t s = 1; s <= BUTTON_SLOTS; ++s)
        if (slot_record(s).caption.empty()) return s;
    return 0;
}

void button_define(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
                   const std::string& caption) {
    if (!valid_slot(slot)) return;
    slot_record(slot) = ButtonRecord{x1, y1, x2, y2, colour, caption.substr(0, BUTTON_CAPTION_CHARS)};
}

void button_draw(int16_t slot) {
    if (!valid_slot(slot)) return;
    const ButtonRecord& b = slot_record(slot);
    TextSettings saved;
    get_text_settings(saved);
    mouse_hide();

    set_fill_style(SOLID_FILL, b.colour);
    bar(b.x1, b.y1, b.x2, b.y2);
    set_colour(BLACK);
    rectangle(b.x1, b.y1, b.x2, b.y2);
    raised_bevel(b);

    // The caption is clipped to the inside; drawing is viewport-relative.
    set_colour(WHITE);
    set_text_style(SMALL_FONT, HORIZ_DIR, CAPTION_SIZE);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    const int vx = b.x1 + 2, vy = b.y1 + 2;
    set_viewport(vx, vy, b.x2 - 2, b.y2 - 2, true);
    out_text_xy((b.x1 + b.x2) / 2 + 2 - vx, (b.y1 + b.y2) / 2 - 1 - vy, b.caption);
    set_viewport(0, 0, get_max_x(), get_max_y(), false);

    mouse_show();
    restore_text_settings(saved);
}

void button_press(int16_t slot, int16_t mouse_button) {
    if (!valid_slot(slot)) return;
    const ButtonRecord& b = slot_record(slot);
    const int ix1 = b.x1 + 3, iy1 = b.y1 + 3, ix2 = b.x2 - 3, iy2 = b.y2 - 3;

    mouse_hide();
    std::vector<uint8_t> inside(image_size(ix1, iy1, ix2, iy2));
    bevel(b, 1, DARKGRAY, b.colour);
    bevel(b, 2, DARKGRAY, b.colour);
    // The face moves one pixel right and down, caption and all.
    get_image(ix1, iy1, ix2, iy2, inside.data());
    put_image(ix1 + 1, iy1 + 1, inside.data(), inside.size(), PUT_COPY);
    mouse_show();

    while (!mouse_released(mouse_button)) {
    }

    mouse_hide();
    raised_bevel(b);
    put_image(ix1, iy1, inside.data(), inside.size(), PUT_COPY);
    mouse_show();
    mouse_flush();
}

int16_t button_at_pointer() {
    int16_t px, py;
    mouse_position(px, py);
    for (int16_t s = 1; s <= BUTTON_SLOTS; ++s) {
        const ButtonRecord& b = slot_record(s);
        if (!b.caption.empty() && in_rect(b.x1, b.y1, b.x2, b.y2, px, py)) return s;
    }
    return 0;
}

bool button_any_at_pointer() { return button_at_pointer() != 0; }

void collect_box_messages(std::vector<std::string>* sink) { g_ui.box_sink = sink; }

namespace {

void show_box(const std::string& text, int fill, const char* caption) {
    if (g_ui.box_sink) {
        g_ui.box_sink->push_back(text);
        return;
    }
    // While the program ends on its own nobody is there to answer.
    if (end_reason() != EndReason::None) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    flush_keyboard();
    const KeepTextSettings keep_text;
    const BoxGeometry g = open_box(text, fill);
    button_define(MESSAGE_SLOT, g.cx - CONTINUE_HALF, g.cy + BOX_BUTTON_TOP_DY, g.cx + CONTINUE_HALF,
                  g.cy + BOX_BUTTON_BOTTOM_DY, BOX_BUTTON_COLOUR, caption);
    button_draw(MESSAGE_SLOT);
    mouse_show();

    // Any defined button closes it; "Continue" is the one shown pressed.
    if (wait_button_or_key() != 0) button_press(MESSAGE_SLOT);

    close_box();
    button_delete(MESSAGE_SLOT);
}

}  // namespace

void message_box(const std::string& text) { show_box(text, MESSAGE_FILL, "Continue"); }

void info_box(const std::string& text) { show_box(text, CONFIRM_FILL, "OK"); }

int16_t confirm_box(const std::string& question) {
    if (g_ui.box_sink) return CONFIRM_NO;
    if (end_reason() != EndReason::None) return CONFIRM_NO;
    flush_keyboard();
    const KeepTextSettings keep_text;
    const BoxGeometry g = open_box(question, CONFIRM_FILL);

    // Both buttons sit in the right half of the box.
    const int16_t quarter = g.half / 2;
    const int16_t yes = button_free_slot();
    button_define(yes, g.cx, g.cy + BOX_BUTTON_TOP_DY, g.cx + quarter - 2, g.cy + BOX_BUTTON_BOTTOM_DY,
                  BOX_BUTTON_COLOUR, "YES");
    const int16_t no = button_free_slot();
    button_define(no, g.cx + quarter + 2, g.cy + BOX_BUTTON_TOP_DY, g.cx + g.half - 5,
                  g.cy + BOX_BUTTON_BOTTOM_DY, BOX_BUTTON_COLOUR, "NO");
    button_draw(yes);
    button_draw(no);
    mouse_show();

    // Enter presses YES, the default; any other key (Esc among them)
    // closes the box as "NO": callers act on YES only.
    bool enter = false;
    const int16_t b = wait_button_or_key(&enter);
    int16_t answer = enter ? CONFIRM_YES : CONFIRM_NO;
    if (b != 0) {
        button_press(b);
        answer = b == yes ? CONFIRM_YES : CONFIRM_NO;
    }

    button_delete(yes);
    button_delete(no);
    close_box();
    mouse_flush();
    return answer;
}

int16_t choice_box(const std::string& question, const std::vector<std::string>& answers) {
    const int16_t last = static_cast<int16_t>(answers.size());
    if (g_ui.box_sink) return last;
    if (end_reason() != EndReason::None) return last;
    flush_keyboard();
    const KeepTextSettings keep_text;
    // The buttons' widths decide the box's least width.
    set_text_style(SMALL_FONT, HORIZ_DIR, CAPTION_SIZE);
    std::vector<int> widths;
    int total = CHOICE_GAP * (last - 1);
    for (const std::string& a : answers) {
        widths.push_back(text_width(a) + 2 * CHOICE_CAPTION_PAD);
        total += widths.back();
    }
    const BoxGeometry g = open_box(question, CONFIRM_FILL, total / 2 + CHOICE_EDGE);
    std::vector<int16_t> slots;
    int x = g.cx - total / 2;
    for (size_t i = 0; i < answers.size(); ++i) {
        const int16_t slot = button_free_slot();
        button_define(slot, int16_t(x), g.cy + BOX_BUTTON_TOP_DY, int16_t(x + widths[i] - 1), g.cy + BOX_BUTTON_BOTTOM_DY,
                      BOX_BUTTON_COLOUR, answers[i]);
        button_draw(slot);
        slots.push_back(slot);
        x += widths[i] + CHOICE_GAP;
    }
    mouse_show();

    int16_t answer = 0;
    while (answer == 0) {
        if (key_waiting()) {
            const uint8_t k = read_key();
            if (k == 0) read_key();  // an extended key's second byte: dropped with it
            if (k == KEY_ENTER) answer = 1;
            if (k == KEY_ESCAPE) answer = last;
            continue;
        }
        if (!mouse_pressed(BUTTON_LEFT)) continue;
        const int16_t slot = button_at_pointer();
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == slot) {
                button_press(slot);
                answer = static_cast<int16_t>(i + 1);
            }
    }
    for (int16_t slot : slots) button_delete(slot);
    close_box();
    mouse_flush();
    return answer;
}
