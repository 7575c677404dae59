// Undo and Redo in the editor.
#include "app/edit_history.h"

#include <cstring>
#include <vector>

#include "editing/hilight.h"
#include "editing/undo.h"
#include "notation/navigation.h"
#include "notation/sheet.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/menus.h"
#include "ui/mouse.h"

namespace {

std::string g_note;

// The sample attributes as the history sees them: a plain table of fixed
// size, watched byte for byte. It mirrors the song's
// table at every step boundary; an Undo writes into it and the song takes
// it back.
constexpr size_t SAMPLE_NAME_BYTES = 23;  // 22 characters and the end
struct SampleAttributes {
    char name[SAMPLE_NAME_BYTES];
    int8_t fine_tune;
    uint8_t volume;
    uint32_t length, loop_start, loop_length;
};
SampleAttributes g_attributes[SAMPLE_COUNT + 1];
SampleAttributes g_attributes_before[SAMPLE_COUNT + 1];  // at history_before

// Samples 1..30 only: Save and the play commands write the editor's data
// area into sample 31, which is no edit.
void read_attributes(const SongRecord& song, SampleAttributes (&out)[SAMPLE_COUNT + 1]) {
    std::memset(out, 0, sizeof out);  // padding too: the table is compared bytewise
    for (int i = 1; i <= SCORE_SAMPLES; ++i) {
        const SampleInfo& in = song.samples[size_t(i)];
        SampleAttributes& a = out[i];
        std::strncpy(a.name, in.name.c_str(), SAMPLE_NAME_BYTES - 1);
        a.fine_tune = in.fine_tune;
        a.volume = in.volume;
        a.length = in.length;
        a.loop_start = in.loop_start;
        a.loop_length = in.loop_length;
    }
}

void write_attributes(SongRecord& song) {
    for (int i = 1; i <= SCORE_SAMPLES; ++i) {
        const SampleAttributes& a = g_attributes[i];
        SampleInfo& out = song.samples[size_t(i)];
        out.name.assign(a.name, strnlen(a.name, SAMPLE_NAME_BYTES));
        out.fine_tune = a.fine_tune;
        out.volume = a.volume;
        out.length = a.length;
        out.loop_start = a.loop_start;
        out.loop_length = a.loop_length;
    }
}

void watch_attributes() {
    static const int watch = undo_watch_bytes(g_attributes, sizeof g_attributes);
    (void)watch;
}

// Repaints what a step may have changed: all four systems, with the key
// signature; the band of the old hilight no longer fits the notes.
void after_step(EditorState& ed, const char* verb, const std::string& label) {
    // Back at the state last loaded or saved, nothing is left to save.
    ed.modified = undo_changed_since(ed.saved_state);
    redraw_all_tracks(ed.score, BAND_ABOVE);
    show_history_note(label.empty() ? std::string("Nothing to ") + verb : std::string(verb) + " " + label);
}

}  // namespace

void show_history_note(const std::string& text) {
    if (text == g_note) return;
    g_note = text;
    const KeepTextSettings keep_text;
    const HiddenPointer hidden;
    set_fill_style(SOLID_FILL, menu_settings().bg_colour);
    bar(HISTORY_NOTE_X1, HISTORY_NOTE_Y1, HISTORY_NOTE_X2, HISTORY_NOTE_Y2);
    ViewPort whole;
    get_viewport(whole);
    set_viewport(HISTORY_NOTE_X1, HISTORY_NOTE_Y1, HISTORY_NOTE_X2, HISTORY_NOTE_Y2, true);
    set_text_style(SMALL_FONT, HORIZ_DIR, HISTORY_NOTE_TEXT_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(menu_settings().fg_colour);
    std::vector<std::string> lines = wrap_text(text, HISTORY_NOTE_X2 - HISTORY_NOTE_X1 - 1);
    if (lines.size() == 1) {
        out_text_xy(0, 0, text);
    } else {
        for (size_t i = 2; i < lines.size(); ++i) lines[1] += ' ' + lines[i];
        out_text_xy(0, HISTORY_NOTE_LINE_Y[0], lines[0]);
        out_text_xy(0, HISTORY_NOTE_LINE_Y[1], lines[1]);
    }
    set_viewport(whole.x1, whole.y1, whole.x2, whole.y2, whole.clip);
}

const std::string& history_note() { return g_note; }

void history_before(EditorState& ed) {
    watch_attributes();
    read_attributes(ed.song, g_attributes);
    std::memcpy(g_attributes_before, g_attributes, sizeof g_attributes);
    undo_begin(ed.score, ed.song.song_name);
}

bool history_after(EditorState& ed, const std::string& label) {
    read_attributes(ed.song, g_attributes);
    const bool changed = undo_commit(ed.score, ed.song.song_name, label);
    show_history_note("");
    return changed;
}

void history_forget_if_samples_changed(EditorState& ed) {
    read_attributes(ed.song, g_attributes);
    if (std::memcmp(g_attributes, g_attributes_before, sizeof g_attributes) != 0) undo_reset();
}

namespace {

// Undo and Redo alike: the sample table goes through the watched copy.
void walk_history(EditorState& ed, bool undo) {
    drop_hilight();
    read_attributes(ed.song, g_attributes);
    const std::string label =
        undo ? undo_step(ed.score, ed.song.song_name) : redo_step(ed.score, ed.song.song_name);
    write_attributes(ed.song);
    after_step(ed, undo ? "Undo" : "Redo", label);
}

}  // namespace

void undo_command(EditorState& ed) { walk_history(ed, true); }

void redo_command(EditorState& ed) { walk_history(ed, false); }
