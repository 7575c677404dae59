// File, Export... to MusicXML or MIDI: which samples the score writes as
// drums. The dialog lists the samples the score plays, each set at first
// as the drum rule decides, and the user may turn any of them into drums
// or into pitched notes.
#pragma once
#include <array>

#include "module/score_reading.h"
#include "ui/dialog.h"

constexpr const char* DRUM_DIALOG_TITLE = "-=Drums=-";
constexpr const char* DRUM_DIALOG_HELP = "Each sample the score plays is written as:";
constexpr const char* DRUM_CHOICES = "Pitched;Drums";  // entry 1 pitched, 2 drums
// How the score writes the module's effects (EffectMode): for a player or as marks.
constexpr const char* EFFECTS_LABEL = "Effects:";
constexpr const char* EFFECTS_CHOICES = "Reading;Study";  // entry 1 reading, 2 study
constexpr int16_t EFFECTS_LABEL_X = 400, EFFECTS_SELECTOR_X = 470, EFFECTS_Y = 84;  // beside the help line

constexpr Rect DRUM_WINDOW{40, 60, 600, 420};
constexpr Rect DRUM_OK{200, 392, 300, 412};
constexpr Rect DRUM_CANCEL{340, 392, 440, 412};
constexpr int DRUM_ROWS = 15;  // samples a column; two columns hold every sample
constexpr int16_t DRUM_LIST_Y = 106, DRUM_ROW_STEP = 18;
constexpr int16_t DRUM_COLUMN_X[2] = {60, 330};
constexpr int16_t DRUM_SELECTOR_DX = 200;  // from a column's sample name to its selector

using SampleRoles = std::array<SampleRole, SAMPLE_COUNT + 1>;

// The dialog over `roles` (what the reading decided with no marks). OK
// sets `marks` for every sample the score plays whose choice differs from
// the rule, `effects` as chosen, and true; Cancel (or Esc) leaves both
// alone and gives false. With no sample played there is nothing to ask:
// true at once.
bool drum_marks_dialog(const SampleRoles& roles, DrumMarks& marks, EffectMode& effects);
inline bool drum_marks_dialog(const SampleRoles& roles, DrumMarks& marks) {
    EffectMode effects = EffectMode::reading;
    return drum_marks_dialog(roles, marks, effects);
}

// The score's reading first, then the dialog. False for Cancel.
bool export_drums_dialog(ScoreStore& store, const SongRecord& song, DrumMarks& marks, EffectMode& effects);
inline bool export_drums_dialog(ScoreStore& store, const SongRecord& song, DrumMarks& marks) {
    EffectMode effects = EffectMode::reading;
    return export_drums_dialog(store, song, marks, effects);
}
