/*
 * Decides where file selectors open and which chosen names may be written. Each FileKind has one
 * remembered start mask, tied to the configured folder and pattern it was made from, so changing
 * the configuration resets it. When the configured folder is the program's own work folder, the
 * user's music folder is offered instead. choose_file_to_write loops through selector, default
 * extension, the unwritable check and the replace question. A refusal or a NO reopens the selector
 * with the chosen name. Own files are recognised by name, both as given and after following links.
 */
#include "config/file_targets.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "config/config.h"
#include "platform/file_transfer.h"
#include "ui/boxes.h"
#include "ui/fileselect.h"

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string own_file_reason(const std::string& name) {
    switch (own_file_kind(name)) {
        case OwnFileKind::settings: return OWN_SETTINGS_FILE_MESSAGE;
        case OwnFileKind::swap: return OWN_SWAP_FILE_MESSAGE;
        case OwnFileKind::autosave: return OWN_AUTOSAVE_FILE_MESSAGE;
        case OwnFileKind::recovery: return OWN_RECOVERY_FILE_MESSAGE;
        case OwnFileKind::none: break;
    }
    return "";
}

// An absolute folder that exists, trailing separators dropped; else "".
std::string existing_folder(const std::string& path) {
    // Relative paths are refused, so the music folder is always absolute or "".
    if (path.empty() || path[0] != '/' || !directory_exists(path)) return "";
    // "/" is kept as it is, because trimming its separator would leave an empty string.
    return path == "/" ? path : without_trailing_separator(path);
}

// XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs; "" when not there.
std::string music_folder_from_user_dirs(const std::string& home) {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        config_home && config_home[0] == '/' ? std::string(config_home) : (home.empty() ? "" : home + "/.config");
    if (config.empty()) return "";
    std::ifstream in(join_path(config, "user-dirs.dirs"));
    const std::string key = "XDG_MUSIC_DIR=";
    for (std::string line; std::getline(in, line);) {
        // The first line that starts with the key wins. Commented lines begin with '#' and so
        // never match.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        // Quotes are removed only when they sit at both ends. For example, "$HOME/Music" in quotes
        // with home /home/u becomes /home/u/Music.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const std::string home_var = "$HOME";
        if (value.compare(0, home_var.size(), home_var) == 0) {
            // A value that begins with $HOME is dropped when there is no home, rather than
            // becoming a relative path.
            if (home.empty()) return "";
            value = home + value.substr(home_var.size());
        }
        // The value is returned unchecked; music_folder passes it through existing_folder.
        return value;
    }
    return "";
}

// Empty until set_own_work_folder is called, and an empty value turns off the music-folder
// substitution.
std::string g_own_work_folder;

struct RememberedMask {
    std::string configured;  // the start mask it was remembered against
    std::string mask;
};
// One slot for each FileKind, indexed by the enum's value.
std::array<RememberedMask, FILE_KIND_COUNT> g_remembered;

std::string configured_folder(FileKind kind) {
    const std::string dir = config_text(kind == FileKind::samples ? g_config.sample_dir : g_config.module_dir);
    // An empty configured directory is compared as ".". When no music folder is found, the
    // configured one is kept.
    if (!g_own_work_folder.empty() && same_file(dir.empty() ? "." : dir, g_own_work_folder)) {
        const std::string music = music_folder();
        if (!music.empty()) return music;
    }
    return dir;
}

// Runs the selector and keeps where it ended for the kind.
std::string run_selector_of(FileKind kind, const FileRequest& request) {
    std::string ended;
    const std::string path = run_file_selector(request, &ended);
    // A selector that reports no end mask leaves the remembered mask as it was.
    if (!ended.empty()) remember_mask(kind, ended);
    return path;
}

}  // namespace

std::string unwritable_target_reason(const std::string& path) {
    // The name as typed is checked first, in whatever folder it is.
    const std::string own = own_file_reason(file_name_of(path));
    if (!own.empty()) return own;
    if (is_own_swap_file(path)) return OWN_SWAP_FILE_MESSAGE;  // a link to one
    // Then the file the links lead to is checked, so a link named freely cannot point at a
    // settings or autosave file.
    const std::string real = follow_links(path);
    const std::string own_real = own_file_reason(file_name_of(real));
    if (!own_real.empty()) return own_real;
    const FileStamp stamp = file_stamp(real);
    // No stamp is taken to mean no such file yet, which can be created.
    if (!stamp.known) return "";
    const std::string reason = unreadable_file_reason(real);
    // A folder or special file is reported under the name the user chose, not the link target.
    if (reason == "Is a folder" || reason == "Not a plain file") return file_name_of(path) + ": " + reason;
    // The same test the writer makes, without writing anything.
    if (file_is_read_only(real)) return READ_ONLY_TEXT;
    return "";
}

