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
// Appends the first `bytes` bytes of the file open as `from` (from its
// start, whatever its position) to `to`, file to file inside the system
// where it can, else through a buffer; `copied` says how many came (fewer
// when `from` ends first). False when a read or a write failed;
// `source_failed` tells a failed read.
bool append_file_bytes(int from, FILE* to, uint64_t bytes, uint64_t& copied, bool& source_failed);

// A file written unnamed (or under a temporary name) and put in place of
// its target when every byte is on disk; until then the target keeps its
// old contents.
struct PendingFile {
    std::string target;     // after following links: the file really replaced
    std::string temporary;  // empty while the file has no name yet
    FILE* file = nullptr;
    bool durable = true;    // synced to disk before the rename
    bool exclusive = false; // never replaces: the commit fails when the target exists
    bool read_only = false; // the target exists and may not be written
    int error = 0;          // errno of the failure, when there was one
};

// How pending_open_beside treats the target.
enum class PendingMode {
    Replace,      // a user's file: links followed, the target's owner and mode kept
    ReplaceOwn,   // the program's own file: a link under the name is replaced
    CreateOnly,   // a new file that must not replace anything (created exclusively)
};

// The file is made in the target's folder: with O_TMPFILE it has no name
// until the commit (a killed process leaves nothing), else a short hidden
// name that the next start removes (remove_stale_temporaries). A target
// that exists but may not be written (no write permission, or no write bit
// at all) is refused: `read_only` is set.
bool pending_open_beside(PendingFile& pending, const std::string& target, PendingMode mode = PendingMode::Replace);
// The temporary file is `temporary` (created or emptied, never through a
// link): for the program's swap files, which are not synced.
bool pending_open_as(PendingFile& pending, const std::string& target, const std::string& temporary);
// Flushes, syncs, closes and renames; on any failure the temporary file is
// removed and the target left alone.
bool pending_commit(PendingFile& pending);
// A batch of conversions makes its outputs durable together at its end
// (make_durable): while deferred, a commit of a durable file only starts
// the disk on it, and waits for nothing.
void defer_durable_commits(bool deferred);
// Waits until the file's (or folder's) bytes and size are on disk; false
// when it cannot be opened or synced.
bool make_durable(const std::string& path);
// A file that exists and may not be written: no write permission, or no
// write bit at all (made read-only on purpose, also for a user the system
// would let write it).
bool file_is_read_only(const std::string& path);
// Closes and removes the temporary file; the target is not touched.
void pending_discard(PendingFile& pending);

// The file a path names once every symbolic link on it is followed (links
// to links included, relative ones from their own folder); the path itself
// when it is no link. A name a link points to need not exist yet.
std::string follow_links(const std::string& path);
// Removes the hidden temporary files a killed DavaDez left in `dir`
// (those whose process is gone); returns how many.
int remove_stale_temporaries(const std::string& dir);
// Whether `name` is one of those temporary names.
bool is_temporary_name(const std::string& name);
