#include "ui/fileselect.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/listbox.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/textfield.h"
#include "ui/ui_context.h"
#include "platform/utf8_text.h"
#include "ui/windows.h"

namespace {

constexpr int16_t LIST = 1;
constexpr int16_t DONE_BUTTON = 1;
constexpr int16_t CANCEL_BUTTON = 2;
constexpr TextFace UI_FONT = SMALL_FONT;
constexpr int16_t UI_SIZE = 4;
constexpr int16_t TITLE_SIZE = 6;
constexpr int16_t FIELD_COLOUR = WHITE;
constexpr int16_t FIELD_WIDTH = 122;
constexpr uint8_t LIST_COLOUR = WHITE;
constexpr uint8_t LIST_ENTRY_WIDTH = 12;
// The window asks for line style 5, which the graphics layer ignores.
constexpr int16_t WINDOW_LINE_STYLE = 5;
constexpr char SEPARATOR = '/';
constexpr const char* PARENT = "..";
constexpr const char* ELLIPSIS = "...";
constexpr int16_t LIST_TEXT_INSET = 4;  // the list's text area less its margins

char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool glob(const std::string& pat, const std::string& name) {
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || (pat[p] != '*' && fold(pat[p]) == fold(name[n])))) {
            ++p;
            ++n;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

void change_back(const KeepCurrentDirectory& dir) {
    if (!dir.go_back()) runtime_error_report(errno, "chdir", dir.path);
}

// The folder a mask searches, as opendir takes it.
std::string mask_folder(const std::string& mask) {
    const size_t slash = mask.rfind(SEPARATOR);
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : mask.substr(0, slash));
}

std::string mask_pattern(const std::string& mask) {
    const size_t slash = mask.rfind(SEPARATOR);
    return slash == std::string::npos ? mask : mask.substr(slash + 1);
}

