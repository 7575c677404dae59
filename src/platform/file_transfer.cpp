#include "platform/file_transfer.h"

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;
constexpr int MAX_LINK_HOPS = 40;  // as the system's own limit
// Hidden temporary names: short whatever the target's name (a name of 255
// bytes has no room for more), with the process id, so the next start can
// tell a dead process's file from a running editor's.
constexpr const char* TEMP_PREFIX = ".davadez-";
constexpr const char* TEMP_SUFFIX = ".tmp";
// File-to-file copies go in pieces this large (the system's own copy), or
// through a buffer of the second size where the system cannot.
constexpr size_t FILE_COPY_CHUNK_BYTES = size_t(1) << 20;
constexpr size_t FILE_COPY_BLOCK_BYTES = size_t(64) << 10;

// The mode a file created by fopen would get.
mode_t default_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return NEW_FILE_MODE & ~mask;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A fresh hidden name in `dir` for this process.
std::string temporary_name(const std::string& dir) {
    static unsigned counter = 0;
    return join_path(dir, TEMP_PREFIX + std::to_string(getpid()) + "-" + std::to_string(++counter) + TEMP_SUFFIX);
}

bool fail(PendingFile& pending, int error) {
    pending.error = error ? error : EIO;
    if (pending.file) std::fclose(pending.file);
    pending.file = nullptr;
    if (!pending.temporary.empty()) std::remove(pending.temporary.c_str());
    pending.temporary.clear();
    return false;
}

// Gives the unnamed file of `pending` the name `name`; false (errno set)
// when that name exists or the system cannot.
bool link_unnamed(PendingFile& pending, const std::string& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fileno(pending.file));
    return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

long long file_size_of(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

bool read_exactly(FILE* f, void* buffer, size_t bytes) { return bytes == 0 || std::fread(buffer, 1, bytes, f) == bytes; }

bool write_exactly(FILE* f, const void* buffer, size_t bytes) {
    if (int injected = injected_write_failure(bytes)) {
        errno = injected;
        return false;
    }
    return bytes == 0 || std::fwrite(buffer, 1, bytes, f) == bytes;
}

bool copy_exactly(FILE* from, FILE* to, uint64_t bytes) {
    uint8_t block[TRANSFER_BLOCK_BYTES];
    while (bytes > 0) {
        size_t n = size_t(std::min<uint64_t>(bytes, TRANSFER_BLOCK_BYTES));
        if (!read_exactly(from, block, n)) return false;
        if (to && !write_exactly(to, block, n)) return false;
        bytes -= n;
    }
    return true;
}

bool copy_rest(FILE* from, FILE* to, uint64_t limit, uint64_t& copied) {
    uint8_t block[TRANSFER_BLOCK_BYTES];
    copied = 0;
    while (copied < limit) {
        size_t want = size_t(std::min<uint64_t>(limit - copied, TRANSFER_BLOCK_BYTES));
        size_t got = std::fread(block, 1, want, from);
        if (got == 0) return !std::ferror(from);
        if (!write_exactly(to, block, got)) return false;
        copied += got;
    }
    return true;
}

bool write_zeros(FILE* to, uint64_t bytes) {
    static const uint8_t zeros[TRANSFER_BLOCK_BYTES] = {};
    while (bytes > 0) {
        size_t n = size_t(std::min<uint64_t>(bytes, TRANSFER_BLOCK_BYTES));
        if (!write_exactly(to, zeros, n)) return false;
        bytes -= n;
    }
    return true;
}

bool append_file_bytes(int from, FILE* to, uint64_t bytes, uint64_t& copied, bool& source_failed) {
    copied = 0;
    source_failed = false;
    if (std::fflush(to) != 0) return false;
    const int out = fileno(to);
    bool in_system = true;
    std::vector<uint8_t> block;  // only when the system cannot copy by itself
    while (copied < bytes) {
        const size_t want = size_t(std::min<uint64_t>(bytes - copied, FILE_COPY_CHUNK_BYTES));
        if (int injected = injected_write_failure(want)) {
            errno = injected;
            return false;
        }
        if (in_system) {
            off_t at = off_t(copied);
            const ssize_t n = copy_file_range(from, &at, out, nullptr, want, 0);
            if (n > 0) {
                copied += uint64_t(n);
                continue;
            }
            if (n == 0) break;  // the source ended
            if (errno == EINTR) continue;
            // Files the system will not copy between (other file systems,
            // an older system): through memory. A real failure shows again
            // there, on the side it belongs to.
            in_system = false;
        }
        if (block.empty()) block.resize(FILE_COPY_BLOCK_BYTES);
        const ssize_t got = pread(from, block.data(), std::min(want, block.size()), off_t(copied));
        if (got < 0) {
            if (errno == EINTR) continue;
            source_failed = true;
            return false;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = write(out, block.data() + done, size_t(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        copied += uint64_t(got);
    }
    // stdio did not see these bytes go by: its position follows the file's end.
    return std::fseek(to, 0, SEEK_END) == 0;
}

std::string follow_links(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(at.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || size_t(n) >= buffer.size()) return at;
        const std::string to(buffer.data(), size_t(n));
        at = to[0] == '/' ? to : join_path(directory_of(at), to);
    }
    return at;
}

bool is_temporary_name(const std::string& name) {
    const std::string pre = TEMP_PREFIX, suf = TEMP_SUFFIX;
    if (name.size() <= pre.size() + suf.size() || name.compare(0, pre.size(), pre) != 0 ||
        name.compare(name.size() - suf.size(), suf.size(), suf) != 0)
        return false;
    const std::string middle = name.substr(pre.size(), name.size() - pre.size() - suf.size());
    const size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos) return false;
    for (size_t i = 0; i < middle.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(middle[i]))) return false;
    return true;
}

int remove_stale_temporaries(const std::string& dir) {
    int removed = 0;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!is_temporary_name(name)) continue;
        const long pid = std::atol(name.c_str() + std::strlen(TEMP_PREFIX));
        // A running process (ours or another editor's) still writes it.
        if (pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = join_path(dir, name);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(d);
    return removed;
}

bool file_is_read_only(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

bool pending_open_beside(PendingFile& pending, const std::string& target, PendingMode mode) {
    pending = PendingFile{};
    pending.exclusive = mode == PendingMode::CreateOnly;
    pending.target = mode == PendingMode::Replace ? follow_links(target) : target;
    const std::string dir = directory_of(pending.target);
    struct stat st;
    const bool exists = lstat(pending.target.c_str(), &st) == 0;
    if (exists && mode == PendingMode::CreateOnly) return fail(pending, EEXIST);
    mode_t file_mode = default_file_mode();
    if (exists && mode == PendingMode::Replace) {
        if (!S_ISREG(st.st_mode)) return fail(pending, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (file_is_read_only(pending.target)) {
            pending.read_only = true;
            return fail(pending, EACCES);
        }
        file_mode = st.st_mode & 07777;
    }
    // The program's own file keeps the mode the user gave it (a private
    // DAVADEZ.CFG stays private); a link under the name is not followed.
    if (exists && mode == PendingMode::ReplaceOwn && S_ISREG(st.st_mode)) file_mode = st.st_mode & 07777;
    errno = 0;
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, file_mode);
    if (fd < 0) {
        // No unnamed files here: a short hidden name, removed by the next
        // start when this process is killed before it is done.
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            pending.temporary = temporary_name(dir);
            errno = 0;
            fd = open(pending.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, file_mode);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            pending.temporary.clear();
            return fail(pending, errno);
        }
    }
    // The new file stands in for the old one: its owner where we may give
    // it, and its mode (set again after chown, which clears some bits).
    if (exists && mode == PendingMode::Replace && (st.st_uid != geteuid() || st.st_gid != getegid()) &&
        fchown(fd, st.st_uid, st.st_gid) != 0)
        errno = 0;  // not ours to give away: the file stays the user's own
    if (fchmod(fd, file_mode) != 0 || !(pending.file = fdopen(fd, "wb"))) {
        const int e = errno;
        if (!pending.file) close(fd);
        return fail(pending, e);
    }
    return true;
}

bool pending_open_as(PendingFile& pending, const std::string& target, const std::string& temporary) {
    pending = PendingFile{};
    pending.target = target;
    pending.temporary = temporary;
    // The program's own scratch name: a link put there is replaced, never
    // written through. Swap files only live for the run, so they need not
    // reach the disk before the rename.
    pending.durable = false;
    pending.file = open_own_file(temporary, "wb");
    if (!pending.file) pending.error = errno ? errno : EIO;
    return pending.file != nullptr;
}

namespace {
bool g_defer_durable = false;

// The file's own pages and what is needed to read them back (its size),
// not its times: fdatasync, after the disk was started on the whole file,
// waits for this file alone rather than the rest of the system.
bool sync_data(int fd) {
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return fdatasync(fd) == 0;
}

void sync_directory_of(const std::string& path) {
    const int dir = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}
}  // namespace

void defer_durable_commits(bool deferred) { g_defer_durable = deferred; }

bool make_durable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fdatasync(fd) == 0;
    close(fd);
    return synced;
}

