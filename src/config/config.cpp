#include "config/config.h"

#include "platform/file_transfer.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"

AppConfig g_config;

namespace {
constexpr size_t WORDS_AT = offsetof(AppConfig, output_device);  // after the six strings
constexpr size_t WORD_COUNT = 7;

// The seven playback words in file order, to be filled from the file.
void word_fields(AppConfig& cfg, int16_t* out[WORD_COUNT]) {
    out[0] = &cfg.output_device;
    out[1] = &cfg.mixing_speed;
    out[2] = &cfg.playback_order;
    for (int t = 0; t < 4; ++t) out[3 + t] = &cfg.track_volume[t];
}

bool same_name_ignoring_case(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}


// The program's own swap files in the swap directory: regular files and, so
// that they can be removed, links under those names (never followed); each
// with what lstat says of it.
struct SwapFile {
    std::string path;
    struct stat st;
};
std::vector<SwapFile> swap_file_entries(const AppConfig& cfg, bool with_links) {
    std::vector<SwapFile> files;
    std::string dir = config_text(cfg.swap_dir);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!is_own_swap_file_name(name)) continue;
        SwapFile f{join_path(dir, name), {}};
        if (lstat(f.path.c_str(), &f.st) != 0) continue;
        if (S_ISREG(f.st.st_mode) || (with_links && S_ISLNK(f.st.st_mode))) files.push_back(f);
    }
    closedir(d);
    std::sort(files.begin(), files.end(), [](const SwapFile& a, const SwapFile& b) { return a.path < b.path; });
    return files;
}

std::vector<std::string> swap_files(const AppConfig& cfg, bool with_links) {
    std::vector<std::string> paths;
    for (const SwapFile& f : swap_file_entries(cfg, with_links)) paths.push_back(f.path);
    return paths;
}

// --- who owns the swap directory ------------------------------------------------

// The swap directory is locked (flock on the directory itself, so nothing is
// left behind) for the run; a second editor there gets a private directory.
int g_swap_lock = -1;
std::string g_private_swap_dir;
std::string g_shared_swap_dir;  // the configured one, while a private one stands in
bool g_swap_prepared = false;
constexpr const char* PRIVATE_SWAP_PATTERN = "DAVADEZ-XXXXXX";

void release_swap_lock() {
    if (g_swap_lock >= 0) close(g_swap_lock);
    g_swap_lock = -1;
}

// False when another process holds the directory.
bool lock_swap_dir(const std::string& dir) {
    release_swap_lock();
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // nothing to lock with; the files will tell
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    g_swap_lock = fd;
    return true;
}

// Where private swap directories go: the user's runtime directory (gone
// at logout), else the system's temporary one; never the user's folders.
std::vector<std::string> private_swap_parents() {
    std::vector<std::string> parents;
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (v && v[0] == '/') parents.push_back(without_trailing_separator(v));
    }
    parents.push_back("/tmp");
    return parents;
}

bool is_private_swap_name(const std::string& name) {
    const std::string pre = "DAVADEZ-";
    return name.size() == pre.size() + 6 && name.compare(0, pre.size(), pre) == 0;
}

// Private swap directories a killed editor left: ours, and not held by a
// running editor (each holds its lock for the run). Their own swap files
// go, then the directory when that left it empty.
void remove_stale_private_dirs() {
    for (const std::string& parent : private_swap_parents()) {
        DIR* d = opendir(parent.c_str());
        if (!d) continue;
        std::vector<std::string> found;
        while (dirent* e = readdir(d))
            if (is_private_swap_name(e->d_name)) found.push_back(join_path(parent, e->d_name));
        closedir(d);
        for (const std::string& dir : found) {
            struct stat st;
            if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
            const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                AppConfig stale{};
                set_config_text(stale.swap_dir, dir);
                for (const std::string& path : swap_files(stale, true)) unlink(path.c_str());
                remove_stale_temporaries(dir);
                rmdir(dir.c_str());
            }
            close(fd);
        }
    }
}

// A fresh private directory; empty when none can be made.
std::string make_private_swap_dir() {
    for (const std::string& parent : private_swap_parents()) {
        std::string pattern = join_path(parent, PRIVATE_SWAP_PATTERN);
        if (pattern.size() > CONFIG_STRING_MAX) continue;
        if (mkdtemp(pattern.data())) return pattern;
    }
    return "";
}

std::string reason_text(int error_number);

