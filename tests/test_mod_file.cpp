// Reading module files: what is refused, what is read, and that a refused
// or broken file leaves the record and the sample swap file as they were.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cerrno>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/mod_file_test_support.h"
#include "module/mod_file.h"
#include "platform/files.h"
#include "../tools/limits_mod.h"

using namespace mod_fixture;

namespace {

// Everything a read may change, as text, so two states compare in one line.
std::string record_text(const SongRecord& song) {
    // Writes samples 1 to SAMPLE_COUNT, leaving slot 0 out, then the song length, the highest
    // pattern and the whole order table. Each pattern slot adds one P or -, so two records compare
    // patterns only by which slots are filled, never by their cells.
    std::ostringstream out;
    out << song.module_path << '|' << song.sample_data_file << '|' << song.song_name << '|';
    for (int i = 1; i <= SAMPLE_COUNT; ++i) {
        const SampleInfo& s = song.samples[i];
        out << s.name << ',' << s.length << ',' << int(s.fine_tune) << ',' << int(s.volume) << ',' << s.loop_start
            << ',' << s.loop_length << ';';
    }
    out << int(song.song_length) << '|' << int(song.highest_pattern) << '|';
    for (uint8_t o : song.order) out << int(o) << ',';
    for (const auto& b : song.patterns) out << (b ? 'P' : '-');
    return out.str();
}

// Its one helper checks a failed read's ok flag and code, then hands back the messages, so each
// case can compare the exact text in a single line.
class ModRead : public SwapDirTest {
protected:
    // What a read that must fail says; its code tells the caller the kind.
    Messages messages_of_failed_read(const std::string& file, OutcomeCode code) {
        // The read goes into the same song the tests check afterwards, so a failed read must leave
        // that record as it was.
        const Outcome read = read_module(file, song);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.code, code);
        return read.messages;
    }
};

