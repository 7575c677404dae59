// The checks made before a command writes or reads a file the user named:
// the program's own files are never one, an existing file is replaced only
// when the user says so, and a file that may not be written is told as such
// before anything is written. Also where each kind of selector opens.
#pragma once
#include <cstdint>
#include <string>

#include "config/config.h"
#include "platform/files.h"

constexpr const char* OWN_SETTINGS_FILE_MESSAGE = "That is DavaDez's own settings file";
constexpr const char* OWN_SWAP_FILE_MESSAGE = "That is one of DavaDez's own swap files: choose another name";
constexpr const char* OWN_AUTOSAVE_FILE_MESSAGE = "That is one of DavaDez's own autosave files";
constexpr const char* OWN_RECOVERY_FILE_MESSAGE = "That is one of DavaDez's own recovery files";
constexpr const char* FILE_CHANGED_QUESTION_END = " CHANGED ON DISK SINCE IT WAS LOADED OR SAVED. REPLACE IT?";

// Why `path` cannot be written as a file ("" when it can): one of the
// program's own files (by name, in any folder), a folder or other non-file,
// a read-only file.
std::string unwritable_target_reason(const std::string& path);

// Names the selectors never list: the settings, swap and autosave files.
// A recovery module is listed where a file is read (Load brings it back)
// and hidden where one is written (it is refused there).
bool hidden_when_reading(const std::string& name);
bool hidden_when_writing(const std::string& name);

// What a selector is for: each kind opens where the last one of its kind
// was left this run.
enum class FileKind : uint8_t { modules, samples, exports, scores };
constexpr int FILE_KIND_COUNT = 4;

// The user's music folder: $XDG_MUSIC_DIR, else the one named in
// user-dirs.dirs, else $HOME; "" when none of them is a folder.
std::string music_folder();
// The folder the editor keeps its settings in when it is not the user's
// own (a launcher's start, a start in a folder that cannot be written): a
// configured folder that is this one opens as the music folder. "" for none.
void set_own_work_folder(const std::string& folder);
// The mask a selector of `kind` opens with: the one the last selector of
// the kind ended with this run (unless the configured folder changed
// since), else the configured folder (modules, exports and scores: the
// module directory; samples: the sample directory) and `pattern`.
std::string start_mask(FileKind kind, const std::string& pattern);
void remember_mask(FileKind kind, const std::string& mask);
// Every kind opens in its configured folder again.
void forget_selector_folders();

// Runs the selector of `kind` for a file to read; "" when nothing was chosen.
std::string choose_file_to_read(FileKind kind, const std::string& pattern, const std::string& title);

// What the selector for a file to be written asks.
struct WriteTarget {
    FileKind kind = FileKind::modules;
    std::string pattern, title;
    std::string preset;     // the name offered, marked
    std::string extension;  // added to a name typed without one (".mod"); "" for none
    // The module that is open: replaced without the question, but with one
    // when another program changed it since `open_stamp` was taken.
    std::string open_file;
    FileStamp open_stamp;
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
