// Undo and Redo in the editor.
#include "app/edit_history.h"

#include "editing/hilight.h"
#include "editing/undo.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "ui/graphics.h"
#include "ui/menus.h"
#include "ui/mouse.h"

namespace {

std::string g_note;

// Repaints what a step may have changed: all four systems, with the key
// signature; the band of the old hilight no longer fits the notes.
void after_step(EditorState& ed, const char* verb, const std::string& label) {
    ed.modified = true;
    redraw_all_tracks(ed.score, BAND_ABOVE);
    show_history_note(label.empty() ? std::string("Nothing to ") + verb : std::string(verb) + " " + label);
}

}  // namespace

void show_history_note(const std::string& text) {
    if (text == g_note) return;
    g_note = text;
    TextSettings saved;
    get_text_settings(saved);
    mouse_hide();
    set_fill_style(SOLID_FILL, g_menu_settings.bg_colour);
    bar(HISTORY_NOTE_X1, HISTORY_NOTE_Y1, HISTORY_NOTE_X2, HISTORY_NOTE_Y2);
    ViewPort whole;
    get_viewport(whole);
    set_viewport(HISTORY_NOTE_X1, HISTORY_NOTE_Y1, HISTORY_NOTE_X2, HISTORY_NOTE_Y2, true);
    set_text_style(SMALL_FONT, HORIZ_DIR, HISTORY_NOTE_TEXT_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(g_menu_settings.fg_colour);
    out_text_xy(0, 0, text);
    set_viewport(whole.x1, whole.y1, whole.x2, whole.y2, whole.clip);
    mouse_show();
    restore_text_settings(saved);
}

const std::string& history_note() { return g_note; }

void history_before(EditorState& ed) { undo_begin(ed.score, ed.song.song_name); }

void history_after(EditorState& ed, const std::string& label) {
    undo_commit(ed.score, ed.song.song_name, label);
    show_history_note("");
}

void undo_command(EditorState& ed) {
    drop_hilight();
    after_step(ed, "Undo", undo_step(ed.score, ed.song.song_name));
}

void redo_command(EditorState& ed) {
    drop_hilight();
    after_step(ed, "Redo", redo_step(ed.score, ed.song.song_name));
}
