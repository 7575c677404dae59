// Track residency: the emulated extended-memory manager, the choice between
// extended memory and swap files, and the swap itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "editing/hilight.h"
#include "editing/undo.h"
#include "module/import.h"
#include "notation/navigation.h"

#include "platform/files.h"
#include "score/score_model.h"
#include "score/track_storage.h"
#include "score/xms.h"
#include "support/score_test_support.h"

namespace {

// The only message init_store is expected to give when the tracks go to swap files. Tests compare
// it exactly, so any change to the wording must be made here as well.
const char* const NO_XMS_TEXT = "Not enough free XMS, you must use swap files";
// This is the whole of what detect_extended_memory prints when no manager is emulated, trailing
// newline included.
const char* const NO_MANAGER_LINE = "You do not have Extended Memory!\n";

// --- the extended-memory layer -----------------------------------------------

class XmsLayer : public ::testing::Test {
protected:
    // Every test begins with an emulated manager holding 1000 KB. Detection runs again after the
    // setting so that the layer sees the new figures.
    void SetUp() override {
        xms_emulation_set(true, 1000);
        detect_extended_memory();
    }
    // Puts back the default emulation and detects again, so suites that run later do not inherit
    // the 1000 KB manager.
    void TearDown() override {
        xms_emulation_set(true, XMS_EMULATED_DEFAULT_KB);
        detect_extended_memory();
    }
};

TEST_F(XmsLayer, BlocksHoldWhatIsStoredAndGiveMemoryBack) {
    EXPECT_EQ(xms_free_total_kb(), 1000);
    uint16_t a = xms_allocate(40);
    uint16_t b = xms_allocate(40);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // Two 40 KB blocks leave 1000 - 80 = 920 KB. The test expects the rest to be free as one
    // piece.
    EXPECT_EQ(xms_free_total_kb(), 920);
    EXPECT_EQ(xms_largest_free_kb(), 920);

    std::vector<uint8_t> out(TRACK_IMAGE_BYTES), in(TRACK_IMAGE_BYTES);
    // The byte pattern changes from one offset to the next (offset 1 gives 38), so a shifted or
    // truncated copy would not compare equal.
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 31 + 7);
    xms_store(out.data(), a, TRACK_IMAGE_BYTES);
    EXPECT_EQ(xms_last_error, 0);
    // Zeros are stored into b after a was filled. When a is fetched afterwards it must still
    // match, which shows the two blocks do not overlap.
    xms_store(std::vector<uint8_t>(TRACK_IMAGE_BYTES, 0).data(), b, TRACK_IMAGE_BYTES);
    xms_fetch(a, in.data(), TRACK_IMAGE_BYTES);
    EXPECT_EQ(xms_last_error, 0);
    EXPECT_EQ(in, out);

    xms_release(a);
    xms_release(b);
    EXPECT_EQ(xms_free_total_kb(), 1000);
}

// Each refused call sets xms_last_error to its own code. Each expectation reads the code left by
// the call just before it.
TEST_F(XmsLayer, RefusedCallsLeaveTheirCode) {
    uint8_t buffer[4096] = {};
    uint16_t h = xms_allocate(1);
    ASSERT_NE(h, 0);
    // 2000 KB is more than the 999 KB left after the 1 KB block.
    EXPECT_EQ(xms_allocate(2000), 0);
    EXPECT_EQ(xms_last_error, XMS_ALL_ALLOCATED);
    // Only h is allocated in this test, so h + 5 is not a live handle.
    xms_release(uint16_t(h + 5));
    EXPECT_EQ(xms_last_error, XMS_INVALID_HANDLE);
    // Handle 0 is never returned by a successful allocation, so it serves as a bad destination.
    xms_store(buffer, 0, 2);
    EXPECT_EQ(xms_last_error, XMS_INVALID_DEST_HANDLE);
    xms_fetch(uint16_t(h + 5), buffer, 2);
    EXPECT_EQ(xms_last_error, XMS_INVALID_SOURCE_HANDLE);
    xms_store(buffer, h, 3);
    EXPECT_EQ(xms_last_error, XMS_INVALID_LENGTH) << "odd length";
    // The block is 1 KB, which is 1024 bytes, so a length of 1026 runs past its end.
    xms_fetch(h, buffer, 1024 + 2);
    EXPECT_EQ(xms_last_error, XMS_INVALID_LENGTH) << "longer than the block";
    // The return value is ignored. The call is made only to show that a successful call clears the
    // code left by a refused one.
    xms_free_total_kb();
    EXPECT_EQ(xms_last_error, 0) << "every call starts by clearing the code";
    xms_release(h);
    EXPECT_EQ(xms_last_error, 0);
}

