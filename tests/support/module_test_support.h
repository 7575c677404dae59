// Shared pieces of the import and export tests: a score, a song and a swap
// directory of their own, MOD files built byte by byte, cells read back out
// of a written file, and the clicks and keys that drive the dialogs.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "editing/hilight.h"
#include "module/song.h"
#include "support/notation_test_support.h"
#include "support/scratch_dir.h"
#include "support/score_test_support.h"
#include "ui/font_metrics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_metrics.h"

namespace module_test {

using notation_test::Pixels;
using notation_test::Region;

struct Cell {
    uint16_t period;
    uint8_t sample;
    uint16_t effect;  // 12 bits
};

inline bool operator==(const Cell& a, const Cell& b) {
    return a.period == b.period && a.sample == b.sample && a.effect == b.effect;
}

using Pattern = std::array<std::array<Cell, MOD_CHANNELS>, PATTERN_ROWS>;  // [row - 1][channel - 1]

// A MOD file, written out byte for byte as the format lays it down.
struct ModBuilder {
    std::string song_name = "test song";
    int song_length = 1;
    std::array<uint8_t, MAX_PATTERNS> order{};
    std::vector<Pattern> patterns = std::vector<Pattern>(1);
    std::array<std::string, SAMPLE_COUNT + 1> sample_names{};
    // Lengths in words; sample 1 makes even a one-pattern file long enough to read.
    std::array<uint16_t, SAMPLE_COUNT + 1> sample_words{0, 64};
    std::string signature = "M.K.";

    Cell& cell(int pattern, int row, int channel) { return patterns[pattern][row - 1][channel - 1]; }

    std::string bytes() const {
        std::string out;
        auto name = [&](const std::string& s, size_t n) {
            for (size_t i = 0; i < n; ++i) out += i < s.size() ? s[i] : '\0';
        };
        auto word = [&](unsigned v) {
            out += char(v >> 8);
            out += char(v & 0xFF);
        };
        name(song_name, 20);
        for (int s = 1; s <= SAMPLE_COUNT; ++s) {
            name(sample_names[s], 22);
            word(sample_words[s]);
            out += char(0);   // fine tune
            out += char(64);  // volume
            word(0);
            word(1);
        }
        out += char(song_length);
        out += char(127);
        for (uint8_t o : order) out += char(o);
        out += signature;
        for (const Pattern& p : patterns)
            for (const auto& row : p)
                for (const Cell& c : row) {
                    out += char((c.sample & 0xF0) | ((c.period >> 8) & 0x0F));
                    out += char(c.period & 0xFF);
                    out += char(((c.sample << 4) & 0xF0) | ((c.effect >> 8) & 0x0F));
                    out += char(c.effect & 0xFF);
                }
        for (int s = 1; s <= SAMPLE_COUNT; ++s)
            for (unsigned i = 0; i < 2u * sample_words[s]; ++i) out += char(s * 7 + i);
        return out;
    }
};

constexpr size_t ORDER_OFFSET = 952;
constexpr size_t PATTERNS_OFFSET = 1084;

// A cell of a written module.
inline Cell file_cell(const std::vector<uint8_t>& file, int pattern, int row, int channel) {
    const size_t at = PATTERNS_OFFSET + size_t(pattern) * 1024 + size_t(row - 1) * 16 + size_t(channel - 1) * 4;
    return Cell{uint16_t((file[at] & 0x0F) << 8 | file[at + 1]), uint8_t((file[at] & 0xF0) | (file[at + 2] >> 4)),
                uint16_t((file[at + 2] & 0x0F) << 8 | file[at + 3])};
}

inline std::vector<uint8_t> file_bytes_of_text(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline Cell cell_of(const NoteRecord& r) { return Cell{r.period, r.sample, uint16_t(r.effect_word & 0x0FFF)}; }

constexpr int SLACK = 20;       // polls for a widget's closing flush
constexpr int OPEN_POLLS = 10;  // polls a dialog may take before its first look
constexpr int KEY_POLLS = 4;    // polls the text field takes over one key

struct Point {
    int x, y;
};
constexpr Point CONTINUE{319, 259};  // the message box's button

// A score in emulated extended memory, a song, and the swap directory in a
// scratch directory of the test's own, with an empty SAMPFILE.$$$.
class ModuleTest : public notation_test::ScoreScreen {
protected:
    ScratchDir dir;
    std::unique_ptr<SongRecord> owned_song = std::make_unique<SongRecord>();
    SongRecord& song = *owned_song;

    void SetUp() override {
        ScoreScreen::SetUp();
        load_font_metrics(SMALL_FONT);
        mouse_init();
        reset_hilight();
        init_song(song);
        config_defaults(g_config);
        set_config_text(g_config.swap_dir, dir.path);
        set_config_text(g_config.next_swap_dir, dir.path);
        prepare_swap_area(g_config);
    }
    void TearDown() override {
        free_patterns(song);
        ScoreScreen::TearDown();
    }

    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    std::string sampfile() const { return swap_file_path("SAMPFILE.$$$"); }

    static void click(Point p) {
        script_move(p.x, p.y);
        script_press(BUTTON_LEFT);
        script_wait(5);
        script_release(BUTTON_LEFT);
        script_wait(SLACK);
    }
    static void type_key(uint8_t code) {
        script_key(code);
        script_wait(KEY_POLLS);
    }
    // Clicks into a field, erases `erase` characters and types `text`.
    static void type_into(Point field, const std::string& text, int erase) {
        click(field);
        for (int i = 0; i < erase; ++i) type_key(KEY_BACKSPACE);
        for (unsigned char ch : text) type_key(ch);
    }
    // Opens a selector and lets go on entry `entry` (0-based) of its list,
    // which pops up with entry `current` over the box.
    static void pick(Point sel, int current, int entry) {
        const int row = line_height(SMALL_FONT, 4) + 2;
        const int top = sel.y - current * row;
        script_move(sel.x + 5, sel.y + 3);
        script_press(BUTTON_LEFT);
        script_wait(SLACK);
        script_move(sel.x + 5, top + entry * row + row / 2);
        script_wait(5);
        script_release(BUTTON_LEFT);
        script_wait(SLACK);
    }
    static void new_script() {
        script_reset();
        script_wait(OPEN_POLLS);
    }
    // Runs a command to its end; false when it still waited for input after
    // the script ran out. No window may stay open.
    template <typename Command>
    static bool finishes(Command command) {
        try {
            command();
        } catch (const ScriptEnded&) {
            return false;
        }
        return g_window_count == 0;
    }
};

}  // namespace module_test
