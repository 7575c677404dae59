// Byte transfers between files that report failure instead of ending the
// program, and files that replace their target only once complete: the
// module and sample files must never be left half written.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr size_t TRANSFER_BLOCK_BYTES = 1024;

// Size of a regular file, -1 when it cannot be examined.
long long file_size_of(const std::string& path);

bool read_exactly(FILE* f, void* buffer, size_t bytes);
bool write_exactly(FILE* f, const void* buffer, size_t bytes);
// Moves exactly `bytes` bytes in 1,024-byte blocks; false when the source
// ends first or a write fails. A null `to` reads and drops them (a skip).
bool copy_exactly(FILE* from, FILE* to, uint64_t bytes);
// Copies until the source ends, at most `limit` bytes; `copied` says how many.
bool copy_rest(FILE* from, FILE* to, uint64_t limit, uint64_t& copied);
bool write_zeros(FILE* to, uint64_t bytes);

// A file written under a temporary name and renamed over its target when
// every byte is on disk; until then the target keeps its old contents.
struct PendingFile {
    std::string target;
    std::string temporary;
    FILE* file = nullptr;
    bool durable = true;  // synced to disk before the rename
};

// The temporary file gets a fresh name beside the target.
bool pending_open_beside(PendingFile& pending, const std::string& target);
// The temporary file is `temporary` (created or emptied, never through a
// link): for the program's swap files, which are not synced.
bool pending_open_as(PendingFile& pending, const std::string& target, const std::string& temporary);
// Flushes, syncs, closes and renames; on any failure the temporary file is
// removed and the target left alone.
bool pending_commit(PendingFile& pending);
// Closes and removes the temporary file; the target is not touched.
void pending_discard(PendingFile& pending);
