/*
 * Reads a score file into a NotationScore. read_notation_file checks that the path is a plain file
 * within NOTATION_FILE_MAX_BYTES and reads its bytes. read_notation then picks the MusicXML,
 * compressed MusicXML or MIDI reader by the leading bytes. own_row and settle_own_delays turn
 * times of a file this program wrote back into rows. settle_own_delays has to run first, because
 * own_row binary-searches the delays by row and reads each one's added count.
 */
#include "module/notation_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/files.h"

NotationKind notation_kind_of(const std::string& bytes) {
    if (bytes.compare(0, 4, "PK\x03\x04") == 0) return NotationKind::mxl;
    if (bytes.compare(0, 4, "MThd") == 0) return NotationKind::midi;
    size_t i = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // UTF-8 byte order mark
    // A UTF-16 byte order mark is taken as MusicXML with no further look.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return NotationKind::musicxml;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    // An empty or all-whitespace file reaches the end and is none.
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
    // Looked at before it is opened: opening a pipe waits for a writer.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {false, NOTATION_OPEN_MESSAGE};
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))
        return {false, NOTATION_NOT_A_FILE_MESSAGE};
    // Not blocking either, for a pipe put in its place meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {false, NOTATION_OPEN_MESSAGE};
    // Checked again on the opened descriptor, since the path may have been swapped after stat.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool special = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
        close(fd);
        return {false, special ? NOTATION_NOT_A_FILE_MESSAGE : NOTATION_OPEN_MESSAGE};
    }
    if (size_t(st.st_size) > NOTATION_FILE_MAX_BYTES) {
        close(fd);
        return {false, NOTATION_TOO_LARGE_MESSAGE};
    }
    // From here fclose closes fd as well.
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return {false, NOTATION_OPEN_MESSAGE};
    }
    std::string bytes(size_t(st.st_size), '\0');
    // An empty file skips fread and goes on as zero bytes, which read_notation calls unknown.
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    const bool read_ok = !std::ferror(f);
    std::fclose(f);
    if (!read_ok) return {false, NOTATION_OPEN_MESSAGE};
    bytes.resize(got);  // a file that shrank while read is read as it was
    return read_notation(bytes, out);
}

int own_row(const OwnMarks& marks, double quarters) {
    constexpr double FAR = 1e9;  // rows: far past any track, still an int
    const double at = std::min(quarters * marks.rows_per_quarter, FAR);
    // Zero, negative and NaN times all land on row 0.
    if (!(at > 0)) return 0;
    if (!marks.delays_take_time || marks.delays.empty()) return int(std::lround(at));
    // The last delayed row that begins by then (its time begins half a row early, as rounding does).
    const auto after = std::upper_bound(marks.delays.begin(), marks.delays.end(), at,
                                        [](double t, const OwnMarks::Delay& d) { return t < d.row + d.added - 0.5; });
    if (after == marks.delays.begin()) return int(std::lround(at));
    const OwnMarks::Delay& d = *(after - 1);
    if (at < d.row + d.added + d.repeats - 0.5) return d.row;
    return int(std::lround(at - d.added - (d.repeats - 1)));
}

void settle_own_delays(OwnMarks& marks) {
    std::vector<OwnMarks::Delay>& d = marks.delays;
    // The stable sort keeps the order given within a row, so unique keeps the first delay listed
    // for it.
    std::stable_sort(d.begin(), d.end(), [](const OwnMarks::Delay& a, const OwnMarks::Delay& b) { return a.row < b.row; });
    d.erase(std::unique(d.begin(), d.end(), [](const OwnMarks::Delay& a, const OwnMarks::Delay& b) { return a.row == b.row; }),
            d.end());
    int added = 0;
    // Each delay adds repeats - 1 rows' lengths: delays at rows 2 (repeats 3) and 5 (repeats 2)
    // get added 0 and 2.
    for (OwnMarks::Delay& x : d) {
        x.added = added;
        added += x.repeats - 1;
    }
}
