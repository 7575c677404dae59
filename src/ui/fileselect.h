// The file selector dialog: an editable search mask (a directory, '/', and
// a DOS wildcard pattern matched without regard to case), the sorted list
// of matching entries, a field for typing a name, and Done / Cancel.
#pragma once
#include <string>
#include <vector>

constexpr int FILE_LIST_MAX = 300;

// Returns the chosen path, or "" when nothing was chosen. The current
// directory is the same on return as on entry.
std::string select_file(const std::string& mask, const std::string& title);
// The selector for a file to be written: the name field starts with
// `preset` marked (Enter takes it, typing replaces it), and an empty name
// chooses nothing: Done or Enter take a list entry only once one was
// picked in the list.
std::string select_file_to_write(const std::string& mask, const std::string& title, const std::string& preset);

// Pieces of the dialog, for its callers and tests.
// DOS wildcard match: '*' any run, '?' any one character, letters in either
// case; a pattern ending in ".*" also matches a name without a dot.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);
// The entries of the mask's directory that match its pattern, in the order
// the directory lists them, at most FILE_LIST_MAX.
std::vector<std::string> list_matching_entries(const std::string& mask);
// Up to and including the last '/'; "" when there is none.
std::string mask_directory_prefix(const std::string& mask);
// The directory a typed mask asks for: with a '*', the text before the
// character just before the first '*'; otherwise the whole text.
std::string typed_mask_directory(const std::string& mask);
