// --convert-to's pieces that decide what is written: the output name an
// input takes, and the JSON strings of the report.
#include <gtest/gtest.h>

#include <string>

#include "app/batch.h"

namespace {

TEST(Batch, OutputNames) {
    const struct {
        const char* input;
        const char* extension;
        const char* output;
    } cases[] = {
        {"song.mod", "musicxml", "song.musicxml"},
        {"a/b/Song.MOD", "mid", "Song.mid"},           // the folder never comes along
        {"score.musicxml", "mod", "score.mod"},
        {"score.xml", "mid", "score.mid"},
        {"score.mxl", "mod", "score.mod"},
        {"tune.midi", "musicxml", "tune.musicxml"},
        {"tune.mid", "wav", "tune.wav"},
        {"mod.title", "musicxml", "title.musicxml"},   // the Amiga way of naming
        {"MOD.Title", "flac", "Title.flac"},
        {"song.it", "musicxml", "song.it.musicxml"},   // an extension we do not know stays
        {"my.song.mod", "xml", "my.song.xml"},
        {".mod", "musicxml", ".mod.musicxml"},        // nothing but the extension
        {"mod.", "mid", "mod..mid"},
        {"../up.mod", "mid", "up.mid"},
    };
    for (const auto& c : cases) EXPECT_EQ(batch_output_name(c.input, c.extension), c.output) << c.input;
}

TEST(Batch, JsonStrings) {
    const struct {
        std::string bytes;
        const char* json;
    } cases[] = {
        {"plain.mod", "\"plain.mod\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1b[0m\x7f", "\"\\u001b[0m\\u007f\""},
        {"caf\xc3\xa9 \xe2\x99\xaa \xf0\x9d\x84\x9e", "\"caf\xc3\xa9 \xe2\x99\xaa \xf0\x9d\x84\x9e\""},  // whole characters stay
        {"latin1 \xe9!", "\"latin1 \\udce9!\""},                      // a byte that is no character
        {"cut \xe2\x99", "\"cut \\udce2\\udc99\""},                   // a character cut short
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},               // an encoded surrogate is no character
        {"\xc0\xaf", "\"\\udcc0\\udcaf\""},                          // nor an overlong form
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.bytes), c.json) << c.bytes;
}

}  // namespace