// A real module is read first, so the record and the swap file hold known, non-empty state. Each
// refused file and each unopenable path then runs against that state. Any change a read made
// before refusing would show in record_text or swap_bytes.
TEST_F(ModRead, RefusedFilesShowTheMessageAndChangeNothing) {
    ASSERT_TRUE(read_module(write_fixture("previous.mod", foreign_module()), song));
    free_patterns(song);
    const std::vector<uint8_t> swap_before = {1, 2, 3, 4, 5};
    // Five known bytes go into the swap file, and the same five must still be there after every
    // refusal.
    set_swap_bytes(swap_before);
    const std::string record_before = record_text(song);
    struct Case {
        std::string what;
        RawModule module;
        std::string reason;  // what the message says after "Error Reading Module: "
    };
    std::vector<Case> cases;
    RawModule short_file;
    // A new RawModule already holds some bytes. Zeros make up the rest, so the file is exactly
    // 2,178 bytes, which the check still calls too short.
    short_file.append(std::vector<uint8_t>(2178 - short_file.bytes.size(), 0));
    cases.push_back({"2,178 bytes", short_file, "too short"});
    // The constructor's first argument sets the song length. Lengths of 0 and 129 are both refused
    // as not a module, even with 200 spare bytes behind them.
    RawModule no_song(0);
    no_song.append(std::vector<uint8_t>(200, 0));
    cases.push_back({"song length 0", no_song, "not a module"});
    RawModule long_song(129);
    long_song.append(std::vector<uint8_t>(200, 0));
    cases.push_back({"song length 129", long_song, "not a module"});
    // The second argument is how many patterns the file holds. With 129 present, entry 128 is
    // still refused, so the check is on the entry's value, not on a lack of data.
    RawModule order_128(1, 129);
    order_128.order(5, 128);
    cases.push_back({"order entry 128", order_128, "not a module"});
    // Entry 255 sits at index 127, far past the song length of 1, which shows that entries beyond
    // the song length are checked too.
    RawModule order_255(1, 1);
    order_255.order(127, 255);
    order_255.append(std::vector<uint8_t>(200, 0));
    cases.push_back({"order entry 255", order_255, "not a module"});
    // This one is refused as too short rather than not a module. The order names patterns 0 to 3,
    // so the file must hold four, and the 500 spare bytes do not cover the two that are missing.
    RawModule truncated(2, 2);
    truncated.order(1, 3);  // names four patterns, holds two
    truncated.append(std::vector<uint8_t>(500, 0));
    cases.push_back({"truncated patterns", truncated, "too short"});
    // Other marks the player reads as another layout: a 15-sample
    // Soundtracker module, or channels laid out differently.
    for (const char* sig : {"EXO8", "04CH", "WHAT", "m.k."}) {
        // Each mark replaces only the four signature bytes of an otherwise readable file, so the
        // mark alone decides the refusal.
        RawModule m(1, 1);
        m.signature(sig);
        m.append(std::vector<uint8_t>(200, 0));
        cases.push_back({std::string("signature ") + sig, m, "a signature not read as four channels"});
    }
    const struct {
        const char* signature;
        int channels;
    } signatures[] = {{"6CHN", 6}, {"8CHN", 8}, {"2CHN", 2}, {"16CH", 16},
                      {"FLT8", 8}, {"OCTA", 8}, {"CD81", 8}, {"TDZ2", 2}};
    for (const auto& sig : signatures) {
        // These marks name a channel count that the player does read, and the message carries that
        // count from the table. For example, 6CHN gives "6 channels (DavaDez reads 4)".
        RawModule m(1, 1);
        m.signature(sig.signature);
        m.append(std::vector<uint8_t>(200, 0));
        cases.push_back({std::string("signature ") + sig.signature, m,
                         std::to_string(sig.channels) + " channels (DavaDez reads 4)"});
    }
    RawModule inconexia(1, 1);
    // The bytes are set one by one because this mark contains zero bytes.
    inconexia.bytes[SIGNATURE_AT] = 'M';
    inconexia.bytes[SIGNATURE_AT + 1] = inconexia.bytes[SIGNATURE_AT + 2] = inconexia.bytes[SIGNATURE_AT + 3] = 0;
    inconexia.append(std::vector<uint8_t>(200, 0));
    cases.push_back({"signature M and three zeros (delta samples)", inconexia, "a signature not read as four channels"});
    // Sample headers the player refuses as garbage, under a good mark.
    RawModule garbage(1, 1);
    // Every one of the 31 sample headers gets the same unusual values, and byte 24 of each is also
    // set to 0xFF. The check refuses the whole table even though the mark is good.
    for (int i = 1; i <= 31; ++i) garbage.sample(i, "\x01\x02", 1, 0, 0xFF);
    for (int i = 1; i <= 31; ++i) garbage.bytes[sample_at(i) + 24] = 0xFF;
    garbage.append(std::vector<uint8_t>(200, 0));
    cases.push_back({"garbage sample headers", garbage, "sample headers the player refuses"});
    // Names the data area, but the file ends before there is room for it.
    RawModule short_own = own_module();
    // Dropping the last 100 bytes keeps the header's claim of a data area, but the file can no
    // longer hold that area.
    short_own.bytes.resize(short_own.bytes.size() - 100);
    cases.push_back({"data area cut short", short_own, "too short"});

    // Every case is written under the same name, so the expected message can name refused.mod. For
    // each case, the check, the problem text and the read must agree. The record, the swap bytes
    // and the absence of TEMPSAMP.$$$ then show that nothing was touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = write_fixture("refused.mod", c.module);
        EXPECT_FALSE(module_file_check(file));
        EXPECT_EQ(module_file_problem(file), c.reason);
        EXPECT_EQ(messages_of_failed_read(file, OutcomeCode::BadData), Messages{"Error Reading Module refused.mod: " + c.reason});
        EXPECT_EQ(record_text(song), record_before);
        EXPECT_EQ(swap_bytes(), swap_before);
        EXPECT_FALSE(std::filesystem::exists(path("TEMPSAMP.$$$")));
    }
    // A missing path and a folder (the test directory itself) fail with CannotOpen, not BadData.
    // Each has its own wording after the file name.
    const std::pair<std::string, std::string> unopenable[] = {
        {path("absent.mod"), "Error Reading Module absent.mod: there is no such file"},
        {here, "Error Reading Module " + file_name_of(here) + ": it is a folder, not a file"}};
    for (const auto& [missing, message] : unopenable) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(messages_of_failed_read(missing, OutcomeCode::CannotOpen), Messages{message});
        EXPECT_EQ(record_text(song), record_before);
        EXPECT_EQ(swap_bytes(), swap_before);
    }
}

