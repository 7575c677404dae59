// Transpose, Key Signature, Goto Page and Song Name.
#include "editing/edit_dialogs.h"

#include <cctype>

#include "editing/hilight.h"
#include "notation/navigation.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/selector.h"
#include "ui/textfield.h"
#include "platform/utf8_text.h"
#include "ui/windows.h"

namespace {

constexpr int16_t TITLE_SIZE = 5;
constexpr int16_t FIELD_DIALOG_TITLE_Y = 222;

// Transpose.
constexpr Rect TRANSPOSE_WINDOW{220, 170, 420, 247};
constexpr Rect TRANSPOSE_DONE{225, 225, 318, 245};
constexpr Rect TRANSPOSE_CANCEL{322, 225, 415, 245};
constexpr int16_t OCTAVE_SELECTOR_X = 380, OCTAVE_SELECTOR_Y = 190;
constexpr int16_t HALF_STEP_SELECTOR_X = 380, HALF_STEP_SELECTOR_Y = 210;
constexpr const char* OCTAVE_CHOICES = "+5;+4;+3;+2;+1; 0;-1;-2;-3;-4;-5";
constexpr const char* HALF_STEP_CHOICES = "+11;+10;+9;+8;+7;+6;+5;+4;+3;+2;+1; 0;-1;-2;-3;-4;-5;-6;-7;-8;-9;-10;-11";
constexpr int16_t OCTAVE_ZERO_CHOICE = 6;      // choice n means 6 - n octaves
constexpr int16_t HALF_STEP_ZERO_CHOICE = 12;  // choice n means 12 - n half steps

// Key signature.
constexpr Rect KEY_WINDOW{220, 200, 420, 280};
constexpr Rect KEY_OK{222, 260, 318, 278};
constexpr Rect KEY_CANCEL{322, 260, 418, 278};
constexpr int16_t SHARPS_SELECTOR_X = 400, SHARPS_SELECTOR_Y = 220;
constexpr int16_t FLATS_SELECTOR_X = 400, FLATS_SELECTOR_Y = 240;
constexpr const char* KEY_CHOICES = "0;1;2;3;4;5";

// Goto page.
constexpr Rect PAGE_WINDOW{270, 220, 370, 270};
constexpr Rect PAGE_OK{272, 253, 318, 268};
constexpr Rect PAGE_CANCEL{322, 253, 368, 268};
constexpr int16_t PAGE_FIELD_X = 272, PAGE_FIELD_Y = 235, PAGE_FIELD_WIDTH = 94;

// Song name.
constexpr Rect NAME_WINDOW{250, 220, 390, 275};
constexpr Rect NAME_OK{252, 253, 318, 273};
constexpr Rect NAME_CANCEL{322, 253, 388, 273};
constexpr int16_t NAME_FIELD_X = 252, NAME_FIELD_Y = 235, NAME_FIELD_WIDTH = 134;

}  // namespace

bool parse_whole_number(const std::string& text, long& value) {
    constexpr size_t MAX_DIGITS = 9;  // keeps the value well inside a long
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    long v = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        // Past nine digits the number is only known to be huge.
        if (++digits <= MAX_DIGITS) v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    if (digits > MAX_DIGITS) value = negative ? -1000000000L : 1000000000L;
    return true;
}

