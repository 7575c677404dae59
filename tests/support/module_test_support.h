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
#include "module/song.h"
#include "support/dialog_test_support.h"
#include "support/notation_test_support.h"
#include "support/scratch_dir.h"
#include "support/swap_dir.h"
#include "support/score_test_support.h"

namespace module_test {

using notation_test::Pixels;
using notation_test::Region;
using namespace dialog_test;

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

// A score in emulated extended memory, a song, and the swap directory in a
// scratch directory of the test's own, with an empty SAMPFILE.$$$.
class ModuleTest : public SongScreen {
protected:
    ScratchDir dir;

    void SetUp() override {
        SongScreen::SetUp();
        default_config_swapping_in(dir.path);
        prepare_swap_area(g_config);
    }

    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    std::string sampfile() const { return swap_file_path("SAMPFILE.$$$"); }
};

}  // namespace module_test