// The file is padded with 0x11 to exactly MOD_MIN_FILE_BYTES. The swap file then gets every byte
// past the header and the single pattern.
TEST_F(ModRead, SmallestValidFileAndEveryFourChannelSignatureAreRead) {
    RawModule smallest(1, 1);
    smallest.append(std::vector<uint8_t>(MOD_MIN_FILE_BYTES - smallest.bytes.size(), 0x11));
    std::string file = write_fixture("smallest.mod", smallest);
    EXPECT_TRUE(module_file_is_valid(file));
    EXPECT_TRUE(read_module(file, song));
    EXPECT_EQ(swap_bytes().size(), MOD_MIN_FILE_BYTES - MOD_HEADER_BYTES - MOD_PATTERN_BYTES);

    // This is the reference read, under foreign_module's own mark. Its record text and swap bytes
    // are kept for the comparisons below.
    ASSERT_TRUE(read_module(write_fixture("mk.mod", foreign_module()), song));
    free_patterns(song);
    std::string with_mk = record_text(song);
    std::vector<uint8_t> swap_with_mk = swap_bytes();
    // Each other four-channel mark must give the identical record and swap bytes, so the mark
    // decides whether a file is taken and changes nothing else that is read.
    for (const char* sig : {"M!K!", "M&K!", "N.T.", "FEST", "NSMS", "LARD", "PATT", "FLT4", "EXO4", "4CHN", "TDZ4",
                            "FA04"}) {
        SCOPED_TRACE(sig);
        RawModule m = foreign_module();
        m.signature(sig);
        std::string other = write_fixture("mk.mod", m);  // same path: same module_path
        EXPECT_TRUE(module_file_check(other));
        ASSERT_TRUE(read_module(other, song));
        free_patterns(song);
        EXPECT_EQ(record_text(song), with_mk);
        EXPECT_EQ(swap_bytes(), swap_with_mk);
    }
}

