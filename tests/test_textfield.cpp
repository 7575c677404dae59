// Text fields: measuring from the font metrics, drawing, and editing with
// mouse and keys (caret, scrolling, selection band, limits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/audio.h"
#include "ui/input_driver.h"
#include "platform/platform.h"
#include "ui/textfield.h"
#include "support/widget_test_support.h"

using namespace widget_test;

namespace {

constexpr TextFace FONT = SMALL_FONT;
constexpr int16_t SIZE = 4;
constexpr int16_t FX = 100, FY = 100;  // creation corner: left 102, top 101

int advance(char c) { return char_advance(FONT, SIZE, static_cast<unsigned char>(c)); }

int advances(const std::string& s) {
    int w = 0;
    for (char c : s) w += advance(c);
    return w;
}

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_toolkit(); }

    TextField field{};

    void make(const std::string& text, int16_t width = 122) {
        create_text_field(field, FX, FY, FONT, SIZE, WHITE, width, text);
        draw_text_field(field);
    }
    int16_t mid_y() const { return field.top + 4; }
    // A pointer x that lands in gap p: one pixel past the gap.
    int16_t x_for_gap(int p) const { return text_field_caret_x(field, p) + 1; }

    // The dialog takes the press, then hands the field to the editor.
    void run_editor() {
        while (!mouse_pressed(BUTTON_EITHER)) {
        }
        edit_text_field(field);
    }
    // Time spent sleeping (the beep) while `action` ran, in milliseconds.
    template <class Action>
    static int slept_ms(Action action) {
        uint32_t t0 = platform_ticks();
        int p0 = script_pump_count();
        action();
        return int(platform_ticks() - t0) - (script_pump_count() - p0);
    }
    bool caret_drawn_at(int gap_x) const {
        for (int y = field.top; y < field.bottom; ++y)
            if (screen_pixel(gap_x - 1, y) != LIGHTRED) return false;
        return true;
    }
};

TEST_F(TextFieldTest, FieldOfWidthZeroIsExactlyAsWideAsItsText) {
    const std::string text = "Hello, World";
    make(text, 0);
    const int space = advance(' ');
    EXPECT_EQ(field.left, FX + 2);
    EXPECT_EQ(field.top, FY + 1);
    EXPECT_EQ(field.bottom, field.top + 10 + 1);  // font 2 size 4: height 10
    EXPECT_EQ(field.text_width, advances(text) + space / 2);
    EXPECT_EQ(field.right, field.left + advances(text) + space / 2 - 2);
    // Frame from (left - 2, top - 1) to (right, bottom) in white.
    EXPECT_EQ(screen_pixel(field.left - 2, field.top - 1), WHITE);
    EXPECT_EQ(screen_pixel(field.right, field.bottom), WHITE);
    EXPECT_EQ(screen_pixel(field.right + 1, mid_y()), BLACK);
    EXPECT_EQ(screen_pixel(field.right, mid_y()), WHITE);
    // Every character is drawn: the last one's ink is inside the field.
    const int last = text_field_caret_x(field, int(text.size()));
    EXPECT_GT(count_colour(last, field.top, field.right - 2, field.bottom - 1, WHITE), 0);
    dump_png("textfield_width0");

    struct Probe {
        int16_t x, y;
        bool hit;
    } probes[] = {{int16_t(field.left - 2), int16_t(field.top - 1), true},
                  {int16_t(field.right - 1), int16_t(field.bottom - 1), true},
                  {field.right, mid_y(), false},
                  {int16_t(field.left - 3), mid_y(), false},
                  {field.left, field.bottom, false}};
    for (const Probe& p : probes) EXPECT_EQ(text_field_hit(field, p.x, p.y), p.hit) << p.x << "," << p.y;
}

