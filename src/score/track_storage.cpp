#include "score/track_storage.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/config.h"
#include "platform/files.h"

// Track images are the buffer's bytes as they lie in memory; the files
// hold little-endian words, so the host must be little-endian too.
static_assert(std::endian::native == std::endian::little, "track images are stored little-endian");

bool xms_present = true;  // the emulated manager is installed until detection says otherwise
uint8_t xms_last_error = 0;
TrackStorage g_track_storage{false, ""};

namespace {
constexpr uint32_t KB = 1024;
constexpr int XMS_HANDLE_LIMIT = 1024;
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
    if (length % 2 != 0 || length > uint32_t(block->size_kb) * KB) {
        xms_last_error = XMS_INVALID_LENGTH;
        return nullptr;
    }
    return block;
}

// Creates (or truncates) a track file holding the zeroed buffer. Errors are
// not reported here: the first swap that needs the file finds out.
FILE* write_empty_image(const ScoreStore& store, int track, bool keep_open) {
    FILE* f = open_own_file(track_swap_path(track), keep_open ? "w+b" : "wb");
    if (!f) return nullptr;
    std::fwrite(&store.records, 1, TRACK_IMAGE_BYTES, f);
    if (keep_open) {
        std::fflush(f);
        return f;
    }
    std::fclose(f);
    return nullptr;
}

void release_blocks(ScoreStore& store) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        if (store.xms_handle[t]) xms_release(store.xms_handle[t]);
        store.xms_handle[t] = 0;
    }
}

// Four blocks, each starting as an image of the (zeroed) buffer.
bool allocate_track_blocks(ScoreStore& store) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        store.xms_handle[t] = xms_allocate(TRACK_BLOCK_KB);
        if (store.xms_handle[t] == 0) {
            release_blocks(store);
            return false;
        }
        xms_store(&store.records, store.xms_handle[t], TRACK_IMAGE_BYTES);
    }
    return true;
}

void create_swap_files(ScoreStore& store) {
    for (int t = 2; t <= TRACK_COUNT; ++t) write_empty_image(store, t, false);
    store.swap_file = write_empty_image(store, 1, true);
}

void swap_through_files(ScoreStore& store, int track) {
    std::string out_path = track_swap_path(store.resident_track);
    close_track_swap_file(store);
    FILE* out = checked_open_own(out_path, "wb");
    checked_write(out, &store.records, TRACK_IMAGE_BYTES, out_path);
    checked_close(out, out_path);

    std::string in_path = track_swap_path(track);
    FILE* in = checked_open_own(in_path, "r+b");
    checked_read(in, &store.records, TRACK_IMAGE_BYTES, in_path);
    store.swap_file = in;
}
}  // namespace

// --- extended-memory layer ------------------------------------------------------

bool xms_detect() {
    xms_last_error = 0;
    return g_xms.installed;
}

bool detect_extended_memory() {
    xms_present = xms_detect();
    if (!xms_present) {
        std::printf("You do not have Extended Memory!\n");
        std::fflush(stdout);
    }
    return xms_present;
}

void xms_emulation_set(bool present, long free_kb) {
    for (auto& block : g_xms.blocks) block = EmulatedBlock{};
    g_xms.installed = present;
    g_xms.free_kb = free_kb < 0 ? 0 : free_kb;
}

uint16_t xms_free_total_kb() {
    xms_last_error = 0;
    if (!xms_present) return 0;
    return uint16_t(g_xms.free_kb > UINT16_LIMIT ? UINT16_LIMIT : g_xms.free_kb);
}

// Nothing fragments the emulated memory: the largest block is all of it.
uint16_t xms_largest_free_kb() { return xms_free_total_kb(); }

uint16_t xms_allocate(uint16_t size_kb) {
    xms_last_error = 0;
    if (!xms_present) return 0;
    if (size_kb > g_xms.free_kb) {
        xms_last_error = XMS_ALL_ALLOCATED;
        return 0;
    }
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

// --- track storage --------------------------------------------------------------

void set_track_swap_dir(const std::string& dir) { g_track_storage.swap_dir = dir; }

std::string track_swap_path(int track) {
    if (track < 1 || track > TRACK_COUNT) return "";
    return join_path(g_track_storage.swap_dir, TRACK_SWAP_FILES[track - 1]);
}

Outcome init_store(ScoreStore& store) {
    // A store initialised again gives back what it held first.
    release_store(store);
    reset_tracks(store);

    Outcome out;
    uint16_t free_kb = xms_free_total_kb();
    if (free_kb < XMS_NEEDED_KB) out.messages.push_back(NO_XMS_MESSAGE);
    bool in_xms = false;
    if (xms_present && free_kb > XMS_NEEDED_KB) {
        in_xms = allocate_track_blocks(store);
        // More than 130 KB free may still be short of four 40 KB blocks.
        if (!in_xms) out.messages.push_back(NO_XMS_MESSAGE);
    }
    g_track_storage.tracks_in_xms = in_xms;
    if (!in_xms) create_swap_files(store);
    reset_model_tables(store);
    return out;
}

void make_resident(ScoreStore& store, int track) {
    if (track < 1 || track > TRACK_COUNT || track == store.resident_track) return;
    if (g_track_storage.tracks_in_xms) {
        xms_store(&store.records, store.xms_handle[store.resident_track], TRACK_IMAGE_BYTES);
        xms_fetch(store.xms_handle[track], &store.records, TRACK_IMAGE_BYTES);
    } else {
        swap_through_files(store, track);
    }
    store.resident_track = uint8_t(track);
}

void read_track_image(ScoreStore& store, int track, TrackBuffer& out) {
    if (track < 1 || track > TRACK_COUNT) return;
    if (track == store.resident_track) {
        out = store.records;
    } else if (g_track_storage.tracks_in_xms) {
        xms_fetch(store.xms_handle[track], &out, TRACK_IMAGE_BYTES);
    } else {
        const std::string path = track_swap_path(track);
        FILE* in = checked_open_own(path, "rb");
        checked_read(in, &out, TRACK_IMAGE_BYTES, path);
        checked_close(in, path);
    }
}

void write_track_image(ScoreStore& store, int track, const TrackBuffer& image) {
    if (track < 1 || track > TRACK_COUNT) return;
    if (track == store.resident_track) {
        store.records = image;
    } else if (g_track_storage.tracks_in_xms) {
        xms_store(&image, store.xms_handle[track], TRACK_IMAGE_BYTES);
    } else {
        const std::string path = track_swap_path(track);
        FILE* out = checked_open_own(path, "wb");
        checked_write(out, &image, TRACK_IMAGE_BYTES, path);
        checked_close(out, path);
    }
}

void close_track_swap_file(ScoreStore& store) {
    if (!store.swap_file) return;
    FILE* f = store.swap_file;
    store.swap_file = nullptr;
    checked_close(f, track_swap_path(store.resident_track));
}

void release_store(ScoreStore& store) {
    release_blocks(store);
    close_track_swap_file(store);
}
