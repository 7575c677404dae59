/*
 * Emulates an extended-memory manager in ordinary memory: a table of blocks addressed by handle,
 * with a running count of free kilobytes. Allocation hands out the lowest unused handle and
 * deducts its size from that count, and release gives the size back. Store and fetch copy bytes
 * between a caller's buffer and the start of a block, after checking the handle and the length.
 * Each call clears xms_last_error first and sets a manager code on failure. Calls other than
 * detection do nothing while xms_present is false, so callers set it from xms_detect.
 */
#include "score/xms.h"

#include <cstring>
#include <vector>

bool xms_present = true;  // the emulated manager is installed until detection says otherwise
// Reset to 0 at the start of every call, so it only describes the most recent one.
uint8_t xms_last_error = 0;

namespace {
constexpr uint32_t KB = 1024;
// The block table has one more entry than this limit: index 0 is never used, because handle 0 is
// the failure value.
constexpr int XMS_HANDLE_LIMIT = 1024;
// The free total is reported in 16 bits, so larger amounts are capped here.
constexpr uint16_t UINT16_LIMIT = 0xFFFF;

// The emulated manager: a table of blocks addressed by handle 1..limit.
struct EmulatedBlock {
    bool used = false;
    uint16_t size_kb = 0;
    std::vector<uint8_t> bytes;
};
struct EmulatedXms {
    bool installed = true;
    long free_kb = XMS_EMULATED_DEFAULT_KB;
    std::vector<EmulatedBlock> blocks = std::vector<EmulatedBlock>(XMS_HANDLE_LIMIT + 1);
};
EmulatedXms g_xms;

EmulatedBlock* block_of(uint16_t handle) {
    if (handle == 0 || handle > XMS_HANDLE_LIMIT || !g_xms.blocks[handle].used) return nullptr;
    return &g_xms.blocks[handle];
}

// The block of a move to or from `handle`, or null with the manager's code
// left in xms_last_error: lengths must be even and fit the block.
EmulatedBlock* block_for_move(uint16_t handle, uint32_t length, uint8_t bad_handle_code) {
    EmulatedBlock* block = block_of(handle);
    if (!block) {
        xms_last_error = bad_handle_code;
        return nullptr;
    }
    // A 40 KB block accepts even lengths up to 40 * 1024 = 40960 bytes, so 40960 passes while
    // 40961 or 40962 fails.
    if (length % 2 != 0 || length > uint32_t(block->size_kb) * KB) {
        xms_last_error = XMS_INVALID_LENGTH;
        return nullptr;
    }
    return block;
}
}  // namespace

// --- extended-memory layer ------------------------------------------------------

bool xms_detect() {
    xms_last_error = 0;
    return g_xms.installed;
}

void xms_emulation_set(bool present, long free_kb) {
    // Every block becomes unused, and free_kb is then set to the new value rather than grown by
    // what the blocks held.
    for (auto& block : g_xms.blocks) block = EmulatedBlock{};
    g_xms.installed = present;
    g_xms.free_kb = free_kb < 0 ? 0 : free_kb;
}

uint16_t xms_free_total_kb() {
    xms_last_error = 0;
    if (!xms_present) return 0;
    // The default 16384 KB is returned unchanged; anything above 65535 is reported as 65535.
    return uint16_t(g_xms.free_kb > UINT16_LIMIT ? UINT16_LIMIT : g_xms.free_kb);
}

// Nothing fragments the emulated memory: the largest block is all of it.
uint16_t xms_largest_free_kb() { return xms_free_total_kb(); }

uint16_t xms_allocate(uint16_t size_kb) {
    xms_last_error = 0;
    if (!xms_present) return 0;
    // A request of 0 KB passes this test and still uses up a handle.
    if (size_kb > g_xms.free_kb) {
        xms_last_error = XMS_ALL_ALLOCATED;
        return 0;
    }
    // First fit from handle 1. Once all 1024 handles are in use, the call fails with the
    // handles-exhausted code even if memory remains.
    for (uint16_t h = 1; h <= XMS_HANDLE_LIMIT; ++h) {
        EmulatedBlock& block = g_xms.blocks[h];
        if (block.used) continue;
        block.used = true;
        block.size_kb = size_kb;
        block.bytes.assign(size_t(size_kb) * KB, 0);
        g_xms.free_kb -= size_kb;
        return h;
    }
    xms_last_error = XMS_HANDLES_EXHAUSTED;
    return 0;
}

void xms_release(uint16_t handle) {
    xms_last_error = 0;
    if (!xms_present) return;
    EmulatedBlock* block = block_of(handle);
    if (!block) {
        xms_last_error = XMS_INVALID_HANDLE;
        return;
    }
    // Only a handle that block_of accepts reaches this point, so a handle cannot be released twice
    // and its size is never counted twice.
    g_xms.free_kb += block->size_kb;
    // The bytes go, their memory stays with the handle: a Load releases and
    // takes the four track blocks again, and fresh pages cost more than
    // clearing old ones.
    block->used = false;
    block->size_kb = 0;
    block->bytes.clear();
}

void xms_store(const void* buffer, uint16_t handle, uint32_t length) {
    xms_last_error = 0;
    if (!xms_present) return;
    // The copy always starts at offset 0 of the block; a failed check leaves both the block and
    // the buffer untouched.
    if (EmulatedBlock* block = block_for_move(handle, length, XMS_INVALID_DEST_HANDLE))
        std::memcpy(block->bytes.data(), buffer, length);
}

void xms_fetch(uint16_t handle, void* buffer, uint32_t length) {
    xms_last_error = 0;
    if (!xms_present) return;
    if (EmulatedBlock* block = block_for_move(handle, length, XMS_INVALID_SOURCE_HANDLE))
        std::memcpy(buffer, block->bytes.data(), length);
}

std::string xms_error_text(uint8_t code) {
    // Unlisted codes, including 0, give "Unknown error".
    switch (code) {
        case 0x80: return "Function no implemented";
        case 0x81: return "VDISK device driver was detected";
        case 0x82: return "A20 error occured";
        case 0x8E: return "General driver errror";
        case 0x8F: return "Unrecoverable driver error";
        case 0x90: return "High memory area does not exist";
        case 0x91: return "High memory area is already in use";
        case 0x92: return "DX is less than the ninimum of KB that program may use";
        case 0x93: return "High memory area not allocated";
        case 0x94: return "A20 line still enabled";
        case 0xA0: return "All extended memory is allocated";
        case 0xA1: return "Extended memory handles exhausted";
        case 0xA2: return "Invalid handle";
        case 0xA3: return "Invalid source handle";
        case 0xA4: return "Invalid source offset";
        case 0xA5: return "Invalid destination handle";
        case 0xA6: return "Invalid destination offset";
        case 0xA7: return "Invalid length";
        case 0xA8: return "Invalid overlap in move request";
        case 0xA9: return "Parity error detected";
        case 0xAA: return "Block is not locked";
        case 0xAB: return "Block is locked";
        case 0xAC: return "Lock count overflowed";
        case 0xAD: return "Lock failed";
        case 0xB0: return "Smaller UMB is available";
        case 0xB1: return "No UMBs are available";
        case 0xB2: return "Inavlid UMB segment number";
        default: return "Unknown error";
    }
}
