// Watches pixels of an X window for the idle benchmark: how soon the first
// frame is shown, and how soon a click is on screen. Built and run by
// tools/bench_idle.sh; not part of the program.
//
//   frame_probe launch DIR PROGRAM      starts PROGRAM in DIR (output to
//                                       DIR/app.out) and prints its pid, ms
//                                       until its window "DavaDez" exists and
//                                       ms until that window's first frame
//   frame_probe first WINDOW            ms until the window's centre pixel
//                                       is not black (the first frame)
//   frame_probe click WINDOW X Y PX PY  clicks at window pixel (X, Y) with
//                                       xdotool, then ms from the press until
//                                       window pixel (PX, PY) changes colour
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int TIMEOUT_MS = 5000;

// A window not yet mapped answers GetImage with BadMatch: that is "no frame
// yet", not a reason to stop.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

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

// A window named `name` under `w` (depth first), or 0.
Window find_named(Display* d, Window w, const char* name) {
    char* got = nullptr;
    if (XFetchName(d, w, &got) && got) {
        const bool match = std::string(got) == name;
        XFree(got);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = find_named(d, children[i], name);
    if (children) XFree(children);
    return found;
}

// Polls the centre pixel until it is not black; false on timeout.
bool wait_first_frame(Display* d, Window w, Clock::time_point t0) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    while (pixel_at(d, w, a.width / 2, a.height / 2) == 0) {
        if (ms_since(t0) > TIMEOUT_MS) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_probe launch DIR PROGRAM | first WINDOW | click WINDOW X Y PX PY\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    XSetErrorHandler(ignore_x_error);
    std::string mode = argv[1];
    Clock::time_point t0 = Clock::now();
    if (mode == "launch" && argc == 4) {
        // Timed from just before the program starts: no shell in between.
        const std::string out = std::string(argv[2]) + "/app.out";
        t0 = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(argv[2]) != 0 || fd < 0) _exit(127);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(argv[3], argv[3], static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return 2;
        Window found = 0;
        while (!(found = find_named(d, DefaultRootWindow(d), "DavaDez"))) {
            if (ms_since(t0) > TIMEOUT_MS) return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double window_ms = ms_since(t0);
        if (!wait_first_frame(d, found, t0)) return 1;
        std::printf("%d %.1f %.1f\n", static_cast<int>(pid), window_ms, ms_since(t0));
        XCloseDisplay(d);
        return 0;
    }
    Window w = std::strtoul(argv[2], nullptr, 0);
    if (mode == "first") {
        if (!wait_first_frame(d, w, t0)) return 1;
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
