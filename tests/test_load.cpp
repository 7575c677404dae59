// Load as a whole: refused files touch nothing, the 64-position warning,
// and the modules this editor saves coming back as they were.
#include <gtest/gtest.h>

#include <cerrno>

#include "module/export.h"
#include "app/file_commands.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "platform/files.h"
#include "support/module_test_support.h"
#include "support/mod_file_test_support.h"
#include "../tools/limits_mod.h"

using namespace module_test;

namespace {

// Runs whole-module loads through load_and_show against scripted message boxes and checks three
// outcomes. A refused or failing load leaves the tracks, key, sample table, song name and swap
// files as they were, except that once old sample bytes are overwritten everything is emptied. A
// module with seventy positions warns and loads sixty-four. Modules, whether foreign or saved by
// save_module, come back to the same tracks and save to the same bytes. Each failing case runs
// twice: shows_message checks the message text, then load() queues one click to read whether the
// load reported success.
const uint16_t PERIOD_C = 428;
const uint16_t PERIOD_C_SHARP = 404;
const uint16_t PERIOD_E_FLAT = 360;  // D sharp / E flat

class Load : public ModuleTest {
protected:
    // Loads with a click on every message box ready; false when it waited
    // for more input than that.
    bool load(const std::string& file, int16_t sharps_as = READ_SHARPS_AS_SHARPS,
              int16_t optimize_up_to = OPTIMIZE_ALL, int messages = 0, bool* loaded = nullptr) {
        // Each call starts a fresh input script and then queues one CONTINUE click per expected
        // message box, so clicks left from an earlier call cannot answer this load's boxes.
        new_script();
        for (int i = 0; i < messages; ++i) click(CONTINUE);
        // *loaded is written only if load_and_show returns inside the body, so callers preset it
        // to the value their check rejects; a load that stalls for input can then not pass by
        // accident.
        return finishes([&] {
            const bool ok = (load_and_show(file, song, score, sharps_as, optimize_up_to) == LoadResult::Loaded);
            if (loaded != nullptr) *loaded = ok;
        });
    }

    // One track as compared after a load: its note records and the length score.track_length gives
    // it.
    struct Track {
        std::vector<NoteRecord> records;
        int16_t length;
    };
    // Index 0 holds track 1, because tracks are numbered from 1 to TRACK_COUNT.
    std::vector<Track> tracks() {
        std::vector<Track> out;
        for (int t = 1; t <= TRACK_COUNT; ++t) out.push_back({records_of(t), score.track_length[t]});
        return out;
    }
    // Only a's size is walked; both vectors come from tracks() and so hold TRACK_COUNT entries
    // each. Lengths and record counts are compared first, so the inner loop never indexes past the
    // end of b.
    static bool same_tracks(const std::vector<Track>& a, const std::vector<Track>& b) {
        for (size_t t = 0; t < a.size(); ++t) {
            if (a[t].length != b[t].length || a[t].records.size() != b[t].records.size()) return false;
            for (size_t i = 0; i < a[t].records.size(); ++i)
                if (!notation_test::same_record(a[t].records[i], b[t].records[i])) return false;
        }
        return true;
    }

