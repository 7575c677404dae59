// The tool palette and the status line: the button pictures file, the value
// buttons and their inverted highlight, the selectors with and without a
// hilight, the navigation buttons, and the texts of the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "app/editor.h"
#include "editing/hilight.h"
#include "notation/glyphs.h"
#include "ui/frames.h"
#include "notation/navigation.h"
#include "notation/palette.h"
#include "notation/sheet.h"
#include "support/notation_test_support.h"
#include "support/score_test_support.h"
#include "ui/font_metrics.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/text_metrics.h"

using namespace notation_test;

namespace {

constexpr int SLACK = 20;  // idle polls after a press, for the flushes that follow
const Region PALETTE_BAND{0, 450, 639, 479};
const Region STATUS_REGION{350, 0, 638, 18};

int16_t centre_x(const ValueButton& b) { return int16_t((b.frame_x1 + b.frame_x2) / 2); }
constexpr int16_t BUTTON_MID_Y = 465;

class Palette : public ScoreScreen {
protected:
    uint8_t value = VALUE_32ND;
    uint16_t effect = 0;
    int16_t accidental = 0;

    void SetUp() override {
        ScoreScreen::SetUp();
        load_font_metrics(SMALL_FONT);
        mouse_init();
        reset_hilight();
        clear_value_highlight();
        draw_palette();
    }
    void TearDown() override {
        release_palette();
        reset_hilight();
        ScoreScreen::TearDown();
    }

    // Takes the press the way the main loop does, then hands it to the palette.
    void take_press_and_handle() {
        while (!mouse_pressed(BUTTON_LEFT)) {
        }
        int16_t x, y;
        mouse_position(x, y);
        ASSERT_TRUE(rect_hit(PALETTE_AREA, x, y));
        PaletteChoice choice{value, 1, effect, accidental};
        handle_palette_click(score, choice, hilight_selection());
        value = choice.value;
        effect = choice.effect;
        accidental = choice.accidental;
    }

    void click(int x, int y) {
        script_click(x, y, BUTTON_LEFT);
        script_wait(SLACK);
        take_press_and_handle();
    }

    // Presses on a selector's box, moves to entry `choice` (1-based) of the
    // list that pops up there, and lets go.
    void pick(const OptionSelector& sel, int choice) {
        const int row = line_height(sel.font, sel.size) + 2;
        int top = sel.y - sel.current * row;
        if (top < 0) top = 0;
        if (top + sel.count * row + 2 > get_max_y()) top = get_max_y() - sel.count * row - 2;
        script_wait(int(DOUBLE_CLICK_MS));  // a fresh click, not the second half of the last one
        script_move(sel.x + 4, sel.y + 3);
        script_press(BUTTON_LEFT);
        script_wait(SLACK);
        const int target_y = top + (choice - 1) * row + 5;
        script_move(sel.x + 4, target_y);
        script_wait(SLACK);
        script_release(BUTTON_LEFT);
        script_wait(SLACK);
        // Let go on the row where it was pressed, the list stays open and
        // chooses only at a click of its own (on a moved list, after the
        // double-click time).
        if ((target_y - top) / row == (sel.y + 3 - top) / row) {
            script_wait(DOUBLE_CLICK_MS);
            script_click(sel.x + 4, target_y, BUTTON_LEFT);
            script_wait(SLACK);
        }
        take_press_and_handle();
    }

    // A hilight over cells first..last of a track, drawn as the drag leaves it.
    void hilight_cells(int track, int first, int last) {
        g_hilight.track = uint8_t(track);
        g_hilight.left_x = int16_t(CELL_WIDTH * first - CELL_X_SHIFT);
        g_hilight.right_x = int16_t(CELL_WIDTH * (last + 1) - CELL_X_SHIFT);
        show_hilight();
    }

    NoteRecord note(int index, uint8_t code = VALUE_QUARTER, uint16_t effect_word = 0) {
        return NoteRecord{uint16_t(period_table[index]), code, 1, effect_word};
    }
};

// The palette as it would look with no button inverted.
Pixels plain_palette(const Pixels& shown) {
    Pixels plain = shown;
    const int w = PALETTE_BAND.x2 - PALETTE_BAND.x1 + 1;
    const int16_t* h = g_palette.value_highlight;
    for (int y = h[1]; y <= h[3]; ++y)
        for (int x = h[0]; x <= h[2]; ++x) plain[(y - PALETTE_BAND.y1) * w + (x - PALETTE_BAND.x1)] ^= WHITE;
    return plain;
}

// `plain` with the rectangle inverted.
Pixels with_inverted(const Pixels& plain, int x1, int y1, int x2, int y2) {
    Pixels out = plain;
    const int w = PALETTE_BAND.x2 - PALETTE_BAND.x1 + 1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out[(y - PALETTE_BAND.y1) * w + (x - PALETTE_BAND.x1)] ^= WHITE;
    return out;
}

// --- the pictures file ---------------------------------------------------------

class PalettePictures : public ::testing::Test {
protected:
    static constexpr int MIDDLE = 10;  // the middle row
    std::vector<uint8_t> bytes = file_bytes(data_file_path(PALETTE_PICTURE_FILE));

