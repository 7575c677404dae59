// The Sample menu's dialogs on a score in emulated extended memory, with a
// scratch directory that is the current and the swap directory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "editing/hilight.h"
#include "module/song.h"
#include "notation/sheet.h"
#include "support/notation_test_support.h"
#include "support/scratch_dir.h"
#include "support/score_test_support.h"
#include "ui/font_metrics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_metrics.h"

namespace sample_test {

using namespace notation_test;
using Bytes = std::vector<uint8_t>;

constexpr int SLACK = 20;       // polls for a widget's closing flush
constexpr int OPEN_POLLS = 10;  // polls a dialog may take before its first look
constexpr int KEY_POLLS = 6;    // polls the text field takes over one key

struct Point {
    int x, y;
};
// The sample list.
constexpr Point LIST_SELECT{274, 345};
constexpr Point LIST_CANCEL{375, 345};
constexpr int LIST_X = 260, LIST_Y1 = 145;
// The file selector's name field.
constexpr Point FILE_NAME_FIELD{350, 265};

inline int count_of(const Region& r, int colour) {
    int n = 0;
    for (uint8_t px : grab(r)) n += px == colour;
    return n;
}

class SampleDialogs : public ScoreScreen {
protected:
    ScratchDir dir;
    std::unique_ptr<SongRecord> owned_song = std::make_unique<SongRecord>();
    SongRecord& song = *owned_song;

    void SetUp() override {
        ScoreScreen::SetUp();
        load_font_metrics(SMALL_FONT);
        mouse_init();
        reset_hilight();
        config_defaults(g_config);
        set_config_text(g_config.swap_dir, dir.path);
        init_song(song);
        write_swap({});
        for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t);
        script_wait(OPEN_POLLS);
    }
    void TearDown() override {
        clear_song(song);
        ScoreScreen::TearDown();
    }

    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    Bytes swap() const { return file_bytes(path("SAMPFILE.$$$")); }
    void write_swap(const Bytes& b) const { write_file(path("SAMPFILE.$$$"), std::string(b.begin(), b.end())); }
    void write_bytes(const std::string& name, const Bytes& b) const {
        write_file(path(name), std::string(b.begin(), b.end()));
    }
    // Samples with data, their bytes one after another in the swap file.
    void give_samples(const std::vector<std::pair<int, Bytes>>& samples) {
        Bytes all;
        for (const auto& [k, bytes] : samples) {
            song.samples[k].name = "sample" + std::to_string(k);
            song.samples[k].length = uint32_t(bytes.size());
            song.samples[k].volume = 40;
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        write_swap(all);
    }

    static void click(Point p) {
        script_move(p.x, p.y);
        script_press(BUTTON_LEFT);
        script_wait(5);
        script_release(BUTTON_LEFT);
        script_wait(SLACK);
    }
    static int list_row_y(int row) { return LIST_Y1 + 1 + row * line_height(SMALL_FONT, 4) + 4; }
    // Picks a row of the sample list (0-based) and presses Select.
    static void choose_row(int row) {
        click({LIST_X, list_row_y(row)});  // into the list's loop
        click({LIST_X, list_row_y(row)});  // the row
        click(LIST_SELECT);                // leaves the list's loop
        click(LIST_SELECT);
    }
    static void choose_sample(int k) { choose_row(k - 1); }
    static void type_key(uint8_t code) {
        script_key(code);
        script_wait(KEY_POLLS);
    }
    // Clicks into a field, erases, types a line and Enter.
    static void retype(Point field, const std::string& text, int erase) {
        click(field);
        for (int i = 0; i < erase; ++i) type_key(KEY_BACKSPACE);
        for (unsigned char ch : text) type_key(ch);
        type_key(KEY_ENTER);
        script_wait(SLACK);
    }
    // A name typed into the file selector.
    static void type_file_name(const std::string& name) { retype(FILE_NAME_FIELD, name, 0); }

    // Runs a command to its end; false when it still waited for input after
    // the script ran out.
    template <typename Command>
    static bool finishes(Command command) {
        try {
            command();
        } catch (const ScriptEnded&) {
            return false;
        }
        return g_window_count == 0;
    }
    static void new_script() {
        script_reset();
        script_on_dry(ScriptDry::Throw);
        script_wait(OPEN_POLLS);
    }
    void reset_screen() {
        init_windows();
        buttons_init();
        fill_screen(WHITE);
        for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t);
    }
};

}  // namespace sample_test
