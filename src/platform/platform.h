// The seam between the program and the machine it runs on. Exactly one back
// end provides these functions at link time: backend_sdl.cpp for the editor,
// backend_script.cpp for the tests. Nothing else in src/ knows which one.
#pragma once
#include <cstdint>
#include <string>

// Open the display (a window titled "DavaDez"). False when it cannot be had;
// platform_error_text() then says why.
bool platform_open();
const char* platform_error_text();
void platform_close();

// Process pending window, mouse and keyboard events, feeding them to the
// input driver (input_driver.h), and present the frame when it changed.
// When nothing is pending and may_wait is set, wait at most a few
// milliseconds for the next event so that polling loops do not burn a core.
void platform_pump(bool may_wait);

// Something on screen follows the clock (the play cursor). While it is set,
// waiting pumps return within a few milliseconds so that it moves on time;
// once cleared, an idle program sleeps as long as before.
void platform_set_animating(bool on);

// A blocking wait ends by this time of platform_ticks() even without an
// event (the program has something to do then: the autosave); 0 for none.
void platform_wake_at(uint32_t ticks);

// The window's title (the back end adds nothing; unchanged titles cost
// nothing, so a caller may set it on every round).
void platform_set_title(const std::string& title);

// A file dropped on the window since the last call, as a request to open
// it; the latest drop wins. False when there is none.
bool platform_take_dropped_file(std::string& path);

// Move the host pointer to a program coordinate.
void platform_warp_pointer(int x, int y);

// Milliseconds since some fixed start.
uint32_t platform_ticks();
// Sleep without burning the CPU (the scripted back end only advances time).
void platform_sleep(int ms);

// Audio output. The device pulls samples from audio_mix() (playback/audio.h)
// on its own thread; lock around anything audio_mix() reads.
bool platform_audio_open(int rate);  // stereo int16 at about `rate` Hz
void platform_audio_close();
// Starts bringing the audio driver up in the background (a sound server
// may take a while to answer), for a platform_audio_open soon after, which
// then only opens the device. Nothing is heard and nothing is pulled until
// then; the driver stays up until that open (or the end) takes it over.
void platform_audio_prepare();
bool platform_audio_is_open();
void platform_audio_lock();
void platform_audio_unlock();

// End the process with `code`. The scripted back end throws ProgramExit
// instead so that a test can look at what the program left behind.
[[noreturn]] void platform_exit(int code);

struct ProgramExit {
    int code;
};
