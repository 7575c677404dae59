// Headless back end for tests: input comes from a script, time from a
// virtual clock, audio goes nowhere (tests call audio_mix themselves).
#include <deque>
#include <string>
#include <vector>

// Private copy of the writer, so no other file's copy can clash with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "platform/utf8_text.h"
#include "platform/end_request.h"
#include "platform/midi_input.h"
#include "platform/midi_queue.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "backends/script.h"

namespace {

// A program that has waited this many polls in a row with the script dry is
// idle for good; fewer would stop it while it still acts on the last step
// (reading the position after a release, say).
constexpr int DRY_WAIT_LIMIT = 32;

// Each kind is one queued action of the script; Wait spends polls without acting.
enum class StepKind {
    Move, Press, Release, Click, Key, Text, Extended, HeldKey, HeldExtended, FocusLost, Close, EndSignal, Wait, Drop, Wheel, Midi
};

struct Step {
    StepKind kind;
    int a = 0, b = 0;  // x, y / button / key / scan / polls left
    std::string path;  // a dropped file; a typed character's UTF-8 bytes
};

// Holds everything the fake platform knows, reset as a whole by script_reset; the counters let
// tests check how often the program pumped, presented and opened audio.
struct ScriptState {
    std::deque<Step> steps;
    ScriptDry on_dry = ScriptDry::Throw;
    bool fail_open = false;
    bool fail_audio = false;
    bool opened = false;
    // clock_ms is the virtual time, advanced one millisecond per pump and by platform_sleep.
    uint32_t clock_ms = 0;
    int pumps = 0;
    int waiting_pumps = 0;
    // dry_waits counts the waiting pumps in a row that found the script empty.
    int dry_waits = 0;
    int presents = 0;
    int audio_rate = 0;
    int audio_opens = 0;
    // audio_lock_depth goes up on each lock and down on each unlock, so balanced calls leave it at
    // 0.
    int audio_lock_depth = 0;
    bool animating = false;
    std::string title = "DavaDez";
    std::string dropped_file;
    // The MIDI system: there or not, its sources, what is connected.
    bool midi_system = true;
    bool midi_open = false;
    std::vector<MidiSource> midi_sources;
    std::string midi_connected;
    int midi_wakes = 0;
};

ScriptState g_script;

// Feeds one step to the input driver or the fake platform state; Wait does nothing here because
// platform_pump handles it before calling apply.
void apply(Step& step) {
    switch (step.kind) {
        case StepKind::Move: input_feed_motion(step.a, step.b); break;
        case StepKind::Press: input_feed_button(step.a, true); break;
        case StepKind::Release: input_feed_button(step.a, false); break;
        // A click is a press and a release within one pump, with no poll between them.
        case StepKind::Click:
            input_feed_button(step.a, true);
            input_feed_button(step.a, false);
            break;
        case StepKind::Key: input_feed_key(static_cast<uint8_t>(step.a)); break;
        case StepKind::Text: input_feed_text_char(step.path); break;
        case StepKind::Extended: input_feed_extended_key(static_cast<uint8_t>(step.a)); break;
        case StepKind::HeldKey: input_feed_key(static_cast<uint8_t>(step.a), true); break;
        case StepKind::HeldExtended: input_feed_extended_key(static_cast<uint8_t>(step.a), true); break;
        case StepKind::FocusLost: input_feed_focus_lost(); break;
        case StepKind::Close: input_feed_close_request(); break;
        case StepKind::EndSignal: request_end(EndReason::Signal); break;
        case StepKind::Wheel: input_feed_wheel(step.a); break;
        case StepKind::Wait: break;
        case StepKind::Drop: g_script.dropped_file = step.path; break;
        case StepKind::Midi: {
            // `path` holds the messages, three bytes each, as the MIDI
            // system hands them over; they arrive only at an open port.
            if (!g_script.midi_open) break;
            // Only whole three-byte messages are read: 7 bytes give two messages, and the last
            // byte is dropped.
            for (size_t i = 0; i + 3 <= step.path.size(); i += 3) {
                MidiEvent event;
                const auto* bytes = reinterpret_cast<const uint8_t*>(step.path.data() + i);
                // Bytes that midi_message_event does not turn into an event are skipped; each
                // event is stamped with the virtual clock.
                if (!midi_message_event(bytes, 3, g_script.clock_ms, event)) continue;
                bool wake = false;
                midi_queue_push(event, wake);
                // Each push that reports a wake-up is counted for script_midi_wakes.
                g_script.midi_wakes += wake;
            }
            break;
        }
    }
}

void push(StepKind kind, int a = 0, int b = 0) { g_script.steps.push_back(Step{kind, a, b, {}}); }

}  // namespace

