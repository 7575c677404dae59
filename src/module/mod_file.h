// Reading MOD files: the thin file layer over mod_format.h (writing is
// mod_write.h). Every read checks what it reads; a failure comes back with
// its message and leaves the record (and every file it did not finish) as
// it was. Reading works on an open handle, so a module in
// memory (fmemopen) reads as one on disk does.
#pragma once
#include <cstdio>
#include <string>

#include "module/mod_format.h"
#include "module/song.h"
#include "platform/outcome.h"

constexpr const char* READ_ERROR_MESSAGE = "Error Reading Module";

// Size at least 2,179 bytes and song length 1..128.
bool module_file_is_valid(const std::string& path);
// The whole check made before Load touches anything: the file exists, is
// valid, names only orders below 128, carries a four-channel signature and
// is long enough for its header and every pattern its order table names.
bool module_file_check(const std::string& path);

// A module opened for reading: a regular file or bytes in memory.
struct ModuleInput {
    FILE* file = nullptr;
    long long size = -1;
    std::string path;  // empty for bytes in memory
};
// Null `file` when the path names no regular file that can be opened.
ModuleInput module_input_from_file(const std::string& path);
// Null `file` for an empty buffer; the bytes must outlive the input.
ModuleInput module_input_from_memory(const uint8_t* data, size_t size);
void close_module_input(ModuleInput& input);
// module_file_check on an open input.
bool module_input_check(const ModuleInput& input);

// Reads a module into `song`, its sample bytes into SAMPFILE.$$$. Not ok
// (with "Error Reading Module" or the out-of-memory message) when it could
// not; on a refused file nothing has been touched.
Outcome read_module(const ModuleInput& input, SongRecord& song);
Outcome read_module(const std::string& path, SongRecord& song);
// Reads the data area from the end of a module known to carry one;
// "Error Reading Module" and `area` unchanged when it is too short.
Outcome read_data_area(const ModuleInput& input, DataArea& area);
Outcome read_data_area(const std::string& path, DataArea& area);
