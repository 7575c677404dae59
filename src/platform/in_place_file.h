// One of the program's own swap files rewritten where it lies: no scratch
// file, no rename and no sync (swap files are rebuilt on every run, so they
// never need to reach the disk). Room for the new contents is reserved
// before the first byte changes, so a full disk or a file size limit fails
// while the old contents are still whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct InPlaceFile {
    std::string path;
    int fd = -1;
    uint64_t old_size = 0;
    uint64_t size = 0;     // its length now
    uint64_t written = 0;  // bytes written from the start
    bool changed = false;  // some of the old contents are gone
    int error = 0;         // errno of the failure
    bool source_failed = false;  // the failure was in reading the source
};

// Opens the file (creating it, replacing a link or a second name for it)
// without emptying it, and makes room for `size` bytes.
bool in_place_open(InPlaceFile& file, const std::string& path, uint64_t size);
// Writes `bytes` bytes that the descriptor `from` holds at `offset` next,
// from file to file inside the system where it can; `copied` says how many
// came (fewer when `from` ends first).
bool in_place_copy(InPlaceFile& file, int from, uint64_t offset, uint64_t bytes, uint64_t& copied);
// Writes `bytes` bytes from memory next.
bool in_place_write(InPlaceFile& file, const void* data, size_t bytes);
// The file ends after `size` bytes (what was not written reads as zeros);
// closed.
bool in_place_finish(InPlaceFile& file, uint64_t size);
// Closes the file after a failure; while nothing was `changed`, the file
// is as it was (the room made for the new contents is given back).
void in_place_close(InPlaceFile& file);
