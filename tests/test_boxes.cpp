// Push buttons, the message box and the confirm box, driven by scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/screen_test_support.h"
#include "ui/boxes.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "backends/script.h"
#include "ui/windows.h"

namespace {

using namespace screen_test;

// The centre of the 640 by 480 screen; the boxes under test are laid out around it, spanning CX -
// half to CX + half across and CY - 10 to CY + 35 down.
constexpr int CX = 319, CY = 239;

// Half the width of a box for this text, as the boxes measure it.
int box_half(const std::string& text) {
    // Measures in the small face at size 5 and then puts back only font, direction and size, so
    // the fixture's text settings still match text_before afterwards. The floor of 35 makes every
    // box at least 70 pixels across, however short its text.
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    const int half = std::max(text_width(text) / 2 + BOX_TEXT_MARGIN, 35);
    set_text_style(saved.font, saved.direction, saved.size);
    return half;
}

// SetUp gives every test the same busy screen and odd text settings; TearDown clears the window
// stack, since a test that lets the script run dry leaves a box open.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }
    void TearDown() override { init_windows(); }

    // Also called again at the top of each case in the looping tests, to start every case from
    // scratch. The snapshot must come last so the reference holds the painted background; the
    // triplex face with right and bottom justification is chosen so a box that does not restore
    // the caller's settings is caught by the comparison with text_before.
    void prepare() {
        script_reset();
        graphics_reset_state();
        reset_toolkit();
        paint_background();
        mouse_init();
        set_text_style(TRIPLEX_FONT, HORIZ_DIR, 1);
        set_text_justify(RIGHT_TEXT, BOTTOM_TEXT);
        get_text_settings(text_before);
        background = snapshot();
    }

    // A closed box must leave no pixel changed, the same text settings and no window open.
    void expect_screen_and_text_as_before() {
        EXPECT_TRUE(snapshot() == background) << "the box must put the screen back exactly";
        TextSettings now;
        get_text_settings(now);
        EXPECT_TRUE(same_text_settings(now, text_before));
        EXPECT_EQ(window_depth(), 0);
    }

    // Everything outside the rectangle is as it was.
    void expect_untouched_outside(int x1, int y1, int x2, int y2) {
        // ASSERT leaves this method at the first changed pixel, so a bad box reports one place
        // rather than thousands.
        const Screen now = snapshot();
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x)
                if (x < x1 || x > x2 || y < y1 || y > y2) {
                    ASSERT_EQ(at(now, x, y), at(background, x, y)) << "changed outside at " << x << "," << y;
                }
    }

    // The reference screen; a test that defines its own buttons before a box opens retakes it so
    // those buttons count as background.
    Screen background;
    TextSettings text_before{};
};

// ---------------------------------------------------------------------------

using Buttons = UiFixture;

TEST_F(Buttons, FreeSlotIsTheLowestSlotWithoutACaption) {
    EXPECT_EQ(button_free_slot(), 1);
    button_define(1, 0, 0, 10, 10, 7, "One");
    button_define(2, 0, 0, 10, 10, 7, "Two");
    EXPECT_EQ(button_free_slot(), 3);
    button_delete(1);
    EXPECT_EQ(button_free_slot(), 1);
    // A slot whose caption is empty stays free even after being defined, so slot 1 is still the
    // answer.
    button_define(1, 0, 0, 10, 10, 7, "");  // an empty caption counts as free
    EXPECT_EQ(button_free_slot(), 1);
    // With every slot captioned there is no free slot and the answer is 0.
    for (int16_t s = 1; s <= BUTTON_SLOTS; ++s) button_define(s, 0, 0, 10, 10, 7, "B");
    EXPECT_EQ(button_free_slot(), 0);
    buttons_clear();
    EXPECT_EQ(button_free_slot(), 1);

    // Captions keep at most 25 characters; the rest is cut.
    button_define(3, 0, 0, 10, 10, 7, "This caption is longer than twenty-five");
    EXPECT_EQ(button_record(3).caption, "This caption is longer th");
}