    // 1,102 bytes a picture; 19 rows of int16 per column, column after column.
    int value(int p, int c, int r) const {
        int at = (p - 1) * 1102 + ((c - 1) * 19 + (r - 1)) * 2;
        return int16_t(bytes[at] | bytes[at + 1] << 8);
    }
    bool set(int p, int c, int r) const { return value(p, c, r) != 0; }
    int set_in_column(int p, int c) const {
        int n = 0;
        for (int r = 1; r <= PICTURE_ROWS; ++r) n += set(p, c, r);
        return n;
    }
    int set_in_row(int p, int r) const {
        int n = 0;
        for (int c = 1; c <= PICTURE_DRAWN_COLUMNS; ++c) n += set(p, c, r);
        return n;
    }
    // First and last set column of a row (0, 0 when empty).
    std::pair<int, int> row_extent(int p, int r) const {
        int lo = 0, hi = 0;
        for (int c = 1; c <= PICTURE_DRAWN_COLUMNS; ++c)
            if (set(p, c, r)) {
                if (!lo) lo = c;
                hi = c;
            }
        return {lo, hi};
    }
    // Separate runs of set cells down a column.
    int runs_in_column(int p, int c) const {
        int runs = 0;
        bool in = false;
        for (int r = 1; r <= PICTURE_ROWS; ++r) {
            if (set(p, c, r) && !in) ++runs;
            in = set(p, c, r);
        }
        return runs;
    }
    // The rightmost column with a long vertical stroke (a stem or a bar).
    int long_stroke_column(int p, int min_rows) const {
        int found = 0;
        for (int c = 1; c <= PICTURE_DRAWN_COLUMNS; ++c)
            if (set_in_column(p, c) >= min_rows) found = c;
        return found;
    }
};

TEST_F(PalettePictures, FileHoldsTwelvePicturesOfValidColours) {
    ASSERT_EQ(bytes.size(), size_t(PICTURE_FILE_BYTES));
    EXPECT_EQ(PICTURE_FILE_BYTES, 13224);
    for (int p = 1; p <= PICTURE_COUNT; ++p) {
        SCOPED_TRACE("picture " + std::to_string(p));
        int drawn = 0;
        for (int c = 1; c <= PICTURE_COLUMNS; ++c)
            for (int r = 1; r <= PICTURE_ROWS; ++r) {
                int v = value(p, c, r);
                EXPECT_TRUE(v >= 0 && v <= 15) << c << "," << r << ": " << v;
                if (c > PICTURE_DRAWN_COLUMNS) {
                    EXPECT_EQ(v, 0) << "undrawn column " << c;
                }
                drawn += v != 0;
            }
        EXPECT_GT(drawn, 20);
    }
}

TEST_F(PalettePictures, ArrowsPointTheirWayAndTheOuterOnesHaveABar) {
    ASSERT_EQ(bytes.size(), size_t(PICTURE_FILE_BYTES));
    struct Arrow {
        int picture;
        bool points_left;
        bool bar;
    } arrows[] = {{1, true, true}, {2, true, false}, {3, false, false}, {4, false, true}};
    for (const Arrow& a : arrows) {
        SCOPED_TRACE("picture " + std::to_string(a.picture));
        // The point: the cell of the middle row that the rows next to it do
        // not reach. It lies on the side the arrow points to.
        auto middle = row_extent(a.picture, MIDDLE);
        ASSERT_NE(middle.first, 0);
        int tip = 0;
        for (int c = middle.first; c <= middle.second; ++c)
            if (set(a.picture, c, MIDDLE) && !set(a.picture, c, MIDDLE - 1) && !set(a.picture, c, MIDDLE + 1)) tip = c;
        ASSERT_NE(tip, 0) << "no point";
        if (a.points_left)
            EXPECT_LT(tip, (middle.first + middle.second) / 2);
        else
            EXPECT_GT(tip, (middle.first + middle.second) / 2);
        // A bar: the outer column on the pointing side is tall.
        int outer = set_in_column(a.picture, a.points_left ? middle.first : middle.second);
        EXPECT_EQ(outer >= 10, a.bar) << "outer column height " << outer;
    }
}

TEST_F(PalettePictures, NotesShowTheirHeadsStemsAndFlags) {
    ASSERT_EQ(bytes.size(), size_t(PICTURE_FILE_BYTES));
    // The whole note: an open head, no stem.
    EXPECT_EQ(long_stroke_column(5, 8), 0);
    auto whole_middle = row_extent(5, 10);
    ASSERT_NE(whole_middle.first, 0);
    EXPECT_FALSE(set(5, (whole_middle.first + whole_middle.second) / 2, 10));

    struct Stemmed {
        int picture;
        bool open_head;
        int flags;
    } notes[] = {{6, true, 0}, {7, false, 0}, {8, false, 1}, {9, false, 2}, {10, false, 3}};
    for (const Stemmed& n : notes) {
        SCOPED_TRACE("picture " + std::to_string(n.picture));
        int stem = long_stroke_column(n.picture, 12);
        ASSERT_NE(stem, 0) << "no stem";
        // The head: the rows reaching well left of the stem; its middle row
        // is open for a half note and filled otherwise.
        int head_top = 0, head_bottom = 0;
        for (int r = 1; r <= PICTURE_ROWS; ++r) {
            int left = row_extent(n.picture, r).first;
            if (left && left < stem - 6) {
                if (!head_top) head_top = r;
                head_bottom = r;
            }
        }
        ASSERT_NE(head_top, 0) << "no head";
        EXPECT_GT(head_top, PICTURE_ROWS / 2);  // at the foot of the stem
        const int mid = (head_top + head_bottom) / 2;
        const int head_left = row_extent(n.picture, mid).first;
        EXPECT_EQ(!set(n.picture, (head_left + stem) / 2, mid), n.open_head);
        // Flags hang to the right of the stem, one stroke each.
        EXPECT_EQ(runs_in_column(n.picture, stem + 3), n.flags);
    }
}

TEST_F(PalettePictures, WholeRestHangsBelowItsLineAndHalfRestSitsOnIt) {
    ASSERT_EQ(bytes.size(), size_t(PICTURE_FILE_BYTES));
    for (int p : {11, 12}) {
        SCOPED_TRACE("picture " + std::to_string(p));
        // The line is the widest row; the bar rows are narrower and together.
        int line_row = 0, widest = 0, first_bar = 0, last_bar = 0;
        for (int r = 1; r <= PICTURE_ROWS; ++r) {
            int n = set_in_row(p, r);
            if (n > widest) widest = n, line_row = r;
        }
        for (int r = 1; r <= PICTURE_ROWS; ++r) {
            int n = set_in_row(p, r);
            if (n && r != line_row) {
                if (!first_bar) first_bar = r;
                last_bar = r;
                EXPECT_LT(n, widest);
            }
        }
        ASSERT_NE(first_bar, 0);
        EXPECT_GE(last_bar - first_bar + 1, 3);  // a bar, not a stroke
        if (p == 11)
            EXPECT_EQ(first_bar, line_row + 1);
        else
            EXPECT_EQ(last_bar, line_row - 1);
    }
}

TEST(PalettePictureFile, ADamagedFileEndsTheProgramWithARunTimeError) {
    // A value that is no colour index, as little-endian bytes at the start.
    auto with_first_value = [](uint8_t lo, uint8_t hi) {
        std::string bytes(PICTURE_FILE_BYTES, '\0');
        bytes[0] = char(lo);
        bytes[1] = char(hi);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"short", std::string(PICTURE_FILE_BYTES - 1, '\0'), "Runtime error 100 at read ZUZUVUZA.002\n"},
        {"long", std::string(PICTURE_FILE_BYTES + 1, '\0'), "Runtime error 106 at read ZUZUVUZA.002\n"},
        {"colour 16", with_first_value(16, 0), "Runtime error 106 at read ZUZUVUZA.002\n"},
        {"colour -1", with_first_value(0xFF, 0xFF), "Runtime error 106 at read ZUZUVUZA.002\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_file(PALETTE_PICTURE_FILE, c.bytes);
        script_reset();
        graphics_reset_state();
        testing::internal::CaptureStderr();
        try {
            draw_palette();
            ADD_FAILURE() << "draw_palette went on with a damaged file";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, RUNTIME_ERROR_EXIT_CODE);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        release_palette();
    }
}

// --- drawing and the value buttons ----------------------------------------------

TEST_F(Palette, PicturesAreDrawnFromTheFileAtTheirAnchors) {
    const std::vector<uint8_t> bytes = file_bytes(data_file_path(PALETTE_PICTURE_FILE));
    ASSERT_EQ(bytes.size(), 13224u);
    struct Placed {
        int picture, x, y;
        bool inverted;
    } placed[] = {{1, 4, 455, false},   {2, 36, 455, false},  {3, 68, 455, false},  {4, 100, 455, false},
                  {5, 132, 455, false}, {6, 164, 455, false}, {7, 196, 455, false}, {8, 228, 455, false},
                  {9, 260, 455, false}, {10, 292, 455, true}};
    for (const Placed& pl : placed) {
        SCOPED_TRACE("picture " + std::to_string(pl.picture));
        int differ = 0, coloured = 0;
        for (int c = 1; c <= 27; ++c)
            for (int r = 1; r <= 19; ++r) {
                int at = (pl.picture - 1) * 1102 + ((c - 1) * 19 + (r - 1)) * 2;
                int v = bytes[at] | bytes[at + 1] << 8;
                if (!v && pl.x + c == 319) continue;  // clear, over the 32nd button's right edge
                int want = (v ? v : CYAN) ^ (pl.inverted ? WHITE : 0);
                if (screen_pixel(pl.x + c, pl.y + r) != want) ++differ;
                coloured += v != 0;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(coloured, 20);
    }
}

TEST_F(Palette, DrawnPaletteShowsThe32ndNoteButtonInverted) {
    const int16_t want[4] = {291, 452, 319, 477};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_palette.value_highlight[i], want[i]);
    // Cyan button faces turn light red when inverted; the raised frame's
    // white top edge turns black.
    EXPECT_EQ(screen_pixel(300, 476), LIGHTRED);
    EXPECT_EQ(screen_pixel(300, 452), BLACK);
    for (const ValueButton& b : VALUE_BUTTON) {
        if (b.value_code == VALUE_32ND) continue;
        EXPECT_EQ(screen_pixel(b.frame_x1 + 2, 476), CYAN) << b.frame_x1;
        EXPECT_EQ(screen_pixel(b.frame_x1 + 2, 452), WHITE) << b.frame_x1;
    }
    // The band: black line, white outline, cyan inside.
    EXPECT_EQ(screen_pixel(320, 450), BLACK);
    EXPECT_EQ(screen_pixel(1, 465), WHITE);
    EXPECT_EQ(screen_pixel(638, 479), WHITE);
    EXPECT_EQ(screen_pixel(2, 465), CYAN);
    // The rest pictures are black silhouettes though stored in colour.
    int black = 0, dark = 0;
    for (int y = 453; y <= 476; ++y)
        for (int x = 324; x <= 352; ++x) black += screen_pixel(x, y) == BLACK, dark += screen_pixel(x, y) == DARKGRAY;
    EXPECT_GT(black, 40);
    EXPECT_EQ(dark, 0);
    // The selectors start at None, 0, 0 and Natural.
    EXPECT_EQ(g_palette.effect_selector.current, EFFECT_NONE_CHOICE - 1);
    EXPECT_EQ(g_palette.effect_selector.count, 17);
    EXPECT_EQ(g_palette.digit1_selector.current, 0);
    EXPECT_EQ(g_palette.digit2_selector.count, 16);
    EXPECT_EQ(g_palette.accidental_selector.entries, (std::vector<std::string>{"Natural", "Sharp", "Flat"}));
    EXPECT_EQ(EditorState{}.choice.value, VALUE_32ND);

    release_palette();
    EXPECT_TRUE(g_palette.effect_selector.entries.empty());
    EXPECT_EQ(g_palette.accidental_selector.count, 0);
    clear_value_highlight();
    for (int16_t v : g_palette.value_highlight) EXPECT_EQ(v, 0);
}

TEST_F(Palette, ValueButtonsSetTheValueAndMoveTheInversion) {
    const Pixels plain = plain_palette(grab(PALETTE_BAND));
    const uint8_t codes[VALUE_BUTTONS] = {32, 16, 8, 4, 2, 1, 132, 116, 108, 104, 102, 101};
    for (int i = 0; i < VALUE_BUTTONS; ++i) {
        const ValueButton& b = VALUE_BUTTON[i];
        SCOPED_TRACE("button at x " + std::to_string(b.frame_x1));
        value = 0;
        click(centre_x(b), BUTTON_MID_Y);
        EXPECT_EQ(value, codes[i]);
        EXPECT_EQ(g_palette.value_highlight[0], b.frame_x1);
        EXPECT_EQ(g_palette.value_highlight[2], b.frame_x2);
        const Pixels want = with_inverted(plain, b.frame_x1, BUTTON_Y1, b.frame_x2, BUTTON_Y2);
        EXPECT_EQ(first_difference(PALETTE_BAND, grab(PALETTE_BAND), want), "");
    }
    // Clicking the button already chosen keeps it inverted; the frame edges count.
    click(VALUE_BUTTON[2].frame_x1, BUTTON_Y1);
    click(VALUE_BUTTON[2].frame_x1, BUTTON_Y1);
    EXPECT_EQ(value, VALUE_QUARTER);
    EXPECT_EQ(first_difference(PALETTE_BAND, grab(PALETTE_BAND),
                               with_inverted(plain, VALUE_BUTTON[2].frame_x1, BUTTON_Y1, VALUE_BUTTON[2].frame_x2,
                                             BUTTON_Y2)),
              "");
}

TEST_F(Palette, ClicksBetweenButtonsChangeNothing) {
    const struct {
        int x, y;
    } spots[] = {{321, BUTTON_MID_Y}, {320, BUTTON_MID_Y}, {322, BUTTON_MID_Y}, {34, BUTTON_MID_Y},
                 {130, BUTTON_MID_Y}, {162, BUTTON_MID_Y}, {514, BUTTON_MID_Y}, {300, 478},
                 {620, 470},          {2, BUTTON_MID_Y}};
    click(centre_x(VALUE_BUTTON[2]), BUTTON_MID_Y);  // the quarter note, away from both neighbours of x 321
    ASSERT_EQ(value, VALUE_QUARTER);
    effect = 0x0C37;
    accidental = 2;
    for (const auto& s : spots) {
        SCOPED_TRACE("click at " + std::to_string(s.x) + "," + std::to_string(s.y));
        const Pixels before = grab({0, 0, 639, 479});
        click(s.x, s.y);
        EXPECT_EQ(value, VALUE_QUARTER);
        EXPECT_EQ(effect, 0x0C37);
        EXPECT_EQ(accidental, 2);
        EXPECT_EQ(score.current_sheet, 1);
        EXPECT_TRUE(grab({0, 0, 639, 479}) == before);
    }
}

// --- selectors -----------------------------------------------------------------

enum class Which { Effect, Digit1, Digit2, Accidental };

OptionSelector& selector_of(Which w) {
    switch (w) {
        case Which::Effect: return g_palette.effect_selector;
        case Which::Digit1: return g_palette.digit1_selector;
        case Which::Digit2: return g_palette.digit2_selector;
        default: return g_palette.accidental_selector;
    }
}

struct SelectorCase {
    const char* name;
    Which which;
    int choice;
    uint16_t effect_before;
    int16_t accidental_before;
    uint16_t effect_after;
    int16_t accidental_after;
};

TEST_F(Palette, SelectorsSetTheNextNotesEffectAndAccidental) {
    const SelectorCase cases[] = {
        {"None clears the command", Which::Effect, 17, 0x0C37, 0, 0x0037, 0},
        {"A Arpeggiation is command 0", Which::Effect, 1, 0x0C37, 0, 0x0037, 0},
        {"P Set Speed keeps digits and spelling", Which::Effect, 16, 0x1237, 0, 0x1F37, 0},
        {"M Set Volume", Which::Effect, 13, 0x0000, 0, 0x0C00, 0},
        {"high digit A", Which::Digit1, 11, 0x0C37, 0, 0x0CA7, 0},
        {"high digit 0", Which::Digit1, 1, 0x0CF7, 0, 0x0C07, 0},
        {"low digit F", Which::Digit2, 16, 0x0C30, 0, 0x0C3F, 0},
        {"Sharp", Which::Accidental, 2, 0x0C37, 0, 0x0C37, 1},
        {"Flat", Which::Accidental, 3, 0x0C37, 1, 0x0C37, 2},
        {"Natural clears the spelling bits", Which::Accidental, 1, 0x3C37, 1, 0x0C37, 0},
    };
    for (const SelectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        effect = c.effect_before;
        accidental = c.accidental_before;
        pick(selector_of(c.which), c.choice);
        EXPECT_EQ(effect, c.effect_after) << std::hex << effect;
        EXPECT_EQ(accidental, c.accidental_after);
        EXPECT_EQ(selector_of(c.which).current, c.choice - 1);
        EXPECT_EQ(value, VALUE_32ND);
    }
}

TEST_F(Palette, ChosenEntryIsShownInTheBox) {
    OptionSelector& acc = g_palette.accidental_selector;
    pick(acc, 3);
    const Region box{acc.x, acc.y, acc.x + acc.width, acc.y + 12};
    const Pixels shown = grab(box);
    // The same box drawn by hand with "Flat".
    fill_region(box, MAGENTA);
    OptionSelector copy = acc;
    copy.current = 2;
    selector_draw(copy);
    EXPECT_EQ(first_difference(box, shown, grab(box)), "");
    copy.current = 0;
    selector_draw(copy);
    EXPECT_NE(first_difference(box, shown, grab(box)), "");
}

struct HilightCase {
    const char* name;
    Which which;
    int choice;
    // Records 1..3 of track 1 before and after; 1 and 2 are hilighted.
    NoteRecord before[3];
    NoteRecord after[3];
};

TEST_F(Palette, WithAHilightTheSelectorsEditTheHilightedNotesOnly) {
    auto n = [](int index, uint16_t effect_word) {
        return NoteRecord{uint16_t(period_table[index]), VALUE_QUARTER, 1, effect_word};
    };
    const NoteRecord rest{0, REST_QUARTER, 1, 0};
    const HilightCase cases[] = {
        // C and E move up a half step: C sharp, and F.
        {"Sharp", Which::Accidental, 2, {n(37, 0), n(41, 0), n(44, 0)}, {n(38, 0x3000), n(42, 0), n(44, 0)}},
        // C and E move down: B, and E flat.
        {"Flat", Which::Accidental, 3, {n(37, 0), n(41, 0), n(44, 0)}, {n(36, 0), n(40, 0x1000), n(44, 0)}},
        {"Natural", Which::Accidental, 1, {n(38, 0x3000), n(40, 0x1000), n(44, 0x3000)},
         {n(37, 0), n(41, 0), n(44, 0x3000)}},
        {"M Set Volume", Which::Effect, 13, {n(37, 0x3012), rest, n(44, 0)}, {n(37, 0x3C12), {0, REST_QUARTER, 1, 0x0C00}, n(44, 0)}},
        {"None", Which::Effect, 17, {n(37, 0x0C12), n(41, 0x0F00), n(44, 0x0C00)}, {n(37, 0x0012), n(41, 0), n(44, 0x0C00)}},
        {"high digit 7", Which::Digit1, 8, {n(37, 0x0C12), n(41, 0), n(44, 0)}, {n(37, 0x0C72), n(41, 0x0070), n(44, 0)}},
        {"low digit B", Which::Digit2, 12, {n(37, 0x0C12), n(41, 0), n(44, 0)}, {n(37, 0x0C1B), n(41, 0x000B), n(44, 0)}},
    };
    for (const HilightCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_hilight();
        clear_all_tracks(score);
        append(1, {c.before[0], c.before[1], c.before[2]});
        redraw_track(score, 1);
        hilight_cells(1, 1, 16);
        value = VALUE_HALF;
        effect = 0x0537;
        accidental = 0;
        OptionSelector& sel = selector_of(c.which);
        const int16_t old_choice = sel.current;
        // The box's left edge is left out: an effect box too wide for x 520
        // moves left onto the last rest button's frame, and each redraw
        // repaints that column.
        const Region box{sel.x + 1, sel.y, sel.x + sel.width, sel.y + 12};
        const Pixels box_before = grab(box);

        pick(sel, c.choice);

        auto recs = records_of(1);
        ASSERT_EQ(recs.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(same_record(recs[i], c.after[i]))
                << "record " << i + 1 << ": period " << recs[i].period << " effect " << std::hex << recs[i].effect_word;
        // The next note's attributes and the selector stay as they were.
        EXPECT_EQ(effect, 0x0537);
        EXPECT_EQ(accidental, 0);
        EXPECT_EQ(value, VALUE_HALF);
        EXPECT_EQ(sel.current, old_choice);
        EXPECT_EQ(first_difference(box, grab(box), box_before), "");
        EXPECT_TRUE(hilight_active());
    }
}

// --- navigation --------------------------------------------------------------------

class PaletteNavigation : public Palette {
protected:
    // Track 1 holds three sheets of quarter notes.
    void three_sheets() {
        for (int i = 0; i < 12; ++i) append(1, {note(37 + i % 5)});
    }
    static int16_t button_x(NavigationAction a) {
        for (const NavigationButton& b : NAVIGATION_BUTTON)
            if (b.action == a) return int16_t((b.x1 + b.x2) / 2);
        return -1;
    }
};

TEST_F(PaletteNavigation, ButtonsMoveBetweenSheetsAndComeBackUninverted) {
    three_sheets();
    const Pixels palette_before = grab(PALETTE_BAND);
    const struct {
        NavigationAction action;
        int sheet_after;
    } steps[] = {{NavigationAction::Next, 2},  {NavigationAction::Last, 3},  {NavigationAction::Previous, 2},
                 {NavigationAction::First, 1}, {NavigationAction::Next, 2},  {NavigationAction::Next, 3},
                 {NavigationAction::Next, 4},  {NavigationAction::First, 1}, {NavigationAction::Last, 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE("to sheet " + std::to_string(s.sheet_after));
        click(button_x(s.action), BUTTON_MID_Y);
        EXPECT_EQ(score.current_sheet, s.sheet_after);
        EXPECT_EQ(first_difference(PALETTE_BAND, grab(PALETTE_BAND), palette_before), "");
    }
    EXPECT_EQ(value, VALUE_32ND);
}

TEST_F(PaletteNavigation, ANavigationButtonDropsTheHilightAndRedrawsTheSheet) {
    three_sheets();
    hilight_cells(2, 3, 8);
    ASSERT_TRUE(hilight_active());
    fill_region({0, 30, 639, 440}, MAGENTA);  // the systems are redrawn over this
    click(button_x(NavigationAction::Next), BUTTON_MID_Y);
    EXPECT_FALSE(hilight_active());
    EXPECT_EQ(score.current_sheet, 2);
    for (int t = 1; t <= TRACK_COUNT; ++t) EXPECT_EQ(screen_pixel(300, staff_top(t)), BLACK) << "staff " << t;
    EXPECT_EQ(screen_pixel(300, 100), WHITE);
}

TEST_F(PaletteNavigation, FirstButtonsHitAreaStartsBelowItsFrame) {
    three_sheets();
    click(button_x(NavigationAction::Next), BUTTON_MID_Y);
    ASSERT_EQ(score.current_sheet, 2);
    click(18, 452);
    EXPECT_EQ(score.current_sheet, 2);
    click(18, 453);
    EXPECT_EQ(score.current_sheet, 1);
}

TEST_F(PaletteNavigation, PreviousOnTheFirstSheetSaysSoWithTheButtonHeldDown) {
    const NavigationButton& prev = NAVIGATION_BUTTON[1];
    ASSERT_EQ(prev.action, NavigationAction::Previous);
    const int plain_face = screen_pixel(prev.x1 + 2, 476);
    bool inverted_while_shown = false;
    EXPECT_TRUE(shows_message(AT_FIRST_SHEET_MESSAGE, [&] {
        script_click(button_x(NavigationAction::Previous), BUTTON_MID_Y, BUTTON_LEFT);
        script_wait(SLACK);
        try {
            take_press_and_handle();
        } catch (const ScriptEnded&) {
            inverted_while_shown = screen_pixel(prev.x1 + 2, 476) == (plain_face ^ WHITE);
            throw;
        }
    }));
    EXPECT_TRUE(inverted_while_shown);
    EXPECT_EQ(score.current_sheet, 1);
}

// --- status line ------------------------------------------------------------------

class StatusLine : public Palette {};

// What the status line should show, drawn piece by piece with the graphics layer.
Pixels expected_status(const Pixels& background, const std::string& name, const std::string& pattern,
                       const std::string& page, const std::string& e1, const std::string& e2) {
    const int w = STATUS_REGION.x2 - STATUS_REGION.x1 + 1;
    for (int y = STATUS_REGION.y1; y <= STATUS_REGION.y2; ++y)
        for (int x = STATUS_REGION.x1; x <= STATUS_REGION.x2; ++x)
            g_framebuffer[y][x] = background[(y - STATUS_REGION.y1) * w + (x - STATUS_REGION.x1)];
    set_fill_style(SOLID_FILL, CYAN);
    bar(350, 2, 638, 18);
    draw_sunken_box(350, 2, 638, 18);
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(WHITE);
    out_text_xy(352, 1, name);
    out_text_xy(502, 1, pattern);
    out_text_xy(502, 9, page);
    out_text_xy(570, 1, e1);
    out_text_xy(570, 9, e2);
    return grab(STATUS_REGION);
}

TEST_F(StatusLine, ShowsSamplePatternPageAndEffectDigits) {
    const struct {
        int16_t sheet;
        const char* pattern;
        const char* page;
        int16_t enum1, enum2;
        const char* e1;
        const char* e2;
    } cases[] = {
        {1, "PATTERN:0", "PAGE:1", 0, 0, "ENum 1:0", "ENum 2:0"},
        {2, "PATTERN:0", "PAGE:2", 9, 10, "ENum 1:9", "ENum 2:A"},
        {3, "PATTERN:1", "PAGE:3", 15, 3, "ENum 1:F", "ENum 2:3"},
        {4, "PATTERN:1", "PAGE:4", 12, 0, "ENum 1:C", "ENum 2:0"},
        {128, "PATTERN:63", "PAGE:128", 1, 11, "ENum 1:1", "ENum 2:B"},
    };
    fill_region({0, 0, 639, 21}, LIGHTGRAY);  // as if a menu bar were there
    const Pixels background = grab(STATUS_REGION);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page));
        draw_status_line(c.sheet, c.enum1, c.enum2, "Bass drum");
        const Pixels shown = grab(STATUS_REGION);
        EXPECT_EQ(first_difference(STATUS_REGION, shown,
                                   expected_status(background, "Bass drum", c.pattern, c.page, c.e1, c.e2)),
                  "");
    }
    // A wrong number would have shown differently.
    draw_status_line(3, 0, 0, "Bass drum");
    const Pixels sheet3 = grab(STATUS_REGION);
    EXPECT_NE(first_difference(STATUS_REGION, sheet3,
                               expected_status(background, "Bass drum", "PATTERN:2", "PAGE:3", "ENum 1:0", "ENum 2:0")),
              "");
}

