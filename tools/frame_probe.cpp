// Watches pixels of an X window for the idle benchmark: how soon the first
// frame is shown, and how soon a click is on screen. Built and run by
// tools/bench_idle.sh; not part of the program.
//
//   frame_probe first WINDOW            ms until the window's centre pixel
//                                       is not black (the first frame)
//   frame_probe click WINDOW X Y PX PY  clicks at window pixel (X, Y) with
//                                       xdotool, then ms from the press until
//                                       window pixel (PX, PY) changes colour
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TIMEOUT_MS = 5000;

unsigned long pixel_at(Display* d, Window w, int x, int y) {
    XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
}

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_probe first WINDOW | click WINDOW X Y PX PY\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window w = std::strtoul(argv[2], nullptr, 0);
    std::string mode = argv[1];
    Clock::time_point t0 = Clock::now();
    if (mode == "first") {
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        while (pixel_at(d, w, a.width / 2, a.height / 2) == 0) {
            if (ms_since(t0) > TIMEOUT_MS) return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } else if (mode == "click" && argc == 7) {
        int px = std::atoi(argv[5]), py = std::atoi(argv[6]);
        unsigned long before = pixel_at(d, w, px, py);
        std::string cmd = std::string("xdotool mousemove --window ") + argv[2] + " " + argv[3] + " " + argv[4];
        if (std::system(cmd.c_str()) != 0) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        t0 = Clock::now();  // the press itself, including starting xdotool
        if (std::system("xdotool mousedown 1") != 0) return 2;
        Clock::time_point sent = Clock::now();  // the press has reached the server
        while (pixel_at(d, w, px, py) == before) {
            if (ms_since(t0) > TIMEOUT_MS) return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        double total = ms_since(t0), after_sent = ms_since(sent);
        if (std::system("xdotool mouseup 1") != 0) return 2;
        std::printf("%.1f ms after xdotool returned (%.1f ms including xdotool)\n", after_sent, total);
        XCloseDisplay(d);
        return 0;
    } else {
        return 2;
    }
    std::printf("%.1f\n", ms_since(t0));
    XCloseDisplay(d);
    return 0;
}