// The check and the player agree on every mark: what the check takes,
// libopenmpt plays as a four-channel MOD; what it refuses is another count,
// another coding or another format there.
TEST_F(ModRead, TheCheckTakesExactlyTheMarksThePlayerReadsAsFourChannels) {
    // The last entry differs from M.K. only in its fourth byte, a space. The check must therefore
    // compare all four bytes, and the player must not take that file as a four-channel MOD either.
    const struct {
        const char* sig;
        bool four;  // the player's four channels in this layout
    } cases[] = {{"M.K.", true},  {"M!K!", true},  {"M&K!", true},  {"N.T.", true},  {"FEST", true},
                 {"NSMS", true},  {"LARD", true},  {"PATT", true},  {"FLT4", true},  {"EXO4", true},
                 {"4CHN", true},  {"TDZ4", true},  {"FA04", true},  {"EXO8", false}, {"FLT8", false},
                 {"8CHN", false}, {"6CHN", false}, {"10CH", false}, {"OKTA", false}, {"CD61", false},
                 {"04CH", false}, {"STK.", false}, {"ABCD", false}, {"M.K ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        RawModule m = foreign_module();
        m.signature(c.sig);
        const std::string file = write_fixture("mark.mod", m);
        EXPECT_EQ(module_file_check(file), c.four);
        // libopenmpt gets the same bytes from memory, with no logging or error callbacks, and
        // returns null when it cannot open them.
        openmpt_module* mod = openmpt_module_create_from_memory2(m.bytes.data(), m.bytes.size(), nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
        bool player_four = false;  // a module it does not open at all is no four-channel MOD either
        if (mod) {
            const char* type = openmpt_module_get_metadata(mod, "type");
            // The player must report both the type "mod" and four channels. The string from
            // openmpt_module_get_metadata belongs to the library and is handed back through
            // openmpt_free_string.
            player_four = std::string(type) == "mod" && openmpt_module_get_num_channels(mod) == 4;
            openmpt_free_string(type);
            openmpt_module_destroy(mod);
        }
        EXPECT_EQ(player_four, c.four) << "the player's reading";
    }
}

TEST_F(ModRead, ForeignModuleKeepsEveryByteAfterThePatterns) {
    RawModule m = foreign_module();
    // A path longer than any fixed field: a cut one would name another file.
    std::string long_dir = path(std::string(60, 'd'));
    std::filesystem::create_directories(long_dir);
    std::string file = long_dir + "/a module with a long name.mod";
    write_bytes(file, m.bytes);
    // This is set before the read to show that reading keeps sample_data_file as it was.
    song.sample_data_file = "kept.$$$";

    ASSERT_TRUE(read_module(file, song));
    EXPECT_EQ(song.module_path, file);
    EXPECT_EQ(song.sample_data_file, "kept.$$$");
    EXPECT_EQ(song.song_name, "fixture song");
    // Lengths come back in bytes, twice the word counts the header stores.
    EXPECT_EQ(song.samples[1].length, 16u);
    EXPECT_EQ(song.samples[2].length, 10u);
    EXPECT_EQ(song.samples[31].length, 4u);
    EXPECT_EQ(song.highest_pattern, 1);
    // With highest_pattern 1 the file holds patterns 0 and 1. Everything from HEADER + 2 * PATTERN
    // to the end of the file, trailing bytes included, must land in the swap file.
    std::vector<uint8_t> after_patterns(m.bytes.begin() + HEADER + 2 * PATTERN, m.bytes.end());
    EXPECT_EQ(swap_bytes(), after_patterns) << "sample 31's data and the trailing bytes go along";
    EXPECT_FALSE(std::filesystem::exists(path("TEMPSAMP.$$$")));
}

// Seven raw cells go into two patterns and each decoded field is checked. The first cell traces as
// follows. The sample is built from the high nibbles of bytes 0 and 2 (1 and 1, so 0x11 = 17). The
// period is the low nibble of byte 0 with byte 1 (0x1AC = 428). The effect is the low nibble of
// byte 2 with byte 3 (0xC40).
TEST_F(ModRead, StoredDumpOfDecodedCells) {
    RawModule m(1, 2);
    // Pattern 0 is never named in the order, yet the checks below expect its cells to be read.
    m.order(0, 1);
    struct Cell {
        int pattern, row, channel;
        uint8_t b0, b1, b2, b3;
        uint16_t period;
        uint8_t sample;
        uint16_t effect;
    };
    const Cell cells[] = {
        {0, 0, 0, 0x11, 0xAC, 0x1C, 0x40, 428, 17, 0x0C40},
        {0, 0, 3, 0x03, 0x58, 0x10, 0x00, 856, 1, 0x0000},
        {0, 31, 1, 0x00, 0x00, 0x0D, 0x00, 0, 0, 0x0D00},
        {0, 63, 2, 0x10, 0x71, 0xFF, 0x06, 113, 31, 0x0F06},
        {1, 0, 0, 0x00, 0xD6, 0x20, 0x37, 214, 2, 0x0037},
        {1, 17, 1, 0x0F, 0xFF, 0x0E, 0x9A, 4095, 0, 0x0E9A},
        {1, 63, 3, 0xF0, 0x00, 0xFB, 0x01, 0, 255, 0x0B01},
    };
    for (const Cell& c : cells) m.cell(c.pattern, c.row, c.channel, c.b0, c.b1, c.b2, c.b3);
    m.append(std::vector<uint8_t>(100, 0));
    ASSERT_TRUE(read_module(write_fixture("dump.mod", m), song));

    // This counts cells with any non-zero field across both patterns. A total of 7, the table's
    // length, means nothing outside the listed cells was filled. The row-31 cell counts through
    // its effect alone.
    int non_empty = 0;
    for (int p = 0; p <= 1; ++p)
        for (int row = 0; row < PATTERN_ROWS; ++row)
            for (int ch = 0; ch < MOD_CHANNELS; ++ch) {
                const NoteRecord& got = song.patterns[p]->cells[row][ch];
                non_empty += got.period || got.sample || got.effect_word;
            }
    EXPECT_EQ(non_empty, 7) << "every cell not listed is blank";
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.pattern) + "/" + std::to_string(c.row) + "/" + std::to_string(c.channel));
        const NoteRecord& got = song.patterns[c.pattern]->cells[c.row][c.channel];
        EXPECT_EQ(got.period, c.period);
        EXPECT_EQ(got.sample, c.sample);
        EXPECT_EQ(got.effect_word, c.effect);
    }
}

