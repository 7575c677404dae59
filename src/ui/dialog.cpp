/*
 * Builds modal dialogs on top of the window, button, scroll bar, selector and text field layers. A
 * Dialog records the button and scroll bar slots it defines and owns the selectors and fields it
 * makes. `open` draws its window, `next` or `run_choices` wait for input, and `close` restores the
 * screen and releases the widgets. `start_typing` and `carry` load a one-shot input that the
 * following `next` call returns before it polls the keyboard or mouse. The guard types save
 * graphics state on construction and restore it on destruction.
 */
#include "ui/dialog.h"

#include <exception>

#include "ui/boxes.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/windows.h"

namespace {

void define_button(int16_t slot, const Rect& r, const std::string& caption) {
    button_define(slot, r.x1, r.y1, r.x2, r.y2, DIALOG_BUTTON_COLOUR, caption);
}

void open_dialog_window(const Rect& r, int16_t fill, int16_t line_style) {
    open_window(r.x1, r.y1, r.x2, r.y2, line_style, DIALOG_BORDER, SOLID_FILL, fill);
}

// The pointer is hidden while the window's area is put back, so that drawing the pointer does not
// interfere with the restore.
void close_dialog_window() {
    mouse_hide();
    close_window();
    mouse_show();
    mouse_note_closed();
}

// Waits for Esc, Enter or a press of `button`; every other key is dropped.
int16_t wait_key_or_press(int16_t button) {
    // This is a busy poll. Waiting keys are drained before the mouse is checked, so a key beats a
    // press seen in the same pass.
    for (;;) {
        while (key_waiting()) {
            const uint8_t code = read_key();
            if (code == KEY_ESCAPE) return DIALOG_ESCAPE;
            if (code == KEY_ENTER) return DIALOG_ENTER;
            // A zero code starts an extended key. Its scan code is read and dropped so that it is
            // not taken as a key of its own.
            if (code == 0) read_key();  // an extended key's scan code goes with it
        }
        // With BUTTON_EITHER the answer is whichever button was pressed, as reported by
        // mouse_last_button.
        if (mouse_pressed(button)) return button == BUTTON_EITHER ? mouse_last_button() : button;
    }
}

}  // namespace

// Colour and write mode are read directly; line, fill and viewport settings come back through
// out-parameters.
KeepDrawingState::KeepDrawingState() : colour(get_colour()), write_mode(get_write_mode()) {
    get_line_settings(line);
    get_fill_settings(fill);
    get_viewport(viewport);
}

KeepDrawingState::~KeepDrawingState() {
    set_viewport(viewport.x1, viewport.y1, viewport.x2, viewport.y2, viewport.clip);
    set_write_mode(write_mode);
    set_fill_style(fill.pattern, fill.colour);  // a user pattern stays stored
    set_line_style(line.style, line.pattern, line.thickness);
    set_colour(colour);
}

