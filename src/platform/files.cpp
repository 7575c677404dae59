#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>


// Where the installed data files lie, seen from the installed program
// (the build passes bindir -> datadir/davadez); never an absolute path, so
// the installed program can be moved and two builds give the same binary.
#ifndef DAVADEZ_DATA_DIR_FROM_BIN
#define DAVADEZ_DATA_DIR_FROM_BIN "../share/davadez"
#endif

namespace {
// A program run from its build tree sits beside the cache CMake keeps at the
// top of the tree; the build makes its data files into data/ there.
constexpr const char* BUILD_TREE_MARK = "CMakeCache.txt";
constexpr const char* BUILD_TREE_DATA_DIR = "data";

// A name read from a file may hold a NUL, which the system would take as
// its end and so answer for another path.
bool usable_path(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }
bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }
}  // namespace

std::string executable_directory() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

std::vector<std::string> data_file_places(const std::string& name) {
    std::vector<std::string> places;
    const std::string bin = executable_directory();
    if (!bin.empty())
        places.push_back(join_path((std::filesystem::path(bin) / DAVADEZ_DATA_DIR_FROM_BIN).lexically_normal().string(), name));
    places.push_back(join_path(current_directory(), name));
    if (!bin.empty() && file_exists(join_path(bin, BUILD_TREE_MARK)))
        places.push_back(join_path(join_path(bin, BUILD_TREE_DATA_DIR), name));
    return places;
}

std::string data_file_path(const std::string& name) {
    const std::vector<std::string> places = data_file_places(name);
    // A file in the current directory keeps its bare name, as the run-time
    // error lines have always shown it.
    const std::string here = join_path(current_directory(), name);
    for (const std::string& place : places)
        if (readable(place)) return place == here ? name : place;
    // Say where it was looked for, then the run-time error line as for any
    // file that cannot be opened.
    const int error = errno ? errno : ENOENT;
    std::string searched;
    for (const std::string& p : places) searched += (searched.empty() ? "" : ", ") + p;
    std::fprintf(stderr, "The data file %s was not found in any of: %s\n", name.c_str(), searched.c_str());
    runtime_error_report(error, "open", name);
}

namespace {
FileFailureHandler g_file_failure_handler = nullptr;

[[noreturn]] void report(const FileFailure& failure) {
    if (g_file_failure_handler) g_file_failure_handler(failure);
    throw failure;
}
}  // namespace

void set_file_failure_handler(FileFailureHandler handler) { g_file_failure_handler = handler; }

void runtime_error_report(int error_number, const char* operation, const std::string& file) {
    report(FileFailure{FileFailureKind::RuntimeError, error_number, operation, file,
                       "Runtime error " + std::to_string(error_number) + " at " + operation + " " + file});
}

void fatal_file_problem(const std::string& line) { report(FileFailure{FileFailureKind::Problem, 0, "", "", line}); }

FILE* checked_open(const std::string& path, const char* mode) {
    errno = 0;  // a report never shows an older failure
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f) runtime_error_report(errno ? errno : EIO, "open", path);
    return f;
}

void checked_read(FILE* f, void* buffer, size_t bytes, const std::string& path) {
    errno = 0;
    if (bytes && std::fread(buffer, 1, bytes, f) != bytes) {
        int e = std::ferror(f) ? (errno ? errno : EIO) : READ_PAST_END_ERROR;
        runtime_error_report(e, "read", path);
    }
}

void checked_write(FILE* f, const void* buffer, size_t bytes, const std::string& path) {
    if (int injected = injected_write_failure(bytes)) runtime_error_report(injected, "write", path);
    errno = 0;
    if (bytes && std::fwrite(buffer, 1, bytes, f) != bytes) runtime_error_report(errno ? errno : EIO, "write", path);
}

void checked_close(FILE* f, const std::string& path) {
    errno = 0;
    if (std::fclose(f) != 0) runtime_error_report(errno ? errno : EIO, "close", path);
}

namespace {
int open_flags(const char* mode) {
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = O_NOFOLLOW | O_CLOEXEC;
    switch (mode[0]) {
        case 'w': return flags | O_CREAT | O_TRUNC | (plus ? O_RDWR : O_WRONLY);
        case 'a': return flags | O_CREAT | O_APPEND | (plus ? O_RDWR : O_WRONLY);
        default: return flags | (plus ? O_RDWR : O_RDONLY);
    }
}
constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
}  // namespace