TEST_F(ModRead, OrderEntriesPastTheSongLengthStillCount) {
    // The song length is 2 and the file holds ten patterns. Entry 40 names pattern 9, well past
    // the song length, and the read still loads patterns 0 to 9.
    RawModule m(2, 10);
    m.order(0, 0);
    m.order(1, 1);
    m.order(40, 9);
    // Each pattern's first cell gets period 100 + p through byte 1, so a pattern read from the
    // wrong offset would show the wrong period.
    for (int p = 0; p < 10; ++p) m.cell(p, 0, 0, 0x00, uint8_t(100 + p), 0x00, 0x00);
    m.append(std::vector<uint8_t>(10, 0));
    ASSERT_TRUE(read_module(write_fixture("order.mod", m), song));
    EXPECT_EQ(song.highest_pattern, 9);
    for (int p = 0; p < 10; ++p) {
        ASSERT_NE(song.patterns[p], nullptr) << p;
        EXPECT_EQ(song.patterns[p]->cells[0][0].period, 100 + p);
    }
    // Slot 10 stays empty because no order entry names it.
    EXPECT_EQ(song.patterns[10], nullptr);
    // The ten appended bytes are all that lies after pattern 9, and all of them reach the swap
    // file.
    EXPECT_EQ(swap_bytes().size(), 10u);
}

TEST_F(ModRead, OwnModuleGivesExactlySamplesOneToThirty) {
    // The read reports sample 31 with length 0. The swap file gets only the ten bytes after the
    // single pattern, not the data area.
    RawModule m = own_module();
    std::string file = write_fixture("own.mod", m);
    ASSERT_TRUE(read_module(file, song));
    EXPECT_EQ(song.samples[31].name, "Tesk Mod Data Area");
    EXPECT_EQ(song.samples[31].length, 0u);
    size_t data_at = HEADER + PATTERN;
    EXPECT_EQ(swap_bytes(), std::vector<uint8_t>(m.bytes.begin() + data_at, m.bytes.begin() + data_at + 10));

    DataArea area;
    // read_data_area is a separate read of the same file from read_module.
    ASSERT_TRUE(read_data_area(file, area));
    EXPECT_EQ(area.key_signature_byte, 0x20);
    // In this fixture colour i is i % 16, so index 29 holds 13.
    EXPECT_EQ(area.colours[29], 29 % 16);
    EXPECT_EQ(flag_entry(area.flags[0], 1), FLAG_REST_BEGINS);
    EXPECT_EQ(flag_entry(area.flags[0], 2), FLAG_SPELLED_FLAT);
}

