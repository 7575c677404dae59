// Load without a screen: this target links the model and the file formats
// alone (no toolkit, no back end), so everything here runs as --export and
// the fuzz target run it. Modules come from memory as well as from files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "score/track_storage.h"
#include "support/mod_test_support.h"
#include "support/scratch_dir.h"

using namespace mod_fixture;

namespace {

// A cell of sample 31 (high nibble in byte 0, low in byte 2), period 214.
void sample_31_note(RawModule& m, int pattern, int row) { m.cell(pattern, row, 2, 0x10, 0xD6, 0xF0, 0x00); }

// One pattern, a note of sample 1 on track 1 and one of sample 31 on track 3.
RawModule module_with_sample_31(uint8_t song_length = 1) {
    // song_length becomes the module's length in positions; the 70-position case below relies on
    // it to pass the limit.
    RawModule m(song_length, 1);
    m.sample(1, "lead", 4);
    m.sample(31, "last", 2);
    // Byte 0's low nibble and byte 1 give period 0x1AC = 428, and byte 2's high nibble 1 is the
    // sample's low nibble, so sample 1.
    m.cell(0, 0, 0, 0x01, 0xAC, 0x10, 0x00);  // sample 1, 428
    // Row 5 of track 3 (channel index 2) holds the only note that uses sample 31.
    sample_31_note(m, 0, 5);
    m.append(pattern_bytes(8 + 4 + 80, 7));  // the sample bytes, and enough to pass the smallest size
    return m;
}

// Each test starts from default config, a swap directory inside its own scratch directory, an
// empty store and a fresh song.
class HeadlessLoad : public ::testing::Test {
protected:
    ScratchDir dir;
    std::unique_ptr<SongRecord> song = std::make_unique<SongRecord>();
    std::unique_ptr<ScoreStore> score = std::make_unique<ScoreStore>();

    void SetUp() override {
        config_defaults(g_config);
        set_config_text(g_config.swap_dir, dir.path);
        set_track_swap_dir(dir.path);
        // A fatal failure here makes gtest skip the test body; TearDown still runs.
        ASSERT_TRUE(init_store(*score).messages.empty());
        init_song(*song);
    }
    void TearDown() override {
        release_store(*score);
        clear_song(*song);
    }

    // Uses sharps read as sharps and every optimisation on, and closes the input before the
    // outcome is returned, whatever the result.
    LoadOutcome load_from_memory(const RawModule& m, const Sample31Question& ask = keep_sample_31) {
        ModuleInput input = module_input_from_memory(m.bytes.data(), m.bytes.size());
        LoadOutcome out = load_module(input, *song, *score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, ask);
        close_module_input(input);
        return out;
    }
    // Slots are 1-based and next_index[track] is the first unused one, so a track without notes
    // gives an empty vector.
    std::vector<NoteRecord> records_of(int track) {
        const TrackBuffer& records = track_records(*score, track);
        std::vector<NoteRecord> out;
        for (int i = 1; i < score->next_index[track]; ++i) out.push_back(records.slot(i));
        return out;
    }
    // (period, value, sample) of every record of every track, to compare loads.
    std::string tracks_text() {
        // Every track ends with '|', so two loads compare equal only when each track holds the
        // same records in the same order.
        std::string s;
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            for (const NoteRecord& r : records_of(t))
                s += std::to_string(r.period) + "/" + std::to_string(r.value_code) + "/" + std::to_string(r.sample) +
                     "/" + std::to_string(r.effect_word) + " ";
            s += "|";
        }
        return s;
    }
    int records_with_sample(uint8_t sample) {
        int n = 0;
        for (int t = 1; t <= TRACK_COUNT; ++t)
            for (const NoteRecord& r : records_of(t)) n += r.sample == sample;
        return n;
    }
};

TEST_F(HeadlessLoad, AModuleInMemoryLoadsAsTheSameFileOnDisk) {
    const RawModule m = module_with_sample_31();
    const LoadOutcome from_memory = load_from_memory(m);
    ASSERT_EQ(from_memory.result, LoadResult::Loaded);
    EXPECT_TRUE(from_memory.messages.empty());
    EXPECT_EQ(song->samples[1].name, "lead");
    EXPECT_TRUE(song->module_path.empty()) << "bytes in memory have no path";
    const std::string memory_tracks = tracks_text();
    // The note written at row 0 of track 1 with period 428 comes back as that track's first
    // record.
    ASSERT_EQ(records_of(1).front().period, 428);

    const std::string file = dir.path + "/same.mod";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load_module opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(m.bytes.data()), std::streamsize(m.bytes.size()));
    const LoadOutcome from_file =
        load_module(file, *song, *score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    ASSERT_EQ(from_file.result, LoadResult::Loaded);
    EXPECT_EQ(song->module_path, file);
    // Equal text also shows the second load replaced the first load's records instead of adding to
    // them.
    EXPECT_EQ(tracks_text(), memory_tracks);
}