void transpose_dialog(ScoreStore& store) {
    Dialog dialog;
    dialog.button(DIALOG_BUTTON_1, TRANSPOSE_DONE, "Done");
    dialog.button(DIALOG_BUTTON_2, TRANSPOSE_CANCEL, "Cancel");
    OptionSelector& octave_selector = dialog.selector(OCTAVE_SELECTOR_X, OCTAVE_SELECTOR_Y, OCTAVE_ZERO_CHOICE, OCTAVE_CHOICES);
    OptionSelector& half_step_selector =
        dialog.selector(HALF_STEP_SELECTOR_X, HALF_STEP_SELECTOR_Y, HALF_STEP_ZERO_CHOICE, HALF_STEP_CHOICES);

    {
        const HiddenPointer hidden;
        dialog.open(TRANSPOSE_WINDOW);
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
        selector_draw(octave_selector);
        selector_draw(half_step_selector);
        dialog_label(225, 173, "Transpose HiLighted Notes", TITLE_SIZE);
        dialog_label(230, 193, "Octaves to Transpose.....", DIALOG_TEXT_SIZE);
        dialog_label(230, 213, "HalfSteps to Transpose ..", DIALOG_TEXT_SIZE);
    }

    int16_t octaves = 0, half_steps = 0;
    for (;;) {
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        if (input < 0) {
            dialog.close();
            if (dialog_key_button(input) == DIALOG_BUTTON_1) transpose_hilight(store, octaves, half_steps);
            break;
        }
        if (selector_hit(octave_selector)) {
            octaves = int16_t(OCTAVE_ZERO_CHOICE - selector_pick(octave_selector));
            selector_draw(octave_selector);
        } else if (selector_hit(half_step_selector)) {
            half_steps = int16_t(HALF_STEP_ZERO_CHOICE - selector_pick(half_step_selector));
            selector_draw(half_step_selector);
        } else {
            const int16_t b = dialog_pressed_button();
            if (b == 0) continue;
            dialog.close();
            // The staff is repainted only after the window has put it back.
            if (b == DIALOG_BUTTON_1) transpose_hilight(store, octaves, half_steps);
            break;
        }
    }
}

namespace {

// OK or Cancel of the key signature dialog; true when the dialog ends.
bool key_signature_answer(ScoreStore& store, int16_t b, uint8_t old_flats, uint8_t old_sharps) {
    if (b == DIALOG_BUTTON_2) {
        store.key_flats = old_flats;
        store.key_sharps = old_sharps;
        return true;
    }
    if (b != DIALOG_BUTTON_1) return false;
    if (store.key_flats == 0 || store.key_sharps == 0) return true;
    message_box(BOTH_KEY_ACCIDENTALS_MESSAGE);
    return false;
}

}  // namespace

void key_signature_dialog(ScoreStore& store) {
    Dialog dialog;
    const uint8_t old_flats = store.key_flats, old_sharps = store.key_sharps;
    OptionSelector& sharps_selector =
        dialog.selector(SHARPS_SELECTOR_X, SHARPS_SELECTOR_Y, int16_t(store.key_sharps + 1), KEY_CHOICES);
    OptionSelector& flats_selector =
        dialog.selector(FLATS_SELECTOR_X, FLATS_SELECTOR_Y, int16_t(store.key_flats + 1), KEY_CHOICES);
    dialog.button(DIALOG_BUTTON_1, KEY_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, KEY_CANCEL, "Cancel");

    {
        const HiddenPointer hidden;
        dialog.open(KEY_WINDOW);
        dialog_label(260, 203, "SELECT KEY SIGNATURE", DIALOG_TEXT_SIZE);
        dialog_label(230, 220, "Enter the number of sharps...", DIALOG_TEXT_SIZE);
        dialog_label(230, 240, "Enter the number of flats...", DIALOG_TEXT_SIZE);
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
        selector_draw(sharps_selector);
        selector_draw(flats_selector);
    }

    for (;;) {
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        if (input < 0) {
            if (!key_signature_answer(store, dialog_key_button(input), old_flats, old_sharps)) continue;
            break;
        }
        if (selector_hit(sharps_selector)) {
            store.key_sharps = uint8_t(selector_pick(sharps_selector) - 1);
            selector_draw(sharps_selector);
        } else if (selector_hit(flats_selector)) {
            store.key_flats = uint8_t(selector_pick(flats_selector) - 1);
            selector_draw(flats_selector);
        } else {
            if (key_signature_answer(store, dialog_pressed_button(), old_flats, old_sharps)) break;
        }
    }
}