TEST_F(ModRead, SampleDataCutShortIsFilledToTheLengthsTheTableStates) {
    RawModule m(1, 2);
    m.order(1, 1);           // a second pattern makes the file long enough to read
    m.sample(1, "one", 8);   // 16 bytes
    m.sample(2, "two", 5);   // 10 bytes
    m.append({9, 8, 7, 6, 5});
    set_swap_bytes(std::vector<uint8_t>(100, 0xAA));  // zeros, not the old bytes, fill the rest
    ASSERT_TRUE(read_module(write_fixture("short.mod", m), song));
    // The lengths add up to 16 + 10 = 26 bytes: the five bytes present, then 21 zeros.
    std::vector<uint8_t> expected(26, 0);
    std::copy_n(m.bytes.end() - 5, 5, expected.begin());
    EXPECT_EQ(swap_bytes(), expected);
}

// The test starts from a loaded record and two known bytes in the swap file. Two different
// failures to write the swap file must each leave both as they were.
TEST_F(ModRead, AFailureWhileWritingTheSwapFileLeavesTheOldOne) {
    ASSERT_TRUE(read_module(write_fixture("previous.mod", foreign_module()), song));
    free_patterns(song);
    const std::vector<uint8_t> swap_before = {42, 43};
    set_swap_bytes(swap_before);
    const std::string record_before = record_text(song);
    // The sample is 50,000 words, or 100,000 bytes, twice the 50,000-byte size limit set below, so
    // the swap write fails part way.
    RawModule big(1, 1);
    big.sample(1, "big", 50000);
    big.append(pattern_bytes(100000, 5));
    std::string file = write_fixture("big.mod", big);
    {
        // The swap directory, not the module, is at fault: the message says so.
        FileSizeLimit disk_full(50000);
        // EFBIG from the size limit is reported as the DiskFull kind, with swap_failure_text's
        // wording.
        EXPECT_EQ(messages_of_failed_read(file, OutcomeCode::DiskFull), Messages{swap_failure_text(EFBIG)});
    }
    EXPECT_NE(swap_failure_text(EFBIG).find("(Disk full)"), std::string::npos);
    EXPECT_EQ(swap_bytes(), swap_before);
    EXPECT_EQ(record_text(song), record_before);
    EXPECT_FALSE(std::filesystem::exists(path("TEMPSAMP.$$$")));

    // The swap file is written where it lies: the scratch name plays no part.
    std::filesystem::create_directory(path("TEMPSAMP.$$$"));
    std::filesystem::remove(swap_path());
    std::filesystem::create_directory(swap_path());  // the swap file's name cannot be written
    // EISDIR is reported as WriteFailed, not DiskFull, and its text names the swap file that could
    // not be written.
    EXPECT_EQ(messages_of_failed_read(file, OutcomeCode::WriteFailed), Messages{swap_failure_text(EISDIR)});
    EXPECT_EQ(record_text(song), record_before);
    EXPECT_NE(swap_failure_text(EISDIR).find("SAMPFILE.$$$"), std::string::npos) << "the file that failed";
}

// A link, or a second name, under the swap file's name is replaced by a
// file of the program's own: the bytes never go through it to another file.
TEST_F(ModRead, TheSwapFileIsNeverWrittenThroughALinkOrASecondName) {
    const std::string file = write_fixture("foreign.mod", foreign_module());
    // The test runs once with a symbolic link and once with a hard link to precious.txt placed at
    // the swap path.
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "a second name" : "a link");
        // precious.txt is rewritten on each pass, so each pass checks its own link.
        write_file(path("precious.txt"), "precious");
        std::filesystem::remove(swap_path());
        if (hard) std::filesystem::create_hard_link(path("precious.txt"), swap_path());
        else std::filesystem::create_symlink(path("precious.txt"), swap_path());
        ASSERT_TRUE(read_module(file, song));
        // precious.txt keeps its eight bytes, and the swap path ends as a plain file with a single
        // link that holds the module's sample bytes.
        EXPECT_EQ(file_bytes(path("precious.txt")), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
        EXPECT_FALSE(std::filesystem::is_symlink(swap_path()));
        EXPECT_EQ(std::filesystem::hard_link_count(swap_path()), 1u);
        EXPECT_EQ(swap_bytes().size(), foreign_module().bytes.size() - HEADER - 2 * PATTERN);
    }
}

