#include "platform/file_transfer.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;

// The mode a file created by fopen would get, so a renamed temporary file
// looks like any other file the editor writes.
mode_t new_file_mode(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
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

}  // namespace

long long file_size_of(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

bool read_exactly(FILE* f, void* buffer, size_t bytes) { return bytes == 0 || std::fread(buffer, 1, bytes, f) == bytes; }

bool write_exactly(FILE* f, const void* buffer, size_t bytes) {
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

bool pending_open_beside(PendingFile& pending, const std::string& target) {
    pending = PendingFile{};
    std::string pattern = directory_of(target) + "/." + file_name_of(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    pending.target = target;
    pending.temporary = name.data();
    if (fchmod(fd, new_file_mode(target)) != 0 || !(pending.file = fdopen(fd, "wb"))) {
        if (!pending.file) close(fd);
        pending_discard(pending);
        return false;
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
    return pending.file != nullptr;
}

bool pending_commit(PendingFile& pending) {
    FILE* f = pending.file;
    pending.file = nullptr;
    bool ok = f != nullptr;
    if (ok) ok = std::fflush(f) == 0 && (!pending.durable || fsync(fileno(f)) == 0);
    if (f && std::fclose(f) != 0) ok = false;
    if (ok) ok = std::rename(pending.temporary.c_str(), pending.target.c_str()) == 0;
    if (!ok) {
        pending_discard(pending);
        return false;
    }
    if (pending.durable) {
        // The rename itself is on disk once the directory is.
        const int dir = open(directory_of(pending.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return true;
}

void pending_discard(PendingFile& pending) {
    if (pending.file) std::fclose(pending.file);
    pending.file = nullptr;
    if (!pending.temporary.empty()) std::remove(pending.temporary.c_str());
    pending.temporary.clear();
}