// What the font lacks is never a blank: a Latin letter with a mark is
// drawn and measured as its plain letter, any other character, a control
// code or a byte that is no UTF-8 as '?'.
TEST_F(TextFieldTest, CharactersTheFontLacksAreDrawnAsTheirAsciiStandIn) {
    const struct {
        std::string text, drawn_as;
    } cases[] = {
        {"caf\xc3\xa9.mod", "cafe.mod"},
        {"\xc3\x85ngstr\xc3\xb6m", "Angstrom"},
        {"a\x01" "b", "a?b"},
        {"a\xc8" "b", "a?b"},
        {"a\xe2\x82\xac" "b", "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn_as);
        fresh_toolkit();
        make(c.drawn_as);
        const Screen plain = screen_copy();
        const int16_t plain_width = field.text_width;
        fresh_toolkit();
        make(c.text);
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(field.text_width, plain_width);
        EXPECT_EQ(screen_copy(), plain);
    }
}

TEST_F(TextFieldTest, CaretSitsBetweenTheDrawnCharacters) {
    const std::string text = "MWAVmw#@";
    make(text);
    for (int p = 1; p <= int(text.size()); ++p) {
        int x = text_field_caret_x(field, p);
        EXPECT_EQ(x, field.left + advances(text.substr(0, p - 1)));
        // The caret's column is clear of ink, and the character has ink
        // between its gap and the next.
        EXPECT_EQ(count_colour(x - 1, field.top, x - 1, field.bottom - 1, WHITE), 0) << "gap " << p;
        EXPECT_GT(count_colour(x, field.top, x + advance(text[p - 1]) - 1, field.bottom - 1, WHITE), 0) << p;
    }
    script_click_at(x_for_gap(3), mid_y(), BUTTON_LEFT);
    EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
    EXPECT_TRUE(caret_drawn_at(text_field_caret_x(field, 3)));
    dump_png("textfield_caret");
}

struct ClickCase {
    const char* what;
    int gap;       // where the pointer goes; 0 = far right of the text
    const char* typed;
    const char* expected;
};

TEST_F(TextFieldTest, LeftClickPlacesTheCaretAndTypingInsertsThere) {
    const ClickCase cases[] = {
        {"before the first character", 1, "X", "Xabc"},
        {"between a and b", 2, "X", "aXbc"},
        {"right of the text", 0, "X", "abcX"},
        {"right of the text, two characters", 0, "de", "abcde"},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        make("abc");
        int16_t x = c.gap == 0 ? int16_t(field.left + 100) : x_for_gap(c.gap);
        script_click_at(x, mid_y(), BUTTON_LEFT);
        script_text(c.typed);
        script_key(KEY_ENTER);
        run_editor();
        EXPECT_EQ(field.text, c.expected);
    }
}

TEST_F(TextFieldTest, ClickRightOfTheTextShowsTheCaretAfterTheLastCharacter) {
    make("abc");
    script_click_at(field.left + 100, mid_y(), BUTTON_LEFT);
    EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
    EXPECT_TRUE(caret_drawn_at(text_field_caret_x(field, 4)));
}

// In a text longer than the field, a click at its right end shows the
// caret there, End scrolls to the text's end with the caret in view, and
// typing goes where the caret is.
TEST_F(TextFieldTest, ClickAtTheEndOfALongTextShowsTheCaretThere) {
    const std::string long_text = "/home/user/music/modules/of/some/length/*.MOD";
    make(long_text);
    script_click_at(field.right - 2, mid_y(), BUTTON_LEFT);
    EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
    int shown_caret = 0;
    for (int p = 1; p <= int(long_text.size()) + 1; ++p)
        if (text_field_caret_x(field, p) <= field.right - 1 && caret_drawn_at(text_field_caret_x(field, p))) shown_caret = p;
    EXPECT_GT(shown_caret, 1) << "a caret in the field";

    fresh_toolkit();
    make(long_text);
    script_click_at(field.right - 2, mid_y(), BUTTON_LEFT);
    script_extended(SCAN_END);
    EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
    EXPECT_GT(field.first_visible, 1) << "scrolled to the end";
    EXPECT_TRUE(caret_drawn_at(text_field_caret_x(field, int(long_text.size()) + 1)));
    EXPECT_LE(text_field_caret_x(field, int(long_text.size()) + 1), field.right - 1);

    fresh_toolkit();
    make(long_text);
    script_click_at(field.right - 2, mid_y(), BUTTON_LEFT);
    script_extended(SCAN_END);
    script_wait(SLACK_POLLS);
    script_text("X");
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.text, long_text + "X");
}

TEST_F(TextFieldTest, EnterLeavesAnUntouchedFieldAsItWas) {
    make("unchanged.mod");
    Screen before = screen_copy();
    script_click_at(x_for_gap(5), mid_y(), BUTTON_LEFT);
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.text, "unchanged.mod");
    EXPECT_EQ(screen_copy(), before);  // the caret is gone again
}

