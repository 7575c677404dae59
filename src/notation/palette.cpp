// The tool palette and the status line.
#include "notation/palette.h"

#include <vector>

#include "platform/files.h"
#include "notation/glyphs.h"
#include "notation/navigation.h"
#include "ui/dialog.h"
#include "ui/frames.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "platform/utf8_text.h"

// Choices are separated by semicolons and picked 1-based; handle_palette_click turns choice n into
// effect command n - 1, so A is 0 and P is 15.
const char* const EFFECT_CHOICES =
    "A Arpeggiation;B Slide Up;C Slide Down;D Slide To Note;E Vibrato;F Slide To+Vol Slid;"
    "G Vibrato+Vol Slide;H Tremelo;I -Not in use-;J Set Sample Offset;K Volume Slide;L Position Jump;"
    "M Set Volume;N Pattern Break;O Miscellaneous;P Set Speed;None";
// Sixteen choices; choice n stands for the digit n - 1.
const char* const DIGIT_CHOICES = "0 ;1 ;2 ;3 ;4 ;5 ;6 ;7 ;8 ;9 ;A ;B ;C ;D ;E ;F ";
// Choice 1 removes accidentals; choices 2 and 3 transpose the hilight by +1 and -1.
const char* const ACCIDENTAL_CHOICES = "Natural;Sharp;Flat";

// The first button's hit rectangle starts a row lower than its frame.
const NavigationButton NAVIGATION_BUTTON[NAVIGATION_BUTTONS] = {
    {3, 453, 33, 477, 3, 33, 4, NavigationAction::First},
    {35, 452, 65, 477, 35, 65, 36, NavigationAction::Previous},
    {67, 452, 97, 477, 67, 97, 68, NavigationAction::Next},
    {99, 452, 129, 477, 99, 129, 100, NavigationAction::Last},
};

// Each button: frame left and right, the value code it selects, how its art is drawn, its picture
// number (5..12, after the four navigation pictures) and the art's anchor; the four shorter rests
// are drawn as glyphs rather than pictures.
const ValueButton VALUE_BUTTON[VALUE_BUTTONS] = {
    {131, 161, VALUE_WHOLE, ValueArt::Picture, 5, 132, PICTURE_Y},
    {163, 193, VALUE_HALF, ValueArt::Picture, 6, 164, PICTURE_Y},
    {195, 225, VALUE_QUARTER, ValueArt::Picture, 7, 196, PICTURE_Y},
    {227, 257, VALUE_EIGHTH, ValueArt::Picture, 8, 228, PICTURE_Y},
    {259, 289, VALUE_16TH, ValueArt::Picture, 9, 260, PICTURE_Y},
    {291, 319, VALUE_32ND, ValueArt::Picture, 10, 292, PICTURE_Y},
    {323, 353, REST_WHOLE, ValueArt::Picture, 11, 324, PICTURE_Y},
    {355, 385, REST_HALF, ValueArt::Picture, 12, 358, PICTURE_Y},
    {387, 417, REST_QUARTER, ValueArt::QuarterRest, 0, 401, 455},
    {419, 449, REST_EIGHTH, ValueArt::EighthRest, 0, 430, 458},
    {451, 481, REST_16TH, ValueArt::SixteenthRest, 0, 462, 458},
    {483, 513, REST_32ND, ValueArt::ThirtySecondRest, 0, 494, 458},
};

// Shared by everything here: the four selectors draw_palette creates and release_palette frees,
// and the frame of the value button shown inverted.
PaletteState g_palette{};

