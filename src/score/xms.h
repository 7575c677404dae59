// The extended-memory manager under the track storage. This platform has
// no XMS driver: the manager is emulated in ordinary memory, present with
// ample free memory unless a test says otherwise. Only score/track_storage
// and the tests of this layer use it.
#pragma once
#include <cstdint>
#include <string>

constexpr uint8_t XMS_ALL_ALLOCATED = 0xA0;
constexpr uint8_t XMS_HANDLES_EXHAUSTED = 0xA1;
constexpr uint8_t XMS_INVALID_HANDLE = 0xA2;
constexpr uint8_t XMS_INVALID_SOURCE_HANDLE = 0xA3;
constexpr uint8_t XMS_INVALID_DEST_HANDLE = 0xA5;
constexpr uint8_t XMS_INVALID_LENGTH = 0xA7;

extern bool xms_present;       // fixed by detection at start
extern uint8_t xms_last_error; // code of the last failed call, 0 after success

bool xms_detect();
uint16_t xms_free_total_kb();
uint16_t xms_largest_free_kb();
uint16_t xms_allocate(uint16_t size_kb);  // 0 on failure
void xms_release(uint16_t handle);
void xms_store(const void* buffer, uint16_t handle, uint32_t length);
void xms_fetch(uint16_t handle, void* buffer, uint32_t length);
std::string xms_error_text(uint8_t code);

// The emulated manager: whether it is installed and how much it has free.
// Frees every block it had handed out.
constexpr long XMS_EMULATED_DEFAULT_KB = 16384;
void xms_emulation_set(bool present, long free_kb);