std::string config_not_saved(int error_number) {
    return "The settings were not saved, DAVADEZ.CFG is as it was: " + reason_text(error_number) + " in " +
           current_directory() + ".";
}

std::string reason_text(int error_number) {
    switch (error_number) {
        case EACCES:
        case EPERM: return "no permission to write there";
        case EROFS: return "the directory is on a read-only file system";
        case ENOSPC: return DISK_FULL_TEXT;
        case EDQUOT: return "the disk quota is used up";
        default: return std::strerror(error_number);
    }
}

// A swap file cut to 0 bytes; a swap directory that takes no files ends the
// program with one line that says why.
void create_empty_file(const std::string& path) {
    FILE* f = open_own_file(path, "wb");
    if (!f) {
        int e = errno ? errno : EIO;
        fatal_file_problem("Cannot make the swap file " + path + ": " + reason_text(e) +
                           ". Choose another swap directory in DAVADEZ.CFG or make this one writable.");
    }
    checked_close(f, path);
}

// The current directory as a configuration string can hold it: a path too
// long for the field would be cut into another directory, so it is kept as
// "." instead, which names the same place for the whole run.
std::string storable_current_directory() {
    std::string here = current_directory();
    return here.size() <= CONFIG_STRING_MAX ? here : std::string(".");
}

// A configured directory that no longer exists becomes the current one.
void check_directory(ConfigString& dir) {
    if (!directory_exists(config_text(dir))) set_config_text(dir, storable_current_directory());
}

void drop_trailing_separator(ConfigString& dir) {
    set_config_text(dir, without_trailing_separator(config_text(dir)));
}

}  // namespace

bool is_own_swap_file_name(const std::string& name) {
    for (const char* own : OWN_SWAP_FILES)
        if (same_name_ignoring_case(name, own)) return true;
    return false;
}

namespace {
// PREFIX, at least one digit, anything, KEPT_MODULE_SUFFIX.
bool kept_module_name(const std::string& name, const char* prefix) {
    const std::string pre = prefix, suf = KEPT_MODULE_SUFFIX;
    return name.size() > pre.size() + suf.size() && name.compare(0, pre.size(), pre) == 0 &&
           std::isdigit(static_cast<unsigned char>(name[pre.size()])) &&
           name.compare(name.size() - suf.size(), suf.size(), suf) == 0;
}
}  // namespace

OwnFileKind own_file_kind(const std::string& name) {
    if (same_name_ignoring_case(name, CONFIG_FILE_NAME)) return OwnFileKind::settings;
    if (is_own_swap_file_name(name)) return OwnFileKind::swap;
    if (kept_module_name(name, AUTOSAVE_NAME_PREFIX)) return OwnFileKind::autosave;
    if (kept_module_name(name, RECOVERY_NAME_PREFIX)) return OwnFileKind::recovery;
    return OwnFileKind::none;
}

bool is_own_swap_file(const std::string& path) {
    const std::string real = follow_links(path);
    if (!is_own_swap_file_name(file_name_of(real))) return false;
    const size_t slash = real.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
    for (const std::string& swap : {config_swap_dir(), configured_swap_dir()})
        if (same_file(dir, swap.empty() ? "." : swap)) return true;
    return false;
}

std::string config_text(const ConfigString& s) { return std::string(s.text, s.length); }

void set_config_text(ConfigString& s, const std::string& text) {
    size_t n = std::min<size_t>(text.size(), CONFIG_STRING_MAX);
    std::memset(s.text, 0, sizeof s.text);
    std::memcpy(s.text, text.data(), n);
    s.length = uint8_t(n);
}

void config_to_bytes(const AppConfig& cfg, uint8_t out[CONFIG_BYTES]) {
    std::memcpy(out, &cfg, WORDS_AT);  // the six strings lie first, unpadded
    const int16_t w[WORD_COUNT] = {cfg.output_device,   cfg.mixing_speed,    cfg.playback_order,
                                   cfg.track_volume[0], cfg.track_volume[1], cfg.track_volume[2],
                                   cfg.track_volume[3]};
    for (size_t i = 0; i < WORD_COUNT; ++i) {
        uint16_t v = uint16_t(w[i]);
        out[WORDS_AT + 2 * i] = uint8_t(v & 0xFF);
        out[WORDS_AT + 2 * i + 1] = uint8_t(v >> 8);
    }
}

