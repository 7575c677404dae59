/*
 * Keeps the MIDI input settings in a small text file: a title line, then input=, an optional
 * source= and velocity= lines. midi_settings_text and midi_settings_from_text convert in the two
 * directions, and read_midi_settings and write_midi_settings wrap them with file input and output.
 * Unknown lines and values are skipped, so anything not understood leaves the MidiSettings
 * defaults. Writing goes through a pending file that is committed only after every byte was
 * written.
 */
#include "config/midi_settings.h"

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/file_transfer.h"
#include "platform/files.h"

namespace {

// The title line is written but never checked when reading.
constexpr const char* FIRST_LINE = "DavaDez MIDI input";
constexpr const char* INPUT_KEY = "input=";
constexpr const char* SOURCE_KEY = "source=";
constexpr const char* VELOCITY_KEY = "velocity=";
constexpr const char* AUTOMATIC = "first keyboard";
constexpr const char* NONE = "none";
constexpr const char* CHOSEN = "chosen";
constexpr const char* ON = "volume";
constexpr const char* OFF = "off";
constexpr size_t MOST_BYTES = 4096;  // a few lines; anything longer is not ours

bool take(const std::string& line, const char* key, std::string& value) {
    const std::string k(key);
    // Keys match only at the very start of a line, with no spaces allowed before them.
    if (line.compare(0, k.size(), k) != 0) return false;
    value = line.substr(k.size());
    return true;
}

}  // namespace

std::string midi_settings_text(const MidiSettings& s) {
    std::string text = std::string(FIRST_LINE) + "\n";
    text += INPUT_KEY;
    text += s.choice == MidiInputChoice::automatic ? AUTOMATIC : s.choice == MidiInputChoice::none ? NONE : CHOSEN;
    text += "\n";
    // A source line is written only for a chosen source, matching the reader's rule that "chosen"
    // needs one.
    if (s.choice == MidiInputChoice::source) text += SOURCE_KEY + s.source + "\n";
    text += VELOCITY_KEY + std::string(s.velocity_sets_volume ? ON : OFF) + "\n";
    return text;
}

MidiSettings midi_settings_from_text(const std::string& text) {
    MidiSettings s;
    std::istringstream in(text);
    std::string line, value, source;
    bool chosen = false;
    while (std::getline(in, line)) {
        // A trailing CR is stripped, so files with CRLF line ends still match exactly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (take(line, INPUT_KEY, value)) {
            // Later input lines override earlier ones. "chosen" is applied after the loop, because
            // its source line may come before or after it.
            chosen = value == CHOSEN;
            if (value == NONE) s.choice = MidiInputChoice::none;
            else if (value == AUTOMATIC) s.choice = MidiInputChoice::automatic;
        } else if (take(line, SOURCE_KEY, value)) {
            source = value;
        } else if (take(line, VELOCITY_KEY, value)) {
            if (value == ON) s.velocity_sets_volume = true;
            else if (value == OFF) s.velocity_sets_volume = false;
        }
    }
    // A chosen source needs its name; without one the choice is not kept.
    if (chosen && !source.empty()) {
        s.choice = MidiInputChoice::source;
        s.source = source;
    }
    return s;
}

MidiSettings read_midi_settings() {
    FILE* f = std::fopen(MIDI_SETTINGS_FILE_NAME, "rb");
    // A missing or unopenable file gives the defaults.
    if (!f) return {};
    std::string text(MOST_BYTES, '\0');
    // At most 4096 bytes are read; a longer file is parsed from its cut-off start.
    text.resize(std::fread(text.data(), 1, MOST_BYTES, f));
    std::fclose(f);
    return midi_settings_from_text(text);
}

std::string write_midi_settings(const MidiSettings& settings) {
    const std::string text = midi_settings_text(settings);
    // errno is cleared so that a failure that sets none is reported as EIO below.
    errno = 0;
    PendingFile out;
    bool ok = pending_open_beside(out, MIDI_SETTINGS_FILE_NAME, PendingMode::ReplaceOwn);
    if (ok && !write_exactly(out.file, text.data(), text.size())) {
        // errno is saved across pending_discard, so the message names the write's error.
        const int e = errno;
        pending_discard(out);
        errno = e;
        ok = false;
    }
    if (ok) ok = pending_commit(out);
    if (ok) return "";
    return std::string("The MIDI input settings were not kept in ") + MIDI_SETTINGS_FILE_NAME + ": " +
           file_error_text(errno ? errno : EIO);
}
