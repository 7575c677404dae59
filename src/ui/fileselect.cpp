#include "ui/fileselect.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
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
constexpr uint8_t LIST_COLOUR = WHITE;
constexpr uint8_t LIST_ENTRY_WIDTH = 12;
// The window asks for line style 5, which the graphics layer ignores.
constexpr int16_t WINDOW_LINE_STYLE = 5;
constexpr char SEPARATOR = '/';
constexpr const char* PARENT = "..";
constexpr const char* ELLIPSIS = "...";
constexpr int16_t LIST_TEXT_INSET = 4;  // the list's text area less its margins
constexpr int DOUBLE_CLICK_REACH = 4;   // pixels a hand moves between the clicks of a double click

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
    bool picked = false;  // an entry of this list was clicked or reached by key
    bool writing = false;  // a file to be written: no list entry by default
    HiddenName hidden = nullptr;
    int16_t first_file = -1;  // Done's entry while nothing was picked
    uint32_t folder_opened_ticks = 0;  // a click opened a folder then, there
    int folder_opened_x = 0, folder_opened_y = 0;
    bool folder_opened = false;
};

// Where typing goes: FILENAME, or the list after a click on a file in it.
enum class Focus : uint8_t { name, list };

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
// then the matching files, each in character order, shown from the top.
// The first file is selected, so that Done with nothing picked takes it.
void fill_list(Selector& s) {
    s.entries = list_folder_entries(s.mask, s.hidden);
    s.picked = false;
    s.first_file = -1;
    list_free(LIST);
    const FileSelectorLayout& a = s.at;
    list_create(LIST, a.list.x1, a.list.y1, a.list.x2, a.list.y2, int16_t(s.entries.size()), UI_FONT, UI_SIZE,
                LIST_COLOUR, LIST_ENTRY_WIDTH);
    list_use_roomy_rows(LIST);
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(UI_FONT, HORIZ_DIR, UI_SIZE);
    const int width = a.list.x2 - LIST_BAR_COLUMN - a.list.x1 - LIST_TEXT_INSET;
    for (size_t i = 0; i < s.entries.size(); ++i) list_set_entry(LIST, int16_t(i + 1), row_text(s.entries[i], width));
    restore_text_settings(saved);
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (!s.entries[i].folder) {
            s.first_file = int16_t(i);
            list_select_from_top(LIST, int16_t(i));
            break;
        }
}

void set_field(TextField& field, int16_t x, int16_t y, const std::string& text) {
    create_text_field(field, x, y, UI_FONT, UI_SIZE, FIELD_COLOUR, file_selector_layout().field_width, text);
}

// DIRECTORY shows the mask, its end in view: a long path loses its start.
void show_mask(Selector& s) {
    set_field(s.dir_field, s.at.dir_field_x, s.at.dir_field_y, s.mask);
    text_field_show_end(s.dir_field);
    draw_text_field(s.dir_field);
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

// The list shows `folder` from its top; DIRECTORY shows the new mask.
void open_folder_path(Selector& s, const std::string& folder) {
    s.mask = mask_in(folder, s.mask);
    fill_list(s);
    show_mask(s);
    list_draw(LIST);
}

// Opens a folder of the list ("..": one up).
void open_folder(Selector& s, const std::string& name) { open_folder_path(s, folder_after(mask_folder(s.mask), name)); }

// "~" and "~/..." name the home folder.
std::string expand_home(const std::string& typed) {
    if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && typed[1] != SEPARATOR)) return typed;
    const char* home = std::getenv("HOME");
    return home && home[0] == SEPARATOR ? std::string(home) + typed.substr(1) : typed;
}

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// A new mask typed into the DIRECTORY field: a folder keeps the pattern
// shown (a folder path typed without one still lists *.MOD); a mask with
// a wildcard in its last part is taken when its folder exists. Otherwise
// the field shows the mask as it was.
void try_new_mask(Selector& s) {
    const std::string typed = expand_home(s.dir_field.text);
    if (!typed.empty() && directory_exists(typed)) {
        open_folder_path(s, typed == "/" ? typed : without_trailing_separator(typed));
        return;
    }
    if (has_wildcard(mask_pattern(typed)) && !has_wildcard(mask_folder(typed)) && directory_exists(mask_folder(typed))) {
        s.mask = typed;
        fill_list(s);
        list_draw(LIST);
    }
    show_mask(s);
}

// FILENAME shows a name of the list as it is on disk: the field draws what
// the font lacks as a stand-in, and an edited name keeps the rest.
void show_picked_name(Selector& s, const FileEntry& e) {
    set_field(s.name_field, s.at.name_field_x, s.at.name_field_y, e.name);
    draw_text_field(s.name_field);
}

