// Writes the module at the format's limits (limits_mod.h) for the
// benchmarks:  ./build/make_limits_mod limits.mod
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "limits_mod.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_limits_mod OUTPUT.mod\n");
        return 1;
    }
    const std::vector<uint8_t> bytes = limits_module_bytes();
    FILE* out = std::fopen(argv[1], "wb");
    const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!out || std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "make_limits_mod: error %d writing %s: %s\n", errno, argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
