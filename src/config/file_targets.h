// The checks made before a command writes or reads a file the user named:
// the program's own swap files are never one, an existing file is replaced
// only when the user says so, and a file that may not be written is told
// as such before anything is written.
#pragma once
#include <string>

#include "config/config.h"
#include "platform/files.h"

constexpr const char* OWN_SWAP_FILE_MESSAGE = "That is one of DavaDez's own swap files: choose another name";
constexpr const char* FILE_CHANGED_QUESTION_END = " CHANGED ON DISK SINCE IT WAS LOADED OR SAVED. REPLACE IT?";


// Why `path` cannot be written as a file ("" when it can): one of the own
// swap files, a folder or other non-file, a read-only file.
std::string unwritable_target_reason(const std::string& path);

// What the selector for a file to be written asks.
struct WriteTarget {
    std::string mask, title;
    std::string preset;     // the name offered, marked
    std::string extension;  // added to a name typed without one (".mod"); "" for none
    // The module that is open: replaced without the question, but with one
    // when another program changed it since `open_stamp` was taken.
    std::string open_file;
    FileStamp open_stamp;
    // When given, receives the mask the selector ended with (the folder the
    // user went to), and a selector shown again starts from there.
    std::string* final_mask = nullptr;
};

// The name as it will be written: `extension` added when the file's own
// name has no '.' in it.
std::string with_default_extension(const std::string& path, const std::string& extension);

// Runs the selector until a file that may be written is chosen: a name that
// cannot be says why and the selector comes back; an existing file asks
// the YES/NO question, and NO comes back to the selector with the name.
// "" when the user chose nothing.
std::string choose_file_to_write(const WriteTarget& target);

// The question asked before `path` is replaced.
std::string replace_question(const std::string& path);