// The path of entry i: the mask's folder part and the name.
std::string entry_path(const Selector& s, size_t i) { return mask_directory_prefix(s.mask) + s.entries[i].name; }

// A name typed in FILENAME is in the folder shown.
std::string typed_path(const Selector& s, const std::string& typed) {
    const std::string name = expand_home(typed);
    return !name.empty() && name[0] == SEPARATOR ? name : mask_directory_prefix(s.mask) + name;
}

// Done: the name in FILENAME when one was typed there, otherwise the entry
// picked in the list (the first file when none was). A folder opens
// instead; `done` stays false then, and so it does for an empty name of a
// file to be written.
std::string done_result(Selector& s, bool& done) {
    done = false;
    const std::string& typed = s.name_field.text;
    const int16_t sel = g_ui.listbox.count > 0 ? list_selected(LIST) : int16_t(-1);
    const bool shows_pick = s.picked && sel >= 0 && size_t(sel) < s.entries.size() &&
                            !s.entries[size_t(sel)].folder && typed == s.entries[size_t(sel)].name;
    if (!typed.empty() && !shows_pick) {
        const std::string path = typed_path(s, typed);
        if (directory_exists(path)) {
            open_folder_path(s, path);
            set_field(s.name_field, s.at.name_field_x, s.at.name_field_y, "");
            draw_text_field(s.name_field);
            return std::string();
        }
        done = true;
        return path;
    }
    if (shows_pick) {
        done = true;
        return entry_path(s, size_t(sel));
    }
    // A file to be written is never the list's first file by default.
    if (s.writing || s.first_file < 0) return std::string();
    done = true;
    return entry_path(s, size_t(s.first_file));
}

// The entry the keyboard moved to: a file's name goes to FILENAME.
void keyed_to(Selector& s, int16_t i) {
    list_move_to(LIST, i);
    const int16_t sel = list_selected(LIST);
    if (sel < 0 || size_t(sel) >= s.entries.size() || s.entries[size_t(sel)].folder) return;
    s.picked = true;
    show_picked_name(s, s.entries[size_t(sel)]);
}

// Type-ahead: the next name after the selected one that starts with the
// letter typed (without regard to case), round to the first.
int16_t entry_starting_with(const Selector& s, char letter) {
    const size_t n = s.entries.size();
    const size_t from = size_t(std::max<int>(0, list_selected(LIST)));
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = (from + k) % n;
        const std::string shown = shown_name(s.entries[i].name);
        if (s.entries[i].name != PARENT && !shown.empty() && fold(shown[0]) == fold(letter)) return int16_t(i);
    }
    return -1;
}

int16_t page_rows() { return int16_t(std::max<int>(1, list_selectable(g_ui.listbox) - 1)); }

// Up, Down, Page Up, Page Down, Home and End move the selection.
bool moved_by_scan(Selector& s, uint8_t scan) {
    const int16_t sel = list_selected(LIST), last = int16_t(s.entries.size() - 1);
    switch (scan) {
        case SCAN_UP: keyed_to(s, int16_t(sel - 1)); return true;
        case SCAN_DOWN: keyed_to(s, int16_t(sel + 1)); return true;
        case SCAN_PGUP: keyed_to(s, int16_t(sel - page_rows())); return true;
        case SCAN_PGDN: keyed_to(s, int16_t(sel + page_rows())); return true;
        case SCAN_HOME: keyed_to(s, 0); return true;
        case SCAN_END: keyed_to(s, last); return true;
        default: return false;
    }
}

constexpr int16_t WHEEL_ROWS = 3;  // rows the list scrolls per step of the wheel

void scroll_by_wheel(int16_t steps) {
    const ListBox& l = g_ui.listbox;
    if (l.exists) list_scroll_to(LIST, int16_t(l.top + steps * WHEEL_ROWS));
}

// What a key in the list did.
enum class ListKeyEnd : uint8_t { stay, to_name, chosen, cancelled };

