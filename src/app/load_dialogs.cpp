// The two dialogs of Load: the sample that takes over sample 31's notes,
// and File Settings.
#include "app/load_dialogs.h"

#include <initializer_list>
#include <vector>

#include "editing/edit_dialogs.h"
#include "score/score_model.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/selector.h"
#include "ui/textfield.h"
#include "ui/windows.h"

namespace {


struct Line {
    int16_t x, y;
    const char* text;
};

// Sample 31.
constexpr Rect SAMPLE_31_WINDOW{220, 200, 420, 300};
constexpr Rect SAMPLE_31_OK{222, 280, 418, 298};
constexpr int16_t SAMPLE_31_FIELD_X = 222, SAMPLE_31_FIELD_Y = 260, SAMPLE_31_FIELD_WIDTH = 190;
constexpr const char* SAMPLE_31_FIRST_GUESS = "1";
constexpr int16_t SAMPLE_31_TEXT_X = 225;
constexpr Line SAMPLE_31_LINES[] = {
    {SAMPLE_31_TEXT_X, 204, "This module is using sample 31,"},
    {SAMPLE_31_TEXT_X, 212, "however, DavaDez requires this"},
    {SAMPLE_31_TEXT_X, 220, "area for it own use. Please enter"},
    {SAMPLE_31_TEXT_X, 228, "a new sample number in which all"},
    {SAMPLE_31_TEXT_X, 236, "notes using sample 31 will be"},
    {SAMPLE_31_TEXT_X, 242, "set eqaul to."},
};

// File Settings.
constexpr Rect SETTINGS_WINDOW{220, 200, 420, 280};
constexpr Rect SETTINGS_OK{222, 260, 318, 278};
constexpr Rect SETTINGS_CANCEL{322, 260, 418, 278};
constexpr int16_t SHARPS_SELECTOR_X = 380, SHARPS_SELECTOR_Y = 220;
constexpr int16_t OPTIMIZE_SELECTOR_X = 393, OPTIMIZE_SELECTOR_Y = 240;
constexpr const char* SHARPS_CHOICES = "Flats;Sharps";
constexpr const char* OPTIMIZE_CHOICES = "0;1/32;1/16;1/8;1/4;1/2";
constexpr Line SETTINGS_LINES[] = {
    {260, 203, "SELECT FILE SETTINGS"},
    {230, 220, "Read in Sharp notes as..."},
    {230, 240, "Optimize notes up to value ..."},
};

// With the pointer hidden: the window and its lines of text. The caller
// draws its widgets and shows the pointer.
template <size_t N>
void open_dialog(const Rect& r, const Line (&lines)[N]) {
    mouse_hide();
    dialog_open(r);
    for (const Line& line : lines) dialog_label(line.x, line.y, line.text);
}

void close_dialog() {
    buttons_clear();
    dialog_close();
}

// The screen to the right of a window that selectors reach over: the
// window keeps only its own rectangle, so the overhang is kept here.
struct Overhang {
    int16_t x1 = 0, x2 = -1;
    const Rect* window = nullptr;
    std::vector<uint8_t> image;
};

Overhang save_overhang(const Rect& window, std::initializer_list<const OptionSelector*> selectors) {
    Overhang o;
    o.window = &window;
    o.x1 = int16_t(window.x2 + 1);
    for (const OptionSelector* s : selectors)
        if (s->x + s->width > o.x2) o.x2 = int16_t(s->x + s->width);
    if (o.x2 >= o.x1) {
        o.image.resize(image_size(o.x1, window.y1, o.x2, window.y2));
        mouse_hide();
        get_image(o.x1, window.y1, o.x2, window.y2, o.image.data());
        mouse_show();
    }
    return o;
}

void restore_overhang(const Overhang& o) {
    if (o.image.empty()) return;
    mouse_hide();
    put_image(o.x1, o.window->y1, o.image.data(), o.image.size(), COPY_PUT);
    mouse_show();
}

// The next press on the field (edited) or on the OK button. A left press
// on OK that ends the editing counts as the press on OK.
void wait_for_ok(TextField& field) {
    for (;;) {
        const bool left = dialog_wait_press(BUTTON_EITHER) == BUTTON_LEFT;
        int16_t px = 0, py = 0;
        mouse_position(px, py);
        if (text_field_hit(field, px, py)) {
            if (edit_text_field(field) == FieldExit::LeftPressOutside && dialog_pressed_button() == DIALOG_BUTTON_1) return;
        } else if (left && dialog_pressed_button() == DIALOG_BUTTON_1) {
            return;
        }
    }
}

}  // namespace

