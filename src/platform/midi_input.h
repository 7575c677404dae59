// MIDI input, the second half of the platform seam (platform.h): the
// editor links the MIDI system's implementation (backends/midi_rtmidi.cpp,
// ALSA sequencer or JACK through RtMidi), the tests a scripted one. Events
// arrive in the queue of midi_queue.h and wake the main loop's wait.
#pragma once
#include <string>
#include <vector>

// The editor's own port, and its client's name on the MIDI system.
constexpr const char* MIDI_PORT_NAME = "DavaDez";

// An output of another program or a device that can be connected to ours.
struct MidiSource {
    std::string name;       // as the MIDI system shows it
    bool hardware = false;  // a device (a keyboard), not a program
};

// Opens the client and its input port "DavaDez". False, silently, when
// there is no MIDI system.
bool platform_midi_open();
bool platform_midi_is_open();
// "ALSA" or "JACK"; empty when closed.
std::string platform_midi_system();
// The sources that can be connected now, in the MIDI system's order; the
// editor's own port is not among them.
std::vector<MidiSource> platform_midi_sources();
// Connects the source of that name to the port (dropping the connection
// made before); "" leaves the port unconnected for others to connect to.
// False when there is no such source or it cannot be connected.
bool platform_midi_connect(const std::string& source);
// The source connected by platform_midi_connect; empty for none.
std::string platform_midi_connected();
void platform_midi_close();