TEST_F(TextFieldTest, PressOutsideTheFieldEndsEditing) {
    make("abc");
    script_click_at(x_for_gap(2), mid_y(), BUTTON_LEFT);
    script_text("X");
    script_wait(SLACK_POLLS);
    script_click_at(400, 400, BUTTON_LEFT);
    script_text("Y");  // never read by the editor
    run_editor();
    EXPECT_EQ(field.text, "aXbc");
}

// The editor says how it ended, so that a dialog can act on a press that
// ended it on one of its buttons.
TEST_F(TextFieldTest, EditingReportsHowItEnded) {
    const struct {
        const char* what;
        bool opened_outside;  // the opening press itself misses the field
        bool by_enter;
        int ending_button;    // when not by Enter
        FieldExit want;
    } cases[] = {
        {"Enter", false, true, 0, FieldExit::Enter},
        {"left press outside", false, false, BUTTON_LEFT, FieldExit::LeftPressOutside},
        {"right press outside", false, false, BUTTON_RIGHT, FieldExit::RightPressOutside},
        {"opening press outside", true, false, BUTTON_LEFT, FieldExit::LeftPressOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        make("abc");
        if (c.opened_outside) {
            script_click_at(400, 400, c.ending_button);
        } else {
            script_click_at(x_for_gap(2), mid_y(), BUTTON_LEFT);
            script_text("X");
            script_wait(SLACK_POLLS);
            if (c.by_enter)
                script_key(KEY_ENTER);
            else
                script_click_at(400, 400, c.ending_button);
        }
        while (!mouse_pressed(BUTTON_EITHER)) {
        }
        EXPECT_EQ(edit_text_field(field), c.want);
        EXPECT_EQ(field.text, c.opened_outside ? "abc" : "aXbc");
    }
}

// A dialog that opens typing into its field shows the text marked: the
// first character replaces it ("5" over a preset "1" is page 5, not 15),
// the editing keys and a press keep it.
TEST_F(TextFieldTest, OpeningByTypingMarksTheTextForTheFirstKeyToReplace) {
    enum Step : int { LEFT = -1, RIGHT = -2, DEL = -3, CLICK_GAP_2 = -4, HOME = -5, END = -6 };
    const struct {
        const char* what;
        const char* preset;
        std::vector<int> steps;  // characters and the steps above, then Enter
        const char* want;
    } cases[] = {
        {"a digit over the preset page", "1", {'5'}, "5"},
        {"a word over a name", "tune", {'a', 'b'}, "ab"},
        {"right arrow keeps it, typing appends", "tune", {RIGHT, 'x'}, "tunex"},
        {"left arrow keeps it, typing goes in front", "tune", {LEFT, 'x'}, "xtune"},
        {"Backspace empties it", "tune", {KEY_BACKSPACE, 'x'}, "x"},
        {"Delete empties it", "tune", {DEL}, ""},
        {"Enter alone keeps it", "tune", {}, "tune"},
        {"a press in the text keeps it", "tune", {CLICK_GAP_2, 'x'}, "txune"},
        {"an empty field takes typing as before", "", {'a', 'b'}, "ab"},
        // The desktop's keys.
        {"Home keeps it, typing goes in front", "tune", {HOME, 'x'}, "xtune"},
        {"End keeps it, typing appends", "tune", {END, 'x'}, "tunex"},
        {"Home, End and Home again", "tune", {HOME, END, 'x', HOME, 'y'}, "ytunex"},
        {"Ctrl+A marks all again: typing replaces it", "tune", {HOME, 'x', KEY_CTRL_A, 'z'}, "z"},
        {"Ctrl+A, Backspace empties it", "tune", {END, KEY_CTRL_A, KEY_BACKSPACE, 'q'}, "q"},
        {"Backspace at the start beeps, typing goes on", "", {KEY_BACKSPACE, 'a', 'b'}, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        make(c.preset);
        const Screen before = screen_copy();
        for (int step : c.steps) {
            if (step == LEFT) script_extended(SCAN_LEFT);
            else if (step == RIGHT) script_extended(SCAN_RIGHT);
            else if (step == DEL) script_extended(SCAN_DELETE);
            else if (step == HOME) script_extended(SCAN_HOME);
            else if (step == END) script_extended(SCAN_END);
            else if (step == CLICK_GAP_2) script_click_at(x_for_gap(2), mid_y(), BUTTON_LEFT);
            else script_key(uint8_t(step));
            script_wait(SLACK_POLLS);
        }
        script_key(KEY_ENTER);
        EXPECT_EQ(type_into_text_field(field), FieldExit::Enter);
        EXPECT_EQ(field.text, c.want);
        if (c.steps.empty()) {
            EXPECT_EQ(screen_copy(), before) << "the mark is gone again";
        }
    }
}

TEST_F(TextFieldTest, TypingPastTheRightEdgeScrollsByWholeCharacters) {
    make("", 40);
    const std::string typed = "abcdefghijklmnopqrstu";
    script_click_at(field.left + 5, mid_y(), BUTTON_LEFT);
    script_text(typed);
    script_key(KEY_ENTER);
    run_editor();
    ASSERT_EQ(field.text, typed);
    const int space = advance(' ');
    const int end = int(typed.size()) + 1;
    EXPECT_GT(field.first_visible, 1);
    // The caret stays a space inside the field, and no more was scrolled
    // than needed for that.
    EXPECT_LE(text_field_caret_x(field, end), field.right - space);
    TextField less = field;
    --less.first_visible;
    EXPECT_GT(text_field_caret_x(less, end), field.right - space);
    EXPECT_EQ(field.text_width, advances(typed.substr(field.first_visible - 1)) + space / 2);
    dump_png("textfield_scrolled");

    // A new edit: the caret at the left edge, one Left scrolls back by one.
    const int16_t first = field.first_visible;
    script_click_at(field.left, mid_y(), BUTTON_LEFT);
    script_extended(SCAN_LEFT);
    script_text("Z");
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.first_visible, first - 1);
    std::string expected = typed;
    expected.insert(first - 2, "Z");
    EXPECT_EQ(field.text, expected);
}

TEST_F(TextFieldTest, RightArrowScrollsToKeepTheCaretInside) {
    make("abcdefghijklmnopqrstuvwxyz", 40);
    script_click_at(field.left, mid_y(), BUTTON_LEFT);
    for (int i = 0; i < 30; ++i) script_extended(SCAN_RIGHT);  // past the end does nothing
    script_text("!");
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.text, "abcdefghijklmnopqrstuvwxyz!");
    EXPECT_LE(text_field_caret_x(field, 28), field.right - advance(' '));
}

