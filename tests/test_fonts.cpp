// Font metrics files and tables: the widths a text field measures with must
// be the advances the renderer draws with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "platform/platform.h"
#include "backends/script.h"
#include "ui/text_metrics.h"
#include "ui/ui_context.h"

namespace {

namespace fs = std::filesystem;

class FontMetricsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        script_reset();
        script_on_dry(ScriptDry::Idle);
        graphics_open();
    }
};

// For both fonts the built file must be exactly one record long, and once loaded it must give
// every printable code from 32 to 126, at sizes 1 to 8, the advance the renderer draws with. The
// raw bytes show the layout: eight per code from 32 on, one per size, so 'W' at size 4 is byte (87
// - 32) * 8 + 3 = 443 and '~' at size 8 is byte 94 * 8 + 7 = 759, the last.
TEST_F(FontMetricsFiles, BuiltFilesAgreeWithTheRenderer) {
    for (TextFace font : {TRIPLEX_FONT, SMALL_FONT}) {
        SCOPED_TRACE(static_cast<int>(font));
        std::string path = join_path(DAVADEZ_BUILD_DATA_DIR, font_metrics_file_name(font));
        ASSERT_EQ(fs::file_size(path), static_cast<uintmax_t>(METRIC_FILE_BYTES));
        load_font_metrics(font);
        EXPECT_EQ(g_ui.font_metrics.font, font);
        for (int ch = 32; ch <= 126; ++ch)
            for (int size = 1; size <= 8; ++size)
                ASSERT_EQ(metric_char_width(ch, size), char_advance(font, size, static_cast<unsigned char>(ch)))
                    << "'" << static_cast<char>(ch) << "' size " << size;
        // The same bytes, read straight from the built file.
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        uint8_t raw[METRIC_FILE_BYTES];
        ASSERT_EQ(std::fread(raw, 1, sizeof raw, f), sizeof raw);
        std::fclose(f);
        EXPECT_EQ(raw[('W' - 32) * 8 + 3], char_advance(font, 4, 'W'));
        EXPECT_EQ(raw[(126 - 32) * 8 + 7], char_advance(font, 8, '~'));
    }
}

TEST_F(FontMetricsFiles, FileNameCarriesTheFontNumber) {
    EXPECT_EQ(font_metrics_file_name(SMALL_FONT), "Font2.Siz");
    EXPECT_EQ(font_metrics_file_name(TRIPLEX_FONT), "Font1.Siz");
}

// Codes outside the table take the width of a space, while a size outside 1 to 8 gives 0 rather
// than a clamped width.
TEST_F(FontMetricsFiles, WidthsOutsideTheTable) {
    load_font_metrics(SMALL_FONT);
    EXPECT_EQ(metric_char_width(7, 4), metric_char_width(' ', 4));
    EXPECT_EQ(metric_char_width(200, 4), metric_char_width(' ', 4));
    EXPECT_EQ(metric_char_width('A', 0), 0);
    EXPECT_EQ(metric_char_width('A', 9), 0);
}

// Runs load_font_metrics in a scratch current directory, where a file of
// that name is found first; returns the exit code, or -1 when it returned.
int load_in_directory(const fs::path& dir, TextFace font) {
    fs::path old = fs::current_path();
    // The current directory is changed so that a file of the font's name placed there is found
    // first.
    fs::current_path(dir);
    int code = -1;
    // load_font_metrics signals a failed load by throwing ProgramExit, so the exit code is caught
    // here and the test keeps running.
    try {
        load_font_metrics(font);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    // The old directory is restored before returning, so later tests find their files where they
    // expect.
    fs::current_path(old);
    return code;
}

TEST_F(FontMetricsFiles, MissingOrShortFileEndsWithTheRunTimeError) {
    // A known table is loaded first, so that the failed loads below can be shown to leave it as it
    // was.
    load_font_metrics(SMALL_FONT);
    FontMetrics before = g_ui.font_metrics;
    // The process id in the name keeps concurrent test runs out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("davadez_fonts_" + std::to_string(getpid()));
    fs::create_directories(dir);

    // Font 7 has no file anywhere.
    EXPECT_EQ(load_in_directory(dir, TextFace(7)), RUNTIME_ERROR_EXIT_CODE);

    // A file of 759 bytes is one short of the record.
    FILE* f = std::fopen((dir / "Font7.Siz").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The filler byte 5 is what 'A' at size 1 (byte 264) reads once the record is complete.
    std::string bytes(METRIC_FILE_BYTES - 1, '\x05');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(load_in_directory(dir, TextFace(7)), RUNTIME_ERROR_EXIT_CODE);
    // The loaded table is untouched by the failed loads.
    EXPECT_EQ(g_ui.font_metrics.font, before.font);
    EXPECT_EQ(0, std::memcmp(g_ui.font_metrics.width, before.width, sizeof before.width));

    // A full record there is read, and a longer file is fine too.
    f = std::fopen((dir / "Font7.Siz").c_str(), "ab");
    // The appended tab makes the 760th byte 9, so '~' at size 8 reads 9; the text after it shows
    // that bytes past the record are ignored.
    std::fputs("\x09 trailing", f);
    std::fclose(f);
    EXPECT_EQ(load_in_directory(dir, TextFace(7)), -1);
    EXPECT_EQ(g_ui.font_metrics.font, TextFace(7));
    EXPECT_EQ(metric_char_width('A', 1), 5);
    EXPECT_EQ(metric_char_width('~', 8), 9);  // the 760th byte
    fs::remove_all(dir);
}

// The small font is checked up to size 9 but the triplex font only to size 8.
TEST_F(FontMetricsFiles, TextHeightsMatchTheFieldTables) {
    for (int size = 1; size <= 9; ++size) {
        set_text_style(SMALL_FONT, HORIZ_DIR, size);
        EXPECT_EQ(text_height("X"), font_text_height(SMALL_FONT, size)) << size;
    }
    for (int size = 1; size <= 8; ++size) {
        set_text_style(TRIPLEX_FONT, HORIZ_DIR, size);
        EXPECT_EQ(text_height("X"), font_text_height(TRIPLEX_FONT, size)) << size;
    }
}

// A pair the tables do not list gives 0 instead of falling back to a neighbour, so any font from 0
// to 6 at size 0, 10 or -1 reads 0.
TEST(TextMetricTables, ListedAndUnlistedEntries) {
    EXPECT_EQ(line_height(SMALL_FONT, 4), 8);
    EXPECT_EQ(line_offset(SMALL_FONT, 4), 0);
    EXPECT_EQ(line_height(TRIPLEX_FONT, 1), 16);
    EXPECT_EQ(line_height(TextFace::sans_serif, 1), line_height(TRIPLEX_FONT, 1));
    EXPECT_EQ(font_text_height(SMALL_FONT, 4), 10);
    EXPECT_EQ(font_text_offset(SMALL_FONT, 4), 0);
    for (int font : {0, 1, 2, 3, 4, 5, 6}) {
        EXPECT_EQ(line_height(TextFace(font), 0), 0);
        EXPECT_EQ(line_height(TextFace(font), 10), 0);
        EXPECT_EQ(font_text_height(TextFace(font), 10), 0);
        EXPECT_EQ(font_text_offset(TextFace(font), -1), 0);
    }
    EXPECT_EQ(line_height(DEFAULT_FONT, 4), 0);
    EXPECT_EQ(font_text_height(TextFace(6), 4), 0);
    EXPECT_EQ(line_height(TRIPLEX_FONT, 9), 0);
}

}  // namespace
