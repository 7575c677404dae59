// The scripted back end for tests: a list of input steps that the program
// consumes as it polls, a virtual clock, a virtual audio device, and looks
// at the framebuffer. Each platform_pump applies at most one step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi_input.h"

// Thrown by platform_pump (ScriptDry::Throw) when the script has run dry and
// the program has gone on waiting for input for a few dozen polls: its modal
// loop ends and the test looks at what it left behind.
struct ScriptEnded {};

enum class ScriptDry { Throw, Idle };

// Empty script, driver at power-on, clock at 0, ScriptDry::Throw,
// platform_open and the audio device succeed, audio closed, counters cleared,
// no end asked for and no running editor; a MIDI system with no sources
// (the port stays as the program left it).
void script_reset();

void script_move(int x, int y);
void script_press(int button);
void script_release(int button);
// Moves to (x, y), then presses and releases in one step, so both land
// between two polls.
void script_click(int x, int y, int button);
// Moves to (x1, y1), presses, moves in `steps` steps to (x2, y2), releases.
void script_drag(int button, int x1, int y1, int x2, int y2, int steps);
void script_key(uint8_t code);
// One key step per character; a UTF-8 character beyond ASCII is one step
// of all its bytes, as the window gives it.
void script_text(const std::string& text);
// 0 then the scan code, in one step.
void script_extended(uint8_t scan);
// The keyboard's auto-repeat of a held key, plain or extended.
void script_key_repeat(uint8_t code);
void script_extended_repeat(uint8_t scan);
// The window loses the keyboard and mouse (another window was clicked).
void script_focus_lost();
// A step that lets `polls` pumps pass with no input.
void script_wait(int polls);
void script_close();
// A file dropped on the window.
void script_drop_file(const std::string& path);
// What a SIGTERM does: the end is asked for from outside.
void script_end_signal();
// Turns the mouse wheel by `steps` notches (positive = down, towards the user).
void script_wheel(int steps);

// MIDI messages arriving at the editor's port in one step (three bytes
// each: status, key, velocity), as the MIDI system's thread queues them.
void script_midi_messages(const std::vector<uint8_t>& bytes);
void script_midi_note_on(int key, int velocity = 100);
void script_midi_note_off(int key);
// Whether there is a MIDI system at all (there is after script_reset), and
// the sources it offers (none after script_reset).
void script_midi_system(bool present);
void script_midi_sources(const std::vector<MidiSource>& sources);
// How often a queued event asked to wake the main loop.
int script_midi_wakes();

// Steps not yet applied (a partly spent wait counts as one).
int script_remaining();
void script_on_dry(ScriptDry mode);
void script_fail_open(bool fail);
// A machine without sound: the audio device cannot be opened (an open one
// is closed).
void script_fail_audio(bool fail);

// How often the back end was pumped, how many of those pumps were allowed
// to wait (the driver found nothing new), and how often a pump found a
// changed framebuffer to "present".
int script_pump_count();
int script_waiting_pump_count();
int script_present_count();
// The rate the virtual audio device was opened at, 0 when closed.
int script_audio_rate();
// How often the program tried to open the audio device since the reset.
int script_audio_open_count();
// Whether the program last said that something follows the clock.
bool script_animating();
// The window title the program last set.
std::string script_title();

// The colour index at a screen pixel (0 outside the screen).
int screen_pixel(int x, int y);
// Writes the framebuffer as an RGB PNG; false when the file cannot be written.
bool save_screen_png(const std::string& path);