// Every letter, brackets and descenders too, stays inside the box that is
// cleared: a shorter text drawn next leaves nothing of the longer one behind.
TEST_F(StatusLine, NothingOfTheOldTextsStaysBehind) {
    fill_region({0, 0, 639, 21}, CYAN);  // the menu bar's colour
    draw_status_line(1, 0, 0, "");
    const Pixels short_texts = grab(STATUS_REGION);
    draw_status_line(3, 0, 0, "");
    draw_status_line(128, 15, 13, "Wood{block} (gj) [|]");
    draw_status_line(1, 0, 0, "");
    EXPECT_EQ(first_difference(STATUS_REGION, grab(STATUS_REGION), short_texts), "");
}

// A name of 22 wide letters is cut off before "PATTERN:" instead of running
// into it; the pattern number reads the same as with a short name.
TEST_F(StatusLine, ALongSampleNameStopsShortOfThePatternNumber) {
    fill_region({0, 0, 639, 21}, CYAN);
    const std::string wide(22, 'W');
    draw_status_line(1, 0, 0, "");
    const Pixels bare = grab(STATUS_REGION);
    draw_status_line(1, 0, 0, wide);
    const Pixels named = grab(STATUS_REGION);
    const int w = STATUS_REGION.x2 - STATUS_REGION.x1 + 1;
    int ink_near_pattern = 0, ink_of_name = 0;
    for (int y = STATUS_REGION.y1; y <= STATUS_REGION.y2; ++y)
        for (int x = STATUS_REGION.x1; x <= STATUS_REGION.x2; ++x) {
            size_t i = static_cast<size_t>((y - STATUS_REGION.y1) * w + (x - STATUS_REGION.x1));
            if (bare[i] == named[i]) continue;
            if (x >= 500) ++ink_near_pattern;
            else ++ink_of_name;
        }
    EXPECT_GT(ink_of_name, 0);
    EXPECT_EQ(ink_near_pattern, 0);
    set_text_style(SMALL_FONT, HORIZ_DIR, 4);
    ASSERT_GT(text_width(wide), 502 - 352) << "the name must be too long for the test to mean anything";
}

