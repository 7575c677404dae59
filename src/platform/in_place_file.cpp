#include "platform/in_place_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask
// Bytes moved by one call: large enough that calls cost nothing beside the
// bytes, and the test seam's budget is counted in these steps.
constexpr size_t CHUNK_BYTES = size_t(1) << 20;
constexpr size_t FALLBACK_BUFFER_BYTES = size_t(64) << 10;

bool fail(InPlaceFile& file, int error) {
    file.error = error ? error : EIO;
    return false;
}

// A fresh file in place of a link or of a name the file shares with
// another: writing through either would change a file that is not ours.
// -1 (errno set) also when the name holds no plain file.
int open_own(const std::string& path, struct stat& st) {
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), flags, NEW_FILE_MODE);
    if (fd < 0 && errno == ELOOP) {
        if (unlink(path.c_str()) != 0) return -1;
        fd = open(path.c_str(), flags | O_EXCL, NEW_FILE_MODE);
    }
    if (fd < 0) return -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        close(fd);
        if (unlink(path.c_str()) != 0) return -1;
        fd = open(path.c_str(), flags | O_EXCL, NEW_FILE_MODE);
        if (fd < 0) return -1;
        if (fstat(fd, &st) != 0) st = {};
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// The test seam's full disk, counted per step as the writes of the file layer are.
bool seam_allows(InPlaceFile& file, size_t bytes) {
    if (int injected = injected_write_failure(bytes)) return fail(file, injected);
    return true;
}

bool write_all(InPlaceFile& file, const uint8_t* data, size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = pwrite(file.fd, data, bytes, off_t(file.written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(file, n < 0 ? errno : EIO);
        file.changed = true;
        file.written += uint64_t(n);
        data += n;
        bytes -= size_t(n);
    }
    return true;
}

}  // namespace

bool in_place_open(InPlaceFile& file, const std::string& path, uint64_t size) {
    file = InPlaceFile{};
    file.path = path;
    errno = 0;
    struct stat st {};
    file.fd = open_own(path, st);
    if (file.fd < 0) return fail(file, errno);
    const uint64_t old_size = file.old_size = file.size = uint64_t(st.st_size);
    if (size <= old_size) return true;  // the blocks it needs are its own already
    // Room beyond the old end only; a failure gives back what it took.
    file.size = size;
    if (fallocate(file.fd, 0, off_t(old_size), off_t(size - old_size)) == 0) return true;
    int e = errno;
    if (e == EOPNOTSUPP || e == ENOSYS) {
        // No reservation here: at least the size limit is asked.
        if (ftruncate(file.fd, off_t(size)) == 0) return true;
        e = errno;
    }
    in_place_close(file);
    return fail(file, e);
}

bool in_place_copy(InPlaceFile& file, int from, uint64_t offset, uint64_t bytes, uint64_t& copied) {
    copied = 0;
    bool kernel_copy = true;
    std::vector<uint8_t> buffer;
    while (copied < bytes) {
        const size_t step = size_t(std::min<uint64_t>(bytes - copied, kernel_copy ? CHUNK_BYTES : buffer.size()));
        if (!seam_allows(file, step)) return false;
        if (kernel_copy) {
            off_t in_at = off_t(offset + copied), out_at = off_t(file.written);
            const ssize_t n = copy_file_range(from, &in_at, file.fd, &out_at, step, 0);
            if (n > 0) {
                file.changed = true;
                copied += uint64_t(n);
                file.written += uint64_t(n);
                continue;
            }
            if (n == 0) return true;  // `from` ended
            if (errno == EINTR) continue;
            // Another file system, or a file the system cannot copy this way.
            if (errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS && errno != EBADF)
                return fail(file, errno);
            kernel_copy = false;
            buffer.resize(FALLBACK_BUFFER_BYTES);
            continue;
        }
        const ssize_t got = pread(from, buffer.data(), step, off_t(offset + copied));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.source_failed = true;
            return fail(file, errno);
        }
        if (got == 0) return true;
        if (!write_all(file, buffer.data(), size_t(got))) return false;
        copied += uint64_t(got);
    }
    return true;
}

bool in_place_write(InPlaceFile& file, const void* data, size_t bytes) {
    const uint8_t* at = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const size_t step = std::min(bytes, CHUNK_BYTES);
        if (!seam_allows(file, step) || !write_all(file, at, step)) return false;
        at += step;
        bytes -= step;
    }
    return true;
}

bool in_place_finish(InPlaceFile& file, uint64_t size) {
    // Cut at the last byte written, then grown: the rest reads as zeros,
    // whatever the file held there before.
    // A file that has its length already is left alone (each cut is a
    // change of the file system's own records).
    file.changed = true;
    const uint64_t cut = std::min(file.written, size);
    bool ok = (file.size == cut || ftruncate(file.fd, off_t(cut)) == 0) &&
              (size == cut || ftruncate(file.fd, off_t(size)) == 0);
    if (!ok) fail(file, errno);
    const int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0 && ok) ok = fail(file, errno);
    return ok;
}

void in_place_close(InPlaceFile& file) {
    if (file.fd < 0) return;
    // Should the cut fail, the old bytes are still all there, zeros after them.
    if (!file.changed) (void)!ftruncate(file.fd, off_t(file.old_size));
    close(file.fd);
    file.fd = -1;
}
