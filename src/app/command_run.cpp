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
#include "config/config.h"
#include "module/import.h"
#include "module/mod_file.h"
#include "module/musicxml.h"
#include "platform/file_transfer.h"
#include "platform/files.h"
#include "playback/player.h"
#include "playback/render.h"
#include "score/track_storage.h"
#include "ui/boxes.h"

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

// Standard output that took every byte: a full disk or a closed pipe
// behind it is a failure like any other.
int print_to_stdout(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "davadez: cannot write to standard output: %s\n", std::strerror(errno ? errno : EIO));
    return COMMAND_LINE_ERROR_EXIT;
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
    collect_box_messages(&s.messages);
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, s.swap_dir);
    set_config_text(g_config.next_swap_dir, s.swap_dir);
    prepare_swap_area(g_config);
    set_track_swap_dir(s.swap_dir);
    init_store(*s.score);
    init_song(*s.song);
    return true;
}

void session_end(QuietSession& s) {
    release_store(*s.score);
    close_track_swap_file(*s.score);
    delete_swap_files(g_config);
    rmdir(s.swap_dir.c_str());
    collect_box_messages(nullptr);
}

// The last thing the boxes would have said, or `fallback`.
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
    if (!load_module_quietly(c.module_path, *s.song, *s.score, READ_SHARPS_AS_SHARPS, OPTIMIZE_ALL)) {
        error_line = failure_line("cannot read '" + c.module_path + "': " + reason(s, READ_ERROR_MESSAGE));
        code = COMMAND_LINE_ERROR_EXIT;
    } else if (int error = 0; !export_musicxml(c.export_path, *s.score, *s.song, &error)) {
        error_line = write_failure_line(c.export_path, error);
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
    const std::string problem = module_file_problem(c.module_path);
    if (!problem.empty()) {
        error_line = failure_line("cannot read '" + c.module_path + "': " + problem);
        return COMMAND_LINE_ERROR_EXIT;
    }
    if (c.export_kind == ExportFormat::musicxml) return export_musicxml_quietly(c, error_line);
    if (int error = 0; !render_module_audio(c.module_path, c.export_path, FULL_VOLUME, &error)) {
        error_line = write_failure_line(c.export_path, error);
        return COMMAND_LINE_ERROR_EXIT;
    }
    return 0;
}

int run_command_line(int argc, const char* const argv[]) {
    const CommandLine c = parse_command_line(argc, argv);
    switch (c.action) {
        case CommandAction::help: return print_to_stdout(command_line_help());
        case CommandAction::version: return print_to_stdout(command_line_version() + "\n");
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
