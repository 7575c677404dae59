// MusicXML of real modules from another program, loaded as the editor loads
// them: valid against the schema, and MuseScore 3 reads back every note
// the score holds, at its place, for its length, at its pitch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "module/import.h"
#include "module/musicxml.h"
#include "ui/boxes.h"
#include "support/module_test_support.h"
#include "support/musicxml_test_support.h"

namespace {

using namespace musicxml_test;

const std::string MODULE_DIR = "/usr/share/games/tecnoballz/musics";

// Two of the shorter ones, so that MuseScore is done in a few seconds.
const char* const MODULES[] = {"high-score.mod", "over-theme.mod"};

class MusicXmlModule : public module_test::ModuleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MusicXmlModule, ValidAndReadByMuseScoreNoteForNote) {
    const std::string module = MODULE_DIR + "/" + GetParam();
    if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is not installed";
    const LoadOutcome loaded = load_module(module, song, score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    ASSERT_EQ(loaded.result, LoadResult::Loaded);
    EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();

    const std::vector<std::vector<NoteRecord>> tracks = all_records();
    size_t notes = 0;
    for (const auto& t : tracks) notes += heard_notes(t).size();
    ASSERT_GT(notes, 100u) << "a real song, not an empty score";

    const std::string xml = path("song.musicxml"), mscx = path("song.mscx");
    ASSERT_TRUE(export_musicxml(xml, score, song));
    if (have_program("xmllint")) {
        const CommandResult v = validate(xml);
        EXPECT_EQ(v.status, 0) << v.output.substr(0, 2000);
    }
    if (!have_program("mscore3")) GTEST_SKIP() << "MuseScore 3 is not installed";
    const CommandResult r = musescore_convert(xml, mscx);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(error_lines(r.output).empty()) << r.output;
    expect_same_notes(mscx, tracks);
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
