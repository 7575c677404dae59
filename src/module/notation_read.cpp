#include "module/notation_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"

NotationKind notation_kind_of(const std::string& bytes) {
    if (bytes.compare(0, 4, "PK\x03\x04") == 0) return NotationKind::mxl;
    if (bytes.compare(0, 4, "MThd") == 0) return NotationKind::midi;
    size_t i = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // UTF-8 byte order mark
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return NotationKind::musicxml;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return i < bytes.size() && bytes[i] == '<' ? NotationKind::musicxml : NotationKind::none;
}

bool is_notation_file_name(const std::string& path) {
    for (const char* ext : {".musicxml", ".xml", ".mxl", ".mid", ".midi"})
        if (has_extension(path, ext)) return true;
    return false;
}

NotationRead read_notation(const std::string& bytes, NotationScore& out) {
    out = NotationScore{};
    switch (notation_kind_of(bytes)) {
        case NotationKind::musicxml: return read_musicxml(bytes, out);
        case NotationKind::mxl: return read_mxl(bytes, out);
        case NotationKind::midi: return read_midi(bytes, out);
        case NotationKind::none: break;
    }
    return {false, NOTATION_UNKNOWN_MESSAGE};
}

NotationRead read_notation_file(const std::string& path, NotationScore& out) {
    out = NotationScore{};
    // Opened without waiting: a FIFO would wait for a writer for ever, and
    // is refused below like any other file that is not plain.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!f) {
        if (fd >= 0) close(fd);
        return {false, NOTATION_OPEN_MESSAGE};
    }
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return {false, NOTATION_OPEN_MESSAGE};
    }
    if (size_t(st.st_size) > NOTATION_FILE_MAX_BYTES) {
        std::fclose(f);
        return {false, NOTATION_TOO_LARGE_MESSAGE};
    }
    std::string bytes(size_t(st.st_size), '\0');
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    const bool read_ok = !std::ferror(f);
    std::fclose(f);
    if (!read_ok) return {false, NOTATION_OPEN_MESSAGE};
    bytes.resize(got);  // a file that shrank while read is read as it was
    return read_notation(bytes, out);
}
