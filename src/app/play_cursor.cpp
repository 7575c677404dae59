/*
 * Follows the player and marks the heard row with a line drawn in exclusive-or mode.
 * play_cursor_start records how the played module's rows map onto sheets and starts animating.
 * play_cursor_poll then asks the player at most every PLAY_CURSOR_LOOK_MS, places the heard row
 * with play_cursor_place, turns the sheet when the row lies elsewhere, and moves the line. The
 * line is drawn in exclusive-or mode, so g_cursor.shown and g_cursor.unit must match what is on
 * screen: drawing the same line twice erases it.
 */
#include "app/play_cursor.h"

#include "app/editor.h"
#include "editing/hilight.h"
#include "module/mod_format.h"
#include "notation/navigation.h"
#include "notation/palette.h"
#include "notation/sheet.h"
#include "platform/platform.h"
#include "playback/player.h"
#include "ui/dialog.h"
#include "ui/mouse.h"

namespace {

struct PlayCursor {
    CursorSource source = CursorSource::none;
    EditorState* ed = nullptr;  // the editor whose sheet turns
    int16_t first_sheet = 1;
    int16_t first_unit = 1;
    bool shown = false;
    int16_t unit = 0;  // where the line is drawn, when shown
    uint32_t last_look = 0;
};

PlayCursor g_cursor;

// Draws or erases the line, since the exclusive-or of the same line twice gives back the pixels
// under it.
void draw_line(int16_t unit) {
    const int16_t x = play_cursor_x(unit);
    const KeepDrawingState keep;
    const HiddenPointer hidden;
    set_write_mode(XOR_PUT);
    set_colour(PLAY_CURSOR_XOR);
    line(x, PLAY_CURSOR_TOP, x, PLAY_CURSOR_BOTTOM);
}

// The sheet as goto_sheet shows it, but nothing is added to the tracks:
// a song's end is not a place to fill with rests.
void turn_to(EditorState& ed, int16_t sheet) {
    drop_hilight();
    ed.score.current_sheet = sheet;
    for (int16_t t = 1; t <= TRACK_COUNT; ++t) locate_track(ed.score, t, sheet);
    redraw_all_tracks(ed.score, BAND_ABOVE);
    draw_status_line(ed.score.current_sheet, ed.effect_high_digit, ed.effect_low_digit,
                     ed.song.samples[ed.choice.sample].name);
}

}  // namespace

bool play_cursor_place(CursorSource source, int16_t first_sheet, int pattern, int row, int16_t& sheet,
                       int16_t& unit, int16_t first_unit) {
    // Rows run on across sheets, SHEET_UNITS to a sheet: with 32 units, first_sheet 3, first_unit
    // 5, pattern 0 and row 30, from is 34, which gives sheet 4, unit 3.
    if (row < 0 || row >= PATTERN_ROWS || pattern < 0) return false;
    if (source == CursorSource::hilighted) {
        // The hilighted notes were laid out from the unit they start at.
        const int from = first_unit - 1 + pattern * PATTERN_ROWS + row;
        const int s = first_sheet + from / SHEET_UNITS;
        if (first_unit < 1 || s < FIRST_SHEET || s > LAST_SHEET) return false;
        sheet = int16_t(s);
        unit = int16_t(from % SHEET_UNITS + 1);
        return true;
    }
    // For whole_score, pattern 1, row SHEET_UNITS is in the second half, which puts it on sheet 4,
    // unit 1.
    const int half = row / SHEET_UNITS;
    int s = 0;
    switch (source) {
        case CursorSource::whole_score: s = 2 * pattern + 1 + half; break;
        case CursorSource::one_pattern: s = first_sheet + half; break;
        case CursorSource::none:
        case CursorSource::hilighted: return false;
    }
    if (s < FIRST_SHEET || s > LAST_SHEET) return false;
    sheet = int16_t(s);
    unit = int16_t(row % SHEET_UNITS + 1);
    return true;
}

int16_t play_cursor_x(int16_t unit) { return int16_t(column_x(unit) - PLAY_CURSOR_LEAD); }

void play_cursor_start(EditorState& ed, CursorSource source, int16_t first_sheet, int16_t first_unit) {
    play_cursor_stop();
    g_cursor.source = source;
    g_cursor.ed = &ed;
    g_cursor.first_sheet = first_sheet;
    g_cursor.first_unit = first_unit;
    // Set back one interval so that the first poll asks the player at once.
    g_cursor.last_look = platform_ticks() - PLAY_CURSOR_LOOK_MS;
    platform_set_animating(true);
}

void play_cursor_hide() {
    if (!g_cursor.shown) return;
    draw_line(g_cursor.unit);
    g_cursor.shown = false;
}

void play_cursor_forget() {
    // Clears shown without drawing, so a later hide leaves the screen alone.
    g_cursor = PlayCursor{};
    platform_set_animating(false);
}

void play_cursor_stop() {
    play_cursor_hide();
    play_cursor_forget();
}

void play_cursor_poll() {
    if (g_cursor.source == CursorSource::none) return;
    const uint32_t now = platform_ticks();
    // Unsigned subtraction keeps the interval right when the tick count wraps.
    if (now - g_cursor.last_look < PLAY_CURSOR_LOOK_MS) return;
    g_cursor.last_look = now;
    if (!player_is_playing()) {
        play_cursor_stop();  // the song has ended
        return;
    }
    // On a busy machine the device may not have asked for its first buffer
    // yet: nothing is heard, but the music is still to come.
    PlayPosition heard;
    if (!player_heard_position(heard)) return;
    int16_t sheet = 0, unit = 0;
    if (!play_cursor_place(g_cursor.source, g_cursor.first_sheet, heard.pattern, heard.row, sheet, unit,
                           g_cursor.first_unit))
        return;
    EditorState& ed = *g_cursor.ed;
    // Drawing again at the same place would erase the line.
    if (g_cursor.shown && sheet == ed.score.current_sheet && unit == g_cursor.unit) return;
    // The old line goes first, because turn_to redraws the tracks under it and a later erase would
    // then mark the new sheet.
    play_cursor_hide();
    if (sheet != ed.score.current_sheet) turn_to(ed, sheet);
    draw_line(unit);
    g_cursor.shown = true;
    g_cursor.unit = unit;
}

bool play_cursor_shown(int16_t& sheet, int16_t& unit) {
    // Without an editor there is no sheet to report.
    if (!g_cursor.shown || !g_cursor.ed) return false;
    sheet = g_cursor.ed->score.current_sheet;
    unit = g_cursor.unit;
    return true;
}
