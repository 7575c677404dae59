// Plays keys into the editor over JACK and times them, for the MIDI
// benchmark: from the note-on sent to the note drawn (a change in the
// window around the cell the note goes to) and to the preview's first
// audio buffer (SDL's disk driver creating its file). Built and run by
// tools/bench_midi.sh; not part of the program.
//
//   midi_probe WINDOW SCALE AUDIO_FILE PRESSES
// prints one line per press: "press N: drawn X ms, sound Y ms"
#include <RtMidi.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TIMEOUT_MS = 3000;
constexpr int CELL_WIDTH = 19;          // a cell of the sheet, in program pixels
constexpr int TRACK1_TOP = 38, TRACK1_BOTTOM = 135;
constexpr unsigned char KEY = 72, VELOCITY = 100;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::vector<unsigned long> grab(Display* d, Window w, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    XImage* img = XGetImage(d, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img) return out;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) out.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return out;
}

bool file_has_bytes(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && st.st_size > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: midi_probe WINDOW SCALE AUDIO_FILE PRESSES\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int scale = std::atoi(argv[2]);
    const char* audio = argv[3];
    const int presses = std::atoi(argv[4]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    RtMidiOut out(RtMidi::UNIX_JACK, "midi_probe");
    int port = -1;
    for (unsigned i = 0; i < out.getPortCount(); ++i)
        if (out.getPortName(i).find("DavaDez:DavaDez") != std::string::npos) port = int(i);
    if (port < 0) {
        std::fprintf(stderr, "midi_probe: no port DavaDez:DavaDez\n");
        return 1;
    }
    out.openPort(unsigned(port), "out");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int n = 1; n <= presses; ++n) {
        // The note goes to cell n of track 1 (the cursor moves one 32nd a key).
        const int x = (CELL_WIDTH * n - CELL_WIDTH / 2) * scale, y = TRACK1_TOP * scale;
        const int w = CELL_WIDTH * scale, h = (TRACK1_BOTTOM - TRACK1_TOP) * scale;
        const std::vector<unsigned long> before = grab(d, window, x, y, w, h);
        unlink(audio);
        std::vector<unsigned char> on{0x90, KEY, VELOCITY}, off{0x80, KEY, 0};
        const Clock::time_point t0 = Clock::now();
        out.sendMessage(&on);
        double drawn = -1, sound = -1;
        while ((drawn < 0 || sound < 0) && ms_since(t0) < TIMEOUT_MS) {
            if (drawn < 0 && grab(d, window, x, y, w, h) != before) drawn = ms_since(t0);
            if (sound < 0 && file_has_bytes(audio)) sound = ms_since(t0);
        }
        std::printf("press %d: drawn %.1f ms, sound %.1f ms\n", n, drawn, sound);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        out.sendMessage(&off);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    XCloseDisplay(d);
    return 0;
}
