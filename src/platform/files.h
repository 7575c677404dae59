// The file layer: where the program's data files are found, paths, and the
// checked file operations with the run-time error report for failures that
// nothing else handles.
#pragma once
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

// The path of a data file (Note.Val, Font2.Siz, ...): the installed data
// directory beside the program (../share/davadez from its folder) first,
// then the current directory, then, for a program run from its build tree,
// the tree's data/. When none can be read, a line names every place
// searched and the program ends with the run-time error line for the open.
std::string data_file_path(const std::string& name);
// The places data_file_path looks in, in order.
std::vector<std::string> data_file_places(const std::string& name);
// The folder of the running program's file; empty when it cannot be known.
std::string executable_directory();

// A file operation that failed where the program has no message of its
// own, or a file problem that stops the run (told in words). What happens
// then is the program's to decide, not this layer's: app/ installs a
// handler that leaves graphics, prints the line, keeps a changed score and
// ends the run (RUNTIME_ERROR_EXIT_CODE, or 1 for a problem). The handler
// does not return; without one (a program with no app/ around the model)
// the failure is thrown as a FileFailure, for the caller to catch.
constexpr int RUNTIME_ERROR_EXIT_CODE = 2;
// Run-time error numbers of the program's own checks (as the old runtime's).
constexpr int READ_PAST_END_ERROR = 100;  // the file ended before the data did
constexpr int BAD_DATA_ERROR = 106;       // the bytes are there but make no sense
enum class FileFailureKind { RuntimeError, Problem };
struct FileFailure {
    FileFailureKind kind = FileFailureKind::RuntimeError;
    int error_number = 0;
    std::string operation;  // "open", "read", "write", "close", "seek", ...
    std::string file;
    std::string line;  // what the user is told: "Runtime error <n> at <op> <file>", or the problem
};
using FileFailureHandler = void (*)(const FileFailure& failure);
void set_file_failure_handler(FileFailureHandler handler);
// "Runtime error <n> at <op> <file>" to the handler.
[[noreturn]] void runtime_error_report(int error_number, const char* operation, const std::string& file);
// A file problem the user can mend, told in words, to the handler.
[[noreturn]] void fatal_file_problem(const std::string& line);

// Checked file operations: any failure goes to runtime_error_report with
// errno and the file name.
FILE* checked_open(const std::string& path, const char* mode);
void checked_read(FILE* f, void* buffer, size_t bytes, const std::string& path);
void checked_write(FILE* f, const void* buffer, size_t bytes, const std::string& path);
void checked_close(FILE* f, const std::string& path);

// Opens a file only the program itself makes (its swap files) in an fopen
// mode. A symbolic link under the name is never followed: a writing mode
// removes the link and makes a fresh file, a reading mode fails. nullptr
// with errno set when the file cannot be had.
FILE* open_own_file(const std::string& path, const char* mode);
// The same, ending with the run-time error report on failure.
FILE* checked_open_own(const std::string& path, const char* mode);

// Reads a data file that must hold exactly `bytes` bytes. A shorter one ends
// with READ_PAST_END_ERROR, a longer one (another file under the name) with
// BAD_DATA_ERROR.
std::vector<uint8_t> read_exact_data_file(const std::string& path, size_t bytes);

// Joins a directory and a name with '/'; a directory never ends in '/'.
std::string join_path(const std::string& dir, const std::string& name);
// The last part of a path: the file's own name.
std::string file_name_of(const std::string& path);
// Whether the path ends with `extension` (lower case, with its dot), in any case.
bool has_extension(const std::string& path, const std::string& extension);

// The current directory, never ending with '/' (unless it is the root).
std::string current_directory();
// The current directory held open while it lives, so that it can be gone
// back to however deep it lies (a path past 4,096 bytes cannot be entered
// by name).
struct KeepCurrentDirectory {
    int fd = -1;
    std::string path;
    KeepCurrentDirectory();
    ~KeepCurrentDirectory();
    KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
    KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;
    // Back into it; false (errno set) when that failed.
    bool go_back() const;
};
// Drops one trailing '/', keeping a lone "/".
std::string without_trailing_separator(const std::string& dir);
// Whether the path names a directory that can be entered.
bool directory_exists(const std::string& path);
// Whether the path names a regular file that can be opened for reading.
bool file_exists(const std::string& path);

// What a failed file operation's errno means to the user, in a few words
// ("Disk full", "No permission", ...).
std::string file_error_text(int error_number);
constexpr const char* DISK_FULL_TEXT = "Disk full";
constexpr const char* READ_ONLY_TEXT = "File is read-only";

// Why a file cannot be read as a file: "" when it is a regular file that
// opens for reading, else a few words ("Is a folder", "Not a plain file",
// "No such file", ...). Never opens anything but a regular file, so a FIFO
// or a device cannot stop the program.
std::string unreadable_file_reason(const std::string& path);

// What tells a file's contents changed under us: size and modification
// time (to the nanosecond), and which file it is.
struct FileStamp {
    bool known = false;
    long long size = 0;
    long long mtime_sec = 0, mtime_nsec = 0;
    unsigned long long device = 0, inode = 0;
};
// The stamp of the file a path names now (links followed); unknown when
// there is none.
FileStamp file_stamp(const std::string& path);
// Same size and time (the file may have been replaced by a copy of itself).
bool same_contents_stamp(const FileStamp& a, const FileStamp& b);
// Whether two paths name the same file: one file now, or the same place
// once made absolute and links followed (a file replaced by another
// program is still the one its name means).
bool same_file(const std::string& a, const std::string& b);

// The file layer's seam for failures the tests cannot make for real (a
// full disk): once `after_bytes` more bytes have been written through it,
// every write, sync and commit of the file layer fails with `error_number`.
// 0 takes the failure away.
void inject_write_failure(int error_number, long long after_bytes = 0);
// The injected failure a write of `bytes` bytes meets (0: none), counting
// the bytes against the budget.
int injected_write_failure(size_t bytes);
// The injected failure a commit (sync and rename) meets: once the budget
// is used up.
int injected_commit_failure();
