// The Dialog object and the guards beside it: what a dialog owns goes with
// it, the press that ended typing is carried on, and state is put back.
#include <gtest/gtest.h>

#include "backends/script.h"
#include "support/widget_test_support.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/input_driver.h"
#include "ui/scrollbar.h"
#include "ui/windows.h"
#include "platform/platform.h"

namespace {

using namespace widget_test;

constexpr Rect WINDOW{200, 150, 440, 330};
constexpr Rect OK_BUTTON{210, 300, 300, 320};
// The field lies inside WINDOW, so a click at FIELD_X + 20, FIELD_Y + 5 lands on it.
constexpr int16_t FIELD_X = 210, FIELD_Y = 200, FIELD_WIDTH = 150;
constexpr int16_t OUTSIDE_X = 400, OUTSIDE_Y = 250;  // in the window, on no widget
constexpr int OPEN_POLLS = 10;  // polls a dialog may take before its first look
constexpr int KEY_POLLS = 4;    // polls the text field takes over one key

class DialogObject : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen is filled with a pattern that varies along both axes, so a restored screen
        // can be told apart from a cleared one.
        fresh_toolkit();
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) g_framebuffer[y][x] = uint8_t((x / 7 + y / 5) % 16);
    }
    // The toolkit is reset again so that windows, buttons or pointer state left by a failed test
    // do not reach the next one.
    void TearDown() override { fresh_toolkit(); }
};

TEST_F(DialogObject, GoingOutOfScopePutsTheScreenBackAndLetsGoOfItsOwnWidgetsOnly) {
    button_define(4, 10, 10, 60, 30, LIGHTGRAY, "Other");
    // A non-default text style is set first, so the check after the scope shows the dialog put it
    // back rather than setting a default.
    set_text_style(TRIPLEX_FONT, HORIZ_DIR, 3);
    TextSettings text_before;
    get_text_settings(text_before);
    const Screen before = screen_copy();
    {
        Dialog dialog;
        dialog.button(DIALOG_BUTTON_1, OK_BUTTON, "OK");
        OptionSelector& sel = dialog.selector(300, 180, 2, "A;B;C");
        // The scrollbar, button and selector all belong to the dialog, so ending its scope removes
        // them, while button 4 was defined outside it.
        dialog.scrollbar(2, 210, 260, 430, 275, 10);
        const HiddenPointer hidden;
        dialog.open(WINDOW);
        button_draw(DIALOG_BUTTON_1);
        selector_draw(sel);
        scrollbar_draw(2);
        dialog_label(210, 160, "Title");
        EXPECT_EQ(window_depth(), 1);
        EXPECT_EQ(button_record(DIALOG_BUTTON_1).caption, "OK");
        EXPECT_EQ(scrollbar_count(), 1);
        EXPECT_EQ(sel.count, 3);
    }
    EXPECT_EQ(window_depth(), 0);
    EXPECT_TRUE(screen_copy() == before) << "the window put the screen back";
    EXPECT_EQ(button_record(DIALOG_BUTTON_1).caption, "") << "its button is deleted";
    EXPECT_EQ(button_record(4).caption, "Other") << "a button it did not define stays";
    EXPECT_EQ(scrollbar_count(), 0);
    TextSettings text_after;
    get_text_settings(text_after);
    EXPECT_EQ(text_after.font, text_before.font);
    EXPECT_EQ(text_after.size, text_before.size);
    EXPECT_TRUE(drv_mouse_visible());
}

TEST_F(DialogObject, LeftByAnExceptionItLeavesEverythingAsItIs) {
    // The script runs dry while the dialog waits: the program is ending,
    // nothing is drawn on the way out.
    const bool waited = runs_until_waiting([] {
        // Everything happens inside the callable, so the Dialog is left by the exception that ends
        // the script.
        Dialog dialog;
        dialog.button(DIALOG_BUTTON_1, OK_BUTTON, "OK");
        {
            const HiddenPointer hidden;
            dialog.open(WINDOW);
        }
        // Nothing is scripted, so this wait ends the run. The window and the button must still be
        // there afterwards.
        dialog.next(BUTTON_LEFT);
    });
    EXPECT_TRUE(waited);
    EXPECT_EQ(window_depth(), 1);
    EXPECT_EQ(button_record(DIALOG_BUTTON_1).caption, "OK");
}

TEST_F(DialogObject, CloseDropsPendingClicksWhenAskedAndIsDoneOnce) {
    {
        // drop_clicks makes close discard a press that was counted but not read.
        Dialog dialog(DialogEnd::drop_clicks);
        {
            const HiddenPointer hidden;
            dialog.open(WINDOW);
        }
        script_press_at(OUTSIDE_X, OUTSIDE_Y, BUTTON_LEFT);
        for (int i = 0; i < SLACK_POLLS; ++i) platform_pump(false);  // the press is counted, not read
        dialog.close();
        EXPECT_EQ(window_depth(), 0);
        EXPECT_FALSE(mouse_pressed(BUTTON_LEFT)) << "the pending press was dropped";
        {
            const HiddenPointer hidden;
            // This window is opened after close, so it sits where the dialog's window was, and the
            // later scope end must not close it.
            open_window(10, 10, 50, 50, SOLID_LINE, WHITE, SOLID_FILL, BLUE);  // someone else's window
        }
        script_release(BUTTON_LEFT);
        // A second press after close must survive the scope end, because the dropping happens only
        // once.
        script_press_at(OUTSIDE_X, OUTSIDE_Y, BUTTON_LEFT);
        for (int i = 0; i < SLACK_POLLS; ++i) platform_pump(false);
    }
    EXPECT_EQ(window_depth(), 1) << "going out of scope after close leaves other windows alone";
    EXPECT_TRUE(mouse_pressed(BUTTON_LEFT)) << "and drops nothing again";
}

