// MIDI input through RtMidi: JACK when a JACK server (or PipeWire's JACK
// layer) answers, else the ALSA sequencer. RtMidi calls on_message on its
// own thread (JACK's process thread); that only parses and queues, and
// wakes the main loop's blocking wait the way an end signal does, with an
// SDL user event, once until the main loop drains the queue.
#include <SDL.h>
#include <jack/jack.h>
#include <unistd.h>

#include <RtMidi.h>
#include <cstdlib>
#include <memory>

#include "platform/midi_input.h"
#include "platform/midi_queue.h"

namespace {

constexpr const char* ALSA_SEQUENCER_DEVICE = "/dev/snd/seq";
// ALSA sequencer clients 16..127 belong to sound cards; 0 is the system,
// 14 "Midi Through", 128 on are programs.
constexpr int FIRST_CARD_CLIENT = 16, FIRST_PROGRAM_CLIENT = 128;
// JACK clients that stand for devices: jackd's own MIDI driver, the ALSA
// bridge and PipeWire's.
constexpr const char* JACK_DEVICE_CLIENTS[] = {"system:", "system_midi:", "a2j:", "Midi-Bridge:"};
constexpr const char* MIDI_THROUGH = "Midi Through";

struct MidiState {
    std::unique_ptr<RtMidiIn> in;
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    std::string connected;
    bool port_open = false;  // RtMidi's isPortOpen() does not count its own virtual port
    bool failed = false;     // RtMidi reported an error since this was cleared
};

MidiState g_midi;

void on_message(double, std::vector<unsigned char>* message, void*) {
    if (!message) return;
    MidiEvent event;
    if (!midi_message_event(message->data(), message->size(), SDL_GetTicks(), event)) return;
    bool wake = false;
    midi_queue_push(event, wake);
    if (wake) {
        SDL_Event ev{};
        ev.type = SDL_USEREVENT;
        SDL_PushEvent(&ev);
    }
}

// RtMidi reports through this instead of stderr or an exception; its
// warnings (a server that went away, a port already gone) change nothing.
void on_error(RtMidiError::Type type, const std::string&, void*) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) g_midi.failed = true;
}

// Our port with nothing connected, for others to connect to.
bool open_unconnected_port() {
    g_midi.failed = false;
    g_midi.in->openVirtualPort(MIDI_PORT_NAME);
    g_midi.port_open = !g_midi.failed;
    return g_midi.port_open;
}

void quiet_jack(const char*) {}

// Asking JACK costs a client round trip; libjack's own complaints about a
// missing server must not reach the terminal.
bool jack_server_answers() {
    jack_set_error_function(quiet_jack);
    jack_set_info_function(quiet_jack);
    jack_status_t status;
    jack_client_t* probe = jack_client_open(MIDI_PORT_NAME, JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

bool alsa_sequencer_there() { return access(ALSA_SEQUENCER_DEVICE, R_OK | W_OK) == 0; }

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "Keystation 49:Keystation 49 MIDI 1 20:0": the client number after the last blank.
int alsa_client_of(const std::string& name) {
    const size_t blank = name.rfind(' ');
    if (blank == std::string::npos) return -1;
    char* end = nullptr;
    const long client = std::strtol(name.c_str() + blank + 1, &end, 10);
    return end && *end == ':' ? int(client) : -1;
}

bool is_hardware(RtMidi::Api api, const std::string& name) {
    if (name.find(MIDI_THROUGH) != std::string::npos) return false;
    if (api == RtMidi::LINUX_ALSA) {
        const int client = alsa_client_of(name);
        return client >= FIRST_CARD_CLIENT && client < FIRST_PROGRAM_CLIENT;
    }
    for (const char* prefix : JACK_DEVICE_CLIENTS)
        if (starts_with(name, prefix)) return true;
    return false;
}

bool is_own_port(const std::string& name) { return starts_with(name, MIDI_PORT_NAME); }

}  // namespace

bool platform_midi_open() {
    if (g_midi.in) return true;
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    if (jack_server_answers())
        api = RtMidi::UNIX_JACK;
    else if (alsa_sequencer_there())
        api = RtMidi::LINUX_ALSA;
    else
        return false;
    try {
        g_midi.in = std::make_unique<RtMidiIn>(api, MIDI_PORT_NAME);
        g_midi.in->setErrorCallback(on_error, nullptr);
        g_midi.in->setCallback(on_message, nullptr);
    } catch (const RtMidiError&) {
        g_midi.in.reset();
        return false;
    }
    if (!open_unconnected_port()) {
        // The server went away between the question and the port.
        g_midi.in.reset();
        return false;
    }
    g_midi.api = api;
    g_midi.connected.clear();
    return true;
}

bool platform_midi_is_open() { return g_midi.in != nullptr; }

std::string platform_midi_system() {
    if (!g_midi.in) return "";
    return g_midi.api == RtMidi::UNIX_JACK ? "JACK" : "ALSA";
}

std::vector<MidiSource> platform_midi_sources() {
    std::vector<MidiSource> out;
    if (!g_midi.in) return out;
    const unsigned count = g_midi.in->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = g_midi.in->getPortName(i);
        if (name.empty() || is_own_port(name)) continue;
        out.push_back({name, is_hardware(g_midi.api, name)});
    }
    return out;
}

bool platform_midi_connect(const std::string& source) {
    if (!g_midi.in) return false;
    if (source == g_midi.connected && g_midi.port_open) return true;
    // RtMidi opens the port afresh with each connection: the old one goes,
    // and the port stays open for others when nothing is chosen.
    g_midi.in->closePort();
    g_midi.port_open = false;
    g_midi.connected.clear();
    if (!source.empty()) {
        const unsigned count = g_midi.in->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (g_midi.in->getPortName(i) != source) continue;
            g_midi.failed = false;
            g_midi.in->openPort(i, MIDI_PORT_NAME);
            if (g_midi.in->isPortOpen() && !g_midi.failed) {
                g_midi.port_open = true;
                g_midi.connected = source;
                return true;
            }
            g_midi.in->closePort();
            break;
        }
    }
    return open_unconnected_port() && source.empty();
}

std::string platform_midi_connected() { return g_midi.connected; }

void platform_midi_close() {
    if (!g_midi.in) return;
    g_midi.in->cancelCallback();
    g_midi.in->closePort();
    g_midi.in.reset();
    g_midi.connected.clear();
    g_midi.port_open = false;
}