// --- platform.h ------------------------------------------------------------

bool platform_open() {
    // A scripted open failure leaves opened false; platform_error_text then returns its message.
    if (g_script.fail_open) return false;
    g_script.opened = true;
    // The driver starts with the pointer at (0,0).
    input_feed_motion(0, 0);
    return true;
}

const char* platform_error_text() {
    return g_script.fail_open ? "No display (scripted failure)" : "";
}

void platform_close() { g_script.opened = false; }

// Each pump advances the clock by one millisecond, counts a present if something was drawn, and
// acts on at most one step, so a test's steps line up with the program's polls.
void platform_pump(bool may_wait) {
    ++g_script.pumps;
    if (may_wait) ++g_script.waiting_pumps;
    ++g_script.clock_ms;
    if (g_framebuffer_dirty) {
        g_framebuffer_dirty = false;
        ++g_script.presents;
    }
    // The pointer-changed flag is taken and dropped; no cursor is shown here.
    drv_pointer_changed_take();
    if (g_script.steps.empty()) {
        // Only waiting pumps count towards the end, and only when on_dry is Throw: the 32nd
        // waiting pump in a row on an empty script throws ScriptEnded, while pumps with may_wait
        // false never do.
        if (may_wait && g_script.on_dry == ScriptDry::Throw && ++g_script.dry_waits >= DRY_WAIT_LIMIT)
            throw ScriptEnded{};
        return;
    }
    // Any pump that finds a step restarts the dry count.
    g_script.dry_waits = 0;
    Step& step = g_script.steps.front();
    if (step.kind == StepKind::Wait) {
        // A Wait of 3 is decremented in place on three pumps and popped on the third.
        if (--step.a <= 0) g_script.steps.pop_front();
        return;
    }
    apply(step);
    g_script.steps.pop_front();
}

void platform_wake_at(uint32_t) {}  // scripted time never blocks

void platform_set_animating(bool on) { g_script.animating = on; }

void platform_set_title(const std::string& title) { g_script.title = title; }

bool platform_take_dropped_file(std::string& path) {
    if (g_script.dropped_file.empty()) return false;
    // The swap hands the path over; the clear leaves the slot empty, so the next call returns
    // false until another drop.
    path.swap(g_script.dropped_file);
    g_script.dropped_file.clear();
    return true;
}

void platform_warp_pointer(int, int) {}  // the driver already holds the position

uint32_t platform_ticks() { return g_script.clock_ms; }

void platform_sleep(int ms) {
    // Only positive pauses move the clock; platform_wake_at does nothing, so the clock moves only
    // through pumps and sleeps.
    if (ms > 0) g_script.clock_ms += static_cast<uint32_t>(ms);
}

bool platform_audio_open(int rate) {
    // Attempts are counted before the failure check, so failed opens also show in
    // script_audio_open_count.
    ++g_script.audio_opens;
    if (g_script.fail_audio) return false;
    g_script.audio_rate = rate;
    return true;
}

void platform_audio_close() { g_script.audio_rate = 0; }

void platform_audio_prepare() {}

bool platform_audio_is_open() { return g_script.audio_rate != 0; }

void platform_audio_lock() { ++g_script.audio_lock_depth; }

void platform_audio_unlock() { --g_script.audio_lock_depth; }

// Exit becomes an exception, so a test can catch the exit code instead of the process ending.
void platform_exit(int code) { throw ProgramExit{code}; }

// --- midi_input.h ----------------------------------------------------------

bool platform_midi_open() {
    // The port opens only while the scripted MIDI system is present.
    g_script.midi_open = g_script.midi_system;
    return g_script.midi_open;
}

bool platform_midi_is_open() { return g_script.midi_open; }

std::string platform_midi_system() { return g_script.midi_open ? "Script" : ""; }

std::vector<MidiSource> platform_midi_sources() {
    return g_script.midi_open ? g_script.midi_sources : std::vector<MidiSource>{};
}

// The current connection is dropped first: an empty name leaves nothing connected and succeeds,
// and a name not in midi_sources fails with nothing connected.
bool platform_midi_connect(const std::string& source) {
    if (!g_script.midi_open) return false;
    g_script.midi_connected.clear();
    if (source.empty()) return true;
    for (const MidiSource& s : g_script.midi_sources)
        if (s.name == source) {
            g_script.midi_connected = source;
            return true;
        }
    return false;
}

std::string platform_midi_connected() { return g_script.midi_connected; }

void platform_midi_close() {
    g_script.midi_open = false;
    g_script.midi_connected.clear();
}

// --- script.h --------------------------------------------------------------