namespace {

using Pictures = std::vector<uint8_t>;
constexpr int MAX_COLOUR = WHITE;

// Reads the twelve pictures; a file of another size or with a value that is
// no colour is a run-time error.
Pictures read_pictures() {
    std::string path = data_file_path(PALETTE_PICTURE_FILE);
    Pictures pictures = read_exact_data_file(path, PICTURE_FILE_BYTES);
    // Every value is a colour index; anything else is a damaged file.
    for (size_t at = 0; at + 1 < pictures.size(); at += 2) {
        // Values are 16-bit little-endian and signed: bytes 0x0F 0x00 give 15, bytes 0xFF 0xFF
        // give -1, which is rejected.
        int value = int16_t(pictures[at] | pictures[at + 1] << 8);
        if (value < 0 || value > MAX_COLOUR) runtime_error_report(BAD_DATA_ERROR, "read", path);
    }
    return pictures;
}

void draw_picture(const Pictures& pictures, int p, int16_t x, int16_t y) {
    // Silhouette pictures keep their shape but draw every set pixel black.
    const bool silhouette = p >= FIRST_SILHOUETTE_PICTURE;
    for (int c = 1; c <= PICTURE_DRAWN_COLUMNS; ++c)
        for (int r = 1; r <= PICTURE_ROWS; ++r) {
            // Pixel (c, r) lands at (x + c, y + r), so the anchor itself stays clear; value 0 is
            // transparent and leaves the background.
            int at = picture_value_offset(p, c, r);
            int value = int16_t(pictures[at] | pictures[at + 1] << 8);
            if (value == 0) continue;
            put_pixel(x + c, y + r, silhouette ? BLACK : value);
        }
}

void draw_value_art(const Pictures& pictures, const ValueButton& b) {
    switch (b.art) {
        case ValueArt::Picture: draw_picture(pictures, b.picture, b.art_x, b.art_y); break;
        case ValueArt::QuarterRest: draw_quarter_rest(b.art_x, b.art_y, BLACK); break;
        case ValueArt::EighthRest: draw_eighth_rest(b.art_x, b.art_y, BLACK); break;
        case ValueArt::SixteenthRest: draw_16th_rest(b.art_x, b.art_y, BLACK); break;
        case ValueArt::ThirtySecondRest: draw_32nd_rest(b.art_x, b.art_y, BLACK); break;
    }
}

// Inverting is its own undo: calling this twice on the remembered frame shows it as before.
void invert_value_highlight() {
    const int16_t* h = g_palette.value_highlight;
    invert_rect(h[0], h[1], h[2], h[3]);
}

// Inverts a value button's frame and remembers it as the one shown inverted.
void highlight_value_button(const ValueButton& b) {
    // Remembered so the next choice can invert this frame back before inverting its own.
    g_palette.value_highlight[0] = b.frame_x1;
    g_palette.value_highlight[1] = BUTTON_Y1;
    g_palette.value_highlight[2] = b.frame_x2;
    g_palette.value_highlight[3] = BUTTON_Y2;
    invert_value_highlight();
}

// Runs one selector: returns the choice, 1-based, and redraws the box.
int16_t pick(OptionSelector& sel) {
    int16_t n = selector_pick(sel);
    selector_draw(sel);
    return n;
}

// Puts a selector back to the choice it showed before the click.
void restore_choice(OptionSelector& sel, int16_t old_current) {
    sel.current = old_current;
    selector_draw(sel);
}

// The button stays inverted while the sheet changes and is inverted back after; the hilight is
// dropped before any move.
void navigation_click(ScoreStore& score, const PaletteSelection& selection, int16_t x, int16_t y) {
    for (const NavigationButton& b : NAVIGATION_BUTTON) {
        if (!in_rect(b.x1, b.y1, b.x2, b.y2, x, y)) continue;
        invert_rect(b.x1, b.y1, b.x2, b.y2);
        selection.drop();
        switch (b.action) {
            case NavigationAction::First: first_sheet(score); break;
            case NavigationAction::Previous: previous_sheet(score); break;
            case NavigationAction::Next: next_sheet(score); break;
            case NavigationAction::Last: last_sheet(score); break;
        }
        invert_rect(b.x1, b.y1, b.x2, b.y2);
        return;
    }
}

// A click between buttons matches none and changes nothing.
void value_click(uint8_t& current_value, int16_t x, int16_t y) {
    for (const ValueButton& b : VALUE_BUTTON) {
        if (!in_rect(b.frame_x1, BUTTON_Y1, b.frame_x2, BUTTON_Y2, x, y)) continue;
        invert_value_highlight();  // the old one back
        highlight_value_button(b);
        current_value = b.value_code;
        return;
    }
}

}  // namespace

// XOR with white flips every pixel in the rectangle, column by column, with the pointer hidden
// meanwhile; copy mode is put back so later drawing overwrites again.
void invert_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const HiddenPointer hidden;
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
    set_write_mode(XOR_PUT);
    set_colour(WHITE);
    for (int16_t x = x1; x <= x2; ++x) line(x, y1, x, y2);
    set_write_mode(COPY_PUT);
}

// All four zeros: no frame is remembered as inverted.
void clear_value_highlight() {
    for (int16_t& v : g_palette.value_highlight) v = 0;
}