struct KeyCase {
    const char* what;
    const char* initial;
    int gap;                 // caret placed by a click
    std::string keys;        // plain key bytes; 0 starts an extended key
    const char* expected;
    int beeps;
};

TEST_F(TextFieldTest, DeleteBackspaceAndTheLimitEditOrBeep) {
    const std::string limit(TEXT_FIELD_MAX, 'x');
    const std::string below(TEXT_FIELD_MAX - 1, 'x');
    const KeyCase cases[] = {
        {"Backspace removes the character before the caret", "abc", 2, "\x08", "bc", 0},
        {"Delete removes the character after the caret", "abc", 2, std::string("\0S", 2), "ac", 0},
        {"Backspace at the start beeps", "abc", 1, "\x08", "abc", 1},
        {"Delete at the end does nothing", "abc", 4, std::string("\0S", 2), "abc", 0},
        {"Delete on an empty text beeps", "", 1, std::string("\0S", 2), "", 1},
        {"the 255th character is taken", below.c_str(), 1, "y", nullptr, 0},
        {"a 256th character beeps", limit.c_str(), 1, "y", limit.c_str(), 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        make(c.initial);
        script_click_at(x_for_gap(c.gap), mid_y(), BUTTON_LEFT);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (c.keys[i] == 0) {
                script_extended(uint8_t(c.keys[++i]));
            } else {
                script_key(uint8_t(c.keys[i]));
            }
        }
        script_key(KEY_ENTER);
        int slept = slept_ms([&] { run_editor(); });
        if (c.expected) {
            EXPECT_EQ(field.text, c.expected);
        } else {
            EXPECT_EQ(field.text, "y" + below);
        }
        EXPECT_EQ(slept, c.beeps * 100);
        EXPECT_FALSE(speaker_is_on());
    }
}

