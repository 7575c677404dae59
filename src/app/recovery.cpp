#include "app/recovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/editor.h"
#include "app/messages.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "score/score_model.h"

#include "module/export.h"

namespace {
constexpr const char* APP_DIR = "davadez";
constexpr const char* NAME_PREFIX = "recovery-";
constexpr const char* NAME_SUFFIX = ".mod";
// Holds the name of the recovery module the user was last told about.
constexpr const char* SEEN_FILE = "last-notice";

bool is_recovery_name(const std::string& name) {
    const std::string pre = NAME_PREFIX, suf = NAME_SUFFIX;
    return name.size() > pre.size() + suf.size() && name.compare(0, pre.size(), pre) == 0 &&
           name.compare(name.size() - suf.size(), suf.size(), suf) == 0;
}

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
bool write_score_as_module(const std::string& path, EditorState& ed) {
    return show_outcome(save_module(path, ed.song, ed.score, sample_colour));
}
}  // namespace

namespace {
EditorState* g_running = nullptr;
}  // namespace

void set_running_editor(EditorState* ed) { g_running = ed; }

void end_now(EndReason reason) {
    request_end(reason);
    // Once: an end that fails on the way out must not start over.
    EditorState* ed = g_running;
    g_running = nullptr;
    if (ed) shut_down(*ed);
    platform_exit(0);
}

void before_runtime_error_exit() {
    EditorState* ed = g_running;
    g_running = nullptr;
    if (!ed || !ed->modified) return;
    // Nobody is there to answer a box while the program ends.
    request_end(EndReason::RuntimeError);
    std::string line;
    try {
        line = recovery_line(write_recovery_module(*ed));
    } catch (const EndRequested&) {
        line = recovery_line("");
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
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
    std::string dir = recovery_dir();
    if (dir.empty()) return "";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "";
    std::string path = join_path(dir, recovery_file_name(std::time(nullptr)));
    return write_score_as_module(path, ed) ? path : "";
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

std::string take_recovery_notice() {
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
