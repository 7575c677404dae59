// The sample swap file walks: replace, remove and extract one sample's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/mod_file_test_support.h"
#include "module/mod_format.h"
#include "samples/sample_bank.h"

using namespace mod_fixture;

namespace {

using Bytes = std::vector<uint8_t>;

// Concatenates the parts in the order given.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class SampleBank : public SwapDirTest {
protected:
    // Samples 1, 3 and 5 hold data, 2 and 4 none; three bytes past sample 30
    // are left over from a module of another program.
    const Bytes one = {1, 1, 1, 1};
    const Bytes three = {3, 3, 3, 3, 3, 3};
    const Bytes five = {5, 5};
    const Bytes left_over = {0xEE, 0xEE, 0xEE};

    void SetUp() override {
        SwapDirTest::SetUp();
        set_sample(1, "one", one.size());
        set_sample(3, "three", three.size());
        set_sample(5, "five", five.size());
        // Sample 3 gets a nonzero fine tune and loop, so the tests can see whether a replace
        // resets them.
        song.samples[3].fine_tune = -2;
        song.samples[3].loop_length = 4;
        // The layout follows sample order and empty samples take no bytes. Bytes 0-3 are sample 1,
        // 4-9 are sample 3, 10-11 are sample 5, and 12-14 are the left-overs.
        set_swap_bytes(join({one, three, five, left_over}));
    }
    // Volume 50 differs from the 64 a replaced sample gets, so that reset is visible.
    void set_sample(int k, const std::string& name, size_t length) {
        song.samples[k].name = name;
        song.samples[k].length = uint32_t(length);
        song.samples[k].volume = 50;
    }
    // Writes the bytes under the scratch directory and returns the path, ready to pass as a sample
    // source.
    std::string source(const std::string& name, const Bytes& bytes) {
        write_bytes(path(name), bytes);
        return path(name);
    }
    std::string table_text() const { return samples_text(song.samples); }
    // Flattens samples 1 to SAMPLE_COUNT into one string, skipping entry 0. Each sample
    // contributes its name, length, fine tune, volume and loop fields. A whole table then compares
    // in a single EXPECT_EQ, and any difference prints readably.
    static std::string samples_text(const std::array<SampleInfo, SAMPLE_COUNT + 1>& samples) {
        std::string t;
        for (int i = 1; i <= SAMPLE_COUNT; ++i) {
            const SampleInfo& s = samples[i];
            t += s.name + ":" + std::to_string(s.length) + ":" + std::to_string(s.fine_tune) + ":" +
                 std::to_string(s.volume) + ":" + std::to_string(s.loop_start) + ":" + std::to_string(s.loop_length) + ";";
        }
        return t;
    }
};

// Sample 2 holds no bytes, so its new data goes between sample 1's bytes and sample 3's, and the
// left-overs past the last sample are not kept. The new sample gets volume 64 with fine tune and
// loop cleared, and no scratch file remains.
TEST_F(SampleBank, ReplacingAnEmptySampleInsertsItsDataInPlace) {
    SampleLoad load;
    ASSERT_TRUE(replace_sample_data(song, 2, source("two.sam", {2, 2}), load));
    EXPECT_EQ(load.length, 2u);
    EXPECT_FALSE(load.cut);
    EXPECT_EQ(swap_bytes(), join({one, {2, 2}, three, five})) << "the left-overs go";
    const SampleInfo& s = song.samples[2];
    EXPECT_EQ(s.name, "two.sam") << "the scratch path is longer than a name";
    EXPECT_EQ(s.length, 2u);
    EXPECT_EQ(s.volume, 64);
    EXPECT_EQ(s.fine_tune, 0);
    EXPECT_EQ(s.loop_start, 0u);
    EXPECT_EQ(s.loop_length, 0u);
    EXPECT_EQ(song.samples[3].name, "three");
    EXPECT_FALSE(std::filesystem::exists(path(SAMPLE_SCRATCH_FILE)));
}

TEST_F(SampleBank, ReplacingASampleDropsItsOldBytes) {
    SampleLoad load;
    ASSERT_TRUE(replace_sample_data(song, 3, source("new.sam", {7, 8, 9, 10}), load));
    // The four new bytes take the place of sample 3's six. The file therefore shrinks by two
    // bytes, and the left-overs are gone as well.
    EXPECT_EQ(swap_bytes(), join({one, {7, 8, 9, 10}, five}));
    EXPECT_EQ(song.samples[3].length, 4u);
    EXPECT_EQ(song.samples[3].fine_tune, 0);
    EXPECT_EQ(song.samples[3].loop_length, 0u);
    EXPECT_EQ(song.samples[3].volume, 64);
}

