#include "app/start_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/recovery.h"
#include "config/file_targets.h"
#include "platform/files.h"

namespace {

constexpr const char* WORK_SUBDIR = "work";

// The path as a user reads it: the home folder as "~".
std::string shown_path(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return path;
    const std::string h = without_trailing_separator(home);
    if (h != "/" && path.size() > h.size() && path.compare(0, h.size(), h) == 0 && path[h.size()] == '/')
        return "~" + path.substr(h.size());
    return path;
}

// Makes work_dir() and enters it; errno is kept on failure.
bool enter_work_dir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    return chdir(dir.c_str()) == 0;
}

}  // namespace

std::string work_dir() {
    const std::string data = recovery_dir();
    return data.empty() ? data : join_path(data, WORK_SUBDIR);
}

bool folder_writable(const std::string& dir) {
    std::string probe = join_path(dir, ".davadez-probe-XXXXXX");
    const int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

std::string enter_start_folder(bool launcher, std::string& module_path) {
    set_own_work_folder("");
    const std::string here = current_directory();
    if (!launcher && folder_writable(here)) return "";
    const std::string dir = work_dir();
    if (dir.empty()) return launcher ? "No home folder is known: settings and swap files stay here." : "";
    if (!module_path.empty() && module_path[0] != '/') module_path = join_path(here, module_path);
    if (!enter_work_dir(dir)) {
        const std::string why = std::strerror(errno);
        if (launcher) return "Cannot use " + shown_path(dir) + " (" + why + "): settings and swap files stay here.";
        return "";  // the swap area's own check says why this folder will not do
    }
    // The selectors open among the user's music, not in this folder.
    set_own_work_folder(current_directory());
    if (launcher) return "";
    return "This folder cannot be written: settings and swap files are in " + shown_path(dir) + " this run.";
}
