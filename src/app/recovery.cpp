#include "app/recovery.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/editor.h"
#include "app/messages.h"
#include "config/config.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "score/score_model.h"
#include "score/track_storage.h"

#include "module/export.h"

namespace {
constexpr const char* APP_DIR = "davadez";
constexpr const char* NAME_PREFIX = RECOVERY_NAME_PREFIX;
constexpr const char* NAME_SUFFIX = KEPT_MODULE_SUFFIX;
// Holds the name of the recovery module the user was last told about.
constexpr const char* SEEN_FILE = "last-notice";

bool is_recovery_name(const std::string& name) { return own_file_kind(name) == OwnFileKind::recovery; }

std::string read_small_file(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[256];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return std::string(buf, n);
}

// The one call into the module writer; everything around it is ours.
// Quiet: a box would wait for nobody.
Outcome write_score_as_module(const std::string& path, EditorState& ed, PendingMode mode) {
    return save_module(path, ed.song, ed.score, ed.score.sample_colour, mode);
}

// The folders a kept score may go to, in order.
std::vector<std::string> keeping_dirs() {
    std::vector<std::string> dirs;
    const std::string dir = recovery_dir();
    std::error_code ec;
    if (!dir.empty() && (std::filesystem::create_directories(dir, ec), !ec || std::filesystem::is_directory(dir, ec)))
        dirs.push_back(dir);
    const std::string swap = configured_swap_dir();
    if (!swap.empty()) dirs.push_back(swap);
    return dirs;
}

constexpr const char* AUTOSAVE_PREFIX = AUTOSAVE_NAME_PREFIX;
constexpr int MAX_NAME_TRIES = 100;

std::string g_autosave;            // where this process's autosave is, "" when none
uint32_t g_last_autosave = 0;      // ticks of the last one (or of start-up)
bool g_autosave_clock_started = false;
}  // namespace

namespace {
EditorState* g_running = nullptr;
}  // namespace

void set_running_editor(EditorState* ed) {
    g_running = ed;
    g_autosave_clock_started = false;
    if (!ed) platform_wake_at(0);
}

void end_now(EndReason reason) {
    request_end(reason);
    // Once: an end that fails on the way out must not start over.
    EditorState* ed = g_running;
    g_running = nullptr;
    if (ed) shut_down(*ed);
    platform_exit(0);
}

