// Writing MOD files: the thin file layer over mod_format.h. A failure
// leaves an existing file of that name intact.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/mod_format.h"
#include "module/song.h"
#include "platform/file_transfer.h"
#include "platform/outcome.h"

// A play file as it was written, for the player to start from without
// reading the file back: the header and patterns in memory, and the sample
// bytes in the file they were copied from, held open (from its start,
// `sample_bytes` long). The same bytes, in order, as the file holds.
struct WrittenModule;
// Closes the sample file and drops the bytes.
void release_written_module(WrittenModule& m);
struct WrittenModule {
    std::vector<uint8_t> head;
    int sample_fd = -1;  // -1: no sample bytes
    uint64_t sample_bytes = 0;

    WrittenModule() = default;
    WrittenModule(const WrittenModule&) = delete;
    WrittenModule& operator=(const WrittenModule&) = delete;
    ~WrittenModule() { release_written_module(*this); }
};

// Writes patterns 0..highest_pattern and the sample data file; no data area.
// A missing sample data file gives a module without samples. False, with no
// message, when the file could not be written; an existing one is then kept.
// A play file: rebuilt on every run, so never synced to the disk. With
// `written`, it receives what the file holds, for the player.
bool write_module(const std::string& path, SongRecord& song, WrittenModule* written = nullptr);
// The Save writer: sample 31 becomes the data area. "Error Saving Module"
// on any failure, and an existing file of that name is left intact.
// `mode` as for pending_open_beside; a failure carries its errno (Exists
// for a CreateOnly file that is there, DiskFull, ...).
Outcome write_module_with_data_area(const std::string& path, SongRecord& song, const DataArea& area,
                                    PendingMode mode = PendingMode::Replace);
