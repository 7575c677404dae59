// The Sample menu's dialogs on a score in emulated extended memory, with a
// scratch directory that is the current and the swap directory.
#pragma once
#include "ui/fileselect.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "module/song.h"
#include "notation/sheet.h"
#include "support/dialog_test_support.h"
#include "support/notation_test_support.h"
#include "support/scratch_dir.h"
#include "support/swap_dir.h"
#include "support/score_test_support.h"
#include "ui/font_metrics.h"
#include "support/program_state.h"

namespace sample_test {

using namespace notation_test;
using namespace dialog_test;
using Bytes = std::vector<uint8_t>;

constexpr int SAMPLE_KEY_POLLS = 6;  // polls the sample dialogs' fields take over one key

// The sample list.
constexpr Point LIST_SELECT{274, 345};
constexpr Point LIST_CANCEL{375, 345};
constexpr int LIST_X = 260, LIST_Y1 = 145;
// The file selector's name field.
const Point FILE_NAME_FIELD{file_selector_layout().name_field_x + 30, file_selector_layout().name_field_y + 6};

inline int count_of(const Region& r, int colour) {
    int n = 0;
    for (uint8_t px : grab(r)) n += px == colour;
    return n;
}

class SampleDialogs : public SongScreen {
protected:
    ScratchDir dir;

    void SetUp() override {
        SongScreen::SetUp();
        default_config_swapping_in(dir.path);
        write_swap({});
        for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t);
        script_wait(OPEN_POLLS);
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

    static int list_row_y(int row) { return LIST_Y1 + 1 + row * line_height(SMALL_FONT, 4) + 4; }
    // Picks a row of the sample list (0-based) and presses Select: two clicks.
    static void choose_row(int row) {
        click({LIST_X, list_row_y(row)});
        click(LIST_SELECT);
    }
    static void choose_sample(int k) { choose_row(k - 1); }
    // Clicks into a field, erases, types a line and Enter.
    static void retype(Point field, const std::string& text, int erase) {
        dialog_test::retype(field, text, erase, SAMPLE_KEY_POLLS);
    }
    // A name typed into the file selector.
    static void type_file_name(const std::string& name) { retype(FILE_NAME_FIELD, name, 0); }

    void reset_screen() {
        reset_toolkit();
        fill_screen(WHITE);
        for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, t);
    }
};

}  // namespace sample_test
