// The tool palette at the bottom of the screen (sheet navigation buttons,
// note and rest value buttons, effect and accidental selectors) and the
// status line at the right of the menu bar.
#pragma once
#include <cstdint>
#include <string>

#include "score/note_entry.h"
#include "score/score_model.h"
#include "ui/rect.h"
#include "ui/selector.h"

// --- the button pictures file ------------------------------------------------
// Twelve pictures, each 29 columns of 19 rows of int16 little-endian colour
// indices stored column after column; 0 is transparent. Columns and rows
// are numbered from 1; only columns 1..27 are drawn, at (x + c, y + r).
constexpr const char* PALETTE_PICTURE_FILE = "ZUZUVUZA.002";
constexpr int PICTURE_COUNT = 12;
constexpr int PICTURE_COLUMNS = 29;
constexpr int PICTURE_ROWS = 19;
constexpr int PICTURE_DRAWN_COLUMNS = 27;
constexpr int PICTURE_BYTES = PICTURE_COLUMNS * PICTURE_ROWS * 2;  // 1,102
constexpr int PICTURE_FILE_BYTES = PICTURE_COUNT * PICTURE_BYTES;  // 13,224
// Pictures 11 and 12 (the whole and half rest) are drawn as black silhouettes.
constexpr int FIRST_SILHOUETTE_PICTURE = 11;

// Byte offset in the file of the value at column c, row r of picture p (all from 1).
inline int picture_value_offset(int p, int c, int r) {
    return (p - 1) * PICTURE_BYTES + ((c - 1) * PICTURE_ROWS + (r - 1)) * 2;
}

// --- layout --------------------------------------------------------------------
constexpr int16_t PALETTE_TOP_LINE_Y = 450;  // black line above the palette
constexpr int16_t PALETTE_Y1 = 451;
constexpr int16_t PALETTE_Y2 = 479;
constexpr int16_t BUTTON_Y1 = 452;
constexpr int16_t BUTTON_Y2 = 477;
constexpr int16_t PICTURE_Y = 455;
constexpr Rect PALETTE_AREA{1, PALETTE_Y1, 639, PALETTE_Y2};  // a left press here goes to the palette
constexpr Rect NAVIGATION_AREA{3, BUTTON_Y1, 130, BUTTON_Y2};
constexpr Rect VALUE_AREA{131, BUTTON_Y1, 513, BUTTON_Y2};

constexpr int16_t NAVIGATION_BUTTONS = 4;
constexpr int16_t VALUE_BUTTONS = 12;
// The 32nd-note button, shown inverted after the palette is drawn.
constexpr int16_t INITIAL_VALUE_BUTTON = 5;  // index into the value buttons, from 0

enum class NavigationAction : uint8_t { First, Previous, Next, Last };

struct NavigationButton {
    int16_t x1, y1, x2, y2;  // hit rectangle, also the rectangle inverted while it works
    int16_t frame_x1, frame_x2;
    int16_t picture_x;
    NavigationAction action;
};
extern const NavigationButton NAVIGATION_BUTTON[NAVIGATION_BUTTONS];

enum class ValueArt : uint8_t { Picture, QuarterRest, EighthRest, SixteenthRest, ThirtySecondRest };

struct ValueButton {
    int16_t frame_x1, frame_x2;
    uint8_t value_code;
    ValueArt art;
    int16_t picture;        // 5..12 for ValueArt::Picture
    int16_t art_x, art_y;   // where the picture or the rest shape is anchored
};
extern const ValueButton VALUE_BUTTON[VALUE_BUTTONS];

// Selector positions and choices.
constexpr int16_t SELECTOR_COLOUR = 3;  // cyan
constexpr TextFace SELECTOR_FONT = SMALL_FONT;
constexpr int16_t SELECTOR_SIZE = 4;
constexpr int16_t EFFECT_SELECTOR_X = 520, EFFECT_SELECTOR_Y = 453;
constexpr int16_t DIGIT1_SELECTOR_X = 520, DIGIT2_SELECTOR_X = 536, ACCIDENTAL_SELECTOR_X = 552;
constexpr int16_t LOWER_SELECTOR_Y = 466;
constexpr int16_t EFFECT_NONE_CHOICE = 17;
extern const char* const EFFECT_CHOICES;
extern const char* const DIGIT_CHOICES;
extern const char* const ACCIDENTAL_CHOICES;

// --- palette state -----------------------------------------------------------
struct PaletteState {
    int16_t value_highlight[4];  // x1, y1, x2, y2 of the value button shown inverted
    OptionSelector effect_selector;
    OptionSelector digit1_selector;
    OptionSelector digit2_selector;
    OptionSelector accidental_selector;
};
extern PaletteState g_palette;

// Start-up, before the palette is drawn: no value button is inverted.
void clear_value_highlight();

// Reads the button pictures, draws the palette, creates and draws the four
// selectors and inverts the 32nd-note button. A missing or short picture
// file ends the program with a run-time error.
void draw_palette();

// The notes the palette's selectors edit instead of the next note's
// attributes while a selection is active (the hilight, kept by editing/,
// which ranks above the sheet and hands these in: hilight_selection()).
struct PaletteSelection {
    bool (*active)();
    void (*drop)();  // a sheet turn ends it
    void (*set_effect)(ScoreStore& store, int16_t command, int16_t digit1, int16_t digit2);  // -1: unchanged
    void (*remove_accidentals)(ScoreStore& store);
    void (*transpose)(ScoreStore& store, int16_t octaves, int16_t half_steps);
};

// A left click in the palette: a selector, a navigation button or a value
// button. With an active selection, the selectors edit its notes and leave
// the next note's attributes as they were.
void handle_palette_click(ScoreStore& score, PaletteChoice& choice, const PaletteSelection& selection);

// Shut-down: frees the four selectors.
void release_palette();

// Every vertical line x1..x2 from y1 to y2 in white, exclusive-or; doing it
// twice restores the rectangle.
void invert_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// --- status line -------------------------------------------------------------
constexpr Rect STATUS_BOX{350, 2, 638, 18};
constexpr int16_t STATUS_SAMPLE_X = 352, STATUS_SAMPLE_Y = 1;
constexpr int16_t STATUS_PATTERN_X = 502, STATUS_PATTERN_Y = 1;
constexpr int16_t STATUS_PAGE_X = 502, STATUS_PAGE_Y = 9;
constexpr int16_t STATUS_ENUM1_X = 570, STATUS_ENUM1_Y = 1;
constexpr int16_t STATUS_ENUM2_X = 570, STATUS_ENUM2_Y = 9;
constexpr int16_t STATUS_TEXT_SIZE = 4;

// The pattern a sheet belongs to as the status line counts it: from 0.
inline int16_t status_pattern_number(int16_t sheet) { return int16_t((sheet - 1) / 2); }
// One hexadecimal digit "0".."9", "A".."F" of the low four bits.
std::string hex_digit(int16_t value);

void draw_status_line(int16_t sheet, int16_t effect_high_digit, int16_t effect_low_digit, const std::string& sample_name);
// A short note on the status line's second row, under the sample's name
// (cut off before "PAGE:"); drawn after draw_status_line, which clears it.
constexpr int16_t STATUS_NOTE_Y = STATUS_PAGE_Y;
void draw_status_note(const std::string& text);