FILE* open_own_file(const std::string& path, const char* mode) {
    const int flags = open_flags(mode);
    errno = 0;
    int fd = open(path.c_str(), flags, NEW_FILE_MODE);
    if (fd < 0 && errno == ELOOP && (flags & O_CREAT)) {
        // A link where our file belongs: drop the link, its target stays.
        if (unlink(path.c_str()) != 0) return nullptr;
        errno = 0;
        fd = open(path.c_str(), flags | O_EXCL, NEW_FILE_MODE);
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

FILE* checked_open_own(const std::string& path, const char* mode) {
    FILE* f = open_own_file(path, mode);
    if (!f) runtime_error_report(errno ? errno : EIO, "open", path);
    return f;
}

std::vector<uint8_t> read_exact_data_file(const std::string& path, size_t bytes) {
    FILE* f = checked_open(path, "rb");
    std::vector<uint8_t> data(bytes);
    checked_read(f, data.data(), bytes, path);
    // One byte more means the file is not what the reader expects.
    if (std::fgetc(f) != EOF) {
        std::fclose(f);
        runtime_error_report(BAD_DATA_ERROR, "read", path);
    }
    checked_close(f, path);
    return data;
}

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool has_extension(const std::string& path, const std::string& extension) {
    if (path.size() < extension.size()) return false;
    const size_t from = path.size() - extension.size();
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[from + i])) != extension[i]) return false;
    return true;
}

std::string without_trailing_separator(const std::string& dir) {
    if (dir.size() > 1 && dir.back() == '/') return dir.substr(0, dir.size() - 1);
    return dir;
}

std::string current_directory() {
    // Linux paths have no fixed limit: grow the buffer until the path fits.
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return ".";  // e.g. removed under us: "." still names it
        buffer.resize(buffer.size() * 2);
    }
    return without_trailing_separator(buffer.data());
}

KeepCurrentDirectory::KeepCurrentDirectory()
    : fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path(current_directory()) {}

KeepCurrentDirectory::~KeepCurrentDirectory() {
    if (fd >= 0) close(fd);
}

bool KeepCurrentDirectory::go_back() const {
    if (fd >= 0) return fchdir(fd) == 0;
    return chdir(path.c_str()) == 0;
}

bool directory_exists(const std::string& path) {
    if (!usable_path(path)) return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool file_exists(const std::string& path) {
    // A directory opens for reading here but fails the first read, which
    // would end the program in the reader that trusted this answer.
    struct stat st;
    if (!usable_path(path) || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string file_error_text(int error_number) {
    switch (error_number) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return DISK_FULL_TEXT;
        case EROFS: return "The disk is read-only";
        case EACCES:
        case EPERM: return "No permission";
        case ENOENT: return "No such file or folder";
        case ENOTDIR: return "A folder on the way does not exist";
        case ENAMETOOLONG: return "Name too long";
        case EISDIR: return "Is a folder";
        case EIO: return "Input/output error";
        default: return std::strerror(error_number);
    }
}

std::string unreadable_file_reason(const std::string& path) {
    struct stat st;
    if (!usable_path(path)) return "No such file";
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "No such file" : file_error_text(errno);
    if (S_ISDIR(st.st_mode)) return "Is a folder";
    if (!S_ISREG(st.st_mode)) return "Not a plain file";
    if (!readable(path)) return "No permission to read";
    return "";
}

namespace {
int g_injected_error = 0;
long long g_injected_budget = 0;
}  // namespace

void inject_write_failure(int error_number, long long after_bytes) {
    g_injected_error = error_number;
    g_injected_budget = after_bytes;
}

int injected_commit_failure() { return g_injected_error != 0 && g_injected_budget == 0 ? g_injected_error : 0; }

int injected_write_failure(size_t bytes) {
    if (g_injected_error == 0) return 0;
    if (g_injected_budget >= static_cast<long long>(bytes)) {
        g_injected_budget -= static_cast<long long>(bytes);
        return 0;
    }
    g_injected_budget = 0;
    return g_injected_error;
}

FileStamp file_stamp(const std::string& path) {
    FileStamp stamp;
    struct stat st;
    if (!usable_path(path) || stat(path.c_str(), &st) != 0) return stamp;
    stamp.known = true;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.mtime_sec = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.mtime_nsec = static_cast<long long>(st.st_mtim.tv_nsec);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    return stamp;
}

bool same_contents_stamp(const FileStamp& a, const FileStamp& b) {
    return a.known == b.known && a.size == b.size && a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec;
}

bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    const FileStamp sa = file_stamp(a), sb = file_stamp(b);
    if (sa.known && sb.known && sa.device == sb.device && sa.inode == sb.inode) return true;
    // Else the same place: a file another program replaced is still the one the name means.
    std::error_code ea, eb;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}
