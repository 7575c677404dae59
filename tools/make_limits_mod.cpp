// Writes the module at the format's limits (limits_mod.h) for the
// benchmarks:  ./build/make_limits_mod limits.mod
// or one of that layout with short samples, few patterns and positions:
//   ./build/make_limits_mod --short SAMPLE_BYTES PATTERNS POSITIONS small.mod
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "limits_mod.h"

int main(int argc, char** argv) {
    const bool short_form = argc == 6 && std::strcmp(argv[1], "--short") == 0;
    const uint32_t sample_bytes = short_form ? uint32_t(std::atol(argv[2])) & ~1u : 0;
    const int patterns = short_form ? std::atoi(argv[3]) : 0, positions = short_form ? std::atoi(argv[4]) : 0;
    if (!(argc == 2 || (short_form && sample_bytes >= 2 && sample_bytes <= MOD_MAX_SAMPLE_BYTES && patterns >= 1 &&
                        patterns <= LIMITS_PATTERNS && positions >= 1 && positions <= MOD_MAX_SONG_LENGTH))) {
        std::fprintf(stderr, "usage: make_limits_mod [--short SAMPLE_BYTES PATTERNS POSITIONS] OUTPUT.mod\n");
        return 1;
    }
    const std::vector<uint8_t> bytes =
        short_form ? module_bytes(sample_bytes, patterns, positions) : limits_module_bytes();
    const char* path = argv[argc - 1];
    FILE* out = std::fopen(path, "wb");
    const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!out || std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "make_limits_mod: error %d writing %s: %s\n", errno, path, std::strerror(errno));
        return 1;
    }
    return 0;
}