void config_from_bytes(AppConfig& cfg, const uint8_t in[CONFIG_BYTES]) {
    std::memcpy(&cfg, in, WORDS_AT);
    int16_t* w[WORD_COUNT];
    word_fields(cfg, w);
    for (size_t i = 0; i < WORD_COUNT; ++i) *w[i] = int16_t(uint16_t(in[WORDS_AT + 2 * i] | (in[WORDS_AT + 2 * i + 1] << 8)));
}

void config_defaults(AppConfig& cfg) {
    std::memset(&cfg, 0, sizeof cfg);
    std::string here = storable_current_directory();
    set_config_text(cfg.swap_dir, here);
    set_config_text(cfg.module_dir, here);
    set_config_text(cfg.sample_dir, here);
    set_config_text(cfg.module_ext, DEFAULT_MODULE_EXT);
    set_config_text(cfg.sample_ext, DEFAULT_SAMPLE_EXT);
    set_config_text(cfg.next_swap_dir, here);
    cfg.output_device = DEFAULT_OUTPUT_DEVICE;
    cfg.mixing_speed = DEFAULT_MIXING_SPEED;
    cfg.playback_order = DEFAULT_PLAYBACK_ORDER;
    for (int16_t& v : cfg.track_volume) v = DEFAULT_TRACK_VOLUME;
}

namespace {
// The file as this run found it, to tell what another editor wrote since.
AppConfig g_config_at_start{};
FileStamp g_config_stamp;
bool g_config_known = false;

void remember_config_at_start(const AppConfig& cfg) {
    g_config_at_start = cfg;
    g_config_stamp = file_stamp(CONFIG_FILE_NAME);
    g_config_known = true;
}

// Each setting this run left as it found it takes what is in the file now
// (another editor wrote it meanwhile); a setting changed here stays ours.
void merge_settings_written_meanwhile(AppConfig& cfg) {
    if (!g_config_known) return;
    const FileStamp now = file_stamp(CONFIG_FILE_NAME);
    if (!now.known || same_contents_stamp(now, g_config_stamp)) return;
    uint8_t bytes[CONFIG_BYTES];
    FILE* f = std::fopen(CONFIG_FILE_NAME, "rb");
    const bool whole = f && std::fread(bytes, 1, CONFIG_BYTES, f) == CONFIG_BYTES;
    if (f) std::fclose(f);
    if (!whole) return;
    AppConfig disk{};
    config_from_bytes(disk, bytes);
    const AppConfig& start = g_config_at_start;
    auto merge_text = [](ConfigString& ours, const ConfigString& found, const ConfigString& theirs) {
        if (config_text(ours) == config_text(found)) ours = theirs;
    };
    merge_text(cfg.next_swap_dir, start.next_swap_dir, disk.next_swap_dir);
    merge_text(cfg.module_dir, start.module_dir, disk.module_dir);
    merge_text(cfg.sample_dir, start.sample_dir, disk.sample_dir);
    merge_text(cfg.module_ext, start.module_ext, disk.module_ext);
    merge_text(cfg.sample_ext, start.sample_ext, disk.sample_ext);
    int16_t* ours[WORD_COUNT];
    word_fields(cfg, ours);
    AppConfig found = start, theirs = disk;
    int16_t* found_words[WORD_COUNT];
    int16_t* their_words[WORD_COUNT];
    word_fields(found, found_words);
    word_fields(theirs, their_words);
    for (size_t i = 0; i < WORD_COUNT; ++i)
        if (*ours[i] == *found_words[i]) *ours[i] = *their_words[i];
}
}  // namespace

Outcome read_config(AppConfig& cfg) {
    uint8_t bytes[CONFIG_BYTES];
    FILE* f = std::fopen(CONFIG_FILE_NAME, "rb");
    // A file too short to hold the record is as good as none.
    bool whole = f && std::fread(bytes, 1, CONFIG_BYTES, f) == CONFIG_BYTES;
    if (f) std::fclose(f);
    if (!whole) {
        config_defaults(cfg);
        remember_config_at_start(cfg);
        return Outcome::failed(CONFIG_MISSING_MESSAGE);
    }
    config_from_bytes(cfg, bytes);
    check_directory(cfg.swap_dir);
    drop_trailing_separator(cfg.swap_dir);
    drop_trailing_separator(cfg.next_swap_dir);  // not checked: it takes effect next start
    check_directory(cfg.module_dir);
    drop_trailing_separator(cfg.module_dir);
    check_directory(cfg.sample_dir);
    drop_trailing_separator(cfg.sample_dir);
    remember_config_at_start(cfg);
    return {};
}