// Reads the picture file on every call. Draws the frame and cyan panel, creates the selectors at
// their first choices (None, digit 0, digit 0, Natural), draws the buttons with their art, and
// inverts the initial value button. Must run before handle_palette_click, whose selectors it
// creates.
void draw_palette() {
    const Pictures pictures = read_pictures();
    const HiddenPointer hidden;
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
    set_colour(BLACK);
    line(0, PALETTE_TOP_LINE_Y, get_max_x(), PALETTE_TOP_LINE_Y);
    set_fill_style(SOLID_FILL, CYAN);
    bar(1, PALETTE_Y1, get_max_x() - 1, PALETTE_Y2);
    set_colour(WHITE);
    rectangle(1, PALETTE_Y1, get_max_x() - 1, PALETTE_Y2);

    selector_create(g_palette.effect_selector, EFFECT_SELECTOR_X, EFFECT_SELECTOR_Y, SELECTOR_COLOUR, SELECTOR_FONT,
                    SELECTOR_SIZE, EFFECT_NONE_CHOICE, EFFECT_CHOICES, "");
    selector_create(g_palette.digit1_selector, DIGIT1_SELECTOR_X, LOWER_SELECTOR_Y, SELECTOR_COLOUR, SELECTOR_FONT,
                    SELECTOR_SIZE, 1, DIGIT_CHOICES, "");
    selector_create(g_palette.digit2_selector, DIGIT2_SELECTOR_X, LOWER_SELECTOR_Y, SELECTOR_COLOUR, SELECTOR_FONT,
                    SELECTOR_SIZE, 1, DIGIT_CHOICES, "");
    selector_create(g_palette.accidental_selector, ACCIDENTAL_SELECTOR_X, LOWER_SELECTOR_Y, SELECTOR_COLOUR,
                    SELECTOR_FONT, SELECTOR_SIZE, 1, ACCIDENTAL_CHOICES, "");
    selector_draw(g_palette.effect_selector);
    selector_draw(g_palette.digit1_selector);
    selector_draw(g_palette.digit2_selector);
    selector_draw(g_palette.accidental_selector);

    for (const NavigationButton& b : NAVIGATION_BUTTON) {
        draw_raised_box(b.frame_x1, BUTTON_Y1, b.frame_x2, BUTTON_Y2);
        // A button's place in the array, plus one, is its picture: 1..4.
        draw_picture(pictures, int(&b - NAVIGATION_BUTTON) + 1, b.picture_x, PICTURE_Y);
    }
    for (const ValueButton& b : VALUE_BUTTON) {
        draw_raised_box(b.frame_x1, BUTTON_Y1, b.frame_x2, BUTTON_Y2);
        draw_value_art(pictures, b);
    }
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);

    // Inverted directly, with no old frame inverted back first.
    highlight_value_button(VALUE_BUTTON[INITIAL_VALUE_BUTTON]);
}

// A click on a selector changes the effect command, one effect digit or the accidental of the next
// note and applies the same change to the hilight; if a hilight is active the selector and choice
// then go back to what they were, so only those notes changed. A click elsewhere is routed by the
// pointer's position to the navigation or value buttons.
void handle_palette_click(ScoreStore& score, PaletteChoice& choice, const PaletteSelection& selection) {
    PaletteState& p = g_palette;
    const uint16_t old_effect = choice.effect;
    const int16_t old_accidental = choice.accidental;
    OptionSelector* used = nullptr;
    int16_t old_choice = 0;

    if (selector_hit(p.effect_selector)) {
        used = &p.effect_selector;
        old_choice = used->current;
        int16_t n = pick(*used);
        if (n == EFFECT_NONE_CHOICE) n = 1;  // "None" is command 0, as Arpeggiation
        choice.effect = with_effect_command(choice.effect, n - 1);
        selection.set_effect(score, int16_t(n - 1), -1, -1);
    } else if (selector_hit(p.digit1_selector)) {
        used = &p.digit1_selector;
        old_choice = used->current;
        int16_t n = pick(*used);
        choice.effect = with_effect_digit_high(choice.effect, n - 1);
        selection.set_effect(score, -1, int16_t(n - 1), -1);
    } else if (selector_hit(p.digit2_selector)) {
        used = &p.digit2_selector;
        old_choice = used->current;
        int16_t n = pick(*used);
        choice.effect = with_effect_digit_low(choice.effect, n - 1);
        selection.set_effect(score, -1, -1, int16_t(n - 1));
    } else if (selector_hit(p.accidental_selector)) {
        used = &p.accidental_selector;
        old_choice = used->current;
        int16_t n = pick(*used);
        // Accidental index 0 is Natural, 1 Sharp, 2 Flat.
        choice.accidental = int16_t(n - 1);
        if (n == 1) {
            choice.effect = effect_without_accidental(choice.effect);  // the spelling bits 12-15 go
            selection.remove_accidentals(score);
        } else {
            // Sharp transposes the hilight by +1, Flat by -1.
            selection.transpose(score, 0, n == 2 ? 1 : -1);
        }
    }

    if (used) {
        // With a hilight the palette edited those notes, not the next one.
        if (selection.active()) {
            restore_choice(*used, old_choice);
            choice.effect = old_effect;
            choice.accidental = old_accidental;
        }
        return;
    }

    // Reached only when no selector took the click.
    int16_t x, y;
    mouse_position(x, y);
    if (rect_hit(NAVIGATION_AREA, x, y))
        navigation_click(score, selection, x, y);
    else if (rect_hit(VALUE_AREA, x, y))
        value_click(choice.value, x, y);
}