void script_reset() {
    // The port is the program's, not the script's: it stays as the program
    // left it (platform_midi_close closes it).
    const bool midi_open = g_script.midi_open;
    const std::string midi_connected = g_script.midi_connected;
    // Everything else (steps, counters, failure switches and the title) returns to the defaults of
    // ScriptState.
    g_script = ScriptState{};
    g_script.midi_open = midi_open;
    g_script.midi_connected = midi_connected;
    input_driver_reset_all();
    end_request_reset();
    sound_reset();
    forget_running_program();  // an editor a test left behind is gone
}

void script_move(int x, int y) { push(StepKind::Move, x, y); }
void script_press(int button) { push(StepKind::Press, button); }
void script_release(int button) { push(StepKind::Release, button); }

void script_click(int x, int y, int button) {
    script_move(x, y);
    push(StepKind::Click, button);
}

void script_drag(int button, int x1, int y1, int x2, int y2, int steps) {
    script_move(x1, y1);
    script_press(button);
    // A step count below one becomes one, a straight jump to the end point.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i)
        script_move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    script_release(button);
}

void script_key(uint8_t code) { push(StepKind::Key, code); }

void script_text(const std::string& text) {
    // As the window gives typed text: a character beyond ASCII whole, in one step.
    for (size_t i = 0; i < text.size();) {
        const int n = utf8_char_bytes(text, i);
        // A sequence of two or more bytes becomes one Text step; a single byte becomes a key code.
        if (n > 1)
            g_script.steps.push_back(Step{StepKind::Text, 0, 0, text.substr(i, size_t(n))});
        else
            script_key(static_cast<uint8_t>(text[i]));
        i += size_t(n);
    }
}

void script_extended(uint8_t scan) { push(StepKind::Extended, scan); }

void script_key_repeat(uint8_t code) { push(StepKind::HeldKey, code); }

void script_extended_repeat(uint8_t scan) { push(StepKind::HeldExtended, scan); }

void script_focus_lost() { push(StepKind::FocusLost); }

void script_wait(int polls) {
    // Zero or negative counts queue nothing.
    if (polls > 0) push(StepKind::Wait, polls);
}

void script_close() { push(StepKind::Close); }

void script_end_signal() { push(StepKind::EndSignal); }

void script_drop_file(const std::string& path) {
    g_script.steps.push_back(Step{StepKind::Drop, 0, 0, path});
}
void script_wheel(int steps) { push(StepKind::Wheel, steps); }

void script_midi_messages(const std::vector<uint8_t>& bytes) {
    g_script.steps.push_back(Step{StepKind::Midi, 0, 0, std::string(bytes.begin(), bytes.end())});
}

void script_midi_note_on(int key, int velocity) {
    // 0x90 is a MIDI note-on status on channel 1, followed by the key and the velocity.
    script_midi_messages({0x90, uint8_t(key), uint8_t(velocity)});
}

// A note-off on channel 1, with release velocity 64.
void script_midi_note_off(int key) { script_midi_messages({0x80, uint8_t(key), 64}); }

void script_midi_system(bool present) { g_script.midi_system = present; }

void script_midi_sources(const std::vector<MidiSource>& sources) { g_script.midi_sources = sources; }

int script_midi_wakes() { return g_script.midi_wakes; }

int script_remaining() { return static_cast<int>(g_script.steps.size()); }

void script_on_dry(ScriptDry mode) { g_script.on_dry = mode; }

void script_fail_open(bool fail) { g_script.fail_open = fail; }

void script_fail_audio(bool fail) {
    g_script.fail_audio = fail;
    // Turning failure on also marks audio as closed, so platform_audio_is_open returns false.
    if (fail) g_script.audio_rate = 0;
}

int script_pump_count() { return g_script.pumps; }

int script_waiting_pump_count() { return g_script.waiting_pumps; }

int script_present_count() { return g_script.presents; }

int script_audio_rate() { return g_script.audio_rate; }

int script_audio_open_count() { return g_script.audio_opens; }
bool script_animating() { return g_script.animating; }

std::string script_title() { return g_script.title; }

int screen_pixel(int x, int y) {
    // Points off the screen read as colour index 0.
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
    return g_framebuffer[y][x];
}

bool save_screen_png(const std::string& path) {
    constexpr int CHANNELS = 3;
    std::vector<uint8_t> rgb(static_cast<size_t>(SCREEN_W) * SCREEN_H * CHANNELS);
    size_t i = 0;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            for (int c = 0; c < CHANNELS; ++c) rgb[i++] = g_palette_rgb[g_framebuffer[y][x] & 15][c];
    // stbi_write_png returns 0 on failure, which becomes false here.
    return stbi_write_png(path.c_str(), SCREEN_W, SCREEN_H, CHANNELS, rgb.data(), SCREEN_W * CHANNELS) != 0;
}