bool is_folder(const std::string& dir, const dirent* e) {
    if (e->d_type == DT_DIR) return true;
    if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
    struct stat st;
    return stat(join_path(dir, e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the dialog holds besides its widgets.
struct Selector {
    TextField& dir_field;   // the dialog's own fields
    TextField& name_field;
    std::string mask;
    std::vector<FileEntry> entries;  // in list order
    FileSelectorLayout at;
    bool picked = false;  // an entry of this list was clicked
    bool writing = false;  // a file to be written: no list entry by default
};

// The text a list row shows: folders end in '/', and a name too wide for
// the row loses its middle to "...".
std::string row_text(const FileEntry& e, int width) {
    std::string shown = shown_name(e.name) + (e.folder && e.name != PARENT ? "/" : "");
    if (text_width(shown) <= width) return shown;
    const std::string head_tail = shown;
    size_t keep = head_tail.size();
    std::string cut;
    do {
        --keep;
        const size_t head = (keep + 1) / 2, tail = keep / 2;
        cut = head_tail.substr(0, head) + ELLIPSIS + head_tail.substr(head_tail.size() - tail);
    } while (keep > 1 && text_width(cut) > width);
    return cut;
}

// Releases the list and builds it anew from the mask: "..", the folders,
// then the matching files, each in character order. The first file is
// selected, so that Done with nothing picked takes it.
void fill_list(Selector& s) {
    s.entries = list_folder_entries(s.mask);
    s.picked = false;
    list_free(LIST);
    const FileSelectorLayout& a = s.at;
    list_create(LIST, a.list.x1, a.list.y1, a.list.x2, a.list.y2, int16_t(s.entries.size()), UI_FONT, UI_SIZE,
                LIST_COLOUR, LIST_ENTRY_WIDTH);
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(UI_FONT, HORIZ_DIR, UI_SIZE);
    const int width = a.list.x2 - LIST_BAR_COLUMN - a.list.x1 - LIST_TEXT_INSET;
    for (size_t i = 0; i < s.entries.size(); ++i) list_set_entry(LIST, int16_t(i + 1), row_text(s.entries[i], width));
    restore_text_settings(saved);
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (!s.entries[i].folder) {
            list_select(LIST, int16_t(i));
            break;
        }
}

void set_field(TextField& field, int16_t x, int16_t y, const std::string& text) {
    create_text_field(field, x, y, UI_FONT, UI_SIZE, FIELD_COLOUR, FIELD_WIDTH, text);
}

void draw_dialog(Dialog& dialog, const std::string& title, Selector& s) {
    const FileSelectorLayout& a = s.at;
    const HiddenPointer hidden;
    dialog.open(a.window, CYAN, WINDOW_LINE_STYLE);
    set_text_style(UI_FONT, HORIZ_DIR, TITLE_SIZE);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    out_text_xy(a.title_x, a.title_y, title);
    set_text_style(UI_FONT, HORIZ_DIR, UI_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(BLACK);
    out_text_xy(a.dir_label_x, a.dir_label_y, "DIRECTORY");
    draw_text_field(s.dir_field);
    set_colour(BLACK);
    out_text_xy(a.name_label_x, a.name_label_y, "FILENAME");
    set_colour(WHITE);
    draw_text_field(s.name_field);
    list_draw(LIST);
    button_draw(DONE_BUTTON);
    button_draw(CANCEL_BUTTON);
}

// The mask with another folder in place of its own, the pattern kept.
std::string mask_in(const std::string& folder, const std::string& mask) {
    return join_path(folder, mask_pattern(mask));
}

// Opens a folder of the list: the mask moves there and the list is built
// anew; the DIRECTORY field shows the new mask.
void open_folder(Selector& s, const std::string& name) {
    s.mask = mask_in(folder_after(mask_folder(s.mask), name), s.mask);
    fill_list(s);
    set_field(s.dir_field, s.at.dir_field_x, s.at.dir_field_y, s.mask);
    draw_text_field(s.dir_field);
    list_draw(LIST);
}

// A new mask typed into the DIRECTORY field: accepted when its directory
// can be entered, otherwise the field shows the current directory.
void try_new_mask(Selector& s) {
    const std::string typed = s.dir_field.text;
    const KeepCurrentDirectory here;
    const std::string part = typed_mask_directory(typed);
    const std::string dir = part.empty() ? std::string(".") : part;  // no directory part: the current one
    if (chdir(dir.c_str()) != 0) {
        set_field(s.dir_field, s.at.dir_field_x, s.at.dir_field_y, here.path);
        draw_text_field(s.dir_field);
        return;
    }
    // Back first: a relative mask means the same place as the path that
    // Done returns, both from the caller's directory.
    change_back(here);
    s.mask = typed;
    fill_list(s);
    list_draw(LIST);
}

// One click on a name puts it in FILENAME, as it is on disk: the field
// draws what the font lacks as a stand-in, and an edited name keeps the rest.
void show_picked_name(Selector& s, const FileEntry& e) {
    set_field(s.name_field, s.at.name_field_x, s.at.name_field_y, e.name);
    draw_text_field(s.name_field);
}

// The path of entry i: the mask's folder part and the name.
std::string entry_path(const Selector& s, size_t i) { return mask_directory_prefix(s.mask) + s.entries[i].name; }

// Done: the name in FILENAME when one was typed there, otherwise the entry
// picked in the list (the first file when none was). A folder opens
// instead; `done` stays false then.
std::string done_result(Selector& s, bool& done) {
    done = true;
    // A file to be written is never the list's first entry by default: an
    // empty name chooses nothing until an entry was picked.
    if (s.writing && !s.picked) {
        if (s.name_field.text.empty()) done = false;
        return s.name_field.text;
    }
    int16_t sel = g_ui.listbox.count > 0 ? list_selected(LIST) : int16_t(-1);
    // Nothing picked: the first file (selected when the list was made).
    if (!s.picked && sel >= 0 && s.entries[size_t(sel)].folder) sel = -1;
    const bool picked_name = sel >= 0 && !s.entries[size_t(sel)].folder &&
                             s.name_field.text == s.entries[size_t(sel)].name;
    if (!s.name_field.text.empty() && !picked_name) return s.name_field.text;
    if (sel < 0) return std::string();  // an empty list has no entry to return
    if (s.entries[size_t(sel)].folder) {
        open_folder(s, s.entries[size_t(sel)].name);
        done = false;
        return std::string();
    }
    return entry_path(s, size_t(sel));
}

// Typing in the name field has ended. With a name typed the dialog is done:
// `result` is the name, or empty when Esc or a press on Cancel ended it.
// With the field empty only Esc ends the dialog; otherwise the key or press
// that ended the typing goes on to the dialog (Enter is then Done).
bool name_typing_ended(FieldExit exit, Selector& s, std::string& result) {
    const TextField& field = s.name_field;
    if (exit == FieldExit::Escape) {
        result.clear();
        return true;
    }
    if (field.text.empty()) return false;
    const bool on_cancel = exit == FieldExit::LeftPressOutside && button_any_at_pointer() &&
                           dialog_pressed_button() == CANCEL_BUTTON;
    if (on_cancel) {
        result.clear();
        return true;
    }
    // The name shown for the entry picked stands for that entry's path.
    bool done = true;
    result = done_result(s, done);
    return done;
}

}  // namespace

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    if (glob(pattern, name)) return true;
    // "NAME.*" also finds a NAME without an extension, so "*.*" finds all.
    const std::string any_ext = ".*";
    if (pattern.size() >= any_ext.size() && pattern.compare(pattern.size() - any_ext.size(), any_ext.size(), any_ext) == 0 &&
        name.find('.') == std::string::npos)
        return glob(pattern.substr(0, pattern.size() - any_ext.size()), name);
    return false;
}

std::vector<std::string> list_matching_entries(const std::string& mask) {
    std::vector<std::string> names;
    const std::string dir = mask_folder(mask), pattern = mask_pattern(mask);
    if (pattern.empty()) return names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d))
        if (dos_wildcard_match(pattern, e->d_name)) names.push_back(e->d_name);
    closedir(d);
    return names;
}

