// File, Import...: a MusicXML or MIDI file becomes the four tracks. The
// mapping dialog lists the file's parts with their note counts and ranges
// and sets which part plays on which track with which sample; what the
// import had to change is told in one window afterwards.
#pragma once
#include <string>
#include <vector>

#include "module/notation_import.h"
#include "ui/dialog.h"

struct EditorState;

constexpr const char* IMPORT_TITLE = "-=Import=-";
constexpr const char* IMPORT_REPORT_TITLE = "Imported. On the way:";

constexpr Rect IMPORT_WINDOW{40, 60, 600, 420};
constexpr Rect IMPORT_OK{200, 392, 300, 412};
constexpr Rect IMPORT_CANCEL{340, 392, 440, 412};
constexpr int IMPORT_SOURCES_SHOWN = 8;     // lines of the part list
constexpr int IMPORT_SOURCES_OFFERED = 16;  // parts the track selectors offer
constexpr int16_t IMPORT_TRACK_Y = 190, IMPORT_ROW_STEP = 24;
constexpr int16_t IMPORT_SOURCE_SELECTOR_X = 130, IMPORT_SAMPLE_SELECTOR_X = 420;
constexpr int16_t IMPORT_CHORDS_Y = 290, IMPORT_CHORDS_SELECTOR_X = 230;
constexpr int16_t IMPORT_DRUMS_Y = 320;
// Room for every line the report can have at once.
constexpr size_t IMPORT_REPORT_LINES_SHOWN = 13;
constexpr Rect IMPORT_REPORT_WINDOW{110, 110, 530, 370};
constexpr Rect IMPORT_REPORT_CONTINUE{270, 344, 370, 364};

// What an import does with the sample bank: the samples the mapping plays
// that are empty are filled from a General MIDI sound font (unless the
// user keeps the module's own), and what could not be is told.
struct ImportSamples {
    SongRecord* song = nullptr;
    bool ask = false;        // the mapping dialog, or the first four parts as they come
    std::string font;        // the sound font found; empty for none
    bool fill = true;        // fill empty samples (the dialog may turn it off)
    std::vector<std::string> told;  // lines for the report
};
// The mapping chooser both the window and the command line import with
// (context: ImportSamples).
bool choose_import_mapping(const NotationScore& score, ImportMapping& mapping, void* context);
// The import of a file with the samples filled: the outcome's report holds
// the samples' lines too.
ImportOutcome import_with_samples(const std::string& path, ScoreStore& store, SongRecord& song, bool ask);

void import_command(EditorState& ed);
// The import of one file: the mapping dialog, then the tracks replaced (one
// Undo step, as every command) or one message and nothing changed. True
// when the score was replaced.
bool import_score_file(EditorState& ed, const std::string& path);
// The mapping dialog on its own; false for Cancel. With `samples`, it names
// the sample each track plays (the instrument that will fill an empty one)
// and offers to keep the module's own samples instead.
bool import_mapping_dialog(const NotationScore& score, ImportMapping& mapping, ImportSamples* samples = nullptr);
// The window that tells what the import changed (nothing for no lines).
void import_report_window(const std::vector<std::string>& lines);
