#include "app/command_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/editor.h"
#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "module/musicxml.h"
#include "playback/player.h"
#include "playback/render.h"
#include "score/track_storage.h"

namespace {

constexpr int16_t FULL_VOLUME[PLAYER_CHANNELS] = {PLAYER_MAX_VOLUME, PLAYER_MAX_VOLUME, PLAYER_MAX_VOLUME,
                                                   PLAYER_MAX_VOLUME};

std::string failure_line(const std::string& text) { return "davadez: " + text; }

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
    close_track_swap_file(*s.score);
    delete_swap_files(g_config);
    rmdir(s.swap_dir.c_str());
}

// The last thing the session was told, or `fallback`.
std::string reason(const QuietSession& s, const std::string& fallback) {
    return s.messages.empty() ? fallback : s.messages.back();
}

int export_musicxml_quietly(const CommandLine& c, std::string& error_line) {
    QuietSession s;
    if (!session_begin(s)) {
        error_line = failure_line("no temporary directory for the conversion");
        return COMMAND_LINE_ERROR_EXIT;
    }
    int code = 0;
    const LoadOutcome loaded =
        load_module(c.module_path, *s.song, *s.score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL, keep_sample_31);
    s.messages.insert(s.messages.end(), loaded.messages.begin(), loaded.messages.end());
    if (loaded.result != LoadResult::Loaded) {
        error_line = failure_line("cannot read '" + c.module_path + "': " + reason(s, READ_ERROR_MESSAGE));
        code = COMMAND_LINE_ERROR_EXIT;
    } else if (!export_musicxml(c.export_path, *s.score, *s.song)) {
        error_line = failure_line("cannot write '" + c.export_path + "'");
        code = COMMAND_LINE_ERROR_EXIT;
    } else {
        // A warning (more than 64 positions) does not stop the conversion.
        for (const std::string& m : s.messages) std::fprintf(stderr, "davadez: %s\n", m.c_str());
    }
    session_end(s);
    return code;
}

}  // namespace

int export_without_window(const CommandLine& c, std::string& error_line) {
    if (!module_file_check(c.module_path)) {
        error_line = failure_line("cannot read '" + c.module_path + "': not a four-track MOD module");
        return COMMAND_LINE_ERROR_EXIT;
    }
    if (c.export_kind == ExportFormat::musicxml) return export_musicxml_quietly(c, error_line);
    if (!render_module_audio(c.module_path, c.export_path, FULL_VOLUME)) {
        error_line = failure_line("cannot write '" + c.export_path + "'");
        return COMMAND_LINE_ERROR_EXIT;
    }
    return 0;
}

int run_command_line(int argc, const char* const argv[]) {
    const CommandLine c = parse_command_line(argc, argv);
    switch (c.action) {
        case CommandAction::help: std::fputs(command_line_help().c_str(), stdout); return 0;
        case CommandAction::version: std::printf("%s\n", command_line_version().c_str()); return 0;
        case CommandAction::error: std::fprintf(stderr, "%s\n", c.message.c_str()); return COMMAND_LINE_ERROR_EXIT;
        case CommandAction::export_: {
            std::string line;
            const int code = export_without_window(c, line);
            if (code != 0) std::fprintf(stderr, "%s\n", line.c_str());
            return code;
        }
        case CommandAction::open: return run_editor(c.module_path);
        case CommandAction::start: break;
    }
    return run_editor();
}
