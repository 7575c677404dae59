// Writing module files: byte layout, round trips, the data area, failures
// that must keep an existing file, and a real player reading what we wrote.
#include <gtest/gtest.h>

#include <cerrno>
#include <libopenmpt/libopenmpt.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/mod_file_test_support.h"
#include "module/mod_file.h"
#include "module/mod_write.h"
#include "platform/files.h"

using namespace mod_fixture;

namespace {

// Its helpers build a song, read back a written file's bytes and count the entries in the test
// folder.
class ModWrite : public SwapDirTest {
protected:
    // A built song: `patterns` blocks, every cell blank but a marker per pattern.
    void build(int patterns) {
        song.song_name = "built";
        song.song_length = uint8_t(patterns);
        for (int p = 0; p < patterns; ++p) {
            song.order[p] = uint8_t(p);
            song.patterns[p] = std::make_unique<PatternBlock>();
            // Row p % PATTERN_ROWS and channel p % MOD_CHANNELS hold pattern p's only non-blank
            // cell, with period 200 + p.
            song.patterns[p]->cells[p % PATTERN_ROWS][p % MOD_CHANNELS] = NoteRecord{uint16_t(200 + p), 0, 1, 0x0C20};
        }
        song.highest_pattern = uint8_t(patterns - 1);
        song.samples[1].name = "one";
        // Sample 1 is six bytes long, matching the six swap bytes the tests put in place.
        song.samples[1].length = 6;
        song.samples[1].volume = 64;
    }
    std::vector<uint8_t> written(const std::string& name) { return file_bytes(path(name)); }
    // Files and folders directly in the test folder are both counted, so anything the writer
    // leaves behind shows as one more.
    size_t files_in_here() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(here)) n += entry.is_regular_file() || entry.is_directory();
        return n;
    }
};

// A read followed by a write must give the input back byte for byte. That includes a 100,000-byte
// sample, a loop length of 30,000 words (60,000 bytes), one cell and the six trailing bytes.
TEST_F(ModWrite, ReadThenWriteGivesTheSameBytesEvenForALongSample) {
    RawModule m(3, 2);
    m.name("round trip");
    m.sample(1, "long", 50000, -1, 48, 20000, 30000);  // 100,000 bytes
    m.sample(2, "next", 3);
    m.order(0, 1);
    m.order(2, 1);
    m.cell(1, 10, 2, 0x11, 0xAC, 0x1C, 0x40);
    m.append(pattern_bytes(100000, 9));
    m.append(pattern_bytes(6, 77));
    ASSERT_TRUE(read_module(write_fixture("in.mod", m), song));
    EXPECT_EQ(song.samples[1].length, 100000u);
    EXPECT_EQ(song.samples[1].loop_length, 60000u);
    ASSERT_TRUE(write_module(path("out.mod"), song));
    EXPECT_EQ(written("out.mod"), m.bytes);
}

TEST_F(ModWrite, RestartAndSignatureAreNormalisedAndTheNameIsCut) {
    RawModule m = foreign_module();
    m.bytes[RESTART_AT] = 0;
    m.signature("FLT4");
    ASSERT_TRUE(read_module(write_fixture("in.mod", m), song));
    song.song_name = "abcdefghijklmnopqrstuv";
    ASSERT_TRUE(write_module(path("out.mod"), song));
    std::vector<uint8_t> out = written("out.mod");
    ASSERT_EQ(out.size(), m.bytes.size());
    EXPECT_EQ(out[RESTART_AT], 127);
    EXPECT_EQ(std::string(out.begin() + SIGNATURE_AT, out.begin() + SIGNATURE_AT + 4), "M.K.");
    EXPECT_EQ(std::string(out.begin(), out.begin() + 20), "abcdefghijklmnopqrst");
    // Everything else is as read.
    out[RESTART_AT] = 0;
    std::copy_n("FLT4", 4, out.begin() + SIGNATURE_AT);
    std::copy_n(m.bytes.begin(), 20, out.begin());
    EXPECT_EQ(out, m.bytes);
}

