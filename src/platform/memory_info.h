#pragma once
#include <cstdint>

// The largest block of memory the system can still give, in bytes
// (MemAvailable of the kernel; a test may override it).
uint64_t largest_free_block();
// Tests use this to pretend memory is short; 0 restores the real reading.
void set_free_memory_override(uint64_t bytes);