// One key while the list has the focus: the moving keys, Enter (a file is
// chosen, a folder opens), Backspace (one folder up), Tab (to FILENAME),
// Esc, and a letter or digit to jump to a name.
ListKeyEnd list_key(Selector& s, uint8_t code, std::string& result) {
    if (code == 0) {
        moved_by_scan(s, read_key());
        return ListKeyEnd::stay;
    }
    if (s.entries.empty() && code != KEY_ESCAPE && code != KEY_TAB) return ListKeyEnd::stay;
    if (code == KEY_ESCAPE) return ListKeyEnd::cancelled;
    if (code == KEY_TAB) return ListKeyEnd::to_name;
    if (code == KEY_ENTER) {
        const int16_t sel = list_selected(LIST);
        if (sel < 0 || size_t(sel) >= s.entries.size()) return ListKeyEnd::stay;
        if (s.entries[size_t(sel)].folder) {
            open_folder(s, s.entries[size_t(sel)].name);
            return ListKeyEnd::stay;
        }
        result = entry_path(s, size_t(sel));
        return ListKeyEnd::chosen;
    }
    if (code == KEY_BACKSPACE) {
        if (!s.entries.empty() && s.entries[0].name == PARENT) open_folder(s, PARENT);
        return ListKeyEnd::stay;
    }
    if (std::isalnum(code)) {
        const int16_t i = entry_starting_with(s, char(code));
        if (i >= 0) keyed_to(s, i);
    }
    return ListKeyEnd::stay;
}

// What the list's focus waits for: a key (code, and its scan code for an
// extended key, still unread) or a press; the wheel scrolls meanwhile.
struct ListWait {
    bool key;
    uint8_t code;
    int16_t button;
};