// Lengths round up to an even count, so 5 source bytes become 6 with a zero pad byte. Anything
// over MOD_MAX_SAMPLE_BYTES is cut to that size and reported as cut. MOD_MAX_SAMPLE_BYTES - 1 also
// rounds up to the maximum without being reported as cut.
TEST_F(SampleBank, SourceLengthsAreHeldToWholeWordsAndOneModuleSample) {
    struct Case {
        size_t source_bytes;
        uint32_t length;
        bool cut;
    };
    const Case cases[] = {
        {0, 0, false},
        {5, 6, false},
        {MOD_MAX_SAMPLE_BYTES - 1, MOD_MAX_SAMPLE_BYTES, false},
        {MOD_MAX_SAMPLE_BYTES, MOD_MAX_SAMPLE_BYTES, false},
        {MOD_MAX_SAMPLE_BYTES + 1, MOD_MAX_SAMPLE_BYTES, true},
        {200000, MOD_MAX_SAMPLE_BYTES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source_bytes);
        // Each case starts from the same table and swap file, with sample 4 empty and no
        // left-overs. Its data must land between sample 3's bytes and sample 5's.
        set_sample(4, "", 0);
        set_swap_bytes(join({one, three, five}));
        Bytes data = pattern_bytes(c.source_bytes, 11);
        SampleLoad load;
        ASSERT_TRUE(replace_sample_data(song, 4, source("src.sam", data), load));
        EXPECT_EQ(load.length, c.length);
        EXPECT_EQ(load.cut, c.cut);
        EXPECT_EQ(song.samples[4].length, c.length);
        EXPECT_EQ(song.samples[4].volume, 64);
        EXPECT_FALSE(song.samples[4].name.empty()) << "even an empty file names the sample";
        Bytes expected(data.begin(), data.begin() + std::min<size_t>(data.size(), c.length));
        expected.resize(c.length, 0);  // the padding byte is a zero
        EXPECT_EQ(swap_bytes(), join({one, three, expected, five}));
    }
}

// A path that fits in 22 bytes is kept whole. Otherwise the file's own name is used, cut to 22
// bytes. A two-byte letter starting at byte 22 would cross the limit, so it is dropped and 21
// bytes remain. The same letter at bytes 21-22 fits and is kept.
TEST_F(SampleBank, NameIsThePathOrTheFilesOwnNameCut) {
    EXPECT_EQ(sample_name_for_path("/s/kick.sam"), "/s/kick.sam");
    EXPECT_EQ(sample_name_for_path("/a/b/c/d/e/f/g/h/snare.sam"), "snare.sam");
    EXPECT_EQ(sample_name_for_path("/samples/a very long sample file name.sam"), "a very long sample fil");
    EXPECT_EQ(sample_name_for_path(std::string(22, 'x')), std::string(22, 'x'));
    // A two-byte letter across the 22-byte line goes whole, not in half.
    EXPECT_EQ(sample_name_for_path("/samples/" + std::string(21, 'a') + "\xC3\xA9.sam"), std::string(21, 'a'));
    EXPECT_EQ(sample_name_for_path("/samples/" + std::string(20, 'a') + "\xC3\xA9.sam"),
              std::string(20, 'a') + "\xC3\xA9");
}

// expected is the table with only sample 3 reset to a default SampleInfo. The left-overs also
// disappear from the file. Removing sample 2, which holds no bytes, must then change neither the
// file nor the table.
TEST_F(SampleBank, RemovingShortensTheFileByExactlyThatSample) {
    auto expected = song.samples;
    expected[3] = SampleInfo{};
    ASSERT_TRUE(remove_sample_data(song, 3));
    EXPECT_EQ(swap_bytes(), join({one, five}));
    EXPECT_EQ(table_text(), samples_text(expected)) << "only sample 3 is cleared";

    ASSERT_TRUE(remove_sample_data(song, 2));  // nothing there: the same bytes
    EXPECT_EQ(swap_bytes(), join({one, five}));
    EXPECT_EQ(table_text(), samples_text(expected));
}

// The sample's bytes are written with no header. An empty sample still creates an empty file. The
// swap file, left-overs included, is left exactly as it was.
TEST_F(SampleBank, ExtractWritesTheBareBytes) {
    ASSERT_TRUE(extract_sample_data(song, 3, path("out.sam")));
    EXPECT_EQ(file_bytes(path("out.sam")), three);
    ASSERT_TRUE(extract_sample_data(song, 5, path("out.sam")));
    EXPECT_EQ(file_bytes(path("out.sam")), five) << "an existing file is replaced";
    ASSERT_TRUE(extract_sample_data(song, 2, path("empty.sam")));
    ASSERT_TRUE(std::filesystem::exists(path("empty.sam")));
    EXPECT_EQ(std::filesystem::file_size(path("empty.sam")), 0u);
    EXPECT_EQ(swap_bytes(), join({one, three, five, left_over})) << "extracting reads only";
}