uint8_t sample_31_dialog() {
    const KeepTextSettings keep_text;
    dialog_button(DIALOG_BUTTON_1, SAMPLE_31_OK, "OK");
    TextField field{};
    create_text_field(field, SAMPLE_31_FIELD_X, SAMPLE_31_FIELD_Y, DIALOG_FONT, DIALOG_TEXT_SIZE, DIALOG_FIELD_COLOUR,
                      SAMPLE_31_FIELD_WIDTH, SAMPLE_31_FIRST_GUESS);

    open_dialog(SAMPLE_31_WINDOW, SAMPLE_31_LINES);
    button_draw(DIALOG_BUTTON_1);
    draw_text_field(field);
    mouse_show();

    // No way out without a number: sample 31 is the editor's own.
    long n = 0;
    for (;;) {
        wait_for_ok(field);
        if (!parse_whole_number(field.text, n))
            message_box(SAMPLE_31_INVALID_MESSAGE);
        else if (n <= 0 || n > SCORE_SAMPLES)
            message_box(SAMPLE_31_RANGE_MESSAGE);
        else
            break;
    }

    close_dialog();
    return uint8_t(n);
}

void file_settings_dialog(int16_t& read_sharps_as, int16_t& optimize_up_to) {
    const KeepTextSettings keep_text;
    const int16_t old_read_sharps_as = read_sharps_as;
    OptionSelector sharps, optimisation;
    selector_create(sharps, SHARPS_SELECTOR_X, SHARPS_SELECTOR_Y, DIALOG_SELECTOR_COLOUR, DIALOG_FONT, DIALOG_TEXT_SIZE, read_sharps_as,
                    SHARPS_CHOICES, "");
    selector_create(optimisation, OPTIMIZE_SELECTOR_X, OPTIMIZE_SELECTOR_Y, DIALOG_SELECTOR_COLOUR, DIALOG_FONT, DIALOG_TEXT_SIZE,
                    optimize_up_to, OPTIMIZE_CHOICES, "");
    dialog_button(DIALOG_BUTTON_1, SETTINGS_OK, "OK");
    dialog_button(DIALOG_BUTTON_2, SETTINGS_CANCEL, "Cancel");

    const Overhang overhang = save_overhang(SETTINGS_WINDOW, {&sharps, &optimisation});
    open_dialog(SETTINGS_WINDOW, SETTINGS_LINES);
    button_draw(DIALOG_BUTTON_1);
    button_draw(DIALOG_BUTTON_2);
    selector_draw(sharps);
    selector_draw(optimisation);
    mouse_show();

    for (;;) {
        dialog_wait_press(BUTTON_LEFT);
        if (selector_hit(sharps)) {
            read_sharps_as = selector_pick(sharps);
            selector_draw(sharps);
        } else if (selector_hit(optimisation)) {
            optimize_up_to = selector_pick(optimisation);
            selector_draw(optimisation);
        } else {
            const int16_t b = dialog_pressed_button();
            // Cancel takes back only the spelling; the optimisation stays as chosen.
            if (b == DIALOG_BUTTON_2) read_sharps_as = old_read_sharps_as;
            if (b == DIALOG_BUTTON_1 || b == DIALOG_BUTTON_2) break;
        }
    }

    selector_free(sharps);
    selector_free(optimisation);
    close_dialog();
    restore_overhang(overhang);
}
