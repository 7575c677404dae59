// The one-line text entry field: a white-framed black box showing a string
// in a stroked face, edited with the mouse and the keyboard. Every measure
// (caret, scrolling, selection band) comes from the loaded font metrics.
#pragma once
#include <cstdint>

#include "ui/graphics.h"
#include <string>

constexpr size_t TEXT_FIELD_MAX = 255;

struct TextField {
    int16_t left;           // x of the first text column = creation x + 2
    int16_t top;            // y of the text area = creation y + 1
    int16_t right;
    int16_t bottom;
    int16_t first_visible;  // 1-based byte index of the first character drawn
    int16_t colour;
    int16_t text_width;     // characters first_visible..end plus half a space
    TextFace font;
    int16_t width;          // requested width; 0 = as wide as the text
    int16_t size;
    std::string text;       // UTF-8, at most 255 bytes
    // Options a dialog sets after create_text_field (which keeps them):
    // scrolled to the right, the field shows "..." before its first
    // character; the arrow keys up and down and Page Up / Page Down end the
    // typing (FieldExit::ListKey, the key's scan code in exit_scan); the
    // mouse wheel's steps while typing go to `wheel`.
    bool ellipsis = false;
    bool hands_on_list_keys = false;
    uint8_t exit_scan = 0;
    void (*wheel)(int16_t steps) = nullptr;
};

// Nothing is drawn.
void create_text_field(TextField& field, int16_t x, int16_t y, TextFace font, int16_t size, int16_t colour,
                       int16_t width, const std::string& text);
bool text_field_hit(const TextField& field, int16_t x, int16_t y);
void draw_text_field(TextField& field);
// How editing ended. A dialog may act on the press that ended it: a click
// on its OK button while the caret is still in the field is one click.
enum class FieldExit : uint8_t { Enter, LeftPressOutside, RightPressOutside, Escape, ListKey };

// Runs the editor from the press that opened it (still pending or just
// consumed by the caller) until Enter or a press outside the field. The
// release of an ending press is left pending for the caller.
FieldExit edit_text_field(TextField& field);
// The same without a press: the caret starts after the text, so a dialog
// that has just opened takes typing at once.
FieldExit type_into_text_field(TextField& field);

// Scrolls the field so that the end of its text shows (after "..." when
// the field has the ellipsis); nothing is drawn.
void text_field_show_end(TextField& field);

// The x of the gap before the character at byte p (1-based), from the
// field's left edge. A character the font lacks (any non-ASCII one) is
// drawn and measured as its ASCII stand-in (platform/utf8_text.h).
int16_t text_field_caret_x(const TextField& field, int p);
