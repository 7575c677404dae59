#include "ui/dialog.h"

#include "ui/boxes.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/windows.h"

void dialog_button(int16_t slot, const Rect& r, const std::string& caption) {
    button_define(slot, r.x1, r.y1, r.x2, r.y2, DIALOG_BUTTON_COLOUR, caption);
}

void dialog_open(const Rect& r, int16_t fill) {
    open_window(r.x1, r.y1, r.x2, r.y2, SOLID_LINE, DIALOG_BORDER, SOLID_FILL, fill);
}

void dialog_close() {
    mouse_hide();
    close_window();
    mouse_show();
    mouse_note_closed();
}

void dialog_label(int16_t x, int16_t y, const std::string& text, int16_t size, int16_t colour) {
    set_text_style(DIALOG_FONT, HORIZ_DIR, size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(colour);
    out_text_xy(x, y, text);
}

int16_t dialog_wait_press(int16_t button) {
    while (!mouse_pressed(button)) {
    }
    return button == BUTTON_EITHER ? mouse_last_button() : button;
}

int16_t dialog_pressed_button(int16_t mouse_button) {
    if (!button_any_at_pointer()) return 0;
    const int16_t b = button_at_pointer();
    button_press(b, mouse_button);
    return b;
}

int16_t dialog_wait_input(int16_t button) {
    for (;;) {
        while (key_waiting()) {
            const uint8_t code = read_key();
            if (code == KEY_ESCAPE) return DIALOG_ESCAPE;
            if (code == KEY_ENTER) return DIALOG_ENTER;
            if (code == 0) read_key();  // an extended key's scan code goes with it
        }
        if (mouse_pressed(button)) return button == BUTTON_EITHER ? mouse_last_button() : button;
    }
}

int16_t dialog_key_button(int16_t input) {
    if (input == DIALOG_ENTER) return DIALOG_BUTTON_1;
    if (input == DIALOG_ESCAPE) return DIALOG_BUTTON_2;
    return 0;
}