TEST_F(HeadlessLoad, TheSample31QuestionComesAfterTheMessagesBeforeIt) {
    struct Case {
        const char* what;
        uint8_t song_length;
        uint8_t answer;
        Messages said_before;
    };
    const Case cases[] = {
        {"one position, notes handed to sample 5", 1, 5, {}},
        {"seventy positions: the warning first", 70, 9, {TOO_MANY_POSITIONS_MESSAGE}},
        {"the headless answer keeps 31", 1, SAMPLE_COUNT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        Messages heard;
        // The question receives the messages said so far and answers with the sample number that
        // takes sample 31's notes.
        const LoadOutcome out = load_from_memory(module_with_sample_31(c.song_length), [&](const Messages& said) {
            ++asked;
            heard = said;
            return c.answer;
        });
        ASSERT_EQ(out.result, LoadResult::Loaded);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(heard, c.said_before);
        EXPECT_EQ(out.messages, c.said_before) << "nothing is said after the question";
        // Each kept position brings one sample-31 note; a length of 70 is expected to be cut to
        // 64, giving 64 records.
        const int positions = c.song_length > 64 ? 64 : c.song_length;
        EXPECT_EQ(records_with_sample(c.answer), positions);
        // When the answer is SAMPLE_COUNT the notes stay on sample 31, so this check would
        // contradict the one above.
        if (c.answer != SAMPLE_COUNT) {
            EXPECT_EQ(records_with_sample(SAMPLE_COUNT), 0);
        }
    }
}

TEST_F(HeadlessLoad, RefusedAndBrokenInputsSayWhyAndNeverAsk) {
    // A first successful load gives the refused inputs something to leave untouched.
    ASSERT_EQ(load_from_memory(module_with_sample_31()).result, LoadResult::Loaded);
    const std::string loaded_tracks = tracks_text();

    RawModule short_file(1, 1);  // 2,108 bytes: below the smallest module
    RawModule other_channels = module_with_sample_31();
    other_channels.signature("8CHN");
    const struct {
        RawModule module;
        const char* reason;
    } refused[] = {{short_file, "too short"},
                   {other_channels, "8 channels (DavaDez reads 4)"},
                   {RawModule(0, 2), "not a module"}};
    // Any call fails the test; the return value only satisfies the question's type.
    const auto never = [](const Messages&) -> uint8_t {
        ADD_FAILURE() << "asked about sample 31";
        return SAMPLE_COUNT;
    };
    for (const auto& c : refused) {
        const LoadOutcome out = load_from_memory(c.module, never);
        EXPECT_EQ(out.result, LoadResult::Refused);
        // Bytes in memory get the same reasons as a file.
        EXPECT_EQ(out.messages, Messages{std::string(READ_ERROR_MESSAGE) + ": " + c.reason});
        EXPECT_EQ(tracks_text(), loaded_tracks) << "a refused file changes nothing";
    }
    // RawModule(0, 0) is refused as well; its messages are not checked here.
    const LoadOutcome empty = load_from_memory(RawModule(0, 0), never);
    EXPECT_EQ(empty.result, LoadResult::Refused);

    const LoadOutcome absent = load_module(dir.path + "/absent.mod", *song, *score, READ_SHARPS_AS_SHARPS,
                                           OPTIMIZE_ALL, never);
    EXPECT_EQ(absent.result, LoadResult::Refused);
    // The message names the file without its directory.
    EXPECT_EQ(absent.messages, Messages{std::string(READ_ERROR_MESSAGE) + " absent.mod: there is no such file"});
}

TEST_F(HeadlessLoad, AnOwnModuleBringsBackItsKeyAndColours) {
    const LoadOutcome out = load_from_memory(own_module());
    ASSERT_EQ(out.result, LoadResult::Loaded);
    EXPECT_TRUE(out.messages.empty());
    // The load is expected to put the module's key of two flats and no sharps into the score.
    EXPECT_EQ(score->key_flats, 2);
    EXPECT_EQ(score->key_sharps, 0);
    // Colours are expected to cycle through 16: sample 1 gets 0, sample 16 gets 15, sample 17 gets
    // 0 again.
    for (int s = 1; s <= SCORE_SAMPLES; ++s) EXPECT_EQ(score->sample_colour[s], (s - 1) % 16) << "sample " << s;
}

}  // namespace