TEST_F(ModWrite, SampleDataComesFromTheNamedFileOrTheSwapFile) {
    build(2);
    // No sample file is named, so the six swap bytes follow the two patterns.
    set_swap_bytes({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(write_module(path("swap.mod"), song));
    std::vector<uint8_t> out = written("swap.mod");
    ASSERT_EQ(out.size(), HEADER + 2 * PATTERN + 6);
    EXPECT_EQ(std::vector<uint8_t>(out.end() - 6, out.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    write_bytes(path("other.$$$"), {9, 9});
    // Naming another file makes it the source instead, and its two bytes end the output.
    song.sample_data_file = path("other.$$$");
    ASSERT_TRUE(write_module(path("other.mod"), song));
    out = written("other.mod");
    ASSERT_EQ(out.size(), HEADER + 2 * PATTERN + 2);
    EXPECT_EQ(out.back(), 9);

    // A play file without sample data is still written, quietly.
    song.sample_data_file.clear();
    std::filesystem::remove(swap_path());
    EXPECT_TRUE(write_module(path("bare.mod"), song));
    // Only the header and the two patterns are written.
    EXPECT_EQ(written("bare.mod").size(), HEADER + 2 * PATTERN);
}

TEST_F(ModWrite, DataAreaEndsTheFileAndComesBack) {
    build(1);
    const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6};
    set_swap_bytes(samples);
    DataArea area;
    // Three sharps and no flats give key byte 3.
    area.key_signature_byte = key_signature_byte(3, 0);
    for (int i = 0; i < SCORE_SAMPLES; ++i) area.colours[i] = uint8_t(i % 16);
    add_flag(area.flags[2], 64, FLAG_SPELLED_FLAT);
    add_flag(area.flags[3], 4096, FLAG_REST_BEGINS);
    // On success, sample 31 is renamed and given the area's length, so the area is stored as that
    // sample's data at the end of the file.
    ASSERT_TRUE(write_module_with_data_area(path("saved.mod"), song, area));
    EXPECT_EQ(song.samples[31].name, "Tesk Mod Data Area");
    EXPECT_EQ(song.samples[31].length, 4134u);

    std::vector<uint8_t> out = written("saved.mod");
    // The saved file holds the header, one pattern, the six sample bytes and the whole data area.
    ASSERT_EQ(out.size(), HEADER + PATTERN + samples.size() + DATA_AREA_BYTES);
    std::vector<uint8_t> tail(DATA_AREA_BYTES);
    encode_data_area(area, tail.data());
    EXPECT_EQ(std::vector<uint8_t>(out.end() - DATA_AREA_BYTES, out.end()), tail);
    EXPECT_EQ(out[sample_at(31) + 22], 0x08);  // 2,067 words
    EXPECT_EQ(out[sample_at(31) + 23], 0x13);

    // The swap file is emptied first, so the six bytes found after the read come from the saved
    // file. Sample 31 again reads with length 0.
    set_swap_bytes({});
    ASSERT_TRUE(read_module(path("saved.mod"), song));
    EXPECT_EQ(song.samples[31].length, 0u);
    EXPECT_EQ(swap_bytes(), samples);
    DataArea back;
    ASSERT_TRUE(read_data_area(path("saved.mod"), back));
    EXPECT_EQ(back.key_signature_byte, 3);
    EXPECT_EQ(back.colours, area.colours);
    EXPECT_EQ(back.flags, area.flags);
}

// Each failure must leave target.mod's three bytes and, where checked, the folder's entry count as
// they were. The helper same compares ok, messages and code.
TEST_F(ModWrite, FailedWritesKeepTheExistingFile) {
    build(2);
    const std::vector<uint8_t> old_file = {'o', 'l', 'd'};
    const std::string target = path("target.mod");
    // Each failure names its cause, and its code the kind a caller acts on.
    const Outcome no_samples =
        Outcome::failed(OutcomeCode::WriteFailed, "Error Saving Module: the sample swap file cannot be read");
    const Outcome full = Outcome::failed(OutcomeCode::DiskFull, "Error Saving Module: Disk full");
    const Outcome absent = Outcome::failed(OutcomeCode::WriteFailed, "Error Saving Module: No such file or folder");
    const auto same = [](const Outcome& a, const Outcome& b) {
        return a.ok == b.ok && a.messages == b.messages && a.code == b.code;
    };

    // Save without a sample swap file: the message, no file, record unchanged.
    write_bytes(target, old_file);
    std::filesystem::remove(swap_path());
    size_t files_before = files_in_here();
    // Without a swap file the data-area writer fails, and sample 31 keeps its empty name and zero
    // length. The record changes only when a save succeeds.
    EXPECT_TRUE(same(write_module_with_data_area(target, song, DataArea{}), no_samples));
    EXPECT_EQ(file_bytes(target), old_file);
    EXPECT_EQ(song.samples[31].name, "");
    EXPECT_EQ(song.samples[31].length, 0u);
    EXPECT_EQ(files_in_here(), files_before) << "no temporary file left behind";

    // Sample data that cannot be read (a directory): both writers fail.
    std::filesystem::create_directory(swap_path());
    fresh_screen();
    // With a folder at the swap path both writers fail, whereas write_module still writes when the
    // swap file is simply missing.
    EXPECT_FALSE(write_module(target, song));
    EXPECT_EQ(file_bytes(target), old_file);
    EXPECT_TRUE(same(write_module_with_data_area(target, song, DataArea{}), no_samples));
    EXPECT_EQ(file_bytes(target), old_file);
    std::filesystem::remove(swap_path());

    // A full disk half-way through the patterns.
    set_swap_bytes(std::vector<uint8_t>(6, 1));
    files_before = files_in_here();
    {
        // The limit allows the header, one pattern and 100 more bytes, so the second pattern
        // cannot be completed. write_module fails, and the data-area writer reports DiskFull.
        FileSizeLimit disk_full(HEADER + PATTERN + 100);
        fresh_screen();
        EXPECT_FALSE(write_module(target, song));
        EXPECT_TRUE(same(write_module_with_data_area(target, song, DataArea{}), full));
    }
    EXPECT_EQ(file_bytes(target), old_file);
    EXPECT_EQ(files_in_here(), files_before);

    // A directory that does not exist.
    fresh_screen();
    // A folder that does not exist gives WriteFailed with the no-such-file text.
    EXPECT_FALSE(write_module(path("absent/target.mod"), song));
    EXPECT_TRUE(same(write_module_with_data_area(path("absent/target.mod"), song, DataArea{}), absent));

    // A full disk told by the file layer itself: at once, and half-way through the header.
    for (long long budget : {0LL, 200LL}) {
        SCOPED_TRACE(budget);
        // ENOSPC injected after 0 bytes or after 200 bytes is reported as DiskFull, like the size
        // limit. The injection is cleared before the file is checked.
        inject_write_failure(ENOSPC, budget);
        fresh_screen();
        EXPECT_TRUE(same(write_module_with_data_area(target, song, DataArea{}), full));
        inject_write_failure(0);
        EXPECT_EQ(file_bytes(target), old_file);
        EXPECT_EQ(files_in_here(), files_before);
    }

    // A file that was to be made new is there: the kind the recovery module
    // tries another name for.
    const Outcome taken = write_module_with_data_area(target, song, DataArea{}, PendingMode::CreateOnly);
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(taken.code, OutcomeCode::Exists);
    EXPECT_EQ(taken.error_number, EEXIST);
    EXPECT_EQ(file_bytes(target), old_file);
}

// ProTracker's periods for fine tune 0, C-1 to B-3.
constexpr uint16_t PROTRACKER_PERIODS[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                             428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                             214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr int OPENMPT_NOTE_OF_C1 = 49;  // libopenmpt calls ProTracker's C-1 C-4 (notes from C-0 = 1)

TEST_F(ModWrite, LibopenmptReadsEveryCellWeWrote) {
    // Every command but D, whose parameter libopenmpt turns from BCD to binary.
    const uint8_t commands[] = {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xE, 0xF};
    build(2);
    for (int p = 0; p < 2; ++p)
        for (int row = 0; row < PATTERN_ROWS; ++row)
            for (int ch = 0; ch < MOD_CHANNELS; ++ch) {
                // n numbers the cells in order across both patterns. It picks the command, a
                // parameter from 1 to 250 (never 0), one of the 36 periods and a sample from 1 to
                // 31. For n = 1 that gives command 1, parameter 38, period 808 and sample 2.
                int n = (p * PATTERN_ROWS + row) * MOD_CHANNELS + ch;
                uint8_t command = commands[n % std::size(commands)];
                uint8_t parameter = uint8_t(1 + (n * 37) % 250);
                song.patterns[p]->cells[row][ch] =
                    NoteRecord{PROTRACKER_PERIODS[n % 36], 0, uint8_t(1 + n % 31), uint16_t(command << 8 | parameter)};
            }
    for (int i = 1; i <= 31; ++i) {
        song.samples[i].name = "s" + std::to_string(i);
        song.samples[i].length = 2;
        song.samples[i].volume = 64;
    }
    // Two bytes for each of the 31 samples makes 62 in all.
    set_swap_bytes(std::vector<uint8_t>(62, 0));
    ASSERT_TRUE(write_module(path("peer.mod"), song));

    std::vector<uint8_t> bytes = written("peer.mod");
    // libopenmpt reads the written bytes from memory and must report four channels and two
    // patterns.
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(openmpt_module_get_num_channels(mod), 4);
    EXPECT_EQ(openmpt_module_get_num_patterns(mod), 2);
    for (int p = 0; p < 2; ++p)
        for (int row = 0; row < PATTERN_ROWS; ++row)
            for (int ch = 0; ch < MOD_CHANNELS; ++ch) {
                SCOPED_TRACE(std::to_string(p) + "/" + std::to_string(row) + "/" + std::to_string(ch));
                int n = (p * PATTERN_ROWS + row) * MOD_CHANNELS + ch;
                const NoteRecord& cell = song.patterns[p]->cells[row][ch];
                auto command = [&](int which) { return openmpt_module_get_pattern_row_channel_command(mod, p, row, ch, which); };
                // Period index n % 36 must come back as note OPENMPT_NOTE_OF_C1 + n % 36, because
                // the table runs in semitones from C-1.
                EXPECT_EQ(command(OPENMPT_MODULE_COMMAND_NOTE), OPENMPT_NOTE_OF_C1 + n % 36);
                EXPECT_EQ(command(OPENMPT_MODULE_COMMAND_INSTRUMENT), cell.sample);
                EXPECT_EQ(command(OPENMPT_MODULE_COMMAND_PARAMETER), cell.effect_word & 0xFF);
                // The effect column is compared as libopenmpt's text, one hex digit per command.
                // The string is released with openmpt_free_string.
                const char* letter = openmpt_module_format_pattern_row_channel_command(mod, p, row, ch, OPENMPT_MODULE_COMMAND_EFFECT);
                const char hex[] = "0123456789ABCDEF";
                EXPECT_EQ(std::string(letter), std::string(1, hex[(cell.effect_word >> 8) & 0x0F]));
                openmpt_free_string(letter);
            }
    openmpt_module_destroy(mod);
}

}  // namespace
