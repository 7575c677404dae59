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
#include "platform/file_transfer.h"
#include "platform/outcome.h"

constexpr const char* READ_ERROR_MESSAGE = "Error Reading Module";

// "Error Reading Module NAME: " and why (reason as module_file_problem
// gives it); without a path "Error Reading Module: " and why.
std::string read_error_text(const std::string& reason, const std::string& path = {});
// Why Load refuses a file, in a few words ("not a module", "6 channels
// (DavaDez reads 4)", "too short", "it is a folder, not a file"); "" when it
// passes the whole check. A FIFO or a device is never opened.
std::string module_file_problem(const std::string& path);
// A module that passes the check and carries no data area: another
// program's, whose layout a Save does not keep.
bool is_foreign_module(const std::string& path);

// Size at least 2,179 bytes and song length 1..128.
bool module_file_is_valid(const std::string& path);
// The whole check made before Load touches anything: the file exists, is
// valid, names only orders below 128, carries a four-channel signature and
// is long enough for its header and every pattern its order table names.
bool module_file_check(const std::string& path);

// What Load says when the sample bytes cannot go to the swap directory:
// before the old ones changed (the score is kept), or after (it is emptied).
std::string swap_failure_text(int error_number, bool kept = true);
// A module opened for reading: a regular file or bytes in memory.
struct ModuleInput {
    FILE* file = nullptr;
    long long size = -1;
    std::string path;             // empty for bytes in memory
    const uint8_t* data = nullptr;  // the bytes in memory
};
// Null `file` when the path names no regular file that can be opened.
ModuleInput module_input_from_file(const std::string& path);
// Null `file` for an empty buffer; the bytes must outlive the input.
ModuleInput module_input_from_memory(const uint8_t* data, size_t size);
void close_module_input(ModuleInput& input);
// Why an open input is refused (module_file_problem's reasons), or "" when
// it passes module_file_check.
std::string module_input_problem(const ModuleInput& input);

// Reads a module into `song`, its sample bytes into SAMPFILE.$$$ (rewritten
// in place once the header and patterns are read and room is made for
// them). Not ok (with "Error Reading Module" and why, the swap directory's
// trouble or the out-of-memory message) when it could not; the code says
// which: CannotOpen, BadData (the module), DiskFull or WriteFailed (the swap
// directory), NoMemory, or Lost (the sample swap file was half rewritten).
// After NoMemory and Lost the record is cleared; otherwise nothing has been
// touched.
Outcome read_module(const ModuleInput& input, SongRecord& song);
Outcome read_module(const std::string& path, SongRecord& song);
// Reads the data area from the end of a module known to carry one;
// "Error Reading Module" and `area` unchanged when it is too short.
Outcome read_data_area(const ModuleInput& input, DataArea& area);
Outcome read_data_area(const std::string& path, DataArea& area);
