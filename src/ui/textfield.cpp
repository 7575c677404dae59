#include "ui/textfield.h"

#include <algorithm>

#include "platform/sound.h"
#include "ui/font_metrics.h"
#include "ui/text_metrics.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_log.h"
#include "platform/utf8_text.h"
#include "platform/platform.h"

namespace {

constexpr int MARK_COLOUR = LIGHTRED;  // caret and band, drawn in exclusive-or
constexpr int FIELD_COLOUR = WHITE;    // frame and text
constexpr int BEEP_HZ = 500;
constexpr int BEEP_MS = 100;
constexpr uint8_t KEY_EXTENDED = 0;  // the first byte of an extended key
constexpr int FIRST_PRINTABLE = 32, LAST_PRINTABLE = 126;
constexpr uint8_t UTF8_CONTINUATION_FIRST = 0x80, UTF8_CONTINUATION_LAST = 0xBF;
// After a band is deleted from a scrolled field, keep this many characters
// before the cut in view.
constexpr int BAND_DELETE_CONTEXT = 5;

void use_font(const TextField& f) {
    if (loaded_metrics_face() != f.font) load_font_metrics(f.font);
}

// Positions p are 1-based byte indexes into the text, always at the start
// of a character (or one past the end): a UTF-8 character is one step of
// the caret, one deletion, and is drawn and measured as its ASCII stand-in.
int char_w(const TextField& f, int p) {
    return metric_char_width(static_cast<unsigned char>(ascii_stand_in(f.text, size_t(p - 1))), f.size);
}

int next_char(const TextField& f, int p) { return p + std::max(1, utf8_char_bytes(f.text, size_t(p - 1))); }

int prev_char(const TextField& f, int p) { return p <= 1 ? 1 : int(utf8_prev_char(f.text, size_t(p - 1))) + 1; }

int space_w(const TextField& f) { return metric_char_width(' ', f.size); }

int height_of(const TextField& f) { return font_text_height(f.font, f.size); }

int length(const TextField& f) { return static_cast<int>(f.text.size()); }

constexpr const char* ELLIPSIS = "...";

int ellipsis_w(const TextField& f) {
    int w = 0;
    for (const char* c = ELLIPSIS; *c; ++c) w += metric_char_width(static_cast<unsigned char>(*c), f.size);
    return w;
}

// How far right of the field's left edge its first visible character is.
int lead(const TextField& f) { return f.ellipsis && f.first_visible > 1 ? ellipsis_w(f) : 0; }

void recompute_width(TextField& f) {
    int w = 0;
    for (int i = f.first_visible; i <= length(f); i = next_char(f, i)) w += char_w(f, i);
    f.text_width = static_cast<int16_t>(w + space_w(f) / 2);
}

void beep() {
    speaker_tone(BEEP_HZ);
    platform_sleep(BEEP_MS);
    speaker_off();
}

// The caret is the line just left of the gap's x.
void toggle_caret(const TextField& f, int x) {
    mouse_hide();
    set_write_mode(XOR_PUT);
    set_colour(MARK_COLOUR);
    line(x - 1, f.top, x - 1, f.top + height_of(f));
    set_write_mode(COPY_PUT);
    mouse_show();
}

int clamp_mark(const TextField& f, int x) {
    if (x < f.left - 1) return f.left - 1;
    if (x > f.right - 1) return f.right - 1;
    return x;
}

void toggle_band(const TextField& f, int xa, int xb) {
    int a = clamp_mark(f, xa < xb ? xa : xb), b = clamp_mark(f, xa < xb ? xb : xa);
    mouse_hide();
    set_write_mode(XOR_PUT);
    set_colour(MARK_COLOUR);
    for (int y = f.top; y <= f.top + height_of(f); ++y) line(a, y, b, y);
    set_write_mode(COPY_PUT);
    mouse_show();
}

// The gap a press at x points to: walking from the first visible character,
// stop before the first one whose right edge reaches x, at the end of the
// text, or at the field's right edge.
int gap_at(const TextField& f, int x) {
    int p = f.first_visible, at = f.left + lead(f);
    while (p <= length(f)) {
        if (at >= f.right) break;
        int w = char_w(f, p);
        if (at + w >= x) break;
        at += w;
        p = next_char(f, p);
    }
    return p;
}

// What the editor keeps between events.
struct EditState {
    int p = 1;               // caret position
    bool caret_shown = false;
    int caret_x = 0;         // where the shown caret is drawn
    bool band_shown = false;
    int band_a = 1, band_b = 1;  // the band's edges as gaps
    bool band_drawn = false;     // the band's marks are on the screen
    int band_xa = 0, band_xb = 0;
    // A dialog that has just opened shows its field's text marked: the
    // first character typed replaces it (typing "5" over a preset "1" gives
    // 5, not 15), while the editing keys and the mouse keep it.
    bool replace_on_type = false;
    std::string pending;  // the first bytes of a UTF-8 character being typed
};

void hide_caret(const TextField& f, EditState& s) {
    if (s.caret_shown) toggle_caret(f, s.caret_x);
    s.caret_shown = false;
}

void show_caret(const TextField& f, EditState& s) {
    s.caret_x = text_field_caret_x(f, s.p);
    toggle_caret(f, s.caret_x);
    s.caret_shown = true;
}

void unmark_band(const TextField& f, EditState& s) {
    if (s.band_drawn) toggle_band(f, s.band_xa, s.band_xb);
    s.band_drawn = false;
}

void mark_band(const TextField& f, EditState& s) {
    s.band_xa = text_field_caret_x(f, s.band_a);
    s.band_xb = text_field_caret_x(f, s.band_b);
    toggle_band(f, s.band_xa, s.band_xb);
    s.band_drawn = true;
}

// Redrawing clears every mark inside the field.
void redraw(TextField& f, EditState& s) {
    recompute_width(f);
    draw_text_field(f);
    s.band_drawn = false;
}

// Scrolls right until the caret fits; true when the field scrolled.
bool scroll_caret_into_view(TextField& f, const EditState& s) {
    const int first = f.first_visible;
    while (text_field_caret_x(f, s.p) > f.right - space_w(f) && f.first_visible < s.p)
        f.first_visible = int16_t(next_char(f, f.first_visible));
    return f.first_visible != first;
}

// Shows the caret at s.p, the field redrawn only when it had to scroll.
void show_caret_in_view(TextField& f, EditState& s) {
    if (scroll_caret_into_view(f, s)) redraw(f, s);
    show_caret(f, s);
}

void left_press(TextField& f, EditState& s, int16_t px) {
    hide_caret(f, s);
    unmark_band(f, s);
    s.band_shown = false;
    s.p = gap_at(f, px);
    // A press at the right end of a text longer than the field scrolls it,
    // so that the caret shows where typing goes.
    show_caret_in_view(f, s);
}

// Right-button drag: a band from the gap at the press to the gap under the
// pointer, scrolling the text when the pointer passes either end.
void right_drag(TextField& f, EditState& s, int16_t px) {
    hide_caret(f, s);
    unmark_band(f, s);
    s.band_shown = true;
    s.band_a = s.band_b = gap_at(f, px);
    mark_band(f, s);
    while (!mouse_released(BUTTON_RIGHT)) {
        int16_t x, y;
        mouse_position(x, y);
        bool scrolled = false;
        if (x < f.left && f.first_visible > 1) {
            f.first_visible = int16_t(prev_char(f, f.first_visible));
            scrolled = true;
        } else if (x > f.right - space_w(f) / 2 && text_field_caret_x(f, length(f) + 1) > f.right - space_w(f)) {
            f.first_visible = int16_t(next_char(f, f.first_visible));
            scrolled = true;
        }
        if (scrolled) redraw(f, s);
        int b = gap_at(f, x);
        if (scrolled || b != s.band_b) {
            unmark_band(f, s);
            s.band_b = b;
            mark_band(f, s);
        }
    }
}

// Removes the characters between the band's edges; returns the first
// removed index.
int cut_band(TextField& f, const EditState& s) {
    int from = s.band_a < s.band_b ? s.band_a : s.band_b;
    int to = s.band_a < s.band_b ? s.band_b : s.band_a;
    if (to > length(f) + 1) to = length(f) + 1;
    if (from < to) f.text.erase(from - 1, to - from);
    return from;
}

// After a band is cut the caret stands where it was, so that typing goes on
// at once, as in any desktop editor.
void caret_at_cut(TextField& f, EditState& s, int first) {
    s.p = std::min(first, length(f) + 1);
    if (f.first_visible > s.p) {
        f.first_visible = int16_t(s.p);
        redraw(f, s);
    }
    show_caret_in_view(f, s);
}

void key_delete(TextField& f, EditState& s) {
    if (s.caret_shown && s.p <= length(f)) {
        hide_caret(f, s);
        f.text.erase(s.p - 1, next_char(f, s.p) - s.p);
        redraw(f, s);
        show_caret(f, s);
    } else if (s.band_shown) {
        // Counted in characters, as the caret moves.
        int hidden = 0;
        for (int i = 1; i < f.first_visible && i <= length(f); i = next_char(f, i)) ++hidden;
        int first = cut_band(f, s);
        if (hidden > BAND_DELETE_CONTEXT) {
            int context_start = first;
            for (int k = 0; k < BAND_DELETE_CONTEXT && context_start > 1; ++k) context_start = prev_char(f, context_start);
            f.first_visible = int16_t(context_start);
        } else if (hidden >= 1) {
            f.first_visible = 1;
        }
        redraw(f, s);
        s.band_shown = false;
        caret_at_cut(f, s, first);
    } else if (f.text.empty()) {
        beep();
    }
}

void key_backspace(TextField& f, EditState& s) {
    if (s.caret_shown && s.p > 1) {
        bool at_left = s.caret_x == f.left + lead(f);
        hide_caret(f, s);
        const int before = prev_char(f, s.p);
        f.text.erase(before - 1, s.p - before);
        s.p = before;
        if (at_left && f.first_visible > 1) f.first_visible = int16_t(prev_char(f, f.first_visible));
        redraw(f, s);
        show_caret(f, s);
    } else if (s.band_shown) {
        int first = cut_band(f, s);
        if (f.first_visible != 1) f.first_visible = first;
        redraw(f, s);
        s.band_shown = false;
        caret_at_cut(f, s, first);
    } else if (s.p == 1) {
        beep();
        // Typing goes on from here, drawn as it comes.
        if (!s.caret_shown) show_caret_in_view(f, s);
    }
}

void key_right(TextField& f, EditState& s) {
    if (!s.caret_shown || s.p > length(f)) return;
    s.p = next_char(f, s.p);
    hide_caret(f, s);
    show_caret_in_view(f, s);
}

void key_left(TextField& f, EditState& s) {
    if (!s.caret_shown || s.p < 2) return;
    bool at_left = s.caret_x == f.left + lead(f);
    s.p = prev_char(f, s.p);
    hide_caret(f, s);
    if (at_left && f.first_visible > 1) {
        f.first_visible = int16_t(prev_char(f, f.first_visible));
        redraw(f, s);
    }
    show_caret(f, s);
}

// Home and End: the caret to the text's start or end, the band gone.
void key_home(TextField& f, EditState& s) {
    hide_caret(f, s);
    unmark_band(f, s);
    s.band_shown = false;
    s.p = 1;
    if (f.first_visible != 1) {
        f.first_visible = 1;
        redraw(f, s);
    }
    show_caret(f, s);
}

void key_end(TextField& f, EditState& s) {
    hide_caret(f, s);
    unmark_band(f, s);
    s.band_shown = false;
    s.p = length(f) + 1;
    show_caret_in_view(f, s);
}

// One character typed: a printable ASCII byte or a whole UTF-8 sequence.
void key_char(TextField& f, EditState& s, const std::string& c) {
    if (!s.caret_shown) return;
    if (f.text.size() + c.size() > TEXT_FIELD_MAX) {
        beep();
        return;
    }
    hide_caret(f, s);
    f.text.insert(size_t(s.p - 1), c);
    s.p += int(c.size());
    scroll_caret_into_view(f, s);
    redraw(f, s);
    show_caret(f, s);
}

// Handles one press; false when it ends editing.
bool handle_press(TextField& f, EditState& s, bool right) {
    int16_t px, py;
    mouse_position(px, py);
    if (!text_field_hit(f, px, py)) return false;
    if (right)
        right_drag(f, s, px);
    else
        left_press(f, s, px);
    return true;
}

// The whole text marked, no caret: see EditState::replace_on_type.
void mark_all_for_replacing(TextField& f, EditState& s) {
    s.p = length(f) + 1;
    if (scroll_caret_into_view(f, s)) redraw(f, s);
    s.band_shown = true;
    s.band_a = f.first_visible;
    s.band_b = length(f) + 1;
    mark_band(f, s);
    s.replace_on_type = true;
}

void caret_at_start(TextField& f, EditState& s) {
    s.p = 1;
    if (f.first_visible != 1) {
        f.first_visible = 1;
        redraw(f, s);
    }
    show_caret(f, s);
}

// The first key the marked text sees. A character empties the field and
// is then typed (false: not used up); Backspace and Delete empty it; the
// arrows, Home and End keep it with the caret at that end. Enter, Esc and
// keys the field ignores leave the mark as it is.
bool end_replacing(TextField& f, EditState& s, uint8_t code, uint8_t scan) {
    const bool character = (code >= FIRST_PRINTABLE && code <= LAST_PRINTABLE) || utf8_sequence_length(code) > 0;
    const bool deletion = code == KEY_BACKSPACE || (code == KEY_EXTENDED && scan == SCAN_DELETE);
    const bool arrow = code == KEY_EXTENDED &&
                       (scan == SCAN_LEFT || scan == SCAN_RIGHT || scan == SCAN_HOME || scan == SCAN_END);
    if (!character && !deletion && !arrow) return false;
    s.replace_on_type = false;
    unmark_band(f, s);
    s.band_shown = false;
    if (arrow && (scan == SCAN_RIGHT || scan == SCAN_END)) {
        s.p = length(f) + 1;
        show_caret_in_view(f, s);
        return true;
    }
    if (!arrow) f.text.clear();
    caret_at_start(f, s);
    return !character;
}

}  // namespace