// Typed UTF-8 reaches the text whole, whether the window gives a
// character's bytes at once or one key at a time; the caret, Backspace and
// Delete step over a character, never into it; the limit counts bytes.
TEST_F(TextFieldTest, UnicodeCharactersAreTypedMovedOverAndDeletedWhole) {
    enum Step : int { LEFT = -1, RIGHT = -2, DEL = -3, HOME = -4, END = -5 };
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", clef = "\xf0\x9d\x84\x9e";
    const std::string near_limit(TEXT_FIELD_MAX - 1, 'x');
    const struct {
        const char* what;
        std::string initial;
        bool bytes_apart;  // each byte its own key, as a slow window might give them
        std::vector<std::string> steps;  // text typed, or one of the steps above
        std::string want;
        int beeps;
    } cases[] = {
        {"typed whole", "", false, {"caf" + e_acute + ".mod"}, "caf" + e_acute + ".mod", 0},
        {"typed a byte at a time", "", true, {"caf" + e_acute + ".mod"}, "caf" + e_acute + ".mod", 0},
        {"three and four bytes", "", true, {euro + clef}, euro + clef, 0},
        {"Backspace takes the whole character", "", false, {"a" + e_acute, std::string(1, KEY_BACKSPACE)}, "a", 0},
        {"left arrow steps over it", "", false, {e_acute + euro, std::string(1, char(LEFT)), "x"},
         e_acute + "x" + euro, 0},
        {"Delete takes the whole character", e_acute + euro + "z", false,
         {std::string(1, char(HOME)), std::string(1, char(RIGHT)), std::string(1, char(DEL))}, e_acute + "z", 0},
        {"a broken sequence is dropped, the key after it typed", "", true, {"\xc3" "a"}, "a", 0},
        {"a stray continuation byte is dropped", "", true, {"\xa9" "b"}, "b", 0},
        {"a character that would pass 255 bytes beeps", near_limit, false,
         {std::string(1, char(END)), e_acute}, near_limit, 1},
        {"one byte still fits", near_limit, false, {std::string(1, char(END)), "y"}, near_limit + "y", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        make(c.initial);
        script_click_at(x_for_gap(1), mid_y(), BUTTON_LEFT);
        for (const std::string& step : c.steps) {
            const int code = step.size() == 1 ? static_cast<signed char>(step[0]) : 0;
            if (code == LEFT) script_extended(SCAN_LEFT);
            else if (code == RIGHT) script_extended(SCAN_RIGHT);
            else if (code == DEL) script_extended(SCAN_DELETE);
            else if (code == HOME) script_extended(SCAN_HOME);
            else if (code == END) script_extended(SCAN_END);
            else if (c.bytes_apart)
                for (char b : step) script_key(uint8_t(b));
            else
                script_text(step);
        }
        script_key(KEY_ENTER);
        const int slept = slept_ms([&] { run_editor(); });
        EXPECT_EQ(field.text, c.want);
        EXPECT_EQ(slept, c.beeps * 100);
    }
}

// A text longer than the field's 255 bytes is cut before the character
// that would not fit whole.
TEST_F(TextFieldTest, AnOverlongTextIsCutBetweenCharacters) {
    const std::string text = std::string(TEXT_FIELD_MAX - 1, 'x') + "\xc3\xa9";
    make(text);
    EXPECT_EQ(field.text, std::string(TEXT_FIELD_MAX - 1, 'x'));
}

TEST_F(TextFieldTest, RightDragBandThenDeleteRemovesTheBand) {
    make("hello world");
    script_hold_drag(BUTTON_RIGHT, field.left, mid_y(), x_for_gap(6), mid_y(), 3);
    EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
    // The band covers "hello": light red behind the text, the rest black.
    const int band_end = text_field_caret_x(field, 6);
    EXPECT_GT(count_colour(field.left, field.top, band_end - 1, field.bottom - 1, LIGHTRED), 20);
    EXPECT_EQ(count_colour(band_end + 1, field.top, field.right - 2, field.bottom - 1, LIGHTRED), 0);
    dump_png("textfield_band");

    fresh_toolkit();
    make("hello world");
    script_hold_drag(BUTTON_RIGHT, field.left, mid_y(), x_for_gap(6), mid_y(), 3);
    script_extended(SCAN_DELETE);
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.text, " world");
}

