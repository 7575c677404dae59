// What an import left on the tracks, as the import tests compare it, and a
// pipe that cannot hold a test up.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "score/score_model.h"
#include "score/track_storage.h"

namespace import_test {

// A file's bytes, and bytes written as a file, for the fixtures.
inline std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The installed tecnoballz modules, sorted; without the game's data one
// name that the round-trip tests skip.
inline std::vector<std::string> tecnoballz_modules() {
    const std::string folder = "/usr/share/games/tecnoballz/musics";
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".mod") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    if (out.empty()) out.push_back(folder + "/none.mod");
    return out;
}

// A module's file name as a test's name.
inline std::string module_test_name(const ::testing::TestParamInfo<std::string>& p) {
    std::string name = std::filesystem::path(p.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// A note or rest as the track holds it: where it starts, its period-table
// index (0 for a rest), its effect word with the spelling, its sample.
struct Event {
    int onset;
    int index;
    uint16_t effect;
    uint8_t sample;
    bool operator==(const Event& o) const {
        return onset == o.onset && index == o.index && effect == o.effect && sample == o.sample;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.onset << ", " << e.index << ", 0x" << std::hex << e.effect << std::dec << ", "
              << int(e.sample) << "}";
}

// The notes and the rests that carry an effect.
inline std::vector<Event> events_of(const std::vector<NoteRecord>& records) {
    std::vector<Event> out;
    int t = 0;
    for (const NoteRecord& r : records) {
        if (!is_rest(r.value_code) || r.effect_word != 0)
            out.push_back({t, is_rest(r.value_code) ? 0 : period_to_index(int16_t(r.period)), r.effect_word, r.sample});
        t += value_units(r.value_code);
    }
    return out;
}

inline int length_of(const std::vector<NoteRecord>& records) {
    int t = 0;
    for (const NoteRecord& r : records) t += value_units(r.value_code);
    return t;
}

inline uint16_t fx(int command, int param) { return uint16_t(command << 8 | param); }

// A named pipe nobody writes to. Should a reader wait for a writer
// anyway, a writer comes after `patience` and leaves at once, so the test
// fails by its clock instead of hanging.
struct IdlePipe {
    std::string path;
    std::atomic<bool> done{false};
    std::thread rescue;
    explicit IdlePipe(std::string p, std::chrono::milliseconds patience = std::chrono::milliseconds(3000))
        : path(std::move(p)) {
        mkfifo(path.c_str(), 0600);
        rescue = std::thread([this, patience] {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done) return;
            const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);  // opening both ends never waits
            if (fd >= 0) close(fd);
        });
    }
    ~IdlePipe() {
        done = true;
        rescue.join();
        unlink(path.c_str());
    }
    IdlePipe(const IdlePipe&) = delete;
    IdlePipe& operator=(const IdlePipe&) = delete;
};

}  // namespace import_test
