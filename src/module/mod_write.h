// Writing MOD files: the thin file layer over mod_format.h. A failure
// leaves an existing file of that name intact.
#pragma once
#include <string>

#include "module/mod_format.h"
#include "module/song.h"
#include "platform/file_transfer.h"
#include "platform/outcome.h"

// Writes patterns 0..highest_pattern and the sample data file; no data area.
// A missing sample data file gives a module without samples. False, with no
// message, when the file could not be written; an existing one is then kept.
bool write_module(const std::string& path, SongRecord& song);
// The Save writer: sample 31 becomes the data area. "Error Saving Module"
// on any failure, and an existing file of that name is left intact.
// `mode` as for pending_open_beside; `error` receives the failure's errno.
Outcome write_module_with_data_area(const std::string& path, SongRecord& song, const DataArea& area,
                                    PendingMode mode = PendingMode::Replace, int* error = nullptr);
