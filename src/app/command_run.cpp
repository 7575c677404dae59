#include "app/command_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/editor.h"
#include "app/start_folder.h"
#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "module/export.h"
#include "module/midi_export.h"
#include "module/musicxml.h"
#include "module/notation_import.h"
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
std::string write_failure_line(const std::string& path, int error) {
    std::string line = "cannot write '" + path + "'";
    if (error == EACCES && file_is_read_only(follow_links(path))) line += ": " + std::string(READ_ONLY_TEXT);
    else if (error != 0) line += ": " + std::string(std::strerror(error));
    return failure_line(line);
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

// Writes what the session holds to OUT, by OUT's kind.
// `error`: the errno of a failed write, when one is known.
bool write_session(QuietSession& s, const CommandLine& c, int& error) {
    error = 0;
    switch (c.export_kind) {
        case ExportFormat::musicxml:
            return export_musicxml(c.export_path, *s.score, *s.song, heard_brightness(*s.song), &error, {}, c.effects);
        case ExportFormat::midi: return export_midi(c.export_path, *s.score, *s.song, heard_brightness(*s.song), {}, c.effects);
        case ExportFormat::mod:
            return take_messages(s.messages, save_module(c.export_path, *s.song, *s.score, s.score->sample_colour,
                                                         PendingMode::Replace, &error));
        case ExportFormat::wav:
        case ExportFormat::flac: {
            WrittenModule module;
            bool cut = false;
            const bool ok = take_messages(s.messages, export_whole_score(temp_module_path(), *s.song, *s.score, &module)) &&
                            render_module_audio(module, c.export_path, FULL_VOLUME, &cut, RENDER_MAX_FRAMES, &error);
            if (cut) s.messages.push_back(RENDER_CUT_MESSAGE);  // told like the other warnings
            return ok;
        }
        case ExportFormat::none: break;
    }
    return false;
}

// Reads IN (a module as Load reads it, or a score as Import reads it with
// the first four parts on the four tracks) and writes OUT.
int convert_quietly(const CommandLine& c, bool score_file, std::string& error_line) {
    QuietSession s;
    if (!session_begin(s)) {
        error_line = failure_line("no temporary directory for the conversion");
        return COMMAND_LINE_ERROR_EXIT;
    }
    int code = 0;
    std::vector<std::string> told;
    if (score_file) {
        const ImportOutcome out = import_notation_file(c.module_path, *s.score, *s.song);
        if (!out.imported) {
            error_line = failure_line("cannot import '" + c.module_path + "': " + out.message);
            code = COMMAND_LINE_ERROR_EXIT;
        }
        told = out.report;
    } else if (!load_quietly(s, c.module_path)) {
        error_line = failure_line("cannot read '" + c.module_path + "': " + reason(s, READ_ERROR_MESSAGE));
        code = COMMAND_LINE_ERROR_EXIT;
    }
    if (int error = 0; code == 0 && !write_session(s, c, error)) {
        error_line = write_failure_line(c.export_path, error);
        code = COMMAND_LINE_ERROR_EXIT;
    }
    if (code == 0) {
        // Warnings (more than 64 positions, notes an import had to change)
        // do not stop the conversion.
        for (const std::string& m : s.messages) std::fprintf(stderr, "davadez: %s\n", m.c_str());
        for (const std::string& m : told) std::fprintf(stderr, "davadez: %s\n", m.c_str());
    }
    session_end(s);
    return code;
}

}  // namespace

int export_without_window(const CommandLine& c, std::string& error_line) {
    const bool score_file = is_notation_file_name(c.module_path);
    const std::string problem = score_file ? std::string() : module_file_problem(c.module_path);
    if (!problem.empty()) {
        error_line = failure_line("cannot read '" + c.module_path + "': " + problem);
        return COMMAND_LINE_ERROR_EXIT;
    }
    if (score_file || c.export_kind == ExportFormat::musicxml || c.export_kind == ExportFormat::midi ||
        c.export_kind == ExportFormat::mod)
        return convert_quietly(c, score_file, error_line);
    // A module to audio: rendered from the file itself.
    bool cut = false;
    if (int error = 0; !render_module_audio(c.module_path, c.export_path, FULL_VOLUME, &cut, RENDER_MAX_FRAMES, &error)) {
        error_line = write_failure_line(c.export_path, error);
        return COMMAND_LINE_ERROR_EXIT;
    }
    if (cut) std::fprintf(stderr, "davadez: %s\n", RENDER_CUT_MESSAGE);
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
        case CommandAction::open:
        case CommandAction::start: break;
    }
    const std::string notice = enter_start_folder(c.launcher, c.module_path);
    return run_editor(c.module_path, notice);
}
