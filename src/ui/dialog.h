// The dialog kit: what every modal dialog of the editor is made of. The
// Dialog owns its window, buttons, selectors, fields and scroll bars, runs
// the wait for the input that means something and lets go of everything
// when it goes out of scope; beside it the guards for the text settings,
// the drawing state and the hidden pointer.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/rect.h"
#include "ui/selector.h"
#include "ui/textfield.h"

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

// Hides the pointer while it lives, for drawing; hides nest.
struct HiddenPointer {
    HiddenPointer() { mouse_hide(); }
    ~HiddenPointer() { mouse_show(); }
    HiddenPointer(const HiddenPointer&) = delete;
    HiddenPointer& operator=(const HiddenPointer&) = delete;
};

// Saves the drawing state (colour, line style, fill, write mode, viewport)
// on entry and puts it back when it goes out of scope.
struct KeepDrawingState {
    int colour, write_mode;
    LineSettings line;
    FillSettings fill;
    ViewPort viewport;
    KeepDrawingState();
    ~KeepDrawingState();
    KeepDrawingState(const KeepDrawingState&) = delete;
    KeepDrawingState& operator=(const KeepDrawingState&) = delete;
};

// A left-justified label in the dialog face.
void dialog_label(int16_t x, int16_t y, const std::string& text, int16_t size = DIALOG_TEXT_SIZE,
                  int16_t colour = DIALOG_TEXT_COLOUR);

// What a dialog's wait found besides a press: Esc (cancel, like the
// dialog's Cancel) or Enter (its default button: OK, Done).
constexpr int16_t DIALOG_ESCAPE = -2;
constexpr int16_t DIALOG_ENTER = -3;
// The slot a dialog's own two buttons answer for a key: Enter presses
// DIALOG_BUTTON_1, Esc DIALOG_BUTTON_2; 0 for a press.
int16_t dialog_key_button(int16_t input);
// The button under the pointer at a press of `mouse_button`, shown pressed
// until that button is released; 0 for none.
int16_t dialog_pressed_button(int16_t mouse_button = BUTTON_LEFT);

// Dialog::next's answer when typing in one of the dialog's fields ended.
constexpr int16_t DIALOG_TYPED = -4;

// What a dialog's wait found: DIALOG_ENTER, DIALOG_ESCAPE, a press
// (BUTTON_LEFT or BUTTON_RIGHT) or DIALOG_TYPED with the field and how its
// typing ended.
struct DialogInput {
    int16_t input;
    TextField* field = nullptr;
    FieldExit exit = FieldExit::Enter;
};

// Whether closing also drops the clicks still pending.
enum class DialogEnd : uint8_t { keep_clicks, drop_clicks };

// One modal dialog. Widgets made through it are its own: closing the
// dialog closes its window (pointer hidden around it), deletes its buttons
// and frees its selectors and scroll bars. It closes when it goes out of
// scope, unless an exception leaves the scope: the program is then on its
// way to its end (or a test's script ran dry) and the screen stays as it is.
class Dialog {
public:
    explicit Dialog(DialogEnd end = DialogEnd::keep_clicks);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // A button in the dialog's look in `slot`; nothing is drawn.
    void button(int16_t slot, const Rect& r, const std::string& caption);
    // An option selector in the dialog's look; nothing is drawn.
    OptionSelector& selector(int16_t x, int16_t y, int16_t initial, const std::string& choices);
    // A text field in the dialog's look; nothing is drawn.
    TextField& field(int16_t x, int16_t y, int16_t width, const std::string& text);
    // A field the caller sets up itself (create_text_field).
    TextField& field();
    // A scroll bar in `slot` (scrollbar_create); nothing is drawn.
    void scrollbar(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maximum);

    // Opens the dialog's window (border in `line_style`, solid fill); the
    // caller has hidden the pointer.
    void open(const Rect& r, int16_t fill = DIALOG_FILL, int16_t line_style = SOLID_LINE);
    // Puts the screen back and lets go of the widgets; again does nothing.
    void close();

    // The next input that means something: when typing was started, the
    // typing in that field; when a key or press that ended typing was
    // carried, that one; otherwise Esc, Enter or a press of `button`
    // (BUTTON_LEFT, BUTTON_RIGHT or BUTTON_EITHER). Every other key is
    // dropped: nothing in a dialog reads it, and it must not turn up later
    // in a field. A press on one of the dialog's fields edits it there and
    // answers DIALOG_TYPED.
    DialogInput next(int16_t button);
    // The loop of a dialog of option selectors with OK in DIALOG_BUTTON_1
    // and Cancel in DIALOG_BUTTON_2: a press on one of its selectors picks
    // from it; Enter or OK gives true, Esc or Cancel false. The choices are
    // read from the selectors afterwards.
    bool run_choices();
    // The same, calling `picked` after each pick (to redraw what depends on it).
    bool run_choices(const std::function<void()>& picked);
    // The first next() types into `f` without waiting for a press.
    void start_typing(TextField& f);
    // The key or press that ended the typing in `typed` is the next input,
    // as if it came now: a press of a button next() is not waiting for is
    // dropped.
    void carry(const DialogInput& typed);
    bool carrying() const { return carried_ != NOTHING_CARRIED; }

private:
    static constexpr int16_t NOTHING_CARRIED = -1;
    KeepTextSettings keep_text_;
    DialogEnd end_;
    int entry_exceptions_;
    bool open_ = false;
    std::vector<int16_t> buttons_;
    std::vector<int16_t> scrollbars_;
    std::vector<std::unique_ptr<OptionSelector>> selectors_;
    std::vector<std::unique_ptr<TextField>> fields_;
    TextField* typing_ = nullptr;
    int16_t carried_ = NOTHING_CARRIED;

    TextField* field_at_pointer() const;
};