bool pending_commit(PendingFile& pending) {
    FILE* f = pending.file;
    if (!f) return fail(pending, pending.error ? pending.error : EBADF);
    errno = 0;
    if (int injected = injected_commit_failure()) return fail(pending, injected);
    const bool sync_now = pending.durable && !g_defer_durable;
    if (std::fflush(f) != 0 || (sync_now && !sync_data(fileno(f)))) return fail(pending, errno);
    if (pending.durable && !sync_now) sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (pending.temporary.empty()) {
        // An unnamed file: it takes a name only now, complete.
        if (pending.exclusive) {
            if (!link_unnamed(pending, pending.target)) return fail(pending, errno);
        } else {
            std::string name;
            bool linked = false;
            for (int attempt = 0; !linked && attempt < 100; ++attempt) {
                name = temporary_name(directory_of(pending.target));
                linked = link_unnamed(pending, name);
                if (!linked && errno != EEXIST) break;
            }
            if (!linked) return fail(pending, errno);
            pending.temporary = name;
        }
    }
    pending.file = nullptr;
    if (std::fclose(f) != 0) return fail(pending, errno);
    if (!pending.temporary.empty()) {
        const bool placed = pending.exclusive ? link(pending.temporary.c_str(), pending.target.c_str()) == 0 &&
                                                    unlink(pending.temporary.c_str()) == 0
                                              : std::rename(pending.temporary.c_str(), pending.target.c_str()) == 0;
        if (!placed) return fail(pending, errno);
        pending.temporary.clear();
    }
    // The rename itself is on disk once the directory is.
    if (sync_now) sync_directory_of(pending.target);
    return true;
}

void pending_discard(PendingFile& pending) {
    if (pending.file) std::fclose(pending.file);
    pending.file = nullptr;
    if (!pending.temporary.empty()) std::remove(pending.temporary.c_str());
    pending.temporary.clear();
}
