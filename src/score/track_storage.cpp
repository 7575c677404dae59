#include "score/track_storage.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "platform/files.h"
#include "score/xms.h"

// Track images are the buffer's bytes as they lie in memory; the files
// hold little-endian words, so the host must be little-endian too.
static_assert(std::endian::native == std::endian::little, "track images are stored little-endian");

namespace {

std::string g_swap_dir;  // the swap directory in effect, without a trailing '/'

bool valid_track(int track) { return track >= 1 && track <= TRACK_COUNT; }

// --- extended memory -------------------------------------------------------------

void release_blocks(ScoreStore& store) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        uint16_t& handle = store.backing.xms_handle[t];
        if (handle) xms_release(handle);
        handle = 0;
    }
}

// Four blocks, each starting as an image of the (zeroed) buffer.
bool allocate_track_blocks(ScoreStore& store) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        store.backing.xms_handle[t] = xms_allocate(TRACK_BLOCK_KB);
        if (store.backing.xms_handle[t] == 0) {
            release_blocks(store);
            return false;
        }
        xms_store(&store.records, store.backing.xms_handle[t], TRACK_IMAGE_BYTES);
    }
    return true;
}

// --- swap files -------------------------------------------------------------------
// Each track's file stays open from init_store to release_store and is
// read and written in place: a swap is one read, plus one write when the
// track leaving was changed. The files are rebuilt on every run, so
// nothing is synced, and never truncating them spares the file system the
// flush a truncated file that is written again would cost.

// Unbuffered: every read and write goes straight to the file, so the file
// holds what was written and errors show at once.
FILE* unbuffered(FILE* f) {
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// The open file of `track`; opened in `mode` (kept open) when it is not,
// ending the program when it cannot be.
FILE* track_file(ScoreStore& store, int track, const char* mode) {
    FILE*& f = store.backing.swap_file[track];
    if (!f) f = unbuffered(checked_open_own(track_swap_path(track), mode));
    return f;
}

void rewind_checked(FILE* f, const std::string& path) {
    errno = 0;
    if (std::fseek(f, 0, SEEK_SET) != 0) runtime_error_report(errno ? errno : EIO, "seek", path);
}

void read_image_file(ScoreStore& store, int track, TrackBuffer& out) {
    const std::string path = track_swap_path(track);
    FILE* f = track_file(store, track, "r+b");  // a lost file ends the program
    rewind_checked(f, path);
    checked_read(f, &out, TRACK_IMAGE_BYTES, path);
}

void write_image_file(ScoreStore& store, int track, const TrackBuffer& image) {
    const std::string path = track_swap_path(track);
    FILE* f = track_file(store, track, "w+b");  // one that was never made is made now
    rewind_checked(f, path);
    checked_write(f, &image, TRACK_IMAGE_BYTES, path);
}

// Creates (or empties) each track's file holding the zeroed buffer and
// keeps it open. Errors are not reported here: the first swap that needs
// the file finds out.
void create_swap_files(ScoreStore& store) {
    const int order[TRACK_COUNT] = {2, 3, 4, 1};  // track 1, the resident one, last
    for (int t : order) {
        FILE* f = unbuffered(open_own_file(track_swap_path(t), "w+b"));
        if (f && std::fwrite(&store.records, 1, TRACK_IMAGE_BYTES, f) != TRACK_IMAGE_BYTES) {
            std::fclose(f);
            f = nullptr;
        }
        store.backing.swap_file[t] = f;
    }
}

// --- both ------------------------------------------------------------------------

// Afterwards `records` holds `track`; the resident track costs nothing. The
// track leaving is written out only when it was changed.
void make_resident(ScoreStore& store, int track) {
    if (!valid_track(track) || track == store.resident_track) return;
    TrackBacking& b = store.backing;
    if (b.in_xms) {
        if (b.resident_changed) xms_store(&store.records, b.xms_handle[store.resident_track], TRACK_IMAGE_BYTES);
        xms_fetch(b.xms_handle[track], &store.records, TRACK_IMAGE_BYTES);
    } else {
        if (b.resident_changed) write_image_file(store, store.resident_track, store.records);
        read_image_file(store, track, store.records);
    }
    b.resident_changed = false;
    store.resident_track = uint8_t(track);
}

}  // namespace

bool detect_extended_memory() {
    xms_present = xms_detect();
    if (!xms_present) {
        std::printf("You do not have Extended Memory!\n");
        std::fflush(stdout);
    }
    return xms_present;
}

void set_extended_memory(bool present, long free_kb) {
    xms_emulation_set(present, free_kb);
    xms_present = xms_detect();
}

void set_track_swap_dir(const std::string& dir) { g_swap_dir = dir; }

std::string track_swap_path(int track) {
    if (!valid_track(track)) return "";
    return join_path(g_swap_dir, TRACK_SWAP_FILES[track - 1]);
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
    store.backing.in_xms = in_xms;
    store.backing.resident_changed = false;  // every image is the empty buffer
    if (!in_xms) create_swap_files(store);
    reset_model_tables(store);
    return out;
}

bool tracks_in_extended_memory(const ScoreStore& store) { return store.backing.in_xms; }

const TrackBuffer& track_records(ScoreStore& store, int track) {
    make_resident(store, track);
    return store.records;
}

TrackBuffer& edit_track_records(ScoreStore& store, int track) {
    make_resident(store, track);
    store.backing.resident_changed = true;
    return store.records;
}

void read_track_image(ScoreStore& store, int track, TrackBuffer& out) {
    if (!valid_track(track)) return;
    if (track == store.resident_track)
        out = store.records;
    else if (store.backing.in_xms)
        xms_fetch(store.backing.xms_handle[track], &out, TRACK_IMAGE_BYTES);
    else
        read_image_file(store, track, out);
}

void write_track_image(ScoreStore& store, int track, const TrackBuffer& image) {
    if (!valid_track(track)) return;
    if (track == store.resident_track)
        edit_track_records(store, track) = image;
    else if (store.backing.in_xms)
        xms_store(&image, store.backing.xms_handle[track], TRACK_IMAGE_BYTES);
    else
        write_image_file(store, track, image);
}

void close_track_swap_files(ScoreStore& store) {
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        FILE* f = store.backing.swap_file[t];
        if (!f) continue;
        store.backing.swap_file[t] = nullptr;
        checked_close(f, track_swap_path(t));
    }
}

void release_store(ScoreStore& store) {
    release_blocks(store);
    close_track_swap_files(store);
}