TEST_F(TextFieldTest, TypingWithABandShownDoesNothingUntilACaretIsPlaced) {
    make("hello world");
    script_hold_drag(BUTTON_RIGHT, x_for_gap(7), mid_y(), x_for_gap(12), mid_y(), 2);
    script_text("xy");
    script_key(KEY_BACKSPACE);  // Backspace with a band removes it
    script_wait(SLACK_POLLS);
    script_click_at(field.left + 110, mid_y(), BUTTON_LEFT);
    script_text("!");
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.text, "hello !");

    fresh_toolkit();
    make("hello world");
    script_hold_drag(BUTTON_RIGHT, x_for_gap(1), mid_y(), x_for_gap(3), mid_y(), 2);
    script_text("xy");
    script_key(KEY_ENTER);
    run_editor();
    EXPECT_EQ(field.text, "hello world");
}

// Once a band is cut the caret stands where it was, so typing goes on at
// once, also after a Backspace at the start has beeped (it used to take a
// click before typed characters showed).
TEST_F(TextFieldTest, AfterACutBandAndABeepTypingGoesOn) {
    const struct {
        const char* what;
        std::string cut_key;  // plain key bytes; 0 starts an extended key
        bool backspace_after;
        const char* want;
        int beeps;
    } cases[] = {
        {"Backspace cuts, Backspace at the start beeps", "\x08", true, "Hi, world", 1},
        {"Delete cuts, Backspace at the start beeps", std::string("\0S", 2), true, "Hi, world", 1},
        {"Backspace cuts, typing follows", "\x08", false, "Hi, world", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // "hello " marked and cut, maybe a Backspace, then "Hi," typed.
        const auto cut_and_type = [&] {
            fresh_toolkit();
            make("hello world");
            script_hold_drag(BUTTON_RIGHT, field.left, mid_y(), x_for_gap(6), mid_y(), 3);
            if (c.cut_key[0] == 0)
                script_extended(uint8_t(c.cut_key[1]));
            else
                script_key(uint8_t(c.cut_key[0]));
            if (c.backspace_after) script_key(KEY_BACKSPACE);
            script_text("Hi,");
        };
        cut_and_type();
        script_wait(SLACK_POLLS);
        EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
        EXPECT_EQ(field.text, "Hi, world");
        // Drawn at once, with the caret after what was typed.
        EXPECT_TRUE(caret_drawn_at(text_field_caret_x(field, 4)));
        cut_and_type();
        script_key(KEY_ENTER);
        const int slept = slept_ms([&] { run_editor(); });
        EXPECT_EQ(field.text, c.want);
        EXPECT_EQ(slept, c.beeps * 100);
    }
}

TEST_F(TextFieldTest, BandDraggedPastTheLeftEdgeScrollsBack) {
    make("abcdefghijklmnopqrstuvwxyz", 40);
    field.first_visible = 10;
    draw_text_field(field);
    // From the gap before 'l' (index 12) to beyond the left edge.
    script_press_at(x_for_gap(12), mid_y(), BUTTON_RIGHT);
    script_move(field.left - 10, mid_y());
    script_wait(80);
    script_release(BUTTON_RIGHT);
    script_wait(SLACK_POLLS);
    script_extended(SCAN_DELETE);
    script_key(KEY_ENTER);
    run_editor();
    // Every character before 'l' was swept into the band.
    EXPECT_EQ(field.text, "lmnopqrstuvwxyz");
    EXPECT_EQ(field.first_visible, 1);
}

}  // namespace