// Frees the four selectors draw_palette created.
void release_palette() {
    selector_free(g_palette.effect_selector);
    selector_free(g_palette.digit1_selector);
    selector_free(g_palette.digit2_selector);
    selector_free(g_palette.accidental_selector);
}

// Only the low four bits count: 10 gives "A", 0x1F gives "F".
std::string hex_digit(int16_t value) { return std::string(1, "0123456789ABCDEF"[value & 0x0F]); }

namespace {
constexpr int16_t NAME_GAP = 3;  // clear pixels between the name and "PATTERN:"
}  // namespace

// Clears and frames the status box, then writes the sample name clipped to end three pixels before
// the pattern label, the pattern number for the sheet, the page and both effect digits in hex, all
// in white in the small font.
void draw_status_line(int16_t sheet, int16_t effect_high_digit, int16_t effect_low_digit, const std::string& sample_name) {
    const KeepTextSettings keep_text;
    const HiddenPointer hidden;
    set_fill_style(SOLID_FILL, CYAN);
    bar(STATUS_BOX.x1, STATUS_BOX.y1, STATUS_BOX.x2, STATUS_BOX.y2);
    draw_sunken_box(STATUS_BOX.x1, STATUS_BOX.y1, STATUS_BOX.x2, STATUS_BOX.y2);
    set_text_style(SMALL_FONT, HORIZ_DIR, STATUS_TEXT_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(WHITE);
    // A long sample name is cut off on screen before the pattern number.
    ViewPort whole;
    get_viewport(whole);
    // Viewport coordinates are relative, so the name starts at x 0 of the clip area; the viewport
    // is restored before the other fields, which are placed on the whole screen.
    set_viewport(STATUS_SAMPLE_X, 0, STATUS_PATTERN_X - NAME_GAP, STATUS_BOX.y2, true);
    // Typed or read names may hold letters the font lacks: their stand-ins.
    out_text_xy(0, STATUS_SAMPLE_Y, ascii_shown(sample_name));
    set_viewport(whole.x1, whole.y1, whole.x2, whole.y2, whole.clip);
    out_text_xy(STATUS_PATTERN_X, STATUS_PATTERN_Y, "PATTERN:" + std::to_string(status_pattern_number(sheet)));
    out_text_xy(STATUS_PAGE_X, STATUS_PAGE_Y, "PAGE:" + std::to_string(sheet));
    out_text_xy(STATUS_ENUM1_X, STATUS_ENUM1_Y, "ENum 1:" + hex_digit(effect_high_digit));
    out_text_xy(STATUS_ENUM2_X, STATUS_ENUM2_Y, "ENum 2:" + hex_digit(effect_low_digit));
}

// Writes over the status box without clearing it, clipped to end three pixels before the page
// label; empty text draws nothing.
void draw_status_note(const std::string& text) {
    if (text.empty()) return;
    const KeepTextSettings keep_text;
    const HiddenPointer hidden;
    set_text_style(SMALL_FONT, HORIZ_DIR, STATUS_TEXT_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(WHITE);
    ViewPort whole;
    get_viewport(whole);
    set_viewport(STATUS_SAMPLE_X, 0, STATUS_PAGE_X - NAME_GAP, STATUS_BOX.y2, true);
    out_text_xy(0, STATUS_NOTE_Y, text);
    set_viewport(whole.x1, whole.y1, whole.x2, whole.y2, whole.clip);
}