void prepare_swap_area(AppConfig& cfg) {
    // Checked first, so the files below never go to a vanished directory.
    check_directory(cfg.swap_dir);
    check_directory(cfg.module_dir);
    check_directory(cfg.sample_dir);
    g_private_swap_dir.clear();
    if (!lock_swap_dir(config_text(cfg.swap_dir))) {
        // Another editor works here: its swap files are not ours to empty.
        g_shared_swap_dir = config_text(cfg.swap_dir);
        remove_stale_private_dirs();
        g_private_swap_dir = make_private_swap_dir();
        if (g_private_swap_dir.empty())
            fatal_file_problem("Another DavaDez uses the swap directory " + config_text(cfg.swap_dir) +
                               " and no private one could be made.");
        set_config_text(cfg.swap_dir, g_private_swap_dir);
        lock_swap_dir(g_private_swap_dir);  // a later start sees it in use
    }
    // Temporary files of a killed editor's writes, wherever it wrote.
    for (const ConfigString* dir : {&cfg.swap_dir, &cfg.module_dir, &cfg.sample_dir})
        remove_stale_temporaries(config_text(*dir));
    remove_stale_temporaries(".");
    g_swap_prepared = true;
    create_empty_file(swap_file_path(SAMPLE_SCRATCH_FILE, cfg));
    create_empty_file(swap_file_path(SAMPLE_SWAP_FILE, cfg));
}

bool swap_area_prepared() { return g_swap_prepared; }

std::string private_swap_dir() { return g_private_swap_dir; }

std::string configured_swap_dir(const AppConfig& cfg) {
    const std::string in_use = config_text(cfg.swap_dir);
    return !g_private_swap_dir.empty() && in_use == g_private_swap_dir ? g_shared_swap_dir : in_use;
}

void empty_swap_files(const AppConfig& cfg, const char* keep) {
    for (const SwapFile& f : swap_file_entries(cfg, false)) {
        if (keep && same_name_ignoring_case(file_name_of(f.path), keep)) continue;
        // A file of ours that is empty already is not cut again: every cut
        // is a change the file system records.
        if (f.st.st_size == 0 && f.st.st_nlink == 1) continue;
        create_empty_file(f.path);
    }
}

void empty_sample_swap_file(const AppConfig& cfg) { create_empty_file(swap_file_path(SAMPLE_SWAP_FILE, cfg)); }

std::vector<std::string> delete_swap_files(const AppConfig& cfg) {
    std::vector<std::string> problems;
    for (const std::string& path : swap_files(cfg, true)) {
        errno = 0;
        if (unlink(path.c_str()) != 0) problems.push_back("Could not delete the swap file " + path + ": " + reason_text(errno));
    }
    if (!g_private_swap_dir.empty() && config_text(cfg.swap_dir) == g_private_swap_dir) {
        rmdir(g_private_swap_dir.c_str());  // stays when something else was put there
        g_private_swap_dir.clear();
    }
    release_swap_lock();
    g_swap_prepared = false;
    return problems;
}

std::string write_config(AppConfig& cfg) {
    merge_settings_written_meanwhile(cfg);
    cfg.swap_dir = cfg.next_swap_dir;
    uint8_t bytes[CONFIG_BYTES];
    config_to_bytes(cfg, bytes);
    // A new file beside the old one, on disk before it replaces it: a full
    // disk or a kill midway leaves the old settings, and a link under the
    // name is replaced rather than written through.
    errno = 0;
    PendingFile out;
    bool ok = pending_open_beside(out, CONFIG_FILE_NAME, PendingMode::ReplaceOwn);
    if (ok && !write_exactly(out.file, bytes, CONFIG_BYTES)) {
        const int e = errno;
        pending_discard(out);
        errno = e;
        ok = false;
    }
    if (ok) ok = pending_commit(out);
    if (ok) remember_config_at_start(cfg);  // what is in the file now is ours
    return ok ? "" : config_not_saved(errno ? errno : EIO);
}

std::string swap_file_path(const std::string& name, const AppConfig& cfg) {
    return join_path(config_text(cfg.swap_dir), name);
}

std::string module_mask(const AppConfig& cfg) {
    return join_path(config_text(cfg.module_dir), config_text(cfg.module_ext));
}

std::string sample_mask(const AppConfig& cfg) {
    return join_path(config_text(cfg.sample_dir), config_text(cfg.sample_ext));
}

std::string config_swap_dir() { return config_text(g_config.swap_dir); }
