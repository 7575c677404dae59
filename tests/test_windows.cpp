// Window stack: every window puts back exactly the screen it covered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_test_support.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "platform/platform.h"
#include "backends/script.h"
#include "ui/windows.h"
#include "ui/ui_context.h"

namespace {

using namespace screen_test;

// Corners are inclusive, as expect_window_drawn shows by checking both x1 and x2. For example, {0,
// 0, 639, 479} covers columns 0 through 639.
struct Rect {
    int16_t x1, y1, x2, y2;
};

// Each test starts from a fresh script, a reset graphics state, an empty window stack and a
// painted background, so every snapshot compares against a known screen.
class WindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        script_reset();
        script_on_dry(ScriptDry::Idle);
        graphics_reset_state();
        init_windows();
        paint_background();
    }
    // g_ui outlives each test, so the stack is emptied again here. The limit that
    // NoRoomForTheBackgroundEndsTheProgram lowers is lifted, so later tests can open windows of
    // any size.
    void TearDown() override {
        init_windows();
        g_ui.window_memory_limit = UINT32_MAX;
    }

    // The frame in the border colour, the inside in the fill colour.
    static void expect_window_drawn(const Rect& r, int border, int fill) {
        // The frame is one pixel wide. For {100, 100, 300, 220}, this loop checks x 100..300 on
        // rows 100 and 220.
        for (int x = r.x1; x <= r.x2; ++x) {
            ASSERT_EQ(screen_pixel(x, r.y1), border) << "top x=" << x;
            ASSERT_EQ(screen_pixel(x, r.y2), border) << "bottom x=" << x;
        }
        for (int y = r.y1; y <= r.y2; ++y) {
            ASSERT_EQ(screen_pixel(r.x1, y), border) << "left y=" << y;
            ASSERT_EQ(screen_pixel(r.x2, y), border) << "right y=" << y;
        }
        // The inside leaves out the frame. For the same window, it checks x 101..299 and y
        // 101..219.
        for (int y = r.y1 + 1; y < r.y2; ++y)
            for (int x = r.x1 + 1; x < r.x2; ++x) ASSERT_EQ(screen_pixel(x, y), fill) << x << "," << y;
    }
};

TEST_F(WindowManager, NestedWindowsPutTheScreenBackExactly) {
    const Screen before = snapshot();
    open_window(100, 100, 300, 220, SOLID_LINE, WHITE, SOLID_FILL, CYAN);
    expect_window_drawn({100, 100, 300, 220}, WHITE, CYAN);
    EXPECT_EQ(window_depth(), 1);
    const Screen with_a = snapshot();

    // B overlaps A and the background.
    open_window(250, 180, 420, 300, SOLID_LINE, LIGHTGRAY, SOLID_FILL, RED);
    expect_window_drawn({250, 180, 420, 300}, LIGHTGRAY, RED);
    EXPECT_EQ(window_depth(), 2);

    close_window();
    EXPECT_EQ(window_depth(), 1);
    // B covers part of A, so the pixels put back there must be A's, not the background's.
    EXPECT_TRUE(snapshot() == with_a) << "closing B must leave A as it was";
    close_window();
    EXPECT_EQ(window_depth(), 0);
    EXPECT_TRUE(snapshot() == before) << "closing A must leave the screen as before A";
}

TEST_F(WindowManager, WindowsAtTheScreenEdgesAreOrdinaryWindows) {
    // Each window touches one or more screen edges, and the last is the whole screen. Opening and
    // closing must still give back the screen exactly.
    const Rect cases[] = {
        {0, 50, 120, 150},     // touches the left edge
        {0, 0, 80, 40},        // the top-left corner
        {560, 400, 639, 479},  // the bottom-right corner
        {0, 0, 639, 479},      // the whole screen
    };
    for (const Rect& r : cases) {
        SCOPED_TRACE(std::to_string(r.x1) + "," + std::to_string(r.y1) + "-" + std::to_string(r.x2) + "," +
                     std::to_string(r.y2));
        const Screen before = snapshot();
        open_window(r.x1, r.y1, r.x2, r.y2, SOLID_LINE, WHITE, SOLID_FILL, BLUE);
        expect_window_drawn(r, WHITE, BLUE);
        close_window();
        EXPECT_TRUE(snapshot() == before);
    }
}