namespace {

// Opens the window of a one-field dialog with its title, field and the two
// buttons already defined in slots 1 and 2; typing goes into the field from
// the start.
void show_field_dialog(Dialog& dialog, const Rect& window, int16_t title_x, int title_size, const char* title,
                       TextField& field) {
    {
        const HiddenPointer hidden;
        dialog.open(window);
        dialog_label(title_x, FIELD_DIALOG_TITLE_Y, title, int16_t(title_size));
        draw_text_field(field);
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
    }
    dialog.start_typing(field);
}

// What one press in a one-field dialog did: the field was edited, button 1
// or 2 was pressed, or both.
struct FieldDialogEvent {
    bool edited;
    int16_t button;  // 0 for none
    bool by_enter = false;  // the typing ended with Enter
};

// Button 1 or 2 under the pointer, shown pressed; 0 for anything else.
int16_t pressed_dialog_button(int16_t mouse_button) {
    const int16_t b = dialog_pressed_button(mouse_button);
    return b == DIALOG_BUTTON_1 || b == DIALOG_BUTTON_2 ? b : 0;
}

// What ending the typing in the field means for the dialog: Esc cancels, a
// press outside may choose a button at once (either mouse button, as the
// dialog's loop reads both), Enter only ends the typing.
FieldDialogEvent after_typing(FieldExit exit) {
    if (exit == FieldExit::Escape) return {false, DIALOG_BUTTON_2};
    if (exit == FieldExit::Enter) return {true, 0, true};
    return {true, pressed_dialog_button(exit == FieldExit::LeftPressOutside ? BUTTON_LEFT : BUTTON_RIGHT)};
}

// Waits for the next press or key that means something. The dialog opens
// typing into its field; a press on the field edits it again, a press of
// either mouse button on button 1 or 2 chooses that button. A press on a
// button that ends the editing chooses the button too, so typing and then
// clicking OK takes one click. Out of the field, Enter is OK and Esc is
// Cancel.
FieldDialogEvent next_field_dialog_event(Dialog& dialog) {
    for (;;) {
        const DialogInput in = dialog.next(BUTTON_EITHER);
        if (in.input == DIALOG_TYPED) return after_typing(in.exit);
        if (in.input < 0) return {false, dialog_key_button(in.input)};
        const int16_t b = pressed_dialog_button(in.input);
        if (b != 0) return {false, b};
    }
}

}  // namespace

void goto_page_dialog(ScoreStore& store) {
    Dialog dialog;
    long chosen = 1;
    TextField& field = dialog.field(PAGE_FIELD_X, PAGE_FIELD_Y, PAGE_FIELD_WIDTH, "1");
    dialog.button(DIALOG_BUTTON_1, PAGE_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, PAGE_CANCEL, "Cancel");

    show_field_dialog(dialog, PAGE_WINDOW, 293, DIALOG_TEXT_SIZE, "Goto Page", field);

    for (;;) {
        const FieldDialogEvent ev = next_field_dialog_event(dialog);
        // Cancel discards whatever was typed, so the text is not checked.
        // After a message the dialog stays open with the number chosen before.
        if (ev.edited && ev.button != DIALOG_BUTTON_2) {
            long n = 0;
            if (!parse_whole_number(field.text, n)) {
                message_box(INVALID_NUMBER_MESSAGE);
                continue;
            }
            if (n <= 0 || n > LAST_SHEET) {
                message_box(PAGE_RANGE_MESSAGE);
                continue;
            }
            chosen = n;
        }
        if (ev.button == 0) continue;
        if (ev.button == DIALOG_BUTTON_2) chosen = 0;
        break;
    }

    dialog.close();
    if (chosen != 0) {
        // The band belongs to the sheet being left.
        drop_hilight();
        goto_sheet(store, int16_t(chosen));
    }
}

void song_name_dialog(std::string& song_name) {
    Dialog dialog(DialogEnd::drop_clicks);
    TextField& field = dialog.field(NAME_FIELD_X, NAME_FIELD_Y, NAME_FIELD_WIDTH, song_name);
    dialog.button(DIALOG_BUTTON_1, NAME_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, NAME_CANCEL, "Cancel");

    show_field_dialog(dialog, NAME_WINDOW, 287, TITLE_SIZE, "Song Name", field);

    for (;;) {
        const FieldDialogEvent ev = next_field_dialog_event(dialog);
        // Enter in the name presses OK at once: a name needs no checking.
        if (ev.button == 0 && !ev.by_enter) continue;
        if (ev.button != DIALOG_BUTTON_2) song_name = utf8_cut(field.text, SONG_NAME_MAX);
        break;
    }
}
