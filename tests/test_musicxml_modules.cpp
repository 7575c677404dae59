// The MusicXML of real modules, loaded as the editor loads them, as
// MuseScore 3 reads it: every pitched note of the reading at its place,
// for its length, at its pitch; about a page for four bars or fewer, every
// part on every system; and
// MuseScore's own playback keeps time with libopenmpt within 2 %: its MIDI
// ends with the last note, where the reading's last note ends (the
// reading itself lasts what libopenmpt plays, test_score_export_modules).
#include <gtest/gtest.h>
#include <pugixml.hpp>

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

// A short one, one with breaks and speed changes, the longest, and the
// densest: 32nd-note drums on every track, each track with a drum part
// (before the page layout was set, fridge-in-space took 36 pages for 62
// bars, mon-lapin 28, gardien-go 8 for 26).
const char* const MODULES[] = {"high-score.mod",
                               "over-theme.mod",
                               "tecnoballz.mod",
                               "in-game-music-1_reg.mod",
                               "fridge-in-space_from_reg-zbb.mod",
                               "mon-lapin_reg-zbb.mod",
                               "gardien-go.mod",
                               "area4-game.mod"};

class MusicXmlModule : public module_test::ModuleTest, public ::testing::WithParamInterface<const char*> {};

// Pages of a PDF: its page objects.
size_t pdf_pages(const std::string& pdf) {
    const std::string bytes = score_reference::file_bytes(pdf);
    size_t pages = 0;
    for (size_t p = bytes.find("/Type /Page"); p != std::string::npos; p = bytes.find("/Type /Page", p + 1))
        if (bytes.compare(p, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// Staff lines a system of the MusicXML has: five a pitched staff, one a
// percussion staff.
int staff_lines_per_system(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(xml.c_str()));
    int lines = 0;
    for (pugi::xml_node part : doc.child("score-partwise").children("part")) {
        const pugi::xml_node attributes = part.child("measure").child("attributes");
        const int staves = std::max(1, attributes.child("staves").text().as_int());
        for (int st = 1; st <= staves; ++st) {
            int l = 5;
            for (pugi::xml_node d : attributes.children("staff-details"))
                if (d.attribute("number").as_int(1) == st && d.child("staff-lines")) l = d.child("staff-lines").text().as_int();
            lines += l;
        }
    }
    return lines;
}

// Every page MuseScore drew (one SVG a page): its systems hold every staff
// of every part, and every staff line lies on the page.
void expect_every_part_on_every_system(const std::string& svg_stem, int lines_per_system, size_t pages) {
    ASSERT_GT(lines_per_system, 0);
    for (size_t page = 1; page <= pages; ++page) {
        // MuseScore numbers the pages with as many digits as the last one has.
        std::string number = std::to_string(page);
        number.insert(0, std::to_string(pages).size() - number.size(), '0');
        const std::string svg = svg_stem + "-" + number + ".svg";
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(svg.c_str())) << svg;
        const pugi::xml_node root = doc.child("svg");
        const double height = root.attribute("height").as_double();
        ASSERT_GT(height, 0) << svg;
        int lines = 0;
        for (pugi::xml_node l : root.children("polyline")) {
            if (std::string(l.attribute("class").value()) != "StaffLines") continue;
            ++lines;
            const std::string points = l.attribute("points").value();
            const double y = std::stod(points.substr(points.find(',') + 1));
            EXPECT_GE(y, 0) << svg;
            EXPECT_LE(y, height) << svg;
        }
        EXPECT_GT(lines, 0) << svg;
        EXPECT_EQ(lines % lines_per_system, 0) << svg << ": " << lines << " staff lines, " << lines_per_system
                                               << " a system";
    }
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
    const std::string mscx = path("song.mscx"), pdf = path("song.pdf"), mid = path("song.mid"), job = path("job.json"),
                      svg = path("song.svg");
    std::ofstream(job) << "[{\"in\": \"" << xml << "\", \"out\": [\"" << mscx << "\", \"" << pdf << "\", \"" << mid
                       << "\", \"" << svg << "\"]}]\n";
    const CommandResult r = run_command("QT_QPA_PLATFORM=offscreen mscore3 -j '" + job + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(error_lines(r.output).empty()) << r.output;
    expect_reading_notes(mscx, reading);

    const size_t pages = pdf_pages(pdf);
    EXPECT_GT(pages, 0u);
    EXPECT_LE(pages * 4, reading.bars.size() + 3) << pages << " pages for " << reading.bars.size() << " bars";
    expect_every_part_on_every_system(path("song"), staff_lines_per_system(xml), pages);

    int last_row = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t)
        for (const ReadNote& n : reading.notes[size_t(t)]) last_row = std::max(last_row, n.start + n.rows);
    ASSERT_GT(last_row, 0);
    const double last_end = last_row < int(reading.rows.size()) ? reading.rows[size_t(last_row)].start : reading.seconds;
    const score_reference::MidiFile played = score_reference::read_midi(mid);
    ASSERT_TRUE(played.well_formed);
    // MuseScore 3 plays no tempo slower than 5 BPM; a module whose pattern
    // delays at a slow speed need slower rows (mon-lapin: 1.2 BPM) plays
    // short there, so its MIDI is held to our tempo marks at that floor.
    constexpr double MUSESCORE_SLOWEST_BPM = 5;
    double floored_end = 0;
    bool below_floor = false;
    size_t tempo = 0;
    double bpm = 120;
    for (int row = 0; row < last_row; ++row) {
        while (tempo < reading.tempos.size() && reading.tempos[tempo].row <= row) bpm = reading.tempos[tempo++].bpm;
        below_floor |= bpm < MUSESCORE_SLOWEST_BPM;
        floored_end += 60.0 / (std::max(bpm, MUSESCORE_SLOWEST_BPM) * reading.rows_per_quarter);
    }
    if (!below_floor) {
        EXPECT_NEAR(floored_end, last_end, last_end * 0.01) << "the tempo marks keep the reading's time";
    }
    EXPECT_NEAR(played.seconds, floored_end, floored_end * 0.02) << "MuseScore's MIDI of our MusicXML";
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
