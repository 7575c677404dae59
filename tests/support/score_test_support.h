// Shared pieces of the score-store and configuration tests: a fresh
// directory entered for the length of a test, and the screen a message box
// leaves while it waits for the user.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_state.h"
#include "support/scratch_dir.h"
#include "ui/boxes.h"
#include "ui/graphics.h"
#include "platform/platform.h"
#include "backends/script.h"
#include "ui/mouse.h"
#include "ui/windows.h"


inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

// A clean screen, toolkit and script; a wait for input with nothing
// scripted throws ScriptEnded.
inline void fresh_screen() {
    reset_program_state(false);
}

inline std::vector<uint8_t> screen_copy() { return framebuffer_copy(); }

// Runs `action` on a fresh screen until it waits for the user; returns the
// screen at that moment (empty when it never waited).
template <class Action>
std::vector<uint8_t> screen_while_waiting(Action action) {
    fresh_screen();
    try {
        action();
    } catch (const ScriptEnded&) {
        return screen_copy();
    }
    return {};
}

// The middle of the button captioned `caption` on the box `show_box` puts
// up; false when it shows no such button.
template <class ShowBox>
bool box_button_centre(ShowBox show_box, const std::string& caption, int& x, int& y) {
    screen_while_waiting(show_box);
    for (int slot = 1; slot <= BUTTON_SLOTS; ++slot) {
        const ButtonRecord& b = button_record(slot);
        if (b.caption != caption) continue;
        x = (b.x1 + b.x2) / 2;
        y = (b.y1 + b.y2) / 2;
        return true;
    }
    return false;
}

// Where a click closes a message box: the middle of its "Continue" button.
inline bool continue_button_centre(int& x, int& y) {
    return box_button_centre([] { message_box("?"); }, "Continue", x, y);
}

// Where a click gives an answer of the question asked before unsaved
// changes are lost (the buttons' places do not depend on the question).
inline bool save_question_button_centre(const std::string& answer, int& x, int& y) {
    return box_button_centre([] { choice_box("?", {"SAVE", "DON'T SAVE", "CANCEL"}); }, answer, x, y);
}

// A fresh screen with one click scripted on a message box's "Continue".
// Afterwards script_remaining() is 0 when a box took the click.
inline void script_continue_click() {
    int x = 0, y = 0;
    EXPECT_TRUE(continue_button_centre(x, y));
    fresh_screen();
    script_wait(int(DOUBLE_CLICK_MS) + 1);  // no double-click with an earlier box's click
    script_click(x, y, 0);
}

// The screen of a message box showing exactly `text`.
inline std::vector<uint8_t> message_box_screen(const std::string& text) {
    return screen_while_waiting([&] { message_box(text); });
}