int16_t text_field_caret_x(const TextField& f, int p) {
    int x = f.left + lead(f);
    if (p >= f.first_visible) {
        for (int i = f.first_visible; i < p && i <= length(f); i = next_char(f, i)) x += char_w(f, i);
    } else {
        for (int i = p; i < f.first_visible && i <= length(f); i = next_char(f, i)) x -= char_w(f, i);
    }
    return static_cast<int16_t>(x);
}

void create_text_field(TextField& f, int16_t x, int16_t y, TextFace font, int16_t size, int16_t colour,
                       int16_t width, const std::string& text) {
    f.left = x + 2;
    f.top = y + 1;
    f.first_visible = 1;
    f.font = font;
    f.size = size;
    f.colour = colour;
    f.width = width;
    f.text = utf8_cut(text, TEXT_FIELD_MAX);
    // Widths come from the field's own face.
    use_font(f);
    recompute_width(f);
    f.right = width != 0 ? f.left + width : f.left + f.text_width - 2;
    f.bottom = static_cast<int16_t>(height_of(f) + f.top + 1);
}

void text_field_show_end(TextField& f) {
    use_font(f);
    f.first_visible = 1;
    EditState s;
    s.p = length(f) + 1;
    scroll_caret_into_view(f, s);
    recompute_width(f);
}

