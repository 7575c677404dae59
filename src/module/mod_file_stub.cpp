// TEMPORARY stand-in for the file layer until the real one is merged.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "config/config.h"
#include "module/mod_file.h"
#include "ui/boxes.h"

namespace {
// Reads the whole file into memory; a file that cannot be opened gives an empty vector, which
// every size test below then refuses.
std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Zero bytes become spaces and trailing spaces are dropped, so a field of all zeros gives an empty
// name.
std::string name_of(const uint8_t* p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += p[i] ? char(p[i]) : ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// Pads with zeros up to `n` bytes and keeps only the first `n` characters of a longer name.
void put_name(std::vector<uint8_t>& out, const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}
// Big-endian: 500 is written as 0x01, 0xF4.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
// Builds the whole module in memory, then writes it in one go. With an area, sample 31 is renamed
// and resized in `song` itself so that its header entry covers the appended area.
bool write_all(const std::string& path, SongRecord& song, const DataArea* area) {
    std::vector<uint8_t> out;
    put_name(out, song.song_name, 20);
    if (area) {
        song.samples[31].name = DATA_AREA_SAMPLE_NAME;
        song.samples[31].length = DATA_AREA_BYTES;
    }
    for (int i = 1; i <= 31; ++i) {
        const SampleInfo& s = song.samples[i];
        put_name(out, s.name, 22);
        // Lengths are stored as word counts: a 1,000-byte sample is written as 500.
        put16(out, s.length / 2);
        out.push_back(uint8_t(s.fine_tune));
        out.push_back(s.volume);
        put16(out, s.loop_start / 2);
        put16(out, s.loop_length / 2);
    }
    out.push_back(song.song_length);
    out.push_back(127);
    for (uint8_t o : song.order) out.push_back(o);
    for (char c : std::string("M.K.")) out.push_back(uint8_t(c));
    for (int p = 0; p <= song.highest_pattern; ++p)
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 4; ++c) {
                const NoteRecord& n = song.patterns[p]->cells[r][c];
                out.push_back(uint8_t((n.sample & 0xF0) | ((n.period >> 8) & 0x0F)));
                out.push_back(uint8_t(n.period));
                out.push_back(uint8_t(((n.sample << 4) & 0xF0) | ((n.effect_word >> 8) & 0x0F)));
                out.push_back(uint8_t(n.effect_word));
            }
    // The sample bytes are appended exactly as the swap file holds them, so they must match the
    // lengths already written to the header.
    std::vector<uint8_t> samples = bytes_of(swap_file_path("SAMPFILE.$$$"));
    out.insert(out.end(), samples.begin(), samples.end());
    if (area) {
        for (char c : std::string(DATA_AREA_SIGNATURE)) out.push_back(uint8_t(c));
        out.push_back(area->key_signature_byte);
        out.insert(out.end(), area->colours.begin(), area->colours.end());
        for (const FlagMap& m : area->flags) out.insert(out.end(), m.begin(), m.end());
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Reports the stream state after the write, so a failed open or a short write gives false.
    return bool(f);
}
}  // namespace

bool module_file_is_valid(const std::string& path) {
    std::vector<uint8_t> b = bytes_of(path);
    // The size test comes first because `||`/`&&` short-circuit, so b[950] is only read once the
    // file holds at least MOD_MIN_FILE_BYTES.
    return b.size() >= MOD_MIN_FILE_BYTES && b[950] >= 1 && b[950] <= 128;
}

bool module_file_check(const std::string& path) {
    if (!module_file_is_valid(path)) return false;
    std::vector<uint8_t> b = bytes_of(path);
    int highest = 0;
    // Every order entry must be below 128, and the highest entry sets how many patterns the file
    // must hold. For example, a highest entry of 3 needs four patterns after the 1,084-byte
    // header.
    for (int i = 0; i < 128; ++i) {
        if (b[952 + i] >= 128) return false;
        highest = std::max<int>(highest, b[952 + i]);
    }
    if (std::memcmp(&b[1080], "M.K.", 4) != 0) return false;
    return b.size() >= MOD_HEADER_BYTES + MOD_PATTERN_BYTES * size_t(highest + 1);
}

bool read_module(const std::string& path, SongRecord& song) {
    if (!module_file_check(path)) {
        message_box("Error Reading Module");
        return false;
    }
    std::vector<uint8_t> b = bytes_of(path);
    free_patterns(song);
    // Keeps at most the first 45 characters of the path.
    song.module_path = path.substr(0, 45);
    song.song_name = name_of(&b[0], 20);
    size_t at = 20;
    for (int i = 1; i <= 31; ++i, at += 30) {
        SampleInfo& s = song.samples[i];
        s.name = name_of(&b[at], 22);
        // Word count to bytes: 0x01, 0xF4 gives 500 words, or 1,000 bytes.
        s.length = uint16_t((b[at + 22] << 8 | b[at + 23]) * 2);
        s.fine_tune = int8_t(b[at + 24]);
        s.volume = b[at + 25];
        s.loop_start = uint16_t((b[at + 26] << 8 | b[at + 27]) * 2);
        s.loop_length = uint16_t((b[at + 28] << 8 | b[at + 29]) * 2);
    }
    song.song_length = b[950];
    song.highest_pattern = 0;
    for (int i = 0; i < 128; ++i) {
        song.order[i] = b[952 + i];
        song.highest_pattern = std::max(song.highest_pattern, song.order[i]);
    }
    at = 1084;
    for (int p = 0; p <= song.highest_pattern; ++p) {
        song.patterns[p] = new PatternBlock;
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 4; ++c, at += 4) {
                NoteRecord& n = song.patterns[p]->cells[r][c];
                n.period = uint16_t((b[at] & 0x0F) << 8 | b[at + 1]);
                n.sample = uint8_t((b[at] & 0xF0) | (b[at + 2] >> 4));
                n.effect_word = uint16_t((b[at + 2] & 0x0F) << 8 | b[at + 3]);
                // Reset so that no value from a previous record stays in the cell.
                n.value_code = 0;
            }
    }
    size_t end = b.size();
    // With the data area, the swap file gets only samples 1..30. For example, lengths of 1,000 and
    // 500 copy 1,500 bytes from `at`, or fewer if the file ends first, so the copy never passes
    // the end of `b`.
    if (song.samples[31].name == DATA_AREA_SAMPLE_NAME) {
        song.samples[31].length = 0;
        size_t total = 0;
        for (int i = 1; i <= 30; ++i) total += song.samples[i].length;
        end = std::min(end, at + total);
    }
    // Truncates and rewrites the swap file with the bytes from `at` up to `end`.
    std::ofstream f(swap_file_path("SAMPFILE.$$$"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data() + at), std::streamsize(end - at));
    return true;
}

bool write_module(const std::string& path, SongRecord& song) { return write_all(path, song, nullptr); }

bool write_module_with_data_area(const std::string& path, SongRecord& song, const DataArea& area) {
    return write_all(path, song, &area);
}

// Takes the last DATA_AREA_TAIL_BYTES of the file in this order: the key byte, 30 colours, then
// one 1,024-byte map per entry of `area.flags`.
bool read_data_area(const std::string& path, DataArea& area) {
    std::vector<uint8_t> b = bytes_of(path);
    if (b.size() < DATA_AREA_TAIL_BYTES) return false;
    const uint8_t* p = b.data() + b.size() - DATA_AREA_TAIL_BYTES;
    area.key_signature_byte = *p++;
    std::memcpy(area.colours.data(), p, 30);
    p += 30;
    for (FlagMap& m : area.flags) {
        std::memcpy(m.data(), p, 1024);
        p += 1024;
    }
    return true;
}
