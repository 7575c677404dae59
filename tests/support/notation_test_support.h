// Shared set-up for the notation tests: a fresh score in emulated extended
// memory, a white screen, and helpers that compare screen regions and read
// what the message box says.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "notation/staff_geometry.h"
#include "score/score_model.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "platform/platform.h"
#include "backends/script.h"
#include "ui/mouse.h"
#include "ui/windows.h"
#include "support/program_state.h"

namespace notation_test {

struct Region {
    int x1, y1, x2, y2;
};

using Pixels = std::vector<uint8_t>;

inline Pixels grab(const Region& r) {
    Pixels out;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) out.push_back(static_cast<uint8_t>(screen_pixel(x, y)));
    return out;
}

inline void fill_screen(int colour) {
    for (auto& row : g_framebuffer)
        for (auto& px : row) px = static_cast<uint8_t>(colour);
}

inline void fill_region(const Region& r, int colour) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) g_framebuffer[y][x] = static_cast<uint8_t>(colour);
}

// The first pixel where two grabs of the same region differ, as text.
inline std::string first_difference(const Region& r, const Pixels& got, const Pixels& want) {
    int w = r.x2 - r.x1 + 1;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i])
            return "at (" + std::to_string(r.x1 + int(i) % w) + ", " + std::to_string(r.y1 + int(i) / w) +
                   "): got " + std::to_string(got[i]) + ", want " + std::to_string(want[i]);
    return got.size() == want.size() ? "" : "sizes differ";
}

// The band of a system that redraw_track repaints, with the end line.
inline Region system_band(int top) { return Region{0, top - BAND_ABOVE, 639, top + BAND_BELOW}; }

// A score store in emulated extended memory on a white screen.
class ScoreScreen : public ::testing::Test {
protected:
    std::unique_ptr<ScoreStore> owned = std::make_unique<ScoreStore>();
    ScoreStore& score = *owned;

    void SetUp() override {
        script_reset();
        script_on_dry(ScriptDry::Throw);
        graphics_reset_state();
        reset_toolkit();
        reset_extended_memory();
        init_store(score);
        fill_screen(WHITE);
    }
    void TearDown() override {
        release_store(score);
        reset_toolkit();
    }

    // Moves the pointer and lets the driver see it.
    static void point_at(int x, int y) {
        script_move(x, y);
        platform_pump(false);
    }

    // Appends records to a track.
    void append(int track, std::initializer_list<NoteRecord> recs) {
        for (const NoteRecord& r : recs)
            insert_at_index(score, track, r.period, r.value_code, r.sample, r.effect_word, TRACK_SLOTS + 1);
    }

    std::vector<NoteRecord> records_of(int track) {
        const TrackBuffer& records = track_records(score, track);
        std::vector<NoteRecord> out;
        for (int i = 1; i < score.next_index[track]; ++i) out.push_back(records.slot(i));
        return out;
    }
    // Every track's records, track 1 first.
    std::vector<std::vector<NoteRecord>> all_records() {
        std::vector<std::vector<NoteRecord>> out;
        for (int t = 1; t <= TRACK_COUNT; ++t) out.push_back(records_of(t));
        return out;
    }
};

inline bool same_record(const NoteRecord& a, const NoteRecord& b) {
    return a.period == b.period && a.value_code == b.value_code && a.sample == b.sample &&
           a.effect_word == b.effect_word;
}

// Runs `action` with an empty script, so that the first message box it opens
// waits for input that never comes; returns whether a box showing exactly
// `text` was on the screen then. Leaves the window stack and buttons reset.
template <typename Action>
bool shows_message(const std::string& text, Action action) {
    bool ended = false;
    try {
        action();
    } catch (const ScriptEnded&) {
        ended = true;
    }
    if (!ended) return false;

    const int cx = get_max_x() / 2, cy = get_max_y() / 2;
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    // A text wider than the screen is on several lines, the box grown upwards.
    const std::vector<std::string> lines = box_text_lines(text);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, text_width(l));
    int half = widest / 2 + BOX_TEXT_MARGIN;
    if (half < 35) half = 35;
    const int step = BOX_TEXT_LINE_PITCH;
    const int raise = (int(lines.size()) - 1) * step;
    // The text lies in the red face above the Continue button.
    const Region face{cx - half + 1, cy - 9 - raise, cx + half - 1, cy + 9};
    bool box_there = screen_pixel(cx - half, cy) == LIGHTGRAY && screen_pixel(cx + half, cy) == LIGHTGRAY &&
                     screen_pixel(cx - half + 1, cy - 9 - raise) == RED;
    Pixels shown = grab(face);
    fill_region(face, RED);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    set_colour(WHITE);
    for (size_t i = 0; i < lines.size(); ++i) out_text_xy(cx + 2, cy - raise + int(i) * step, lines[i]);
    bool same = grab(face) == shown;

    reset_toolkit();
    input_driver_reset_all();
    graphics_reset_state();
    return box_there && same;
}

// Queues a click on the message box's Continue button.
// After the double-click time, as a hand would: a click at the same place
// sooner after an earlier box closed is taken as that click's second half.
inline void queue_continue_click() {
    script_wait(int(DOUBLE_CLICK_MS) + 1);
    script_click(get_max_x() / 2, get_max_y() / 2 + 20, 0);
}

}  // namespace notation_test