    // A score worth saving: every kind of record, every track two patterns
    // long. (A module does not say where a track ends: after a shorter
    // track's last note the rows stay empty, so that note plays on, and
    // loads back longer.)
    void sample_score() {
        // Track 1 holds notes spelt flat and sharp, notes and rests with non-zero effect words,
        // and rests of every value; the eleven records must add up to exactly two patterns.
        append(1, {{PERIOD_C, VALUE_QUARTER, 1, 0}, {0, REST_QUARTER, 0, 0},
                   {PERIOD_E_FLAT, VALUE_HALF, 2, ACCIDENTAL_FLAT}, {PERIOD_C_SHARP, VALUE_WHOLE, 3, ACCIDENTAL_SHARP},
                   {PERIOD_C, VALUE_32ND, 1, 0x0C20}, {0, REST_16TH, 1, 0}, {0, REST_EIGHTH, 0, 0x0A01},
                   {0, REST_WHOLE, 0, 0}, {0, REST_HALF, 0, 0}, {0, REST_QUARTER, 0, 0}, {0, REST_32ND, 0, 0}});
        // Track 2 places its one note after two whole rests, so the note sits inside the first
        // pattern and not on its first row.
        append(2, {{0, REST_WHOLE, 0, 0}, {0, REST_WHOLE, 0, 0}, {PERIOD_C_SHARP, VALUE_EIGHTH, 4, 0x1F06},
                   {0, REST_WHOLE, 0, 0}, {0, REST_HALF, 0, 0}, {0, REST_QUARTER, 0, 0}, {0, REST_EIGHTH, 0, 0}});
        // Four whole notes at PERIOD_C, PERIOD_C - 1, PERIOD_C - 2 and PERIOD_C - 3, so
        // neighbouring notes never share a period.
        for (int i = 0; i < 4; ++i) append(3, {{uint16_t(PERIOD_C - i), VALUE_WHOLE, 5, 0}});
        // Track 4 puts two sixteenths on sample 30, each with an effect word, ahead of rests that
        // fill it out.
        append(4, {{PERIOD_C, VALUE_16TH, 30, 0x0B00}, {PERIOD_C, VALUE_16TH, 30, 0x0812}, {0, REST_WHOLE, 0, 0},
                   {0, REST_WHOLE, 0, 0}, {0, REST_WHOLE, 0, 0}, {0, REST_HALF, 0, 0}, {0, REST_QUARTER, 0, 0},
                   {0, REST_EIGHTH, 0, 0}});
        // An ASSERT in a void helper returns only from sample_score. The test goes on, but the
        // failure stays recorded.
        for (int t = 1; t <= TRACK_COUNT; ++t) ASSERT_EQ(score.track_length[t], 2 * PATTERN_ROWS) << t;
    }
};

TEST_F(Load, ARefusedFileTouchesNothing) {
    ModBuilder truncated;
    truncated.song_length = 2;
    truncated.order[1] = 3;        // names four patterns, holds one
    // Kept as a string so that one case can use it whole and another only its first 1000 bytes;
    // both are expected to be reported as too short.
    const std::string truncated_bytes = truncated.bytes();
    ModBuilder six_channels;
    // A signature naming six channels; the message must give that count next to the 4 channels
    // that are read.
    six_channels.signature = "6CHN";
    const struct {
        const char* name;
        std::string contents;  // empty: no file at all
        const char* reason;    // what the message names
    } cases[] = {
        {"a text file", std::string(3000, 'x') + "\nhello\n", "too short"},
        {"a module whose patterns are cut off", truncated_bytes, "too short"},
        {"a module cut short of its header", truncated_bytes.substr(0, 1000), "too short"},
        {"a six-channel module", six_channels.bytes(), "6 channels (DavaDez reads 4)"},
        {"a missing file", "", "there is no such file"},
    };
    // The state a refused load must leave alone: every track, the key, one sample slot, the song
    // name, and both swap files on disk.
    sample_score();
    score.key_flats = 4;
    song.samples[2] = SampleInfo{"kept", 500, 3, 40, 2, 10};
    song.song_name = "before";
    write_file(sampfile(), "sample bytes that must stay");
    write_file(swap_file_path("TEMPMOD.$$$"), "a module being played");
    const std::vector<Track> before = tracks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path. The file is removed first so that the missing-file case, whose
        // contents are empty, finds nothing left by the case before it.
        const std::string file = path("refused.mod");
        std::filesystem::remove(file);
        if (!c.contents.empty()) write_file(file, c.contents);
        // First pass: the message must name this case's reason and the file.
        EXPECT_TRUE(notation_test::shows_message(read_error_text(c.reason, file), [&] {
            load_and_show(file, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL);
        }));
        bool loaded = true;
        // Second pass: one click answers the message, and loaded starts true so that a load
        // reporting success fails the next check.
        ASSERT_TRUE(load(file, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, 1, &loaded));
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(same_tracks(tracks(), before));
        EXPECT_EQ(score.key_flats, 4);
        EXPECT_EQ(song.samples[2].name, "kept");
        EXPECT_EQ(song.samples[2].length, 500);
        EXPECT_EQ(song.song_name, "before");
        // The bytes are compared exactly, so a swap file that was cut short, or that grew, fails
        // too.
        EXPECT_EQ(file_bytes(sampfile()), file_bytes_of_text("sample bytes that must stay"));
        EXPECT_EQ(file_bytes(swap_file_path("TEMPMOD.$$$")), file_bytes_of_text("a module being played"));
    }
}

