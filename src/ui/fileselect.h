// The file selector dialog: an editable search mask (a directory, '/', and
// a DOS wildcard pattern matched without regard to case), the list of the
// folder's sub-folders (with "..") and matching entries, a field for typing
// a name, and Done / Cancel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog.h"

// Names the list never shows; nullptr shows every name.
using HiddenName = bool (*)(const std::string& name);

// What a file selector asks for.
struct FileRequest {
    std::string mask, title;
    std::string preset;       // FILENAME's text as the dialog opens, marked
    bool writing = false;     // a file to be written (see select_file_to_write)
    HiddenName hidden = nullptr;
};
// Runs the dialog: the chosen path, or "" when nothing was chosen. A name
// typed in FILENAME is in the folder shown (unless it starts with '/'); a
// folder's name opens that folder. `final_mask`, when given, receives the
// mask the dialog ended with (the folder the user went to).
std::string run_file_selector(const FileRequest& request, std::string* final_mask = nullptr);

// Returns the chosen path, or "" when nothing was chosen. The current
// directory is the same on return as on entry. `final_mask`, when given,
// receives the mask the dialog ended with (the folder the user went to).
std::string select_file(const std::string& mask, const std::string& title, std::string* final_mask = nullptr);
// The selector for a file to be written: the name field starts with
// `preset` marked (Enter takes it, typing replaces it), and an empty name
// chooses nothing: Done or Enter take a list entry only once one was
// picked in the list.
std::string select_file_to_write(const std::string& mask, const std::string& title, const std::string& preset,
                                 std::string* final_mask = nullptr);

// Pieces of the dialog, for its callers and tests.
// DOS wildcard match: '*' any run, '?' any one character, letters in either
// case; a pattern ending in ".*" also matches a name without a dot.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
// The entries of the mask's directory that match its pattern, in the order
// the directory lists them, all of them.
std::vector<std::string> list_matching_entries(const std::string& mask);
// What the list shows: "..", the sub-folders, then the files that match
// the pattern; each group in character order.
struct FileEntry {
    std::string name;
    bool folder;
};
std::vector<FileEntry> list_folder_entries(const std::string& mask, HiddenName hidden = nullptr);
// The folder reached from `folder` by opening `name` ("..": one up).
std::string folder_after(const std::string& folder, const std::string& name);
// A name as the list draws it: printable ASCII kept, a Latin letter with a
// mark as its plain letter, anything else as '?'; never a blank.
std::string shown_name(const std::string& utf8);
// Up to and including the last '/'; "" when there is none.
std::string mask_directory_prefix(const std::string& mask);
// The directory a typed mask asks for: with a '*', the text before the
// character just before the first '*'; otherwise the whole text.
std::string typed_mask_directory(const std::string& mask);

// Where the dialog puts its parts.
struct FileSelectorLayout {
    Rect window, list, done, cancel;
    int16_t title_x, title_y;
    int16_t dir_label_x, dir_label_y, name_label_x, name_label_y;
    int16_t dir_field_x, dir_field_y, name_field_x, name_field_y;
    int16_t field_width;  // as create_text_field takes it
};
FileSelectorLayout file_selector_layout();