// Typing starts in the field and a press outside it ends the typing.
DialogInput typing_ended_by_press(Dialog& dialog, TextField*& field, int button) {
    // The field pointer goes back to the caller so it can be compared with the field the result
    // names.
    field = &dialog.field(FIELD_X, FIELD_Y, FIELD_WIDTH, "abc");
    {
        const HiddenPointer hidden;
        dialog.open(WINDOW);
        draw_text_field(*field);
    }
    // Typing starts in the field before any key arrives, which is why the typed keys replace "abc"
    // instead of adding to it.
    dialog.start_typing(*field);
    script_wait(OPEN_POLLS);
    // The editor drops the pointer's counts before each key: keys get polls.
    for (const char ch : std::string("de")) {
        script_key(uint8_t(ch));
        script_wait(KEY_POLLS);
    }
    // The press is outside any widget, so it ends the typing, and next reports the typing rather
    // than the press.
    script_press_at(OUTSIDE_X, OUTSIDE_Y, button);
    return dialog.next(BUTTON_EITHER);
}

TEST_F(DialogObject, ThePressThatEndedTypingIsTheNextInputWhenCarried) {
    Dialog dialog;
    TextField* field = nullptr;
    const DialogInput typed = typing_ended_by_press(dialog, field, BUTTON_RIGHT);
    ASSERT_EQ(typed.input, DIALOG_TYPED);
    EXPECT_EQ(typed.field, field);
    EXPECT_EQ(typed.exit, FieldExit::RightPressOutside);
    EXPECT_EQ(field->text, "de") << "typing at the start replaces the text";
    // Carrying makes the press that ended the typing the next input, so it is not lost to the
    // typing.
    dialog.carry(typed);
    EXPECT_TRUE(dialog.carrying());
    // Nothing more is scripted: a wait would throw.
    EXPECT_EQ(dialog.next(BUTTON_EITHER).input, BUTTON_RIGHT);
    EXPECT_FALSE(dialog.carrying());
}

TEST_F(DialogObject, ACarriedPressOfAButtonNotWaitedForIsDropped) {
    Dialog dialog;
    TextField* field = nullptr;
    const DialogInput typed = typing_ended_by_press(dialog, field, BUTTON_RIGHT);
    ASSERT_EQ(typed.exit, FieldExit::RightPressOutside);
    // The carried press is of the right button, but the wait below accepts only the left, so it is
    // dropped and the scripted Enter is read instead.
    dialog.carry(typed);
    script_key(KEY_ENTER);
    EXPECT_EQ(dialog.next(BUTTON_LEFT).input, DIALOG_ENTER) << "the right press went, the wait took the key";
}

TEST_F(DialogObject, APressOnItsFieldEditsItThere) {
    Dialog dialog;
    TextField& field = dialog.field(FIELD_X, FIELD_Y, FIELD_WIDTH, "");
    {
        const HiddenPointer hidden;
        dialog.open(WINDOW);
        draw_text_field(field);
    }
    // Clicking inside the empty field starts editing there; x and y fill it, and Enter ends it
    // with the Enter exit.
    script_click_at(FIELD_X + 20, FIELD_Y + 5, BUTTON_LEFT);
    for (const uint8_t key : {uint8_t('x'), uint8_t('y'), uint8_t(KEY_ENTER)}) {
        script_key(key);
        script_wait(KEY_POLLS);
    }
    const DialogInput in = dialog.next(BUTTON_LEFT);
    EXPECT_EQ(in.input, DIALOG_TYPED);
    EXPECT_EQ(in.field, &field);
    EXPECT_EQ(in.exit, FieldExit::Enter);
    EXPECT_EQ(field.text, "xy");
}

TEST(DialogGuards, DrawingStateAndPointerComeBack) {
    fresh_toolkit();
    set_colour(LIGHTRED);
    set_write_mode(XOR_PUT);
    set_line_style(DASHED_LINE, 0, THICK_WIDTH);
    set_fill_style(HATCH_FILL, BLUE);
    set_viewport(10, 20, 300, 200, true);
    {
        // Everything changed inside this scope, including colour, write mode, line, fill and
        // viewport with its clipping, comes back when keep ends.
        const KeepDrawingState keep;
        set_colour(GREEN);
        set_write_mode(COPY_PUT);
        set_line_style(SOLID_LINE, 0, NORM_WIDTH);
        set_fill_style(SOLID_FILL, RED);
        set_viewport(0, 0, 639, 479, false);
    }
    EXPECT_EQ(get_colour(), LIGHTRED);
    EXPECT_EQ(get_write_mode(), XOR_PUT);
    LineSettings line;
    get_line_settings(line);
    EXPECT_EQ(line.style, DASHED_LINE);
    EXPECT_EQ(line.thickness, THICK_WIDTH);
    FillSettings fill;
    get_fill_settings(fill);
    EXPECT_EQ(fill.pattern, HATCH_FILL);
    EXPECT_EQ(fill.colour, BLUE);
    ViewPort vp;
    get_viewport(vp);
    EXPECT_EQ(vp.x1, 10);
    EXPECT_EQ(vp.y2, 200);
    EXPECT_TRUE(vp.clip);
    // The drawing state is reset so the non-default settings above do not carry into other tests.
    graphics_reset_state();

    ASSERT_TRUE(drv_mouse_visible());
    {
        const HiddenPointer outer;
        {
            const HiddenPointer inner;
            // Each guard adds one to the hide depth, and the pointer shows again only when the
            // outer guard ends.
            EXPECT_EQ(drv_mouse_hide_depth(), 2);
        }
        EXPECT_FALSE(drv_mouse_visible()) << "hides nest";
    }
    EXPECT_TRUE(drv_mouse_visible());
}

}  // namespace