TEST_F(Buttons, PointerHitsTheLowestDefinedSlotEdgesIncluded) {
    // Idle lets the pointer be read with nothing scripted without throwing.
    script_on_dry(ScriptDry::Idle);
    button_define(1, 0, 0, 639, 479, 7, "");  // free: never hit
    button_define(4, 100, 100, 200, 150, 7, "Four");
    button_define(2, 150, 120, 250, 170, 7, "Two");
    // Slots 4 and 2 overlap on 150..200 by 120..150; a point there belongs to slot 2, the lower
    // number. Slot 1 covers the whole screen but has no caption, so (0,0) hits nothing. (250,170)
    // is slot 2's corner and hits; one pixel beyond on either axis misses.
    const struct {
        int16_t x, y, slot;
    } cases[] = {
        {100, 100, 4}, {200, 150, 2}, {150, 120, 2}, {149, 119, 4}, {201, 151, 2}, {250, 170, 2},
        {251, 170, 0}, {250, 171, 0}, {99, 100, 0},  {100, 99, 0},  {0, 0, 0},
    };
    for (const auto& c : cases) {
        mouse_set_position(c.x, c.y);
        EXPECT_EQ(button_at_pointer(), c.slot) << c.x << "," << c.y;
        EXPECT_EQ(button_any_at_pointer(), c.slot != 0) << c.x << "," << c.y;
    }
}

TEST_F(Buttons, AfterClearingNoClickIsOnAButton) {
    script_on_dry(ScriptDry::Idle);
    button_define(1, 0, 0, 20, 20, 7, "Corner");
    button_define(5, 300, 300, 340, 320, 7, "Five");
    mouse_set_position(0, 0);
    EXPECT_EQ(button_at_pointer(), 1);
    buttons_clear();
    const int16_t points[][2] = {{0, 0}, {10, 10}, {320, 310}, {639, 479}};
    for (const auto& p : points) {
        mouse_set_position(p[0], p[1]);
        EXPECT_EQ(button_at_pointer(), 0) << p[0] << "," << p[1];
        EXPECT_FALSE(button_any_at_pointer());
    }
}

