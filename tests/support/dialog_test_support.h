// The clicks and keys that drive a dialog through the scripted back end, a
// run of a dialog until it closes or the script runs dry, and the score
// screen with a song that the score's dialogs open over.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backends/script.h"
#include "editing/hilight.h"
#include "module/song.h"
#include "support/notation_test_support.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_metrics.h"
#include "ui/windows.h"
#include "ui/ui_context.h"

namespace dialog_test {

constexpr int SLACK = 20;       // polls for a widget's closing flush
constexpr int OPEN_POLLS = 10;  // polls a dialog may take before its first look
constexpr int KEY_POLLS = 4;    // polls the text field takes over one key
constexpr int HOLD_POLLS = 5;   // polls a button is held down

struct Point {
    int x, y;
};
constexpr Point CONTINUE{319, 259};  // the message box's button

inline void click(Point p, int button = BUTTON_LEFT) {
    script_move(p.x, p.y);
    script_press(button);
    script_wait(HOLD_POLLS);
    script_release(button);
    script_wait(SLACK);
}

inline void type_key(uint8_t code, int polls = KEY_POLLS) {
    script_key(code);
    script_wait(polls);
}

// Clicks into a field, erases `erase` characters with Backspace and types
// `text`; the caret stays in the field. The editor flushes the mouse before
// each key, so the keys get polls of their own: a click queued too soon
// would be dropped.
inline void type_into(Point field, const std::string& text, int erase, int key_polls = KEY_POLLS) {
    click(field);
    for (int i = 0; i < erase; ++i) type_key(KEY_BACKSPACE, key_polls);
    for (unsigned char ch : text) type_key(ch, key_polls);
}

// As type_into, then Enter ends the editing.
inline void retype(Point field, const std::string& text, int erase, int key_polls = KEY_POLLS) {
    type_into(field, text, erase, key_polls);
    type_key(KEY_ENTER, key_polls);
    script_wait(SLACK);
}

// Opens a selector and lets go on entry `entry` (0-based) of its list,
// which pops up with entry `current` over the box. Let go where it was
// pressed, the list stays open: the entry is then clicked.
inline void pick(Point sel, int current, int entry) {
    const int row = line_height(SMALL_FONT, 4) + 2;
    const int top = sel.y - current * row;
    const int entry_y = top + entry * row + row / 2;
    script_move(sel.x + 5, sel.y + 3);
    script_press(BUTTON_LEFT);
    script_wait(SLACK);
    script_move(sel.x + 5, entry_y);
    script_wait(HOLD_POLLS);
    script_release(BUTTON_LEFT);
    script_wait(SLACK);
    if (entry == current) click({sel.x + 5, entry_y});
}

// A fresh script (running dry ends the dialog) that first lets the dialog
// open.
inline void new_script() {
    script_reset();
    script_wait(OPEN_POLLS);
}

// Runs a dialog or command to its end; false when it was still waiting for
// input after the script ran out. No window may stay open.
template <typename Command>
bool finishes(Command command) {
    try {
        command();
    } catch (const ScriptEnded&) {
        return false;
    }
    return g_ui.windows.empty();
}

// A score screen with a song of its own, the small face's metrics, a fresh
// mouse and nothing hilighted.
class SongScreen : public notation_test::ScoreScreen {
protected:
    std::unique_ptr<SongRecord> owned_song = std::make_unique<SongRecord>();
    SongRecord& song = *owned_song;

    void SetUp() override {
        ScoreScreen::SetUp();
        load_font_metrics(SMALL_FONT);
        mouse_init();
        reset_hilight();
        init_song(song);
    }
    void TearDown() override {
        free_patterns(song);
        ScoreScreen::TearDown();
    }
};

}  // namespace dialog_test
