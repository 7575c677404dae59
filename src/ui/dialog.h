// The dialog kit: what every modal dialog of the editor is made of. A
// rectangle with its hit test, the window a dialog opens over the sheet,
// its labels and buttons, and the wait for the press that means something.
#pragma once
#include <cstdint>
#include <string>

#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/rect.h"

// The look shared by the editor's dialogs.
constexpr int16_t DIALOG_BORDER = WHITE;
constexpr int16_t DIALOG_FILL = CYAN;
constexpr uint8_t DIALOG_BUTTON_COLOUR = LIGHTGRAY;
constexpr int16_t DIALOG_TEXT_COLOUR = WHITE;
constexpr int16_t DIALOG_SELECTOR_COLOUR = CYAN;
constexpr int16_t DIALOG_FIELD_COLOUR = WHITE;
constexpr TextFace DIALOG_FONT = SMALL_FONT;
constexpr int16_t DIALOG_TEXT_SIZE = 4;

// Slots of a dialog's own buttons.
constexpr int16_t DIALOG_BUTTON_1 = 1;
constexpr int16_t DIALOG_BUTTON_2 = 2;

// Saves the text settings on entry and puts them back when it goes out of
// scope, so that every exit of a dialog or widget restores them.
struct KeepTextSettings {
    TextSettings saved;
    KeepTextSettings() { get_text_settings(saved); }
    ~KeepTextSettings() { restore_text_settings(saved); }
    KeepTextSettings(const KeepTextSettings&) = delete;
    KeepTextSettings& operator=(const KeepTextSettings&) = delete;
};

void dialog_button(int16_t slot, const Rect& r, const std::string& caption);
// Opens the dialog's window (solid border, solid fill); the caller has
// hidden the pointer.
void dialog_open(const Rect& r, int16_t fill = DIALOG_FILL);
// Hides the pointer, closes the top window, shows the pointer.
void dialog_close();
// A left-justified label in the dialog face.
void dialog_label(int16_t x, int16_t y, const std::string& text, int16_t size = DIALOG_TEXT_SIZE,
                  int16_t colour = DIALOG_TEXT_COLOUR);

// Waits until `button` (BUTTON_LEFT, BUTTON_RIGHT or BUTTON_EITHER) is
// pressed; returns which one was (BUTTON_LEFT or BUTTON_RIGHT).
int16_t dialog_wait_press(int16_t button);

// What a dialog's wait found besides a press: Esc (cancel, like the
// dialog's Cancel) or Enter (its default button: OK, Done).
constexpr int16_t DIALOG_ESCAPE = -2;
constexpr int16_t DIALOG_ENTER = -3;
// As dialog_wait_press, but Esc and Enter end the wait too; every other
// key is dropped, since nothing in the dialog reads it and it must not
// turn up later in a field.
int16_t dialog_wait_input(int16_t button);
// The slot a dialog's own two buttons answer for a key: Enter presses
// DIALOG_BUTTON_1, Esc DIALOG_BUTTON_2; 0 for a press.
int16_t dialog_key_button(int16_t input);
// The button under the pointer at a press of `mouse_button`, shown pressed
// until that button is released; 0 for none.
int16_t dialog_pressed_button(int16_t mouse_button = BUTTON_LEFT);