TEST_F(XmsLayer, EveryHandleCanRunOut) {
    // With 60000 KB free, zero-KB blocks are taken until allocation fails. The failure therefore
    // comes from the handle limit, not from a lack of memory.
    xms_emulation_set(true, 60000);
    std::vector<uint16_t> handles;
    for (;;) {
        uint16_t h = xms_allocate(0);
        if (!h) break;
        handles.push_back(h);
    }
    EXPECT_EQ(xms_last_error, XMS_HANDLES_EXHAUSTED);
    EXPECT_GT(handles.size(), 4u);
}

TEST_F(XmsLayer, WithoutManagerNothingHappens) {
    // With no manager, detection prints the line and returns false. The queries report 0 and
    // allocation fails, yet no error code is left behind.
    xms_emulation_set(false, 1000);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(detect_extended_memory());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), NO_MANAGER_LINE);
    EXPECT_EQ(xms_free_total_kb(), 0);
    EXPECT_EQ(xms_largest_free_kb(), 0);
    EXPECT_EQ(xms_allocate(40), 0);
    EXPECT_EQ(xms_last_error, 0);
}

TEST_F(XmsLayer, DetectionIsSilentWithAManager) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(detect_extended_memory());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(XmsErrorText, KnownAndUnknownCodes) {
    const std::pair<uint8_t, const char*> cases[] = {
        {0x80, "Function no implemented"},
        {0x82, "A20 error occured"},
        {0x8E, "General driver errror"},
        {0x92, "DX is less than the ninimum of KB that program may use"},
        {0xA0, "All extended memory is allocated"},
        {0xA2, "Invalid handle"},
        {0xA7, "Invalid length"},
        {0xAD, "Lock failed"},
        {0xB2, "Inavlid UMB segment number"},
        {0x00, "Unknown error"},
        {0x83, "Unknown error"},
        {0xFF, "Unknown error"},
    };
    // std::hex makes a failure show the code in hex. Codes missing from the table, 0 among them,
    // all give the same fallback text.
    for (const auto& [code, text] : cases) EXPECT_EQ(xms_error_text(code), text) << std::hex << int(code);
}

// --- the store's storage -------------------------------------------------------

class TrackStorageTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string swap;
    ScoreStore store;

    void SetUp() override {
        // The swap directory is made before it is handed to set_track_swap_dir, so the store has a
        // place to create its files.
        swap = dir.path + "/swap";
        std::filesystem::create_directory(swap);
        set_track_swap_dir(swap);
        fresh_screen();
    }
    void TearDown() override {
        // The store is released even when a test fails, so swap files are closed and blocks are
        // returned before the default emulation comes back.
        release_store(store);
        xms_emulation_set(true, XMS_EMULATED_DEFAULT_KB);
        detect_extended_memory();
    }

    // Switches the emulation and detects again. Stdout is captured and thrown away so that the
    // no-manager line stays out of the test output.
    void manager(bool present, long free_kb) {
        xms_emulation_set(present, free_kb);
        testing::internal::CaptureStdout();
        detect_extended_memory();
        testing::internal::GetCapturedStdout();
    }
    // init_store; true when it said that the tracks go to swap files (and
    // nothing else).
    bool init_store_says_no_xms() {
        // init_store must succeed and give at most one message. The result is true only when that
        // message is exactly NO_XMS_TEXT.
        const Outcome o = init_store(store);
        EXPECT_TRUE(o.ok);
        EXPECT_LE(o.messages.size(), 1u);
        return o.messages == Messages{NO_XMS_TEXT};
    }
    int swap_files_present() {
        int n = 0;
        // Counts the swap files for tracks 1 to TRACK_COUNT; 4 is expected when the tracks are in
        // swap files.
        for (int t = 1; t <= TRACK_COUNT; ++t) n += std::filesystem::exists(track_swap_path(t));
        return n;
    }
    void expect_four_empty_swap_files() {
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            std::vector<uint8_t> bytes = file_bytes(track_swap_path(t));
            EXPECT_EQ(bytes.size(), TRACK_IMAGE_BYTES) << "track " << t;
            // A fresh swap file holds one whole track image of zeros.
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), long(TRACK_IMAGE_BYTES)) << "track " << t;
        }
    }
    // Appends n notes with periods base, base+1 and so on. The sample is the track number and the
    // effect word is 0x3000 + i. The index TRACK_SLOTS + 1 places each note after the last record,
    // which expect_notes checks.
    void put_notes(int track, int n, uint16_t base) {
        for (int i = 0; i < n; ++i)
            insert_at_index(store, track, uint16_t(base + i), VALUE_QUARTER, uint8_t(track), uint16_t(0x3000 + i),
                            TRACK_SLOTS + 1);
    }
    void expect_notes(int track, int n, uint16_t base) {
        const TrackBuffer& records = track_records(store, track);
        // next_index is one past the last record, so n notes give n + 1. The check at slot n + 1
        // expects period 0 just past the end.
        ASSERT_EQ(store.next_index[track], n + 1) << "track " << track;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(records.slot(i + 1).period, base + i) << "track " << track;
            EXPECT_EQ(records.slot(i + 1).sample, track);
            EXPECT_EQ(records.slot(i + 1).effect_word, 0x3000 + i);
        }
        EXPECT_EQ(records.slot(n + 1).period, 0) << "track " << track << " past its end";
    }
};

TEST_F(TrackStorageTest, SwapFilesAreNamedInTheSwapDirectory) {
    // For example, track 3 gives swap + "/Track3.$$$".
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(track_swap_path(t), swap + "/Track" + std::to_string(t) + ".$$$");
}

TEST_F(TrackStorageTest, NoManagerMeansTheLineTheBoxAndFourSwapFiles) {
    xms_emulation_set(false, 0);
    testing::internal::CaptureStdout();
    detect_extended_memory();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), NO_MANAGER_LINE);

    // The first init checks the exact message. The store is released so that the second init can
    // also be checked through the helper.
    EXPECT_EQ(init_store(store).messages, Messages{NO_XMS_TEXT}) << "the message and its text";
    release_store(store);

    EXPECT_TRUE(init_store_says_no_xms());
    EXPECT_FALSE(tracks_in_extended_memory(store));
    expect_four_empty_swap_files();
    // After initialisation the first track is the resident one, and every track has an open swap
    // file.
    EXPECT_EQ(store.resident_track, 1);
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_NE(store.backing.swap_file[t], nullptr) << "track " << t;
    EXPECT_EQ(period_table[1], 1712) << "the period table is there after the choice";
}

TEST_F(TrackStorageTest, ChoiceFollowsFreeMemory) {
    struct Case {
        long free_kb;
        bool box;
        bool in_xms;
    };
    // Below 130 KB the message appears. At exactly 130 KB there is no message, but the tracks
    // still go to swap files. Four 40 KB blocks need 160 KB, so 150 KB shows the message and
    // leaves the tracks in swap files.
    const Case cases[] = {
        {0, true, false},
        {129, true, false},
        {130, false, false},  // neither below nor above the limit
        {150, true, false},   // above it, yet four 40 KB blocks do not fit
        {160, false, true},
        {5000, false, true},
    };
    for (const Case& c : cases) {
        manager(true, c.free_kb);
        // The directory is emptied for each case, so the count of swap files covers this case
        // alone.
        std::filesystem::remove_all(swap);
        std::filesystem::create_directory(swap);
        EXPECT_EQ(init_store_says_no_xms(), c.box) << c.free_kb << " KB";
        EXPECT_EQ(tracks_in_extended_memory(store), c.in_xms) << c.free_kb << " KB";
        EXPECT_EQ(swap_files_present(), c.in_xms ? 0 : 4) << c.free_kb << " KB";
        // Only extended-memory mode keeps TRACK_BLOCKS_KB allocated. In swap-file mode no blocks
        // are taken at all.
        EXPECT_EQ(xms_free_total_kb(), c.in_xms ? c.free_kb - TRACK_BLOCKS_KB : c.free_kb)
            << "blocks held at " << c.free_kb << " KB";
        release_store(store);
        EXPECT_EQ(xms_free_total_kb(), c.free_kb) << "all given back at " << c.free_kb << " KB";
    }
}

