// Plays keys into another program's MIDI input over JACK, as a keyboard
// would: the real-path test's sender.
//
//   midi_send PORT KEYS...   connects to the first JACK MIDI input whose
//                            name contains PORT (waiting up to 10 s for it)
//                            and plays each KEYS word in turn: "60" one key,
//                            "60+64+67" keys struck together; each is held
//                            80 ms, then a 150 ms pause.
// Exit 0 when everything was sent, 1 when the port never appeared.
#include <RtMidi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WAIT_FOR_PORT_MS = 10000;
constexpr int LOOK_EVERY_MS = 100;
constexpr int SETTLE_MS = 300;
constexpr int HOLD_MS = 80;
constexpr int PAUSE_MS = 150;
constexpr unsigned char NOTE_ON = 0x90, NOTE_OFF = 0x80, VELOCITY = 100;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<unsigned char> keys_of(const std::string& word) {
    std::vector<unsigned char> keys;
    std::istringstream in(word);
    std::string key;
    while (std::getline(in, key, '+')) keys.push_back(static_cast<unsigned char>(std::atoi(key.c_str())));
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: midi_send PORT KEYS...\n");
        return 2;
    }
    const std::string wanted = argv[1];
    RtMidiOut out(RtMidi::UNIX_JACK, "midi_send");
    int port = -1;
    for (int waited = 0; port < 0 && waited < WAIT_FOR_PORT_MS; waited += LOOK_EVERY_MS) {
        const unsigned n = out.getPortCount();
        for (unsigned i = 0; i < n && port < 0; ++i)
            if (out.getPortName(i).find(wanted) != std::string::npos) port = int(i);
        if (port < 0) sleep_ms(LOOK_EVERY_MS);
    }
    if (port < 0) {
        std::fprintf(stderr, "midi_send: no JACK MIDI input named like %s\n", wanted.c_str());
        return 1;
    }
    std::printf("midi_send: to %s\n", out.getPortName(unsigned(port)).c_str());
    out.openPort(unsigned(port), "out");
    sleep_ms(SETTLE_MS);
    for (int a = 2; a < argc; ++a) {
        const std::vector<unsigned char> keys = keys_of(argv[a]);
        for (unsigned char k : keys) {
            std::vector<unsigned char> on{NOTE_ON, k, VELOCITY};
            out.sendMessage(&on);
        }
        sleep_ms(HOLD_MS);
        for (unsigned char k : keys) {
            std::vector<unsigned char> off{NOTE_OFF, k, 0};
            out.sendMessage(&off);
        }
        sleep_ms(PAUSE_MS);
    }
    sleep_ms(SETTLE_MS);  // JACK delivers in the next cycles
    return 0;
}