bool text_field_hit(const TextField& f, int16_t x, int16_t y) {
    return in_rect(f.left - 2, f.top - 1, f.right - 1, f.bottom - 1, x, y);
}

void draw_text_field(TextField& f) {
    TextSettings saved;
    get_text_settings(saved);
    use_font(f);
    mouse_hide();
    set_colour(FIELD_COLOUR);
    rectangle(f.left - 2, f.top - 1, f.right, f.bottom);
    text_log_field(f.left - 2, f.top - 1, f.right, f.bottom);
    set_fill_style(SOLID_FILL, BLACK);
    bar(f.left - 1, f.top, f.right - 1, f.bottom - 1);
    set_text_style(f.font, HORIZ_DIR, f.size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    // A field running past the screen's edge is clipped at the edge: the
    // graphics refuse a viewport off the screen, and the text would then
    // land at the screen's corner, over the menu bar.
    const int clip_right = std::min(f.right - 2, get_max_x()), clip_bottom = std::min(f.bottom - 1, get_max_y());
    if (f.left - 1 <= clip_right && f.top <= clip_bottom) {
        set_viewport(f.left - 1, f.top, clip_right, clip_bottom, true);
        set_colour(FIELD_COLOUR);
        const int offset = font_text_offset(f.font, f.size);
        int x = 1;
        text_log_field_content(true);
        if (lead(f) > 0) {
            out_text_xy(x, -offset, ELLIPSIS);
            x += lead(f);
        }
        for (int i = f.first_visible; i <= length(f); i = next_char(f, i)) {
            // What the font lacks is drawn, and measured, as its stand-in.
            const char c = ascii_stand_in(f.text, size_t(i - 1));
            if (c != ' ') out_text_xy(x, -offset, std::string(1, c));
            x += char_w(f, i);
            if (x > f.right - f.left) break;
        }
        text_log_field_content(false);
        set_viewport(0, 0, get_max_x(), get_max_y(), false);
    }
    mouse_show();
    restore_text_settings(saved);
}

namespace {

FieldExit run_editor(TextField& f, bool from_press);

}  // namespace

FieldExit edit_text_field(TextField& f) { return run_editor(f, true); }

FieldExit type_into_text_field(TextField& f) { return run_editor(f, false); }

namespace {

FieldExit run_editor(TextField& f, bool from_press) {
    TextSettings saved;
    get_text_settings(saved);
    use_font(f);
    EditState s;
    bool editing = true;
    FieldExit exit = FieldExit::LeftPressOutside;
    if (from_press) {
        // The press that opened the editor. A caller that already read the right
        // press leaves its button held; that counts as a right press too.
        bool right = mouse_pressed(BUTTON_RIGHT) || (drv_button_down(BUTTON_RIGHT) && !drv_button_down(BUTTON_LEFT));
        mouse_flush();
        editing = handle_press(f, s, right);
        exit = right ? FieldExit::RightPressOutside : FieldExit::LeftPressOutside;
    } else if (length(f) > 0) {
        mark_all_for_replacing(f, s);
    } else {
        s.p = 1;
        show_caret_in_view(f, s);
    }
    while (editing) {
        mouse_flush();
        bool key = false, press_right = false;
        for (;;) {
            if (key_waiting()) {
                key = true;
                break;
            }
            if (mouse_pressed(BUTTON_EITHER)) {
                press_right = mouse_last_button() == BUTTON_RIGHT;
                break;
            }
            if (f.wheel != nullptr) {
                const int16_t steps = mouse_wheel_steps();
                if (steps != 0) f.wheel(steps);
            }
        }
        if (!key) {
            s.replace_on_type = false;  // a press keeps the text as it is
            editing = handle_press(f, s, press_right);
            exit = press_right ? FieldExit::RightPressOutside : FieldExit::LeftPressOutside;
            continue;
        }
        const uint8_t code = read_key();
        const uint8_t scan = code == KEY_EXTENDED ? read_key() : 0;
        // A UTF-8 character arrives as its bytes, one key each; it is typed
        // once whole. A byte that breaks the sequence drops it.
        if (!s.pending.empty() && code >= UTF8_CONTINUATION_FIRST && code <= UTF8_CONTINUATION_LAST) {
            s.pending += static_cast<char>(code);
            if (s.pending.size() < size_t(utf8_sequence_length(uint8_t(s.pending[0])))) continue;
            std::string c;
            c.swap(s.pending);
            if (utf8_char_bytes(c, 0) == int(c.size())) key_char(f, s, c);
            continue;
        }
        s.pending.clear();
        if (f.hands_on_list_keys && code == KEY_EXTENDED &&
            (scan == SCAN_UP || scan == SCAN_DOWN || scan == SCAN_PGUP || scan == SCAN_PGDN)) {
            f.exit_scan = scan;
            editing = false;
            exit = FieldExit::ListKey;
            continue;
        }
        if (s.replace_on_type && end_replacing(f, s, code, scan)) continue;
        if (code == KEY_EXTENDED) {
            if (scan == SCAN_RIGHT) key_right(f, s);
            else if (scan == SCAN_LEFT) key_left(f, s);
            else if (scan == SCAN_DELETE) key_delete(f, s);
            else if (scan == SCAN_HOME) key_home(f, s);
            else if (scan == SCAN_END) key_end(f, s);
        } else if (code == KEY_CTRL_A) {
            // All of it marked: typing replaces it, Backspace or Delete empties it.
            hide_caret(f, s);
            unmark_band(f, s);
            mark_all_for_replacing(f, s);
        } else if (code == KEY_BACKSPACE) {
            key_backspace(f, s);
        } else if (code == KEY_ENTER) {
            editing = false;
            exit = FieldExit::Enter;
        } else if (code == KEY_ESCAPE) {
            editing = false;
            exit = FieldExit::Escape;
        } else if (code >= FIRST_PRINTABLE && code <= LAST_PRINTABLE) {
            key_char(f, s, std::string(1, static_cast<char>(code)));
        } else if (utf8_sequence_length(code) > 0) {
            s.pending.assign(1, static_cast<char>(code));
        }
    }
    hide_caret(f, s);
    unmark_band(f, s);
    restore_text_settings(saved);
    return exit;
}

}  // namespace