TEST_F(TrackStorageTest, MessageTextForLittleMemory) {
    manager(true, 100);
    EXPECT_EQ(init_store(store).messages, Messages{NO_XMS_TEXT});
}

// init_store is called five times without a release. Free memory ends at 200 - TRACK_BLOCKS_KB, so
// each call leaves one set of blocks held, not one set per round.
TEST_F(TrackStorageTest, InitialisingAgainDoesNotLeakBlocks) {
    manager(true, 200);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(init_store(store).messages.empty()) << "round " << i;
        EXPECT_TRUE(tracks_in_extended_memory(store)) << "round " << i;
    }
    EXPECT_EQ(xms_free_total_kb(), 200 - TRACK_BLOCKS_KB);
}

TEST_F(TrackStorageTest, SwapOutWritesTheResidentBufferToItsFile) {
    manager(false, 0);
    ASSERT_TRUE(init_store_says_no_xms());
    put_notes(1, 50, 400);
    const TrackBuffer& records = track_records(store, 1);
    // Copies TRACK_IMAGE_BYTES starting at the buffer's own address. This is the image expected to
    // reach the file byte for byte.
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&records),
                                      reinterpret_cast<const uint8_t*>(&records) + TRACK_IMAGE_BYTES);
    // Bringing in track 2 writes the changed track 1 to its file first.
    track_records(store, 2);
    EXPECT_EQ(store.resident_track, 2);
    EXPECT_EQ(file_bytes(track_swap_path(1)), before);
    // records still refers to the same buffer, which now holds track 2. Track 2's file was all
    // zeros, so the buffer now starts with an empty slot.
    EXPECT_EQ(records.slot(1).period, 0) << "track 2 came in empty";
}

TEST_F(TrackStorageTest, MakingTheResidentTrackResidentDoesNoIo) {
    manager(false, 0);
    ASSERT_TRUE(init_store_says_no_xms());
    // edit_track_records changes track 1 in memory only. Track 2's file is then deleted, so any
    // attempt to swap would show.
    edit_track_records(store, 1).slot(1).period = 999;  // not yet in any file
    std::filesystem::remove(track_swap_path(2));
    EXPECT_EQ(track_records(store, 1).slot(1).period, 999);
    std::vector<uint8_t> file = file_bytes(track_swap_path(1));
    // Asking again for the track that is already resident neither writes track 1 nor reads or
    // creates track 2's file.
    EXPECT_EQ(std::count(file.begin(), file.end(), 0), long(TRACK_IMAGE_BYTES)) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(track_swap_path(2))) << "nothing created";
}

TEST_F(TrackStorageTest, TracksSurviveSwapsInBothModes) {
    const bool modes[] = {false, true};
    for (bool in_xms : modes) {
        manager(in_xms, in_xms ? 1000 : 0);
        if (in_xms)
            init_store(store);
        else
            ASSERT_TRUE(init_store_says_no_xms());
        ASSERT_EQ(tracks_in_extended_memory(store), in_xms);
        // Track t gets 10 * t notes starting at period 100 * t; for example, track 3 holds periods
        // 300 to 329. The visiting order repeats tracks 3 and 1, so the check also covers a track
        // that is already resident and a track brought back after it was swapped out.
        for (int t = 1; t <= TRACK_COUNT; ++t) put_notes(t, 10 * t, uint16_t(100 * t));
        const int order[] = {2, 4, 1, 3, 3, 1};
        for (int t : order) expect_notes(t, 10 * t, uint16_t(100 * t));
        release_store(store);
    }
}

