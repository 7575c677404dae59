// Step entry from a MIDI keyboard: each key played puts its note at the
// entry cursor (the hilight's cursor; without one the first row of the
// sheet shown, track 1) with the palette's value and sample, through the
// same insertion as a mouse click, one step of Undo each; the cursor then
// moves past the note. Keys played together make one step: a track plays
// one note at a time, so of a chord the top note is kept (the rest is
// dropped, said once on the status line). Every key also sounds through
// the current sample until it is let go, whether entry is on or off.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/editor.h"
#include "config/midi_settings.h"
#include "platform/midi_input.h"

// Keys struck within this time of a step's first key belong to it, as do
// keys struck while one of its keys is still held.
constexpr uint32_t CHORD_WINDOW_MS = 30;

constexpr const char* NO_MIDI_INPUT_MESSAGE = "No MIDI input found";
constexpr const char* MIDI_NONE_CHOICE = "None";
constexpr const char* MIDI_ENTRY_ON_TEXT = "MIDI entry on";
constexpr const char* MIDI_ENTRY_OFF_TEXT = "MIDI entry off";
constexpr const char* MIDI_CHORD_TEXT = "Chord: top note kept";
constexpr const char* MIDI_HISTORY_LABEL = "Note";

// Start-up: the settings from DAVAMIDI.CFG, the port "DavaDez" opened (not
// a word when there is no MIDI system) and connected to the chosen source,
// or, when none was ever chosen, to the first keyboard found.
void midi_start();
void midi_stop();
// The first hardware source; empty when there is none.
std::string first_keyboard(const std::vector<MidiSource>& sources);

// MIDI events wait for the main loop.
bool midi_events_waiting();
// The main loop's turn: every waiting event, entered and sounded.
void midi_take_events(EditorState& ed);
// Something else was done: keys played while it ran are dropped (they
// sound no more either), and the next key starts a new step.
void midi_entry_interrupted();

// Sound → MIDI Step Entry and its hot key.
void midi_toggle_step_entry();
bool midi_step_entry_on();
// Sound → MIDI Input...: the source and whether velocity sets the volume.
void midi_input_dialog();
// The status line's MIDI note: empty while no port is open.
std::string midi_status_text();
const MidiSettings& midi_settings();
// The volume (0..64) a velocity (1..127) sets: the inverse of the MIDI
// export's volume × 127 / 64, rounded.
int volume_of_velocity(int velocity);
// Back to the start of a run, port closed (tests).
void midi_entry_reset();
