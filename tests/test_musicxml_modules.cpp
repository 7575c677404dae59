// The MusicXML of real modules, loaded as the editor loads them, as
// MuseScore 3 reads it: every pitched note of the reading at its place,
// for its length, at its pitch; about a page for four bars or fewer; and
// MuseScore's own playback keeps time with libopenmpt within 2 %: its MIDI
// ends with the last note, where the reading's last note ends (the
// reading itself lasts what libopenmpt plays, test_score_export_modules).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module/import.h"
#include "module/musicxml.h"
#include "samples/sample_bank.h"
#include "module/score_reading.h"
#include "ui/boxes.h"
#include "support/module_test_support.h"
#include "support/musicxml_test_support.h"
#include "support/score_reference.h"

namespace {

using namespace musicxml_test;

const std::string MODULE_DIR = "/usr/share/games/tecnoballz/musics";

// A short one, one with breaks and speed changes, and the densest.
const char* const MODULES[] = {"high-score.mod", "over-theme.mod", "tecnoballz.mod"};

class MusicXmlModule : public module_test::ModuleTest, public ::testing::WithParamInterface<const char*> {};

// Pages of a PDF: its page objects.
size_t pdf_pages(const std::string& pdf) {
    const std::string bytes = score_reference::file_bytes(pdf);
    size_t pages = 0;
    for (size_t p = bytes.find("/Type /Page"); p != std::string::npos; p = bytes.find("/Type /Page", p + 1))
        if (bytes.compare(p, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

TEST_P(MusicXmlModule, MuseScoreReadsEveryNotePlaysItsLengthAndLaysFourBarsAPage) {
    const std::string module = MODULE_DIR + "/" + GetParam();
    if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is not installed";
    const LoadOutcome loaded = load_module(module, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    ASSERT_EQ(loaded.result, LoadResult::Loaded);
    EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();
    ScoreReading reading;
    ASSERT_TRUE(read_score(score, song, heard_brightness(song), reading));
    ASSERT_GT(reading.bars.size(), 10u) << "a real song";

    const std::string xml = path("song.musicxml");
    ASSERT_TRUE(export_musicxml(xml, score, song, heard_brightness(song)));
    if (have_program("xmllint")) {
        const CommandResult v = validate(xml);
        EXPECT_EQ(v.status, 0) << v.output.substr(0, 2000);
    }
    if (!have_program("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    // One MuseScore start for the three conversions.
    const std::string mscx = path("song.mscx"), pdf = path("song.pdf"), mid = path("song.mid"), job = path("job.json");
    std::ofstream(job) << "[{\"in\": \"" << xml << "\", \"out\": [\"" << mscx << "\", \"" << pdf << "\", \"" << mid
                       << "\"]}]\n";
    const CommandResult r = run_command("QT_QPA_PLATFORM=offscreen mscore3 -j '" + job + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(error_lines(r.output).empty()) << r.output;
    expect_reading_notes(mscx, reading);

    const size_t pages = pdf_pages(pdf);
    EXPECT_GT(pages, 0u);
    EXPECT_LE(pages * 4, reading.bars.size() + 3) << pages << " pages for " << reading.bars.size() << " bars";

    int last_row = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t)
        for (const ReadNote& n : reading.notes[size_t(t)]) last_row = std::max(last_row, n.start + n.rows);
    ASSERT_GT(last_row, 0);
    const double last_end = last_row < int(reading.rows.size()) ? reading.rows[size_t(last_row)].start : reading.seconds;
    const score_reference::MidiFile played = score_reference::read_midi(mid);
    ASSERT_TRUE(played.well_formed);
    EXPECT_NEAR(played.seconds, last_end, last_end * 0.02) << "MuseScore's MIDI of our MusicXML";
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, MusicXmlModule, ::testing::ValuesIn(MODULES),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