TEST_F(TrackStorageTest, LostSwapDirectoryIsFatalAtTheNextSwap) {
    manager(false, 0);
    ASSERT_TRUE(init_store_says_no_xms());
    // The store is released before the directory is removed. The second init then reports only the
    // swap-file message even though the directory is gone.
    release_store(store);
    std::filesystem::remove_all(swap);
    ASSERT_TRUE(init_store_says_no_xms()) << "creating the files reports nothing";
    // code starts at -1, so if no ProgramExit is thrown the final check fails.
    int code = -1;
    try {
        // The first swap needs track 3's file, and without the directory it ends the program with
        // the runtime-error exit code.
        track_records(store, 3);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, RUNTIME_ERROR_EXIT_CODE);
}

TEST_F(TrackStorageTest, ReleaseClosesTheSwapFile) {
    manager(false, 0);
    ASSERT_TRUE(init_store_says_no_xms());
    track_records(store, 4);
    ASSERT_NE(store.backing.swap_file[4], nullptr);
    release_store(store);
    // Release sets every swap-file pointer back to null, so a second release finds nothing left to
    // close.
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(store.backing.swap_file[t], nullptr) << "track " << t;
    release_store(store);  // twice is harmless
}

// Every way the program changes a track's records marks it changed, so
// the change is written out when another track comes in: after a walk
// through the other tracks it is still there. (A track only read is not
// written back, so a path that changes records without saying so would
// lose its change here.)
TEST_F(TrackStorageTest, EveryEditSurvivesTheTracksComingAndGoing) {
    // Each entry names an edit, the track it changes, the edit itself, and a test applied to that
    // track's records after the other tracks have come and gone.
    struct Edit {
        const char* name;
        int track;
        std::function<void()> edit;
        std::function<bool(const TrackBuffer&)> took;
    };
    // Every track starts with pitch(30) to pitch(39) in slots 1 to 10. Deleting slot 1 therefore
    // leaves pitch(31) first, and purging slot 2 on track 1 moves pitch(32) into it.
    auto pitch = [](int index) { return uint16_t(period_table[index]); };
    std::string song_name = "song";
    const Edit edits[] = {
        {"insert", 2, [&] { insert_at_index(store, 2, 7, VALUE_HALF, 9, 0, 1); },
         [](const TrackBuffer& r) { return r.slot(1).period == 7; }},
        {"delete", 3, [&] { delete_at_index(store, 3, 1); },
         [&](const TrackBuffer& r) { return r.slot(1).period == pitch(31); }},
        {"purge", 1, [&] {
             // Marking slot 2 as VALUE_MARKED is what purge_marked then removes.
             edit_track_records(store, 1).slot(2).value_code = VALUE_MARKED;
             purge_marked(store, 1);
         },
         [&](const TrackBuffer& r) { return r.slot(2).period == pitch(32); }},
        {"clear all tracks", 4, [&] { clear_all_tracks(store); },
         [](const TrackBuffer& r) { return r.slot(1).period == 0; }},
        {"image of the resident track", 2, [&] {
             TrackBuffer image{};
             image.slot(1) = NoteRecord{pitch(50), VALUE_WHOLE, 3, 0};
             // Track 2 is made resident first, so the image replaces the resident track. The check
             // on slot 2 being empty shows that the whole image replaced the ten notes.
             track_records(store, 2);
             write_track_image(store, 2, image);
         },
         [&](const TrackBuffer& r) { return r.slot(1).period == pitch(50) && r.slot(2).period == 0; }},
        {"replace sample", 3, [&] { replace_sample(store, 3, 17); },
         [](const TrackBuffer& r) { return r.slot(1).sample == 17 && r.slot(10).sample == 17; }},
        {"merge notes", 1, [&] {
             insert_at_index(store, 1, pitch(40), VALUE_QUARTER, 1, 0, 1);
             insert_at_index(store, 1, 0, REST_QUARTER, 0, 0, 2);
             // After the quarter note and quarter rest are inserted, track 2 is brought in so that
             // merge_notes must work on a track 1 that is no longer resident. The result expected
             // in slot 1 is a half note.
             track_records(store, 2);  // both written out, as before a Load's merging
             merge_notes(store, VALUE_QUARTER);
         },
         [](const TrackBuffer& r) { return r.slot(1).value_code == VALUE_HALF; }},
        {"rest markers", 2, [&] {
             insert_at_index(store, 2, 0, REST_QUARTER, 0, REST_MARKER, 1);
             // Track 1 is brought in so that clear_rest_markers has to reach track 2 while it is
             // not resident.
             track_records(store, 1);
             clear_rest_markers(store);
         },
         [](const TrackBuffer& r) { return r.slot(1).effect_word == 0; }},
        {"sheet filled with rests", 4, [&] {
             // sheet_first is set to 11 while the track has only 10 records, so advancing fills
             // slot 11 with a whole rest.
             store.sheet_first[4] = 11;  // past the track's last record
             advance_track(store, 4);
         },
         [](const TrackBuffer& r) { return r.slot(11).value_code == REST_WHOLE; }},
        {"transpose", 1, [&] {
             // The same Hilight range is used for each highlight edit. Only its last value
             // changes, and it matches the track that is checked.
             g_hilight = Hilight{12, 620, 1};
             // Slot 1 moves from pitch(30) to pitch(30 + SEMITONES).
             transpose_hilight(store, 1, 0);
         },
         [&](const TrackBuffer& r) { return r.slot(1).period == pitch(30 + SEMITONES); }},
        {"accidentals removed", 2, [&] {
             g_hilight = Hilight{12, 620, 2};
             remove_hilight_accidentals(store);
         },
         [](const TrackBuffer& r) { return !is_sharp(r.slot(1).effect_word); }},
        {"effect", 3, [&] {
             g_hilight = Hilight{12, 620, 3};
             set_hilight_effect(store, 0xC, 1, 2);
         },
         [](const TrackBuffer& r) { return effect_command(r.slot(1).effect_word) == 0xC; }},
        {"sample", 4, [&] {
             g_hilight = Hilight{12, 620, 4};
             set_hilight_sample(store, 21);
         },
         [](const TrackBuffer& r) { return r.slot(1).sample == 21; }},
        {"cut", 1, [&] {
             g_hilight = Hilight{12, 620, 1};
             cut_hilight(store);
         },
         [&](const TrackBuffer& r) { return r.slot(1).period == pitch(34); }},
        {"undo on the resident track", 2, [&] {
             undo_reset();
             undo_begin(store, song_name);
             delete_at_index(store, 2, 1);
             // The delete is committed as one step. Track 1 and then track 2 are brought in, so
             // the undo must put back pitch(30) on a track that has been through a swap.
             undo_commit(store, song_name, "Clear");
             track_records(store, 1);
             track_records(store, 2);
             undo_step(store, song_name);
         },
         [&](const TrackBuffer& r) { return r.slot(1).period == pitch(30); }},
    };
    for (bool in_xms : {false, true}) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(e.name) + (in_xms ? " (extended memory)" : " (swap files)"));
            manager(in_xms, in_xms ? 1000 : 0);
            // The store is set up again for each edit and mode, so edits do not see one another's
            // changes.
            init_store(store);
            ASSERT_EQ(tracks_in_extended_memory(store), in_xms);
            // Ten sharp quarter notes on every track, all written out.
            for (int t = 1; t <= TRACK_COUNT; ++t)
                for (int i = 0; i < 10; ++i)
                    insert_at_index(store, t, pitch(30 + i), VALUE_QUARTER, uint8_t(t), uint16_t(0x3000 + i),
                                    TRACK_SLOTS + 1);
            // Each track is brought in once, so all four are written out before the edit.
            for (int t = 1; t <= TRACK_COUNT; ++t) track_records(store, t);
            reset_hilight();
            e.edit();
            // Two rounds over the other tracks make sure the edited track is swapped out and then
            // read back. A change that was never marked would be lost at this point.
            for (int round = 0; round < 2; ++round)
                for (int t = 1; t <= TRACK_COUNT; ++t)
                    if (t != e.track) track_records(store, t);
            EXPECT_TRUE(e.took(track_records(store, e.track)));
            // Highlight and undo state are reset and the store is released, so the next case
            // starts clean.
            reset_hilight();
            undo_reset();
            release_store(store);
        }
    }
}

}  // namespace