// A file one byte short of DATA_AREA_TAIL_BYTES is refused as BadData and leaves the area alone,
// so the key stays 3. A file of exactly that many bytes, all 7, is read and sets the key signature
// byte to 7.
TEST_F(ModRead, DataAreaFileTooShortShowsTheMessageAndKeepsTheArea) {
    std::string file = path("short.mod");
    write_bytes(file, std::vector<uint8_t>(DATA_AREA_TAIL_BYTES - 1, 7));
    DataArea area;
    area.key_signature_byte = 3;
    const Outcome refused = read_data_area(file, area);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.code, OutcomeCode::BadData);
    EXPECT_EQ(refused.messages, Messages{"Error Reading Module: its data area is cut short"});
    EXPECT_EQ(area.key_signature_byte, 3);

    write_bytes(file, std::vector<uint8_t>(DATA_AREA_TAIL_BYTES, 7));
    fresh_screen();
    EXPECT_TRUE(read_data_area(file, area)) << "exactly the tail is enough";
    EXPECT_EQ(area.key_signature_byte, 7);
}

}  // namespace

// The module the benchmarks time, at every limit of the format: the player
// takes it whole, and every one of its sample bytes reaches the swap file.
TEST_F(ModRead, TheModuleAtTheFormatsLimitsIsReadWhole) {
    // The file must consist of the header, LIMITS_PATTERNS patterns and 31 samples of
    // MOD_MAX_SAMPLE_BYTES each, with nothing after them.
    const std::vector<uint8_t> bytes = limits_module_bytes();
    const size_t samples_at = HEADER + LIMITS_PATTERNS * PATTERN;
    ASSERT_EQ(bytes.size(), samples_at + size_t(SAMPLE_COUNT) * MOD_MAX_SAMPLE_BYTES);

    // libopenmpt must open it and report 31 samples, every pattern, the full order list and four
    // channels before our reader is compared with it.
    openmpt_module* player = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(openmpt_module_get_num_samples(player), SAMPLE_COUNT);
    EXPECT_EQ(openmpt_module_get_num_patterns(player), LIMITS_PATTERNS);
    EXPECT_EQ(openmpt_module_get_num_orders(player), MOD_MAX_SONG_LENGTH);
    EXPECT_EQ(openmpt_module_get_num_channels(player), MOD_CHANNELS);
    openmpt_module_destroy(player);

    write_bytes(path("limits.mod"), bytes);
    ASSERT_TRUE(read_module(path("limits.mod"), song));
    // Every sample keeps the maximum length, and the highest pattern is LIMITS_PATTERNS - 1
    // because patterns are counted from 0.
    for (int s = 1; s <= SAMPLE_COUNT; ++s) EXPECT_EQ(song.samples[s].length, MOD_MAX_SAMPLE_BYTES) << s;
    EXPECT_EQ(song.song_length, MOD_MAX_SONG_LENGTH);
    EXPECT_EQ(song.highest_pattern, LIMITS_PATTERNS - 1);
    // EXPECT_TRUE on == reports only the message on failure, not the two large vectors that
    // EXPECT_EQ would print.
    EXPECT_TRUE(swap_bytes() == std::vector<uint8_t>(bytes.begin() + long(samples_at), bytes.end()))
        << "the swap file holds the module's sample bytes exactly";
}
