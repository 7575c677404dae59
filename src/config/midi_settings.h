// The MIDI input's settings, kept beside DAVADEZ.CFG in a small text file
// of their own, DAVAMIDI.CFG: the configuration record stays the 1,550
// bytes older copies read (its spare bytes are the tails of strings that
// any copy may rewrite), and a copy that knows nothing of MIDI leaves this
// file alone.
#pragma once
#include <string>

constexpr const char* MIDI_SETTINGS_FILE_NAME = "DAVAMIDI.CFG";

enum class MidiInputChoice {
    automatic,  // the first keyboard found (nothing chosen yet)
    none,       // the user chose "None"
    source,     // the user chose the source named in `source`
};

struct MidiSettings {
    MidiInputChoice choice = MidiInputChoice::automatic;
    std::string source;
    bool velocity_sets_volume = false;
};

// The file's text and back. Unknown lines and a damaged value are skipped
// (their setting keeps its default), so a later copy's additions do no harm.
std::string midi_settings_text(const MidiSettings& settings);
MidiSettings midi_settings_from_text(const std::string& text);

// From the current directory; the defaults when the file is missing.
MidiSettings read_midi_settings();
// Replaces the file whole; empty on success, else the line saying why the
// settings were not kept.
std::string write_midi_settings(const MidiSettings& settings);