// Each window is shifted 12 pixels from the previous one, so each overlaps the one below. For i =
// 9 the window is 128,138-368,308. A snapshot is taken before each open and checked after the
// matching close, in reverse order.
TEST_F(WindowManager, TenNestedWindowsUnwindInOrder) {
    std::vector<Screen> screens;
    for (int i = 0; i < WINDOW_STACK_SIZE; ++i) {
        screens.push_back(snapshot());
        const int16_t d = static_cast<int16_t>(i * 12);
        // Border i % 16 and fill (i + 5) % 16 always differ, so frame and inside stay apart in the
        // snapshots.
        open_window(20 + d, 30 + d, 260 + d, 200 + d, SOLID_LINE, i % 16, SOLID_FILL, (i + 5) % 16);
    }
    EXPECT_EQ(window_depth(), WINDOW_STACK_SIZE);
    for (int i = WINDOW_STACK_SIZE - 1; i >= 0; --i) {
        close_window();
        ASSERT_TRUE(snapshot() == screens[i]) << "after closing window " << i + 1;
    }
}

TEST_F(WindowManager, OpenLeavesTheWindowsDrawingSettings) {
    // Set first so the test shows that open replaces the current colour rather than leaving it.
    set_colour(YELLOW);
    open_window(200, 150, 440, 260, DOTTED_LINE, LIGHTGREEN, SOLID_FILL, BLUE);
    EXPECT_EQ(get_colour(), LIGHTGREEN);
    LineSettings ls;
    get_line_settings(ls);
    EXPECT_EQ(ls.style, DOTTED_LINE);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    FillSettings fs;
    get_fill_settings(fs);
    EXPECT_EQ(fs.pattern, SOLID_FILL);
    EXPECT_EQ(fs.colour, BLUE);

    // Text drawn without choosing a colour comes out in the border colour.
    set_text_style(DEFAULT_FONT, HORIZ_DIR, 1);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    out_text_xy(220, 200, "WXYZ");
    // The loop covers 32 by 8 pixels, the four characters the bounds assume. Each pixel must be
    // either the border colour or the blue fill, and more than 20 border pixels show the text was
    // drawn at all.
    int border_pixels = 0;
    for (int y = 200; y < 208; ++y)
        for (int x = 220; x < 252; ++x) {
            const int c = screen_pixel(x, y);
            ASSERT_TRUE(c == LIGHTGREEN || c == BLUE) << x << "," << y << " colour " << c;
            border_pixels += c == LIGHTGREEN;
        }
    EXPECT_GT(border_pixels, 20);
}

TEST_F(WindowManager, CloseWithNoWindowOpenChangesNothing) {
    const Screen before = snapshot();
    close_window();
    EXPECT_EQ(window_depth(), 0);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(WindowManager, NoRoomForTheBackgroundEndsTheProgram) {
    // The test ends with graphics closed, and graphics_open clears the screen. So graphics is
    // reopened at the end only if it was open when the test began.
    const bool was_open = graphics_is_open();
    graphics_open();
    paint_background();
    open_window(10, 10, 100, 100, SOLID_LINE, WHITE, SOLID_FILL, CYAN);
    const Screen with_one = snapshot();
    // Room for what is held, not for one more byte of a second window.
    g_ui.window_memory_limit = image_size(10, 10, 100, 100);

    // The message goes to stdout and ProgramExit is thrown instead of ending the process. The
    // catch keeps the exit code, and -1 stays if nothing is thrown.
    testing::internal::CaptureStdout();
    int code = -1;
    try {
        open_window(200, 200, 300, 300, SOLID_LINE, WHITE, SOLID_FILL, CYAN);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "Out Of Memory in Window Manager\n");
    EXPECT_FALSE(graphics_is_open()) << "the line is printed on the text screen";
    EXPECT_EQ(window_depth(), 1) << "a failed open pushes nothing";
    EXPECT_TRUE(snapshot() == with_one) << "a failed open draws nothing";
    // Opening graphics again clears the screen: only after the look at it.
    if (was_open) graphics_open();
}

TEST_F(WindowManager, AnEleventhWindowEndsTheProgramLikeLackOfMemory) {
    // This fills the stack. The extra open that follows fails with the same message and code as a
    // lack of memory, and it leaves the depth at the full stack.
    for (int i = 0; i < WINDOW_STACK_SIZE; ++i) open_window(10, 10, 50, 50, SOLID_LINE, WHITE, SOLID_FILL, CYAN);
    testing::internal::CaptureStdout();
    int code = -1;
    try {
        open_window(10, 10, 50, 50, SOLID_LINE, WHITE, SOLID_FILL, CYAN);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out Of Memory in Window Manager\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(window_depth(), WINDOW_STACK_SIZE);
}

}  // namespace