// The program's captions in the sizes they are drawn at: each must show on
// the face without running over the bevel.
TEST_F(Buttons, DrawShowsARaisedFaceWithItsCaptionCentred) {
    // Each case draws on a fresh fixture at (200,200), so the width and height give the far
    // corner.
    const struct {
        const char* caption;
        int width, height;
    } cases[] = {{"Done", 80, 24}, {"Continue", 60, 20}, {"Cancel", 60, 18}, {"YES", 50, 20}, {"NO", 45, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        prepare();
        const int x1 = 200, y1 = 200, x2 = x1 + c.width, y2 = y1 + c.height;
        button_define(1, x1, y1, x2, y2, LIGHTGRAY, c.caption);
        button_draw(1);
        expect_untouched_outside(x1, y1, x2, y2);
        // The outline is black along the top and bottom rows, corners included.
        for (int x = x1; x <= x2; ++x) {
            ASSERT_EQ(screen_pixel(x, y1), BLACK);
            ASSERT_EQ(screen_pixel(x, y2), BLACK);
        }
        // A bevel two pixels deep: white on top and left, dark grey on right and bottom. The white
        // runs stop short of x2 - k and y2 - k, while the dark runs reach them, so each corner
        // where the two meet is dark grey.
        for (int k = 1; k <= 2; ++k) {
            for (int x = x1 + k; x < x2 - k; ++x) {
                ASSERT_EQ(screen_pixel(x, y1 + k), WHITE) << "top, inset " << k;
            }
            for (int y = y1 + k; y < y2 - k; ++y) {
                ASSERT_EQ(screen_pixel(x1 + k, y), WHITE) << "left, inset " << k;
            }
            for (int y = y1 + k; y <= y2 - k; ++y) {
                ASSERT_EQ(screen_pixel(x2 - k, y), DARKGRAY) << "right, inset " << k;
            }
            for (int x = x1 + k; x <= x2 - k; ++x) {
                ASSERT_EQ(screen_pixel(x, y2 - k), DARKGRAY) << "bottom, inset " << k;
            }
        }
        // The face: light grey with a white caption around the centre.
        long sum_x = 0, sum_y = 0, white = 0;
        for (int y = y1 + 3; y <= y2 - 3; ++y)
            for (int x = x1 + 3; x <= x2 - 3; ++x) {
                const int colour = screen_pixel(x, y);
                ASSERT_TRUE(colour == LIGHTGRAY || colour == WHITE) << x << "," << y;
                if (colour == WHITE) {
                    ++white;
                    sum_x += x;
                    sum_y += y;
                }
            }
        ASSERT_GT(white, 10);
        EXPECT_NEAR(static_cast<double>(sum_x) / white, (x1 + x2) / 2 + 2, 3.0);
        EXPECT_NEAR(static_cast<double>(sum_y) / white, (y1 + y2) / 2 - 1, 3.0);
    }

    // After all the drawing, the text settings are the fixture's and the viewport is the whole
    // screen again.
    TextSettings now;
    get_text_settings(now);
    EXPECT_TRUE(same_text_settings(now, text_before));
    ViewPort vp;
    get_viewport(vp);
    EXPECT_EQ(vp.x1, 0);
    EXPECT_EQ(vp.y1, 0);
    EXPECT_EQ(vp.x2, 639);
    EXPECT_EQ(vp.y2, 479);
}

// Drawing hides and shows in pairs, so it may happen inside a caller's own
// hidden region and leave the pointer hidden there.
TEST_F(Buttons, DrawingKeepsTheCallersHides) {
    button_define(1, 200, 200, 260, 220, LIGHTGRAY, "Done");
    for (int depth : {0, 1, 2}) {
        SCOPED_TRACE(depth);
        // mouse_init starts each depth from no hides; the draw must end at exactly the depth the
        // caller set.
        mouse_init();
        for (int i = 0; i < depth; ++i) mouse_hide();
        button_draw(1);
        EXPECT_EQ(drv_mouse_hide_depth(), depth);
    }
}

TEST_F(Buttons, CaptionIsClippedToTheFace) {
    // The rectangle is 31 by 19 pixels, far too narrow for the caption; the caption must not
    // overwrite the black outline or spill past it.
    button_define(2, 300, 300, 330, 318, LIGHTGRAY, "A caption far too wide for it");
    button_draw(2);
    expect_untouched_outside(300, 300, 330, 318);
    for (int x = 300; x <= 330; ++x) ASSERT_EQ(screen_pixel(x, 300), BLACK);
    for (int y = 300; y <= 318; ++y) ASSERT_EQ(screen_pixel(330, y), BLACK);
}

TEST_F(Buttons, PressSinksTheFaceUntilReleaseThenRestoresIt) {
    const int x1 = 200, y1 = 200, x2 = 280, y2 = 224;
    button_define(1, x1, y1, x2, y2, LIGHTGRAY, "Done");
    button_draw(1);
    const Screen raised = snapshot();

    // Held down: the script runs dry while the button waits for the release.
    script_wait(3);
    bool ended = false;
    try {
        button_press(1);
    } catch (const ScriptEnded&) {
        ended = true;
    }
    ASSERT_TRUE(ended) << "button_press returned without a release";
    // Sunk: the top and left edges turn dark grey, the right and bottom light grey, and the inside
    // shows the raised face shifted one pixel right and down.
    EXPECT_EQ(screen_pixel(x1 + 10, y1 + 1), DARKGRAY);
    EXPECT_EQ(screen_pixel(x1 + 1, y1 + 10), DARKGRAY);
    EXPECT_EQ(screen_pixel(x2 - 1, y1 + 10), LIGHTGRAY);
    EXPECT_EQ(screen_pixel(x1 + 10, y2 - 1), LIGHTGRAY);
    for (int y = y1 + 4; y <= y2 - 2; ++y)
        for (int x = x1 + 4; x <= x2 - 2; ++x)
            ASSERT_EQ(screen_pixel(x, y), at(raised, x - 1, y - 1)) << "face moved by one at " << x << "," << y;

    // Released: the button is exactly as drawn.
    prepare();
    button_define(1, x1, y1, x2, y2, LIGHTGRAY, "Done");
    button_draw(1);
    const Screen again = snapshot();
    script_press(BUTTON_LEFT);
    script_wait(3);
    script_release(BUTTON_LEFT);
    script_wait(6);
    button_press(1);
    EXPECT_TRUE(snapshot() == again);
}

// ---------------------------------------------------------------------------

using MessageBox = UiFixture;

// Runs the box until the script runs dry; the box is then on the screen.
template <typename Box>
void run_box_until_dry(Box box) {
    // Returning from the box counts as a failure: it means the box closed without any scripted
    // input to close it.
    bool ended = false;
    try {
        box();
    } catch (const ScriptEnded&) {
        ended = true;
    }
    ASSERT_TRUE(ended) << "the box closed on its own";
}

TEST_F(MessageBox, WidthFollowsTheTextWithAMinimumOfSeventy) {
    const std::string texts[] = {"Hi", "File Not Found", "Not Enough Room To Insert That Note",
                                 "Not enough free XMS, you must use swap files"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        prepare();
        // The half-width is taken before the box runs; when the text measures under 66 pixels the
        // floor of 35 must apply.
        const int half = box_half(text);
        set_text_style(SMALL_FONT, HORIZ_DIR, 5);
        if (text_width(text) < 66) {
            EXPECT_EQ(half, 35);
        }
        set_text_style(text_before.font, text_before.direction, text_before.size);
        // Five idle polls before the script runs dry, so the box is fully drawn when ScriptEnded
        // is thrown.
        script_wait(5);
        run_box_until_dry([&] { message_box(text); });

        // For "Hi", with half 35, this is 284..354 by 229..274: a light grey outer corner and red
        // just inside the opposite corners.
        const int x1 = CX - half, y1 = CY - 10, x2 = CX + half, y2 = CY + 35;
        expect_untouched_outside(x1, y1, x2, y2);  // the text fits in the box
        EXPECT_EQ(screen_pixel(x1, y1), LIGHTGRAY);
        EXPECT_EQ(screen_pixel(x2, y2), LIGHTGRAY);
        EXPECT_EQ(screen_pixel(x1 + 1, y2 - 1), RED);
        EXPECT_EQ(screen_pixel(x2 - 1, y1 + 1), RED);
        // The message: white, centred on (cx + 2, cy).
        long sum_x = 0, white = 0;
        // Only rows above CY + 10 are scanned, where the button starts, so the white pixels
        // counted are the message's.
        for (int y = y1 + 1; y < CY + 10; ++y)
            for (int x = x1 + 1; x < x2; ++x)
                if (screen_pixel(x, y) == WHITE) {
                    ++white;
                    sum_x += x;
                }
        ASSERT_GT(white, 10);
        EXPECT_NEAR(static_cast<double>(sum_x) / white, CX + 2, 8.0);
        // The Continue button in slot 5.
        EXPECT_EQ(button_record(5).caption, "Continue");
        EXPECT_EQ(button_record(5).x1, CX - 30);
        EXPECT_EQ(button_record(5).y1, CY + 10);
        EXPECT_EQ(button_record(5).x2, CX + 30);
        EXPECT_EQ(button_record(5).y2, CY + 30);
        EXPECT_EQ(screen_pixel(CX - 30, CY + 10), BLACK);
        EXPECT_EQ(screen_pixel(CX + 30, CY + 30), BLACK);
        if (text.size() > 30) save_png_if_asked("message_box_long.png");
        if (text == "Hi") save_png_if_asked("message_box_short.png");
    }
}

TEST_F(MessageBox, ClosesOnContinueLeavingScreenTextAndOtherSlotsAsTheyWere) {
    // Slots 1 and 2 stand for a dialog's buttons below the box; they must survive the box with
    // captions and places intact.
    button_define(1, 0, 440, 60, 460, 7, "Done");
    button_define(2, 70, 440, 130, 460, 7, "Cancel");
    script_wait(5);
    // (CX, CY + 20) is the middle of Continue.
    script_click(CX, CY + 20, BUTTON_LEFT);
    script_wait(10);
    message_box("Continue test");
    expect_screen_and_text_as_before();
    EXPECT_EQ(button_record(5).caption, "") << "slot 5 is freed";
    EXPECT_EQ(button_record(1).caption, "Done");
    EXPECT_EQ(button_record(2).caption, "Cancel");
    EXPECT_EQ(button_record(2).x1, 70);
}

TEST_F(MessageBox, PressOnContinueCountsEvenWhenReleasedElsewhere) {
    script_wait(5);
    // Inside the button, whose right edge is CX + 30; the release far away still closes the box.
    script_move(CX + 29, CY + 30);  // the button's corner
    script_press(BUTTON_LEFT);
    script_wait(3);
    script_move(10, 10);
    script_wait(3);
    script_release(BUTTON_LEFT);
    script_wait(10);
    message_box("Pressed and moved off");
    expect_screen_and_text_as_before();
}

TEST_F(MessageBox, AKeyClosesTheBoxAndIsDropped) {
    const struct {
        const char* name;
        int16_t x, y;
    } pointers[] = {{"pointer away", 20, 20}, {"pointer resting on Continue", CX, CY + 20}};
    for (const auto& p : pointers) {
        SCOPED_TRACE(p.name);
        prepare();
        script_move(p.x, p.y);
        script_wait(5);
        // Two keys: the first closes the box, and the check on key_waiting afterwards shows the
        // second was dropped too.
        script_key('q');
        script_key('r');
        script_wait(10);
        message_box("Press a key");
        expect_screen_and_text_as_before();
        script_on_dry(ScriptDry::Idle);
        EXPECT_FALSE(key_waiting()) << "keys typed at the box are not passed on";
    }
}

// Both boxes, for the rules they share.
struct BoxKind {
    const char* name;
    void (*run)();
};
const BoxKind BOX_KINDS[] = {
    {"message box", [] { message_box("Shared rules"); }},
    {"confirm box", [] { confirm_box("SHARED RULES?"); }},
};

// Keys typed before a box opened belong to what came before: the box drops
// them and waits for a key or click of its own.
TEST_F(MessageBox, KeysWaitingBeforeTheBoxOpensDoNotCloseIt) {
    for (const BoxKind& kind : BOX_KINDS) {
        SCOPED_TRACE(kind.name);
        prepare();
        // Fed straight into the input queue before the box opens, not as scripted steps; the box
        // must drop them and still be open when the script runs dry.
        input_feed_key('x');
        input_feed_extended_key(SCAN_F1);
        script_wait(5);
        run_box_until_dry(kind.run);
        EXPECT_EQ(window_depth(), 1);
        // Closes the box left open before the next kind is tried.
        init_windows();
    }
}

// A key closes the box while a click is still pending: the click goes with
// the box instead of landing in whatever comes next.
TEST_F(MessageBox, AClickPendingWhenAKeyClosesTheBoxIsDropped) {
    for (const BoxKind& kind : BOX_KINDS) {
        SCOPED_TRACE(kind.name);
        prepare();
        script_wait(5);
        script_key('q');
        script_click(20, 20, BUTTON_LEFT);
        script_wait(10);
        kind.run();
        expect_screen_and_text_as_before();
        // Idle lets the checks below read the mouse and keyboard without throwing; nothing
        // pressed, released or typed may remain.
        script_on_dry(ScriptDry::Idle);
        EXPECT_FALSE(mouse_pressed(BUTTON_LEFT));
        EXPECT_FALSE(mouse_released(BUTTON_LEFT));
        EXPECT_FALSE(key_waiting());
    }
}

TEST_F(MessageBox, ClicksOutsideEveryButtonAreIgnored) {
    script_wait(5);
    // The first click lands outside the box; the second inside it, ten pixels left of Continue's
    // left edge at CX - 30.
    script_click(20, 20, BUTTON_LEFT);
    script_wait(3);
    script_click(CX - 40, CY + 20, BUTTON_LEFT);  // in the box, beside the button
    script_wait(3);
    run_box_until_dry([] { message_box("Still here"); });
    EXPECT_EQ(window_depth(), 1);
    EXPECT_EQ(button_record(5).caption, "Continue");
}

TEST_F(MessageBox, AClickOnADialogButtonBesideTheBoxAlsoClosesIt) {
    // A click on any captioned button closes the box, even one outside it; the dialog's slot 1 is
    // left as it was.
    button_define(1, 0, 440, 60, 460, 7, "Done");
    script_wait(5);
    script_click(30, 450, BUTTON_LEFT);
    script_wait(10);
    message_box("Over a dialog");
    expect_screen_and_text_as_before();
    EXPECT_EQ(button_record(1).caption, "Done");
}

// ---------------------------------------------------------------------------

using ConfirmBox = UiFixture;

const char* const QUIT_QUESTION = "ARE YOU SURE YOU WANT TO QUIT?";

// The slots already taken before the box opens, and the slots YES and NO must land in.
struct SlotCase {
    std::vector<int16_t> used;
    int16_t yes, no;
};

// YES takes the lowest free slot and NO the next free one after it: with 1 and 3 taken, YES gets 2
// and NO skips to 4.
const SlotCase SLOT_CASES[] = {
    {{}, 1, 2},
    {{1, 2}, 3, 4},
    {{1, 3}, 2, 4},
};

// Slot s spans x 10 + 70s to 70 + 70s on rows 440..460, e.g. slot 1 at 80..140 and slot 3 at
// 220..280, all below the box.
void define_used(const std::vector<int16_t>& used) {
    for (int16_t s : used)
        button_define(s, static_cast<int16_t>(10 + 70 * s), 440, static_cast<int16_t>(70 + 70 * s), 460, 7, "Dlg");
}

TEST_F(ConfirmBox, YesAndNoTakeTheLowestFreeSlotsInTheRightHalf) {
    const int half = box_half(QUIT_QUESTION);
    for (const SlotCase& c : SLOT_CASES) {
        SCOPED_TRACE("yes slot " + std::to_string(c.yes));
        prepare();
        define_used(c.used);
        script_wait(5);
        run_box_until_dry([] { confirm_box(QUIT_QUESTION); });
        const ButtonRecord& yes = button_record(c.yes);
        const ButtonRecord& no = button_record(c.no);
        EXPECT_EQ(yes.caption, "YES");
        EXPECT_EQ(no.caption, "NO");
        // Both buttons sit in the box's right half with a 4-pixel gap between them; if half were
        // 120, YES would run 319..377 and NO 381..434.
        EXPECT_EQ(yes.x1, CX);
        EXPECT_EQ(yes.x2, CX + half / 2 - 2);
        EXPECT_EQ(no.x1, CX + half / 2 + 2);
        EXPECT_EQ(no.x2, CX + half - 5);
        EXPECT_EQ(yes.y1, CY + 10);
        EXPECT_EQ(no.y2, CY + 30);
        EXPECT_EQ(screen_pixel(CX - half, CY - 10), LIGHTGRAY);
        // The confirm box's inner corner is cyan where the message box's is red.
        EXPECT_EQ(screen_pixel(CX - half + 1, CY + 34), CYAN);
        expect_untouched_outside(CX - half, CY - 10, CX + half, CY + 35);
        if (c.used.empty()) save_png_if_asked("confirm_box.png");
    }
}

TEST_F(ConfirmBox, AnswerComesFromTheButtonPressed) {
    const int half = box_half(QUIT_QUESTION);
    const struct {
        const char* name;
        int16_t x, y;
        int16_t answer;
    } clicks[] = {
        {"YES", static_cast<int16_t>(CX + 5), CY + 20, CONFIRM_YES},
        {"YES left edge", CX, CY + 10, CONFIRM_YES},
        {"NO", static_cast<int16_t>(CX + half - 10), CY + 20, CONFIRM_NO},
        {"NO right corner", static_cast<int16_t>(CX + half - 5), CY + 30, CONFIRM_NO},
    };
    for (const SlotCase& c : SLOT_CASES)
        for (const auto& k : clicks) {
            SCOPED_TRACE(std::string(k.name) + ", yes slot " + std::to_string(c.yes));
            prepare();
            define_used(c.used);
            background = snapshot();
            script_wait(5);
            script_click(k.x, k.y, BUTTON_LEFT);
            script_wait(12);
            EXPECT_EQ(confirm_box(QUIT_QUESTION), k.answer);
            expect_screen_and_text_as_before();
            // Both answer slots are freed on closing, while the dialog's slots keep their
            // captions.
            EXPECT_EQ(button_record(c.yes).caption, "");
            EXPECT_EQ(button_record(c.no).caption, "");
            for (int16_t s : c.used) EXPECT_EQ(button_record(s).caption, "Dlg");
        }
}

TEST_F(ConfirmBox, AKeyAnswersNoEvenWithThePointerOnYes) {
    // Once away from the buttons, once in the middle of YES: any key still answers NO and is not
    // passed on.
    const int16_t pointers[][2] = {{20, 20}, {CX + 5, CY + 20}};
    for (const auto& p : pointers) {
        SCOPED_TRACE(std::to_string(p[0]));
        prepare();
        script_move(p[0], p[1]);
        script_wait(5);
        script_key('y');
        script_wait(12);
        EXPECT_EQ(confirm_box(QUIT_QUESTION), CONFIRM_NO);
        expect_screen_and_text_as_before();
        script_on_dry(ScriptDry::Idle);
        EXPECT_FALSE(key_waiting());
    }
}

TEST_F(ConfirmBox, AClickBesideTheButtonsKeepsAsking) {
    script_wait(5);
    // The left half of the box holds only text, so the box stays open until the script runs dry.
    script_click(CX - 20, CY + 20, BUTTON_LEFT);  // left half of the box: no button
    script_wait(3);
    run_box_until_dry([] { confirm_box(QUIT_QUESTION); });
    EXPECT_EQ(window_depth(), 1);
}

}  // namespace