void dialog_label(int16_t x, int16_t y, const std::string& text, int16_t size, int16_t colour) {
    set_text_style(DIALOG_FONT, HORIZ_DIR, size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(colour);
    out_text_xy(x, y, text);
}

int16_t dialog_pressed_button(int16_t mouse_button) {
    // When the pointer is over no button, this returns 0 without calling button_press.
    if (!button_any_at_pointer()) return 0;
    const int16_t b = button_at_pointer();
    button_press(b, mouse_button);
    return b;
}

int16_t dialog_key_button(int16_t input) {
    if (input == DIALOG_ENTER) return DIALOG_BUTTON_1;
    if (input == DIALOG_ESCAPE) return DIALOG_BUTTON_2;
    return 0;
}

// The count of uncaught exceptions is recorded here so the destructor can tell whether the scope
// is being left by a throw.
Dialog::Dialog(DialogEnd end) : end_(end), entry_exceptions_(std::uncaught_exceptions()) {}

Dialog::~Dialog() {
    // A larger count now means unwinding, and close is skipped. For example, a dialog built with 0
    // in flight sees 1 during a throw and leaves the screen as it is.
    if (std::uncaught_exceptions() > entry_exceptions_) return;
    close();
}

void Dialog::button(int16_t slot, const Rect& r, const std::string& caption) {
    define_button(slot, r, caption);
    buttons_.push_back(slot);
}

OptionSelector& Dialog::selector(int16_t x, int16_t y, int16_t initial, const std::string& choices) {
    // Each selector is held through a unique_ptr, so the returned reference stays valid when the
    // vector grows. The same holds for fields.
    selectors_.push_back(std::make_unique<OptionSelector>());
    OptionSelector& sel = *selectors_.back();
    selector_create(sel, x, y, DIALOG_SELECTOR_COLOUR, DIALOG_FONT, DIALOG_TEXT_SIZE, initial, choices, "");
    return sel;
}

TextField& Dialog::field() {
    fields_.push_back(std::make_unique<TextField>());
    return *fields_.back();
}

TextField& Dialog::field(int16_t x, int16_t y, int16_t width, const std::string& text) {
    TextField& f = field();
    create_text_field(f, x, y, DIALOG_FONT, DIALOG_TEXT_SIZE, DIALOG_FIELD_COLOUR, width, text);
    return f;
}

void Dialog::scrollbar(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maximum) {
    scrollbar_create(slot, x1, y1, x2, y2, maximum);
    scrollbars_.push_back(slot);
}

void Dialog::open(const Rect& r, int16_t fill, int16_t line_style) {
    open_dialog_window(r, fill, line_style);
    open_ = true;
}

void Dialog::close() {
    // The window is closed only if `open` ran, and the flag is reset so it is not closed twice.
    if (open_) close_dialog_window();
    open_ = false;
    for (int16_t slot : buttons_) button_delete(slot);
    buttons_.clear();
    for (int16_t slot : scrollbars_) scrollbar_free(slot);
    scrollbars_.clear();
    for (auto& sel : selectors_) selector_free(*sel);
    typing_ = nullptr;
    carried_ = NOTHING_CARRIED;
    // The pending mouse clicks are flushed only on the first close, because `end_` then becomes
    // keep_clicks.
    if (end_ == DialogEnd::drop_clicks) {
        mouse_flush();
        end_ = DialogEnd::keep_clicks;  // once
    }
}

TextField* Dialog::field_at_pointer() const {
    int16_t x = 0, y = 0;
    mouse_position(x, y);
    // Fields are tested in creation order, and the first hit wins.
    for (const auto& f : fields_)
        if (text_field_hit(*f, x, y)) return f.get();
    return nullptr;
}

void Dialog::start_typing(TextField& f) { typing_ = &f; }

void Dialog::carry(const DialogInput& typed) {
    switch (typed.exit) {
        case FieldExit::Enter: carried_ = DIALOG_ENTER; break;
        case FieldExit::Escape: carried_ = DIALOG_ESCAPE; break;
        case FieldExit::LeftPressOutside: carried_ = BUTTON_LEFT; break;
        case FieldExit::RightPressOutside: carried_ = BUTTON_RIGHT; break;
        // ListKey leaves `carried_` untouched, so `next` waits for fresh input.
        case FieldExit::ListKey: break;  // the dialog took the key itself
    }
}

bool Dialog::run_choices() { return run_choices({}); }

bool Dialog::run_choices(const std::function<void()>& picked_one) {
    for (;;) {
        const int16_t input = next(BUTTON_LEFT).input;
        // Enter maps to DIALOG_BUTTON_1 and gives true; Esc gives false.
        if (input == DIALOG_ENTER || input == DIALOG_ESCAPE) return dialog_key_button(input) == DIALOG_BUTTON_1;
        bool picked = false;
        for (const std::unique_ptr<OptionSelector>& sel : selectors_)
            if (!picked && selector_hit(*sel)) {
                selector_pick(*sel);
                selector_draw(*sel);
                picked = true;
            }
        if (picked) {
            if (picked_one) picked_one();
            continue;
        }
        const int16_t b = dialog_pressed_button();
        if (b == DIALOG_BUTTON_1 || b == DIALOG_BUTTON_2) return b == DIALOG_BUTTON_1;
    }
}

DialogInput Dialog::next(int16_t button) {
    if (typing_ != nullptr) {
        TextField& f = *typing_;
        // `typing_` is cleared before typing starts, so start_typing affects one call only.
        typing_ = nullptr;
        return {DIALOG_TYPED, &f, type_into_text_field(f)};
    }
    for (;;) {
        int16_t input = carried_;
        carried_ = NOTHING_CARRIED;
        if (input == NOTHING_CARRIED) {
            input = wait_key_or_press(button);
        } else if (input >= 0 && button != BUTTON_EITHER && input != button) {
            continue;  // a press of the other mouse button: nobody takes it
        }
        // Enter and Esc return as they are, without checking for a field under the pointer.
        if (input < 0) return {input};
        if (TextField* f = field_at_pointer()) return {DIALOG_TYPED, f, edit_text_field(*f)};
        return {input};
    }
}