std::vector<FileEntry> list_folder_entries(const std::string& mask) {
    std::vector<FileEntry> folders, files;
    const std::string dir = mask_folder(mask), pattern = mask_pattern(mask);
    DIR* d = opendir(dir.c_str());
    if (!d) return folders;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == ".") continue;
        if (is_folder(dir, e)) {
            if (name != PARENT || dir != "/") folders.push_back({name, true});
        } else if (!pattern.empty() && dos_wildcard_match(pattern, name)) {
            files.push_back({name, false});
        }
    }
    closedir(d);
    // ".." first, then the folders and the files, each in character order.
    const auto by_name = [](const FileEntry& a, const FileEntry& b) {
        if ((a.name == PARENT) != (b.name == PARENT)) return a.name == PARENT;
        return a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

std::string folder_after(const std::string& folder, const std::string& name) {
    if (folder == "." || folder.empty()) return name;
    if (name != PARENT) return join_path(folder, name);
    // Up: drop the last part when there is one to drop, else climb with "..".
    const size_t slash = folder.rfind(SEPARATOR);
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (folder == "/") return folder;
    if (last == "." || last == PARENT || last.empty()) return join_path(folder, PARENT);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

std::string shown_name(const std::string& utf8) { return ascii_shown(utf8); }

FileSelectorLayout file_selector_layout() {
    // Centred on the screen; the list takes the width left of the column of
    // fields and buttons, which keeps its place right of the centre.
    const int16_t cx = int16_t(get_max_x() / 2), cy = int16_t(get_max_y() / 2);
    const int16_t panel = int16_t(cx + 175);
    FileSelectorLayout a;
    a.window = Rect{int16_t(cx - 300), int16_t(cy - 75), int16_t(panel + 125), int16_t(cy + 75)};
    a.list = Rect{int16_t(cx - 298), int16_t(cy - 60), int16_t(panel - 2), int16_t(cy + 73)};
    a.title_x = cx;
    a.title_y = int16_t(cy - 68);
    a.dir_label_x = a.name_label_x = int16_t(panel + 1);
    a.dir_label_y = int16_t(cy - 60);
    a.name_label_y = int16_t(cy + 10);
    a.dir_field_x = a.name_field_x = int16_t(panel + 1);
    a.dir_field_y = int16_t(cy - 50);
    a.name_field_y = int16_t(cy + 20);
    a.done = Rect{panel, int16_t(cy + 50), int16_t(panel + 62), int16_t(cy + 73)};
    a.cancel = Rect{int16_t(panel + 63), int16_t(cy + 50), int16_t(panel + 123), int16_t(cy + 73)};
    return a;
}

std::string mask_directory_prefix(const std::string& mask) {
    size_t slash = mask.rfind(SEPARATOR);
    return slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
}

std::string typed_mask_directory(const std::string& mask) {
    size_t star = mask.find('*');
    if (star == std::string::npos) return mask;
    return star == 0 ? std::string() : mask.substr(0, star - 1);
}

namespace {

std::string run_selector(const std::string& mask_in, const std::string& title, const std::string& preset,
                         bool writing, std::string* final_mask) {
    const KeepCurrentDirectory start_dir;
    std::string result;
    Dialog dialog(DialogEnd::drop_clicks);
    // The name field is made first: a press on it is looked at first.
    TextField& name_field = dialog.field();
    Selector s{dialog.field(), name_field, mask_in, {}, file_selector_layout(), false, writing};

    scrollbars_init();
    fill_list(s);
    dialog.button(DONE_BUTTON, s.at.done, "Done");
    dialog.button(CANCEL_BUTTON, s.at.cancel, "Cancel");
    set_field(s.dir_field, s.at.dir_field_x, s.at.dir_field_y, s.mask);
    set_field(s.name_field, s.at.name_field_x, s.at.name_field_y, preset);
    draw_dialog(dialog, title, s);

    // Typing goes into the name field from the moment the dialog opens.
    // Enter there chooses the name, Esc cancels; a press elsewhere ends the
    // typing and counts as a press of the dialog below.
    dialog.start_typing(s.name_field);
    bool opening = true;
    bool done = false;
    while (!done) {
        const DialogInput in = dialog.next(BUTTON_EITHER);
        const bool typed_at_opening = opening;
        opening = false;
        if (in.input == DIALOG_TYPED && in.field == &s.name_field) {
            if (name_typing_ended(in.exit, s, result)) {
                // Typed as the dialog opened, the name ends it at once;
                // typed after a press on the field, that press's release
                // is dropped first, as after every press.
                if (!typed_at_opening) mouse_flush();
                break;
            }
            dialog.carry(in);
            continue;
        }
        if (in.input == DIALOG_TYPED) {  // the DIRECTORY field
            try_new_mask(s);
            mouse_flush();
            continue;
        }
        const int16_t input = in.input;
        if (input == DIALOG_ESCAPE) break;
        const bool left = input == BUTTON_LEFT || input == DIALOG_ENTER;
        int16_t px, py;
        mouse_position(px, py);
        int16_t b = 0;
        if (input == DIALOG_ENTER) {
            b = DONE_BUTTON;  // the default button
        } else if (list_at(px, py)) {
            // One click picks a name (a folder opens), a double click
            // chooses it; the next press is the dialog's again.
            if (left) {
                const ListPress press = list_take_press(LIST);
                const int16_t sel = list_selected(LIST);
                if (press != ListPress::Nothing && sel < int16_t(s.entries.size())) {
                    s.picked = true;
                    const FileEntry picked = s.entries[size_t(sel)];
                    if (picked.folder) {
                        open_folder(s, picked.name);
                    } else {
                        show_picked_name(s, picked);
                        if (press == ListPress::DoubleClicked) {
                            result = entry_path(s, size_t(sel));
                            done = true;
                        }
                    }
                }
            }
        } else if (left && button_any_at_pointer()) {
            b = dialog_pressed_button();
        }
        if (b == DONE_BUTTON) {
            result = done_result(s, done);
        } else if (b == CANCEL_BUTTON) {
            result.clear();
            done = true;
        }
        mouse_flush();
    }

    list_free(LIST);
    dialog.close();
    change_back(start_dir);
    if (final_mask) *final_mask = s.mask;
    return result;
}

}  // namespace

std::string select_file(const std::string& mask, const std::string& title, std::string* final_mask) {
    return run_selector(mask, title, "", false, final_mask);
}

std::string select_file_to_write(const std::string& mask, const std::string& title, const std::string& preset,
                                 std::string* final_mask) {
    return run_selector(mask, title, preset, true, final_mask);
}