namespace {

// After a run-time error's line: the changed score kept, the swap files gone.
void keep_score_after_runtime_error() {
    EditorState* ed = g_running;
    g_running = nullptr;
    // Nobody is there to answer a box while the program ends.
    request_end(EndReason::RuntimeError);
    if (ed && ed->modified) {
        std::string line;
        try {
            line = recovery_line(write_recovery_module(*ed));
        } catch (const EndRequested&) {
            line = recovery_line("");
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    remove_autosave();
    // The swap files go as at an orderly end (the configuration stays as it was).
    if (ed) close_track_swap_files(ed->score);
    if (swap_area_prepared()) delete_swap_files();
}

[[noreturn]] void end_after_file_failure(const FileFailure& failure) {
    if (failure.kind == FileFailureKind::Problem) {
        platform_close();
        std::fprintf(stderr, "%s\n", failure.line.c_str());
        std::fflush(stderr);
        platform_exit(1);
    }
    // A failure while the score is being kept: the first line stands.
    static bool reporting = false;
    if (reporting) {
        reporting = false;
        platform_exit(RUNTIME_ERROR_EXIT_CODE);
    }
    reporting = true;
    platform_close();  // leave the display before the line goes out
    std::fprintf(stderr, "%s\n", failure.line.c_str());
    std::fflush(stderr);
    keep_score_after_runtime_error();
    reporting = false;
    platform_exit(RUNTIME_ERROR_EXIT_CODE);
}

}  // namespace

void install_run_handlers() {
    set_file_failure_handler(end_after_file_failure);
    set_end_handler(EndHandler{end_now, [] { set_running_editor(nullptr); }});
}

std::string recovery_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return join_path(xdg, APP_DIR);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return join_path(join_path(home, ".local/share"), APP_DIR);
    return "";
}

std::string recovery_file_name(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return std::string(NAME_PREFIX) + stamp + NAME_SUFFIX;
}

std::string write_recovery_module(EditorState& ed) {
    const std::string name = recovery_file_name(std::time(nullptr));
    const std::string stem = name.substr(0, name.size() - std::string(NAME_SUFFIX).size());
    for (const std::string& dir : keeping_dirs()) {
        for (int attempt = 0; attempt < MAX_NAME_TRIES; ++attempt) {
            std::string candidate = stem;
            if (attempt > 0) candidate += "-" + std::to_string(getpid());
            if (attempt > 1) candidate += "-" + std::to_string(attempt);
            const std::string path = join_path(dir, candidate + NAME_SUFFIX);
            const Outcome written = write_score_as_module(path, ed, PendingMode::CreateOnly);
            if (written) return path;
            if (written.code != OutcomeCode::Exists) break;  // this folder takes nothing: the next one
        }
    }
    return "";
}

std::string autosave_path() { return g_autosave; }

void remove_autosave() {
    if (!g_autosave.empty()) std::remove(g_autosave.c_str());
    g_autosave.clear();
}

void autosave_if_due() {
    EditorState* ed = g_running;
    if (!ed) return;
    const uint32_t now = platform_ticks();
    if (!g_autosave_clock_started) {
        g_autosave_clock_started = true;
        g_last_autosave = now;
    }
    // The deadline wakes an idle wait; the score itself is looked at here.
    platform_wake_at(g_last_autosave + AUTOSAVE_EVERY_MS);
    if (!ed->modified) {
        remove_autosave();  // saved (or loaded afresh) since: nothing to keep
        return;
    }
    if (now - g_last_autosave < AUTOSAVE_EVERY_MS) return;
    g_last_autosave = now;
    platform_wake_at(g_last_autosave + AUTOSAVE_EVERY_MS);
    const std::string name = AUTOSAVE_PREFIX + std::to_string(getpid()) + NAME_SUFFIX;
    for (const std::string& dir : keeping_dirs()) {
        const std::string path = join_path(dir, name);
        if (write_score_as_module(path, *ed, PendingMode::Replace)) {
            if (!g_autosave.empty() && g_autosave != path) std::remove(g_autosave.c_str());
            g_autosave = path;
            return;
        }
    }
}

std::string newest_recovery_file() {
    std::string dir = recovery_dir();
    std::string newest;
    std::error_code ec;
    if (dir.empty()) return newest;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (is_recovery_name(name) && e.is_regular_file(ec)) newest = std::max(newest, name);
    }
    return newest.empty() ? newest : join_path(dir, newest);
}

namespace {

// An autosave whose process is gone (killed, or the machine went down)
// becomes a recovery module named after the time it was written.
void adopt_orphaned_autosaves() {
    for (const std::string& dir : keeping_dirs()) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            const std::string pre = AUTOSAVE_PREFIX, suf = NAME_SUFFIX;
            if (name.size() <= pre.size() + suf.size() || name.compare(0, pre.size(), pre) != 0 ||
                name.compare(name.size() - suf.size(), suf.size(), suf) != 0 || !e.is_regular_file(ec))
                continue;
            const long pid = std::atol(name.c_str() + pre.size());
            if (pid <= 0 || pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
            struct stat st;
            if (stat(e.path().c_str(), &st) != 0) continue;
            const std::string recovery = recovery_file_name(st.st_mtime);
            const std::string target = join_path(dir, recovery.substr(0, recovery.size() - suf.size()) + "-" +
                                                          std::to_string(pid) + suf);
            // Never over another file: link, then drop the old name.
            if (link(e.path().c_str(), target.c_str()) == 0) unlink(e.path().c_str());
        }
    }
}

}  // namespace

std::string take_recovery_notice() {
    adopt_orphaned_autosaves();
    std::string newest = newest_recovery_file();
    if (newest.empty()) return "";
    std::string seen_path = join_path(recovery_dir(), SEEN_FILE);
    std::string name = std::filesystem::path(newest).filename().string();
    if (read_small_file(seen_path) == name) return "";
    if (FILE* f = std::fopen(seen_path.c_str(), "wb")) {
        std::fwrite(name.data(), 1, name.size(), f);
        std::fclose(f);
    }
    return "The last run ended unexpectedly. Its score was saved as " + newest;
}

std::string recovery_line(const std::string& written) {
    if (written.empty()) return "The changed score could not be saved for recovery.";
    return "The changed score was saved as " + written;
}
