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

// Sample 31 (its layout is in load_dialogs.h).
constexpr const char* SAMPLE_31_FIRST_GUESS = "1";

// File Settings.
// 10 pixels wider each side than 220..420, so that "Sharps" fits.
constexpr Rect SETTINGS_WINDOW{210, 200, 430, 280};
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

// The window and its lines of text; the caller has hidden the pointer.
template <size_t N>
void open_dialog(Dialog& dialog, const Rect& r, const Line (&lines)[N]) {
    dialog.open(r);
    for (const Line& line : lines) dialog_label(line.x, line.y, line.text);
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
        const HiddenPointer hidden;
        get_image(o.x1, window.y1, o.x2, window.y2, o.image.data());
    }
    return o;
}

void restore_overhang(const Overhang& o) {
    if (o.image.empty()) return;
    const HiddenPointer hidden;
    put_image(o.x1, o.window->y1, o.image.data(), o.image.size(), COPY_PUT);
}

// Waits until OK is chosen: a press of either mouse button on it (also the
// press that ends typing in the field), or Enter, in the field or outside
// it. Esc does nothing: sample 31 must move, there is no way out without a
// number.
void wait_for_ok(Dialog& dialog) {
    for (;;) {
        const DialogInput in = dialog.next(BUTTON_EITHER);
        if (in.input == DIALOG_TYPED) {
            if (in.exit == FieldExit::Enter) return;
            if (in.exit != FieldExit::Escape) dialog.carry(in);
            continue;
        }
        if (in.input < 0) {
            if (dialog_key_button(in.input) == DIALOG_BUTTON_1) return;
            continue;
        }
        if (dialog_pressed_button(in.input) == DIALOG_BUTTON_1) return;
    }
}

}  // namespace

uint8_t sample_31_dialog() {
    Dialog dialog;
    dialog.button(DIALOG_BUTTON_1, SAMPLE_31_OK, "OK");
    TextField& field = dialog.field(SAMPLE_31_FIELD_X, SAMPLE_31_FIELD_Y, SAMPLE_31_FIELD_WIDTH, SAMPLE_31_FIRST_GUESS);

    {
        const HiddenPointer hidden;
        dialog.open(SAMPLE_31_WINDOW);
        int16_t y = SAMPLE_31_FIRST_LINE_Y;
        for (const char* line : SAMPLE_31_TEXT) {
            dialog_label(SAMPLE_31_TEXT_X, y, line);
            y = int16_t(y + SAMPLE_31_LINE_STEP);
        }
        button_draw(DIALOG_BUTTON_1);
        draw_text_field(field);
    }

    // No way out without a number: sample 31 is the editor's own.
    long n = 0;
    for (;;) {
        wait_for_ok(dialog);
        if (!parse_whole_number(field.text, n))
            message_box(SAMPLE_31_INVALID_MESSAGE);
        else if (n <= 0 || n > SCORE_SAMPLES)
            message_box(SAMPLE_31_RANGE_MESSAGE);
        else
            break;
    }
    return uint8_t(n);
}

void file_settings_dialog(int16_t& read_sharps_as, int16_t& optimize_up_to) {
    Dialog dialog;
    const int16_t old_read_sharps_as = read_sharps_as;
    OptionSelector& sharps = dialog.selector(SHARPS_SELECTOR_X, SHARPS_SELECTOR_Y, read_sharps_as, SHARPS_CHOICES);
    OptionSelector& optimisation =
        dialog.selector(OPTIMIZE_SELECTOR_X, OPTIMIZE_SELECTOR_Y, optimize_up_to, OPTIMIZE_CHOICES);
    dialog.button(DIALOG_BUTTON_1, SETTINGS_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, SETTINGS_CANCEL, "Cancel");

    const Overhang overhang = save_overhang(SETTINGS_WINDOW, {&sharps, &optimisation});
    {
        const HiddenPointer hidden;
        open_dialog(dialog, SETTINGS_WINDOW, SETTINGS_LINES);
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
        selector_draw(sharps);
        selector_draw(optimisation);
    }

    for (;;) {
        // Enter is OK, Esc Cancel.
        const int16_t key_button = dialog_key_button(dialog.next(BUTTON_LEFT).input);
        if (key_button == 0 && selector_hit(sharps)) {
            read_sharps_as = selector_pick(sharps);
            selector_draw(sharps);
        } else if (key_button == 0 && selector_hit(optimisation)) {
            optimize_up_to = selector_pick(optimisation);
            selector_draw(optimisation);
        } else {
            const int16_t b = key_button != 0 ? key_button : dialog_pressed_button();
            // Cancel takes back only the spelling; the optimisation stays as chosen.
            if (b == DIALOG_BUTTON_2) read_sharps_as = old_read_sharps_as;
            if (b == DIALOG_BUTTON_1 || b == DIALOG_BUTTON_2) break;
        }
    }

    dialog.close();
    restore_overhang(overhang);
}
