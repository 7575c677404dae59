// File, Export...: the score as MusicXML or MIDI, or the whole module rendered to a
// WAV or FLAC file, chosen by the name's extension.
#pragma once
#include <string>

#include "module/score_reading.h"
#include "ui/dialog.h"

struct EditorState;

constexpr const char* EXPORT_TITLE = "-=Export=-";
constexpr const char* EXPORT_CHOICES_MESSAGE = "Export to .musicxml, .xml, .mid, .wav or .flac";
constexpr const char* EXPORT_FAILED_MESSAGE = "Error Writing Export File";
// A render that takes longer than this shows its progress window.
constexpr unsigned RENDER_PROGRESS_AFTER_MS = 500;
// The progress window and its Cancel button.
constexpr Rect RENDER_PROGRESS_WINDOW = {200, 190, 440, 280};
constexpr Rect RENDER_CANCEL_BUTTON = {285, 248, 355, 268};

void export_command(EditorState& ed);

// The score to `path` by its extension, without the file selector;
// MusicXML and MIDI take `drums` over the drum rule. False after the
// message that says why, or when the render was cancelled.
bool export_score_to(EditorState& ed, const std::string& path, const DrumMarks& drums = {},
                     EffectMode effects = EffectMode::reading);