// A name with letters the font lacks shows them as their plain letters (a
// byte that is no UTF-8 as '?'), never as gaps.
TEST_F(StatusLine, NamesBeyondAsciiAreShownWithTheNearestLetter) {
    fill_region({0, 0, 639, 21}, CYAN);
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"Caf\xc3\xa9 bass", "Cafe bass"}, {"Snare\xff", "Snare?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        draw_status_line(1, 0, 0, c.shown);
        const Pixels plain = grab(STATUS_REGION);
        draw_status_line(1, 0, 0, c.name);
        EXPECT_EQ(first_difference(STATUS_REGION, grab(STATUS_REGION), plain), "");
    }
}

TEST_F(StatusLine, LeavesTheTextSettingsAsItFoundThem) {
    set_text_style(TRIPLEX_FONT, HORIZ_DIR, 1);
    set_text_justify(CENTER_TEXT, BOTTOM_TEXT);
    draw_status_line(3, 0, 0, "");
    TextSettings t;
    get_text_settings(t);
    EXPECT_EQ(t.font, TRIPLEX_FONT);
    EXPECT_EQ(t.size, 1);
    EXPECT_EQ(t.horiz, CENTER_TEXT);
    EXPECT_EQ(t.vert, BOTTOM_TEXT);
}

// The whole editor screen with notes, a hilight, the palette and the status
// line, saved for looking at by eye.
TEST_F(StatusLine, EditorScreenPicture) {
    fill_screen(WHITE);
    menu_setup(WHITE, CYAN, 0, 0, 5);
    menu_titles("File;Edit;Sound;Sample;Song");
    menu_draw();
    append(1, {note(37, VALUE_QUARTER), note(41, VALUE_EIGHTH), note(44, VALUE_EIGHTH), note(49, VALUE_HALF)});
    append(2, {note(25, VALUE_WHOLE)});
    for (int t = 1; t <= TRACK_COUNT; ++t) redraw_track(score, int16_t(t));
    draw_palette();
    value = VALUE_32ND;
    click(centre_x(VALUE_BUTTON[2]), BUTTON_MID_Y);
    hilight_cells(1, 1, 12);
    draw_status_line(score.current_sheet, 0, 0, "Grand piano");
    dump_png("palette_screen");  // into $DAVADEZ_PNG_DIR when set
    EXPECT_EQ(value, VALUE_QUARTER);
}

}  // namespace