// A swap directory that takes no more (a full disk, or a file size limit
// below the new samples) is told as such, and the score, its samples and
// every swap file stay as they were: room is made before the old sample
// bytes change.
TEST_F(Load, ASwapDirectoryThatTakesNoMoreKeepsTheScore) {
    ModBuilder mod;
    // A one-note module that would load if the swap writes succeeded.
    mod.cell(0, 1, 1) = Cell{PERIOD_C, 1, 0};
    write_file(path("good.mod"), mod.bytes());
    sample_score();
    // A sample of 16 bytes whose slot must keep its name and length when the load fails.
    song.samples[2] = SampleInfo{"kept", 16, 0, 64, 0, 2};
    write_file(sampfile(), "old sample bytes");
    write_file(swap_file_path("TEMPMOD.$$$"), "a module being played");
    const std::vector<Track> before = tracks();
    const struct {
        const char* what;
        int error;  // the failure the message names
        bool size_limit;  // else the disk is full
    } cases[] = {{"a full disk", ENOSPC, false}, {"a file size limit", EFBIG, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call sets up a fresh failure: either a FileSizeLimit of 64 that lasts as long as
        // the returned object, or an injected ENOSPC that stays on until inject_write_failure(0).
        // The comma expression injects and then yields a null pointer, so both branches have the
        // unique_ptr type.
        const auto fail = [&c] {
            return c.size_limit ? std::make_unique<FileSizeLimit>(64) : (inject_write_failure(ENOSPC), nullptr);
        };
        {
            // The block bounds the size limit to this one load, so it is gone before the second
            // pass sets up its own.
            auto limit = fail();
            EXPECT_TRUE(notation_test::shows_message(swap_failure_text(c.error), [&] {
                load_and_show(path("good.mod"), song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL);
            }));
        }
        bool loaded = true;
        {
            auto limit = fail();
            // The single queued click answers the failure message; loaded starts true, so a load
            // that claims success is caught.
            ASSERT_TRUE(load(path("good.mod"), READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, 1, &loaded));
        }
        // Turns off an injected failure before the checks read files and before the next case
        // starts.
        inject_write_failure(0);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(same_tracks(tracks(), before));
        EXPECT_EQ(song.samples[2].name, "kept");
        EXPECT_EQ(song.samples[2].length, 16u);
        EXPECT_EQ(file_bytes(sampfile()), file_bytes_of_text("old sample bytes"));
        EXPECT_EQ(file_bytes(swap_file_path("TEMPMOD.$$$")), file_bytes_of_text("a module being played"));
    }
    // Beyond matching swap_failure_text, the full-disk message must say so in plain words.
    EXPECT_NE(swap_failure_text(ENOSPC).find("Disk full"), std::string::npos);
}

// A disk that fills up after the first of the new sample bytes went in:
// the old ones are gone, so the score cannot stay either. Load says so and
// leaves an empty score, as when memory runs out.
TEST_F(Load, ASwapFileLostHalfwayEmptiesTheScore) {
    const std::vector<uint8_t> limits = limits_module_bytes();
    // The largest module the format allows, written to disk so load_and_show can read it.
    write_file(path("limits.mod"), std::string(limits.begin(), limits.end()));
    sample_score();
    song.song_name = "before";
    write_file(sampfile(), "old sample bytes");
    // Writes succeed for the first megabyte and then fail with ENOSPC, so the failure arrives
    // partway through, after old sample bytes were already replaced.
    inject_write_failure(ENOSPC, 1 << 20);  // a megabyte fits
    // The second argument false selects the message for a score that could not be kept, which must
    // carry the sentence checked just below.
    EXPECT_TRUE(notation_test::shows_message(swap_failure_text(ENOSPC, false), [&] {
        load_and_show(path("limits.mod"), song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL);
    }));
    inject_write_failure(0);
    EXPECT_NE(swap_failure_text(ENOSPC, false).find("The score was emptied."), std::string::npos);
    // Emptied means every track has length 0, the song name is empty and every sample slot has
    // length 0.
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(score.track_length[t], 0) << t;
    EXPECT_EQ(song.song_name, "");
    for (int s = 1; s <= SAMPLE_COUNT; ++s) EXPECT_EQ(song.samples[s].length, 0u) << s;
    EXPECT_TRUE(file_bytes(sampfile()).empty()) << "no bytes the empty sample table does not claim";
}

TEST_F(Load, SeventyPositionsWarnAndLoadSixtyFour) {
    ModBuilder mod;
    // Seventy positions, six more than a score holds; the one note, at row 1 of channel 1, gives
    // each position a whole note followed by a whole rest.
    mod.song_length = 70;
    mod.cell(0, 1, 1) = Cell{PERIOD_C, 1, 0};
    write_file(path("long.mod"), mod.bytes());
    EXPECT_TRUE(notation_test::shows_message(TOO_MANY_POSITIONS_MESSAGE, [&] {
        load_and_show(path("long.mod"), song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL);
    }));
    // One click answers the too-many-positions warning and the load goes on.
    ASSERT_TRUE(load(path("long.mod"), READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, 1));
    // Sixty-four positions fill each track to MAX_TRACK_UNITS.
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(score.track_length[t], MAX_TRACK_UNITS);
    const std::vector<NoteRecord> one = records_of(1);
    // 64 positions × 2 records = 128, so the last pair, at indexes 126 and 127, is position 64's
    // and nothing from positions 65 to 70 follows.
    ASSERT_EQ(one.size(), 64u * 2) << "each position: a whole note and a whole rest";
    EXPECT_EQ(one[126].value_code, VALUE_WHOLE);
    EXPECT_EQ(one[127].value_code, REST_WHOLE);
}

// The sample swap file after Load holds the module's sample bytes exactly,
// whatever the file held before: more (the largest module the format allows
// before a small one), less, or the same module again.
TEST_F(Load, TheSampleSwapFileHoldsExactlyTheLoadedModulesSampleBytes) {
    const std::vector<uint8_t> limits = limits_module_bytes();
    write_file(path("limits.mod"), std::string(limits.begin(), limits.end()));
    // The limits module's sample bytes are everything after its header and its LIMITS_PATTERNS
    // patterns.
    const std::vector<uint8_t> limits_samples(limits.begin() + long(MOD_HEADER_BYTES + LIMITS_PATTERNS * MOD_PATTERN_BYTES),
                                              limits.end());
    ModBuilder small;
    small.cell(0, 1, 1) = Cell{PERIOD_C, 1, 0};
    // Five words make sample 3 ten bytes long.
    small.sample_words[3] = 5;
    const std::string small_bytes = small.bytes();
    write_file(path("small.mod"), small_bytes);
    // small's sample bytes are its last 138: the 128 bytes of sample 1 that the builder gives by
    // default (the foreign-module test reads sample 1 as 128 long as well) plus the 10 bytes of
    // sample 3.
    const std::vector<uint8_t> small_samples(small_bytes.end() - (128 + 10), small_bytes.end());
    const struct {
        const char* file;
        int messages;  // the limits module has more positions than a score holds
        // A reference, bound to the two vectors above, which outlive the loop.
        const std::vector<uint8_t>& samples;
    } loads[] = {{"limits.mod", 1, limits_samples}, {"small.mod", 0, small_samples},
                 {"limits.mod", 1, limits_samples}, {"limits.mod", 1, limits_samples}};
    // Filler that every load in the sequence must replace; the small module's 138 bytes are fewer,
    // so a left-over tail would show.
    write_file(sampfile(), std::string(300, 'x'));
    for (const auto& l : loads) {
        SCOPED_TRACE(l.file);
        bool loaded = false;
        // The limits module always shows the positions warning, so it gets one click and the small
        // module none.
        ASSERT_TRUE(load(path(l.file), READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, l.messages, &loaded));
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(file_bytes(sampfile()) == l.samples);
        // The scratch file may be missing, or it may exist empty; what must not remain is a
        // scratch file holding bytes.
        EXPECT_FALSE(std::filesystem::exists(swap_file_path("TEMPSAMP.$$$")) &&
                     !file_bytes(swap_file_path("TEMPSAMP.$$$")).empty())
            << "the scratch file holds nothing after Load";
    }
    // The last load was the limits module: sample 31 is at the format's maximum and every track is
    // full.
    EXPECT_EQ(song.samples[31].length, MOD_MAX_SAMPLE_BYTES);
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(score.track_length[t], MAX_TRACK_UNITS);
}

TEST_F(Load, ForeignModulesLoadWithTheChosenSettingsAndLeaveNoBlocks) {
    ModBuilder mod;
    // A C sharp at row 1 and a C at row 17 of channel 1, on samples 1 and 2; eight words make
    // sample 2 sixteen bytes.
    mod.cell(0, 1, 1) = Cell{PERIOD_C_SHARP, 1, 0};
    mod.cell(0, 17, 1) = Cell{PERIOD_C, 2, 0};
    mod.sample_words[2] = 8;
    write_file(path("foreign.mod"), mod.bytes());
    // Two sharps set beforehand, which a foreign module must not change.
    score.key_sharps = 2;
    // Sharps are read as flats, with optimisation up to setting 4.
    ASSERT_TRUE(load(path("foreign.mod"), READ_SHARPS_AS_FLATS, 4));
    const std::vector<NoteRecord> one = records_of(1);
    // The sixteen rows before the next note come back as a quarter note and a quarter rest rather
    // than as one longer value.
    EXPECT_TRUE(notation_test::same_record(one[0], {PERIOD_C_SHARP, VALUE_QUARTER, 1, ACCIDENTAL_FLAT}))
        << "up to 1/8: eighths merge into quarters, no further";
    EXPECT_EQ(one[1].value_code, REST_QUARTER);
    EXPECT_EQ(one[2].period, PERIOD_C);
    EXPECT_EQ(score.key_sharps, 2) << "a foreign module leaves the key";
    // A one-position module, sample 1 at 128 bytes and sample 2 at 16.
    EXPECT_EQ(song.song_length, 1);
    EXPECT_EQ(song.samples[1].length, 128);
    EXPECT_EQ(song.samples[2].length, 16);
    // Every pattern slot must be null after the load.
    for (const auto& b : song.patterns) EXPECT_EQ(b, nullptr);
    // 128 + 16 = 144: the swap file holds the two samples' bytes and nothing else.
    EXPECT_EQ(file_bytes(sampfile()).size(), 144u);
}

TEST_F(Load, AnOwnModuleComesBackAsItWasSaved) {
    sample_score();
    score.key_flats = 2;
    // Colours 1 to 15, then 0 for sample 16, and so on, so no two neighbouring samples share a
    // colour.
    for (int s = 1; s <= SCORE_SAMPLES; ++s) score.sample_colour[s] = uint8_t(s % 16);
    song.song_name = "own";
    const std::vector<Track> saved = tracks();
    ASSERT_TRUE(save_module(path("own.mod"), song, score, score.sample_colour));

    for (int16_t sharps_as : {READ_SHARPS_AS_SHARPS, READ_SHARPS_AS_FLATS}) {
        SCOPED_TRACE("read sharps as " + std::to_string(sharps_as));
        // The load must bring back what is wiped here: the tracks, two flats (one sharp is set so
        // that the loaded key has to clear it), and every colour.
        clear_all_tracks(score);
        score.key_flats = 0;
        score.key_sharps = 1;
        for (int s = 1; s <= SCORE_SAMPLES; ++s) score.sample_colour[s] = 0;
        // OPTIMIZE_NONE, so the loaded records cannot merge into values other than those saved.
        ASSERT_TRUE(load(path("own.mod"), sharps_as, OPTIMIZE_NONE));
        EXPECT_TRUE(same_tracks(tracks(), saved));
        EXPECT_EQ(score.key_flats, 2);
        EXPECT_EQ(score.key_sharps, 0);
        for (int s = 1; s <= SCORE_SAMPLES; ++s) EXPECT_EQ(score.sample_colour[s], s % 16) << "sample " << s;
        // The last sample slot is not a sample: it carries DATA_AREA_SAMPLE_NAME with length 0.
        EXPECT_EQ(song.samples[SAMPLE_COUNT].name, DATA_AREA_SAMPLE_NAME);
        EXPECT_EQ(song.samples[SAMPLE_COUNT].length, 0);
    }
    ASSERT_TRUE(save_module(path("again.mod"), song, score, score.sample_colour));
    // After both loads, a second save must match the first save byte for byte.
    EXPECT_EQ(file_bytes(path("again.mod")), file_bytes(path("own.mod"))) << "Save, Load, Save";
}

TEST_F(Load, AForeignModuleSavedAndLoadedAgainSavesTheSameBytes) {
    ModBuilder mod;
    // Three positions that play patterns 0, 1 and 0 again, stored as two patterns.
    mod.song_length = 3;
    mod.order[1] = 1;
    mod.order[2] = 0;
    mod.patterns.resize(2);
    // Every kind of row, on rows that fall on and off the merge pairs.
    const Cell kinds[] = {{PERIOD_C, 1, 0}, {PERIOD_C_SHARP, 2, 0x0C20}, {0, 0, 0x0A02}, {0, 3, 0},
                          {PERIOD_E_FLAT, 0, 0}, {0, 0, 0x0800}, {PERIOD_C, 4, 0x0800}, {0, 0, 0x0D00}};
    int k = 0;
    // Cells start at row 1 + c + p and step by 3 + (r·c) mod 7 while cycling through the eight
    // kinds. For pattern 0, channel 1 that gives rows 2, 7, 10, 16 and so on; other channels and
    // patterns fall on other rows.
    for (int p = 0; p < 2; ++p)
        for (int c = 1; c <= MOD_CHANNELS; ++c)
            for (int r = 1 + c + p; r <= PATTERN_ROWS; r += 3 + (r * c) % 7)
                mod.cell(p, r, c) = kinds[k++ % 8];
    // Samples 1 to 4 get 10, 20, 30 and 40 words.
    for (int s = 1; s <= 4; ++s) mod.sample_words[s] = uint16_t(10 * s);
    write_file(path("foreign.mod"), mod.bytes());

    ASSERT_TRUE(load(path("foreign.mod")));
    ASSERT_TRUE(save_module(path("first.mod"), song, score, score.sample_colour));
    const std::vector<uint8_t> first = file_bytes(path("first.mod"));
    // Position p of the saved file must match, cell by cell, the source pattern its order entry
    // names, so positions 0 and 2 both match pattern 0.
    for (int p = 0; p < 3; ++p)
        for (int r = 1; r <= PATTERN_ROWS; ++r)
            for (int c = 1; c <= MOD_CHANNELS; ++c)
                ASSERT_TRUE(file_cell(first, p, r, c) == mod.cell(mod.order[p], r, c))
                    << "position " << p << " row " << r << " channel " << c;
    ASSERT_TRUE(load(path("first.mod")));
    ASSERT_TRUE(save_module(path("second.mod"), song, score, score.sample_colour));
    // Loading the editor's own save and saving it again must give the same bytes as the first
    // save.
    EXPECT_EQ(file_bytes(path("second.mod")), first);
}

}  // namespace
