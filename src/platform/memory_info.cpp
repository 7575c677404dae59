/*
 * Reports available memory in bytes from the MemAvailable line of /proc/meminfo, or the nonzero
 * override a test has set instead.
 */
#include "platform/memory_info.h"

#include <cstdio>
#include <cstring>

namespace {
uint64_t g_override = 0;
}

void set_free_memory_override(uint64_t bytes) { g_override = bytes; }

uint64_t largest_free_block() {
    if (g_override) return g_override;
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long v;
        if (std::sscanf(line, "MemAvailable: %llu kB", &v) == 1) {
            kb = v;
            break;
        }
    }
    std::fclose(f);
    // 0 when the file or line is missing; kB times 1024 gives bytes.
    return kb * 1024;
}