// After every failed call, the swap file, the table and target.sam's old contents must be
// unchanged, and no scratch file may remain.
TEST_F(SampleBank, FailedWalksLeaveTheSwapFileAndTheTable) {
    const Bytes swap_before = swap_bytes();
    const std::string table_before = table_text();
    write_bytes(path("target.sam"), {'o', 'l', 'd'});
    auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(swap_bytes(), swap_before);
        EXPECT_EQ(table_text(), table_before);
        EXPECT_EQ(file_bytes(path("target.sam")), (Bytes{'o', 'l', 'd'}));
        EXPECT_FALSE(std::filesystem::exists(path(SAMPLE_SCRATCH_FILE)));
    };
    SampleLoad load;

    EXPECT_FALSE(replace_sample_data(song, 2, path("absent.sam"), load));
    unchanged("missing source");
    // Sample numbers 0 and 31 lie outside 1..30 and are refused by all three walks.
    for (int k : {0, 31}) {
        EXPECT_FALSE(replace_sample_data(song, k, source("ok.sam", {1, 2}), load));
        EXPECT_FALSE(remove_sample_data(song, k));
        EXPECT_FALSE(extract_sample_data(song, k, path("target.sam")));
        unchanged("sample outside 1..30");
    }

    // The table claims more than the swap file holds.
    song.samples[5].length = 40;
    const std::string claiming = table_text();
    // All three walks are refused while sample 5 claims more bytes than exist, even those on
    // samples 1 and 2 that lie before it. The false length stays in the table until the test puts
    // it back.
    EXPECT_FALSE(replace_sample_data(song, 2, source("ok.sam", {1, 2}), load));
    EXPECT_FALSE(remove_sample_data(song, 1));
    EXPECT_FALSE(extract_sample_data(song, 5, path("target.sam")));
    EXPECT_EQ(table_text(), claiming);
    song.samples[5].length = five.size();
    unchanged("short swap file");

    // A full disk half-way through the new file.
    const std::string huge = source("huge.sam", pattern_bytes(120000, 1));
    {
        // The 120000-byte source cannot be written under a 100000-byte size limit, so the replace
        // fails part-way. The swap file must still be whole afterwards.
        FileSizeLimit disk_full(100000);
        EXPECT_FALSE(replace_sample_data(song, 2, huge, load));
    }
    unchanged("full disk");
    {
        FileSizeLimit disk_full(2);
        // Sample 3 has six bytes, more than a two-byte limit allows, so target.sam must keep its
        // old bytes.
        EXPECT_FALSE(extract_sample_data(song, 3, path("target.sam")));
    }
    unchanged("full disk on extract");

    // The swap directory gone.
    set_config_text(g_config.swap_dir, path("vanished"));
    // With the swap directory pointing at a missing path, every walk fails. The directory is put
    // back to `here` before the final check.
    EXPECT_FALSE(replace_sample_data(song, 2, source("ok.sam", {1, 2}), load));
    EXPECT_FALSE(remove_sample_data(song, 1));
    EXPECT_FALSE(extract_sample_data(song, 1, path("target.sam")));
    set_config_text(g_config.swap_dir, here);
    unchanged("vanished swap directory");
}

}  // namespace

// The score reading's first bytes of each sample come from where the sample
// lies in the swap file (or in the song's own sample data file), cut to the
// count asked for; a swap file shorter than the table says gives what is there.
TEST_F(SampleBank, SampleHeadsComeFromEachSamplesPlace) {
    using Heads = std::vector<std::vector<int8_t>>;
    // Keeps entries 1 to 5 of the heads, skipping entry 0.
    const auto heads_of = [](const SampleHeads& h) { return Heads(h.begin() + 1, h.begin() + 6); };
    const auto bytes = [](const Bytes& b) { return std::vector<int8_t>(b.begin(), b.end()); };
    EXPECT_EQ(heads_of(read_sample_heads(song)), (Heads{bytes(one), {}, bytes(three), {}, bytes(five)}));
    // A count of 3 cuts each head to at most three bytes. Sample 5 has only two bytes to give.
    EXPECT_EQ(heads_of(read_sample_heads(song, 3)), (Heads{{1, 1, 1}, {}, {3, 3, 3}, {}, {5, 5}}));

    // The swap file now ends one byte into sample 5, which gets just that byte.
    set_swap_bytes(join({one, three, {5}}));  // cut short inside sample 5
    EXPECT_EQ(heads_of(read_sample_heads(song)), (Heads{bytes(one), {}, bytes(three), {}, {5}}));

    // Once sample_data_file is set, heads come from that file instead of the swap file. Its first
    // four bytes read as signed bytes, so 0xFF becomes -1.
    song.sample_data_file = source("preview.$$$", join({{0xFF, 1, 0xFF, 1}, three, five}));
    EXPECT_EQ(heads_of(read_sample_heads(song)), (Heads{{-1, 1, -1, 1}, {}, bytes(three), {}, bytes(five)}));
    // Four bytes, three sign changes: one and a half waves in four bytes at period 428.
    EXPECT_DOUBLE_EQ(heard_brightness(song)[1], 1.5 / 4 * (3546895.0 / 428));
    // Sample 3's bytes all share one sign, so there is no crossing and the brightness is zero.
    // Sample 2 has no bytes at all.
    EXPECT_EQ(heard_brightness(song)[3], 0.0) << "no crossing";
    EXPECT_EQ(heard_brightness(song)[2], 0.0) << "no bytes";

    song.sample_data_file = path("absent.$$$");
    // An absent data file gives five empty heads rather than a failure.
    EXPECT_EQ(heads_of(read_sample_heads(song)), Heads(5));
}
