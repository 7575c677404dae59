// Shared pieces of the widget tests: a clean toolkit on a black screen, a
// scratch directory, and PNG dumps of what a widget drew.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_state.h"
#include "support/scratch_dir.h"
#include "ui/boxes.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/listbox.h"
#include "ui/mouse.h"
#include "backends/script.h"
#include "ui/scrollbar.h"
#include "ui/windows.h"

namespace widget_test {

// Polls left for a widget's closing flush, which reads the pointer.
constexpr int SLACK_POLLS = 20;

// Everything back to start-up state; the screen all black; the small face's
// metrics loaded. A wait for input with nothing scripted throws ScriptEnded.
inline void fresh_toolkit() {
    reset_program_state(true);
}

using Screen = std::vector<uint8_t>;

inline Screen screen_copy() { return framebuffer_copy(); }


// Runs `action` until the script runs dry while it waits for input.
// Returns false when the action returned without waiting.
template <class Action>
bool runs_until_waiting(Action action) {
    try {
        action();
    } catch (const ScriptEnded&) {
        return true;
    }
    return false;
}

// Waits for the left press that a dialog would have taken before handing
// the pointer to a widget; returns where it was.
inline void take_left_press(int16_t& x, int16_t& y) {
    while (!mouse_pressed(BUTTON_LEFT)) {
    }
    mouse_position(x, y);
}

// Every query of the program applies one scripted step, and reading the
// pointer with nothing left to apply counts as waiting. So a press is
// followed by a few idle polls: the code that takes the press still reads
// the pointer where the press was.
inline void script_press_at(int x, int y, int button) {
    script_move(x, y);
    script_press(button);
    script_wait(SLACK_POLLS);
}

inline void script_click_at(int x, int y, int button) {
    script_click(x, y, button);
    script_wait(SLACK_POLLS);
}

// Press at (x1, y1), move in `steps` steps to (x2, y2), release, then idle.
// Between the steps of a key or a click and the next click, give the
// program's flush its polls too (script_wait), or the flush drops the click.
inline void script_hold_drag(int button, int x1, int y1, int x2, int y2, int steps) {
    script_press_at(x1, y1, button);
    for (int i = 1; i <= steps; ++i) script_move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    script_wait(SLACK_POLLS);  // a pause at the end, as a hand makes
    script_release(button);
    script_wait(SLACK_POLLS);
}

// Counts pixels of one colour in a rectangle, corners included.
inline int count_colour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += screen_pixel(x, y) == colour;
    return n;
}

}  // namespace widget_test
