#include "app/command_run.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/batch.h"
#include "app/editor.h"
#include "app/start_folder.h"
#include "config/config.h"
#include "app/import_command.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "module/export.h"
#include "module/midi_export.h"
#include "module/musicxml.h"
#include "module/notation_import.h"
#include "module/notation_read.h"
#include "platform/file_transfer.h"
#include "platform/files.h"
#include "playback/playback.h"
#include "playback/player.h"
#include "playback/render.h"
#include "samples/sample_bank.h"
#include "score/track_storage.h"

namespace {

constexpr int16_t FULL_VOLUME[PLAYER_CHANNELS] = {PLAYER_MAX_VOLUME, PLAYER_MAX_VOLUME, PLAYER_MAX_VOLUME,
                                                   PLAYER_MAX_VOLUME};

std::string failure_line(const std::string& text) { return "davadez: " + text; }

// "cannot write 'x.wav': No space left on device": the system's own words.
std::string write_failure(const std::string& path, int error) {
    std::string line = "cannot write '" + path + "'";
    if (error == EACCES && file_is_read_only(follow_links(path))) line += ": " + std::string(READ_ONLY_TEXT);
    else if (error != 0) line += ": " + std::string(std::strerror(error));
    return line;
}

// A swap directory of the conversion's own, so that an editor running in
// the same place is never disturbed, and nothing is left behind.
struct QuietSession {
    std::string swap_dir;
    std::vector<std::string> messages;
    std::unique_ptr<ScoreStore> score = std::make_unique<ScoreStore>();
    std::unique_ptr<SongRecord> song = std::make_unique<SongRecord>();
};

bool session_begin(QuietSession& s) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "davadez_export_XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return false;
    s.swap_dir = pattern;
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, s.swap_dir);
    set_config_text(g_config.next_swap_dir, s.swap_dir);
    prepare_swap_area(g_config);
    set_track_swap_dir(s.swap_dir);
    take_messages(s.messages, init_store(*s.score));
    init_song(*s.song);
    return true;
}

void session_end(QuietSession& s) {
    release_store(*s.score);
    close_track_swap_files(*s.score);
    delete_swap_files(g_config);
    rmdir(s.swap_dir.c_str());
}

// The last thing the session was told, or `fallback`.
std::string reason(const QuietSession& s, const std::string& fallback) {
    return s.messages.empty() ? fallback : s.messages.back();
}

// Load as File, Load does it, nobody there to choose a sample for sample 31.
bool load_quietly(QuietSession& s, const std::string& path) {
    const LoadOutcome loaded =
        load_module(path, *s.song, *s.score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    s.messages.insert(s.messages.end(), loaded.messages.begin(), loaded.messages.end());
    return loaded.result == LoadResult::Loaded;
}

// Writes what the session holds to `out` in the format `kind`.
// `error`: the errno of a failed write, when one is known.
bool write_session(QuietSession& s, const std::string& out, ExportFormat kind, EffectMode effects, int& error) {
    error = 0;
    switch (kind) {
        case ExportFormat::musicxml:
            return export_musicxml(out, *s.score, *s.song, heard_brightness(*s.song), &error, {}, effects);
        case ExportFormat::midi: return export_midi(out, *s.score, *s.song, heard_brightness(*s.song), {}, effects);
        case ExportFormat::mod: {
            const Outcome saved = save_module(out, *s.song, *s.score, s.score->sample_colour);
            error = saved.error_number;
            return take_messages(s.messages, saved);
        }
        case ExportFormat::wav:
        case ExportFormat::flac: {
            WrittenModule module;
            bool cut = false;
            const bool ok = take_messages(s.messages, export_whole_score(temp_module_path(), *s.song, *s.score, &module)) &&
                            render_module_audio(module, out, FULL_VOLUME, &cut, RENDER_MAX_FRAMES, &error);
            if (cut) s.messages.push_back(RENDER_CUT_MESSAGE);  // told like the other warnings
            return ok;
        }
        case ExportFormat::none: break;
    }
    return false;
}

// The notes (not rests) on the four tracks.
long notes_in(ScoreStore& store) {
    long notes = 0;
    for (int track = 1; track <= TRACK_COUNT; ++track) {
        const TrackBuffer& records = track_records(store, track);
        for (int slot = 1; slot < store.next_index[track]; ++slot)
            if (records.slot(slot).period != 0) ++notes;
    }
    return notes;
}

// Reads IN (a module as Load reads it, or a score as Import reads it with
// the first four parts on the four tracks) and writes OUT.
Conversion convert_quietly(const std::string& in, const std::string& out, ExportFormat kind, bool score_file,
                           EffectMode effects) {
    Conversion result;
    QuietSession s;
    if (!session_begin(s)) {
        result.failure = "no temporary directory for the conversion";
        return result;
    }
    std::vector<std::string> told;
    if (score_file) {
        const ImportOutcome imported = import_with_samples(in, *s.score, *s.song, false);
        if (!imported.imported) result.failure = "cannot import '" + in + "': " + imported.message;
        told = imported.report;
    } else if (!load_quietly(s, in)) {
        result.failure = "cannot read '" + in + "': " + reason(s, READ_ERROR_MESSAGE);
    }
    if (result.ok()) result.notes = notes_in(*s.score);
    if (int error = 0; result.ok() && !write_session(s, out, kind, effects, error)) result.failure = write_failure(out, error);
    if (result.ok()) {
        // Warnings (more than 64 positions, notes an import had to change)
        // do not stop the conversion.
        result.messages = s.messages;
        result.messages.insert(result.messages.end(), told.begin(), told.end());
    }
    session_end(s);
    return result;
}

}  // namespace