bool hidden_when_reading(const std::string& name) {
    const OwnFileKind kind = own_file_kind(name);
    return kind != OwnFileKind::none && kind != OwnFileKind::recovery;
}

bool hidden_when_writing(const std::string& name) { return own_file_kind(name) != OwnFileKind::none; }

std::string music_folder() {
    const char* home_env = std::getenv("HOME");
    const std::string home = existing_folder(home_env ? home_env : "");
    const char* music_env = std::getenv("XDG_MUSIC_DIR");
    for (const std::string& candidate : {std::string(music_env ? music_env : ""), music_folder_from_user_dirs(home)}) {
        const std::string found = existing_folder(candidate);
        if (!found.empty()) return found;
    }
    return home;
}

void set_own_work_folder(const std::string& folder) { g_own_work_folder = folder; }

std::string start_mask(FileKind kind, const std::string& pattern) {
    const std::string configured = join_path(configured_folder(kind), pattern);
    RememberedMask& r = g_remembered[size_t(kind)];
    // A changed configured folder or pattern resets both fields. For example, after the module
    // directory changes, the selector opens in the new folder instead of where the last one ended.
    if (r.configured != configured) r = {configured, configured};
    return r.mask;
}

void remember_mask(FileKind kind, const std::string& mask) { g_remembered[size_t(kind)].mask = mask; }

// With every slot cleared, the next start_mask finds a mismatch and starts again from the
// configured folder.
void forget_selector_folders() { g_remembered = {}; }

std::string choose_file_to_read(FileKind kind, const std::string& pattern, const std::string& title) {
    FileRequest request;
    request.mask = start_mask(kind, pattern);
    request.title = title;
    request.hidden = hidden_when_reading;
    return run_selector_of(kind, request);
}

std::string with_default_extension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty()) return path;
    const std::string name = file_name_of(path);
    // For example, "/m/song" with ".mod" becomes "/m/song.mod", while "/m/song.xm" and a path
    // ending in '/' stay unchanged.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + extension;
}

std::string replace_question(const std::string& path) {
    return "ARE YOU SURE YOU WANT TO REPLACE " + upper(file_name_of(path)) + "?";
}

std::string choose_file_to_write(const WriteTarget& target) {
    FileRequest request;
    request.title = target.title;
    request.preset = target.preset;
    request.writing = true;
    request.hidden = hidden_when_writing;
    for (;;) {
        // This is recomputed on each pass, because the previous selector's end was just
        // remembered.
        request.mask = start_mask(target.kind, target.pattern);
        // A name with a folder (the open module, a name refused) opens the
        // selector in that folder, the name alone in FILENAME.
        const size_t slash = request.preset.rfind('/');
        if (slash != std::string::npos) {
            // A slash at index 0 means the root folder.
            const std::string folder = slash == 0 ? std::string("/") : request.preset.substr(0, slash);
            // When that folder does not exist, the preset stays whole and the start mask is used.
            if (directory_exists(folder)) {
                request.mask = join_path(folder, file_name_of(request.mask));
                request.preset = request.preset.substr(slash + 1);
            }
        }
        std::string path = run_selector_of(target.kind, request);
        if (path.empty()) return "";
        path = with_default_extension(path, target.extension);
        // The full path is kept, so a refusal or a NO reopens the selector in that folder with
        // this name.
        request.preset = path;
        const std::string why = unwritable_target_reason(path);
        if (!why.empty()) {
            message_box(why);
            continue;
        }
        const FileStamp now = file_stamp(path);
        // A file that does not exist yet needs no question.
        if (!now.known) return path;
        if (!target.open_file.empty() && same_file(path, target.open_file)) {
            // Ours to replace, unless another program wrote it meanwhile.
            if (!target.open_stamp.known || same_contents_stamp(now, target.open_stamp)) return path;
            // NO goes back to the selector rather than cancelling the command.
            if (confirm_box(upper(file_name_of(path)) + FILE_CHANGED_QUESTION_END) == CONFIRM_YES) return path;
            continue;
        }
        if (confirm_box(replace_question(path)) == CONFIRM_YES) return path;
    }
}