namespace {

struct ScrolledEditCase {
    const char* what;
    int16_t first_visible;  // the field is scrolled this far before the edit
    int band_from, band_to;  // gaps of a right-drag band; 0: no band
    int click_gap;           // gap of a left click instead of a band; 0: none
    uint8_t scan;            // an extended key, or 0
    uint8_t key;             // a plain key, or 0
    const char* expected;
    int16_t first_visible_after;
};

// Deleting a band or backspacing over the left edge of a scrolled field
// moves the first shown character as the editing rules say, and never so
// far that the caret left at the cut is out of view.
TEST_F(TextFieldTest, EditsInAScrolledFieldMoveTheFirstShownCharacter) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    const ScrolledEditCase cases[] = {
        {"band + Delete, first shown above 6: five before the cut", 10, 12, 14, 0, SCAN_DELETE, 0,
         "abcdefghijknopqrstuvwxyz", 7},
        {"band + Delete, first shown 7: still five before the cut", 7, 9, 11, 0, SCAN_DELETE, 0,
         "abcdefghklmnopqrstuvwxyz", 4},
        // Back to the start would hide the cut, where the caret now stands:
        // scrolled just far enough to show it.
        {"band + Delete, first shown 6: back to the start, then to the caret", 6, 8, 10, 0, SCAN_DELETE, 0,
         "abcdefgjklmnopqrstuvwxyz", 3},
        {"band + Delete, first shown 2: back to the start", 2, 4, 6, 0, SCAN_DELETE, 0,
         "abcfghijklmnopqrstuvwxyz", 1},
        {"band + Backspace, scrolled: the cut becomes the first shown", 10, 12, 14, 0, 0, KEY_BACKSPACE,
         "abcdefghijknopqrstuvwxyz", 12},
        {"band + Backspace, not scrolled: stays at the start", 1, 3, 5, 0, 0, KEY_BACKSPACE,
         "abefghijklmnopqrstuvwxyz", 1},
        {"Backspace with the caret at the left edge scrolls back one", 10, 0, 0, 10, 0, KEY_BACKSPACE,
         "abcdefghjklmnopqrstuvwxyz", 9},
        {"Left with the caret at the left edge scrolls back one", 10, 0, 0, 10, SCAN_LEFT, 0, alphabet.c_str(), 9},
        {"Left with the caret inside keeps the scroll", 10, 0, 0, 12, SCAN_LEFT, 0, alphabet.c_str(), 10},
    };
    for (const ScrolledEditCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        make(alphabet, 40);
        field.first_visible = c.first_visible;
        draw_text_field(field);
        if (c.band_from) {
            ASSERT_LT(x_for_gap(c.band_to), field.right - advance(' ')) << "the band must end inside the field";
            script_hold_drag(BUTTON_RIGHT, x_for_gap(c.band_from), mid_y(), x_for_gap(c.band_to), mid_y(), 2);
        } else {
            script_click_at(c.click_gap == c.first_visible ? field.left : x_for_gap(c.click_gap), mid_y(),
                            BUTTON_LEFT);
        }
        if (c.scan) script_extended(c.scan);
        if (c.key) script_key(c.key);
        script_key(KEY_ENTER);
        run_editor();
        EXPECT_EQ(field.text, c.expected);
        EXPECT_EQ(field.first_visible, c.first_visible_after);
        if (field.text != alphabet) {
            EXPECT_EQ(field.text_width, advances(field.text.substr(field.first_visible - 1)) + advance(' ') / 2);
        }
    }
}

TEST_F(TextFieldTest, BandDraggedPastTheRightEdgeScrollsOnToTheEndOfTheText) {
    make("abcdefghijklmnopqrstuvwxyz", 40);
    script_press_at(x_for_gap(2), mid_y(), BUTTON_RIGHT);
    script_move(field.right + 20, mid_y());
    script_wait(200);
    // Held there, the text stops scrolling once its end is in view.
    EXPECT_TRUE(runs_until_waiting([&] { run_editor(); }));
    const int space = advance(' ');
    EXPECT_GT(field.first_visible, 1);
    EXPECT_LE(text_field_caret_x(field, 27), field.right - space);
    TextField one_less = field;
    --one_less.first_visible;
    EXPECT_GT(text_field_caret_x(one_less, 27), field.right - space);

    fresh_toolkit();
    make("abcdefghijklmnopqrstuvwxyz", 40);
    script_press_at(x_for_gap(2), mid_y(), BUTTON_RIGHT);
    script_move(field.right + 20, mid_y());
    script_wait(200);
    script_release(BUTTON_RIGHT);
    script_wait(SLACK_POLLS);
    script_extended(SCAN_DELETE);
    script_key(KEY_ENTER);
    run_editor();
    // The band ran from its anchor, out of view by then, to the end.
    EXPECT_EQ(field.text, "a");
    EXPECT_EQ(field.first_visible, 1);
}

}  // namespace