std::string conversion_input_refusal(const std::string& in) {
    if (is_notation_file_name(in)) {
        // In the import's own words, as File, Import... says them.
        struct stat st {};
        if (stat(in.c_str(), &st) != 0) return "cannot import '" + in + "': " + NOTATION_OPEN_MESSAGE;
        if (S_ISDIR(st.st_mode)) return "cannot import '" + in + "': " + NOTATION_OPEN_MESSAGE;
        if (!S_ISREG(st.st_mode)) return "cannot import '" + in + "': " + NOTATION_NOT_A_FILE_MESSAGE;
        return "";
    }
    const std::string unreadable = unreadable_file_reason(in);
    return unreadable.empty() ? "" : "cannot read '" + in + "': cannot open: " + unreadable;
}

Conversion convert_file(const std::string& in, const std::string& out, ExportFormat kind, EffectMode effects) {
    const bool score_file = is_notation_file_name(in);
    // Asked without opening it: a FIFO or a device is refused at once.
    if (std::string refusal = conversion_input_refusal(in); !refusal.empty()) return Conversion{refusal, {}, -1};
    const std::string problem = score_file ? std::string() : module_file_problem(in);
    if (!problem.empty()) return Conversion{"cannot read '" + in + "': " + problem, {}, -1};
    if (score_file || kind == ExportFormat::musicxml || kind == ExportFormat::midi || kind == ExportFormat::mod)
        return convert_quietly(in, out, kind, score_file, effects);
    // A module to audio: rendered from the file itself.
    Conversion result;
    bool cut = false;
    if (int error = 0; !render_module_audio(in, out, FULL_VOLUME, &cut, RENDER_MAX_FRAMES, &error))
        result.failure = write_failure(out, error);
    else if (cut)
        result.messages.push_back(RENDER_CUT_MESSAGE);
    return result;
}

int export_without_window(const CommandLine& c, std::string& error_line) {
    const Conversion result = convert_file(c.module_path, c.export_path, c.export_kind, c.effects);
    if (!result.ok()) {
        error_line = failure_line(result.failure);
        return COMMAND_LINE_ERROR_EXIT;
    }
    for (const std::string& m : result.messages) std::fprintf(stderr, "davadez: %s\n", m.c_str());
    return 0;
}

namespace {

// --help and --version: text that cannot be written (a full disk, a closed
// pipe) is a failure like any other.
int print_text(const std::string& text) {
    errno = 0;
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (written) return 0;
    std::fprintf(stderr, "davadez: cannot write to standard output: %s\n", std::strerror(errno ? errno : EIO));
    return COMMAND_LINE_ERROR_EXIT;
}

}  // namespace

int run_command_line(int argc, const char* const argv[]) {
    CommandLine c = parse_command_line(argc, argv);
    switch (c.action) {
        case CommandAction::help: return print_text(command_line_help());
        case CommandAction::version: return print_text(command_line_version() + "\n");
        case CommandAction::error: std::fprintf(stderr, "%s\n", c.message.c_str()); return COMMAND_LINE_ERROR_EXIT;
        case CommandAction::export_: {
            std::string line;
            const int code = export_without_window(c, line);
            if (code != 0) std::fprintf(stderr, "%s\n", line.c_str());
            return code;
        }
        case CommandAction::convert: return convert_batch(c);
        case CommandAction::open:
        case CommandAction::start: break;
    }
    const std::string notice = enter_start_folder(c.launcher, c.module_path);
    return run_editor(c.module_path, notice);
}