ListWait wait_in_list() {
    for (;;) {
        if (key_waiting()) return {true, read_key(), 0};
        if (mouse_pressed(BUTTON_EITHER)) return {false, 0, mouse_last_button()};
        const int16_t steps = mouse_wheel_steps();
        if (steps != 0) scroll_by_wheel(steps);
    }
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

std::vector<FileEntry> list_folder_entries(const std::string& mask, HiddenName hidden) {
    std::vector<FileEntry> folders, files;
    const std::string dir = mask_folder(mask), pattern = mask_pattern(mask);
    DIR* d = opendir(dir.c_str());
    if (!d) return folders;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == ".") continue;
        if (is_folder(dir, e)) {
            if (name != PARENT || dir != "/") folders.push_back({name, true});
        } else if (!pattern.empty() && dos_wildcard_match(pattern, name) && !(hidden && hidden(name))) {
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
    // As many whole rows as the room below the title holds, and no part row.
    const int16_t list_top = int16_t(cy - 60), room = int16_t(cy + 73 - list_top);
    const int16_t pitch = list_row_pitch(UI_FONT, UI_SIZE);
    const int16_t rows = int16_t((room - 2) / pitch);
    a.list = Rect{int16_t(cx - 298), list_top, int16_t(panel - 2), int16_t(list_top + rows * pitch + 2)};
    a.title_x = cx;
    a.title_y = int16_t(cy - 68);
    a.dir_label_x = a.name_label_x = int16_t(panel + 1);
    a.dir_label_y = int16_t(cy - 60);
    a.name_label_y = int16_t(cy + 10);
    a.dir_field_x = a.name_field_x = int16_t(panel + 1);
    // The field's frame keeps two pixels clear of the window's edge.
    a.field_width = int16_t(a.window.x2 - 3 - (a.dir_field_x + 2));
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

// A press taken by the dialog while nothing is being typed. Returns true
// when the dialog ends (`result` is then its answer).
bool handle_press(Selector& s, int16_t input, Focus& focus, std::string& result) {
    int16_t px, py;
    mouse_position(px, py);
    focus = Focus::name;
    if (list_at(px, py)) {
        if (input != BUTTON_LEFT) return false;
        uint32_t ticks = 0;
        int x = 0, y = 0;
        drv_last_press(BUTTON_LEFT, x, y, ticks);
        // The second click of a double click on a folder lands in the
        // folder it opened: it picks nothing there.
        if (s.folder_opened && ticks - s.folder_opened_ticks <= DOUBLE_CLICK_MS &&
            std::abs(x - s.folder_opened_x) <= DOUBLE_CLICK_REACH && std::abs(y - s.folder_opened_y) <= DOUBLE_CLICK_REACH) {
            s.folder_opened = false;
            return false;
        }
        s.folder_opened = false;
        const ListPress press = list_take_press(LIST);
        const int16_t sel = list_selected(LIST);
        if (press == ListPress::Nothing || sel < 0 || size_t(sel) >= s.entries.size()) return false;
        const FileEntry picked = s.entries[size_t(sel)];
        if (picked.folder) {
            // A folder only opens, whatever FILENAME holds.
            open_folder(s, picked.name);
            s.folder_opened = true;
            s.folder_opened_ticks = ticks;
            s.folder_opened_x = x;
            s.folder_opened_y = y;
            return false;
        }
        s.picked = true;
        focus = Focus::list;
        show_picked_name(s, picked);
        if (press != ListPress::DoubleClicked) return false;
        result = entry_path(s, size_t(sel));
        return true;
    }
    if (input != BUTTON_LEFT || !button_any_at_pointer()) return false;
    const int16_t b = dialog_pressed_button();
    if (b == CANCEL_BUTTON) {
        result.clear();
        return true;
    }
    if (b != DONE_BUTTON) return false;
    bool done = false;
    result = done_result(s, done);
    return done;
}

std::string run_selector(const FileRequest& request, std::string* final_mask) {
    const KeepCurrentDirectory start_dir;
    std::string result;
    Dialog dialog(DialogEnd::drop_clicks);
    // The name field is made first: a press on it is looked at first.
    TextField& name_field = dialog.field();
    Selector s{dialog.field(), name_field, request.mask, {}, file_selector_layout()};
    s.writing = request.writing;
    s.hidden = request.hidden;
    for (TextField* f : {&s.dir_field, &s.name_field}) f->wheel = scroll_by_wheel;
    s.dir_field.ellipsis = true;
    s.dir_field.hands_on_list_keys = s.name_field.hands_on_list_keys = true;

    scrollbars_init();
    fill_list(s);
    dialog.button(DONE_BUTTON, s.at.done, "Done");
    dialog.button(CANCEL_BUTTON, s.at.cancel, "Cancel");
    set_field(s.dir_field, s.at.dir_field_x, s.at.dir_field_y, s.mask);
    text_field_show_end(s.dir_field);
    set_field(s.name_field, s.at.name_field_x, s.at.name_field_y, request.preset);
    draw_dialog(dialog, request.title, s);

    // Typing goes into FILENAME from the moment the dialog opens, and again
    // after every press that leaves no other place for it: Enter there
    // chooses the name, Esc cancels. A click on a file of the list gives
    // the keys to the list.
    Focus focus = Focus::name;
    bool opening = true;
    for (;;) {
        if (!dialog.carrying()) {
            if (focus == Focus::name) {
                dialog.start_typing(s.name_field);
            } else {
                const ListWait w = wait_in_list();
                if (w.key) {
                    const ListKeyEnd end = list_key(s, w.code, result);
                    if (end == ListKeyEnd::chosen) break;
                    if (end == ListKeyEnd::cancelled) {
                        result.clear();
                        break;
                    }
                    if (end == ListKeyEnd::to_name) focus = Focus::name;
                    continue;
                }
                DialogInput press{DIALOG_TYPED};
                press.exit = w.button == BUTTON_RIGHT ? FieldExit::RightPressOutside : FieldExit::LeftPressOutside;
                dialog.carry(press);
            }
        }
        const DialogInput in = dialog.next(BUTTON_EITHER);
        const bool typed_at_opening = opening;
        opening = false;
        if (in.input == DIALOG_TYPED) {
            const bool in_name = in.field == &s.name_field;
            if (!in_name) {
                if (in.exit == FieldExit::Escape) show_mask(s);
                else try_new_mask(s);
            }
            if (in.exit == FieldExit::Escape) {
                if (in_name) {
                    result.clear();
                    break;
                }
                focus = Focus::name;
                continue;
            }
            if (in.exit == FieldExit::ListKey) {
                focus = Focus::list;
                moved_by_scan(s, in.field->exit_scan);
                continue;
            }
            if (in.exit == FieldExit::Enter) {
                focus = Focus::name;
                if (!in_name) continue;
                bool done = false;
                result = done_result(s, done);
                if (done) {
                    // Typed as the dialog opened, the name ends it at once;
                    // typed after a press on the field, that press's release
                    // is dropped first, as after every press.
                    if (!typed_at_opening) mouse_flush();
                    break;
                }
                continue;
            }
            dialog.carry(in);  // a press outside the field: the dialog's
            continue;
        }
        if (in.input == DIALOG_ESCAPE) {
            result.clear();
            break;
        }
        if (in.input == DIALOG_ENTER) {
            bool done = false;
            result = done_result(s, done);
            if (done) break;
            continue;
        }
        const bool ends = handle_press(s, in.input, focus, result);
        mouse_flush();
        if (ends) break;
    }

    list_free(LIST);
    dialog.close();
    change_back(start_dir);
    if (final_mask) *final_mask = s.mask;
    return result;
}

}  // namespace

std::string run_file_selector(const FileRequest& request, std::string* final_mask) {
    return run_selector(request, final_mask);
}

std::string select_file(const std::string& mask, const std::string& title, std::string* final_mask) {
    FileRequest request;
    request.mask = mask;
    request.title = title;
    return run_selector(request, final_mask);
}

std::string select_file_to_write(const std::string& mask, const std::string& title, const std::string& preset,
                                 std::string* final_mask) {
    FileRequest request;
    request.mask = mask;
    request.title = title;
    request.preset = preset;
    request.writing = true;
    return run_selector(request, final_mask);
}
