#include "ui/fileselect.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <unistd.h>

#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/listbox.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/textfield.h"
#include "ui/windows.h"

namespace {

constexpr int16_t LIST = 1;
constexpr int16_t DONE_BUTTON = 1;
constexpr int16_t CANCEL_BUTTON = 2;
constexpr uint8_t BUTTON_COLOUR = LIGHTGRAY;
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

// The dialog's layout, relative to the screen centre (cx, cy).
struct Layout {
    int16_t cx, cy;
};

Layout layout() { return Layout{int16_t(get_max_x() / 2), int16_t(get_max_y() / 2)}; }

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

// Releases the list and builds it anew from the mask, sorted.
void fill_list(const std::string& mask) {
    std::vector<std::string> names = list_matching_entries(mask);
    list_free(LIST);
    Layout c = layout();
    list_create(LIST, c.cx - 123, c.cy - 60, c.cx - 1, c.cy + 73, int16_t(names.size()), UI_FONT, UI_SIZE,
                LIST_COLOUR, LIST_ENTRY_WIDTH);
    for (size_t i = 0; i < names.size(); ++i) list_set_entry(LIST, int16_t(i + 1), names[i]);
    list_sort(LIST);
}

void draw_dialog(const std::string& title, TextField& dir_field, TextField& name_field) {
    Layout c = layout();
    mouse_hide();
    open_window(c.cx - 125, c.cy - 75, c.cx + 125, c.cy + 75, WINDOW_LINE_STYLE, WHITE, SOLID_FILL, CYAN);
    set_text_style(UI_FONT, HORIZ_DIR, TITLE_SIZE);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    out_text_xy(c.cx, c.cy - 68, title);
    set_text_style(UI_FONT, HORIZ_DIR, UI_SIZE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_colour(BLACK);
    out_text_xy(c.cx + 1, c.cy - 60, "DIRECTORY");
    draw_text_field(dir_field);
    set_colour(BLACK);
    out_text_xy(c.cx + 1, c.cy + 10, "FILENAME");
    set_colour(WHITE);
    draw_text_field(name_field);
    list_draw(LIST);
    button_draw(DONE_BUTTON);
    button_draw(CANCEL_BUTTON);
    mouse_show();
}

// A new mask typed into the DIRECTORY field: accepted when its directory
// can be entered, otherwise the field shows the current directory.
void try_new_mask(std::string& mask, TextField& dir_field) {
    const std::string typed = dir_field.text;
    const KeepCurrentDirectory here;
    const std::string part = typed_mask_directory(typed);
    const std::string dir = part.empty() ? std::string(".") : part;  // no directory part: the current one
    if (chdir(dir.c_str()) != 0) {
        Layout c = layout();
        create_text_field(dir_field, c.cx + 1, c.cy - 50, UI_FONT, UI_SIZE, FIELD_COLOUR, FIELD_WIDTH, here.path);
        draw_text_field(dir_field);
        return;
    }
    // Back first: a relative mask means the same place as the path that
    // Done returns, both from the caller's directory.
    change_back(here);
    mask = typed;
    fill_list(mask);
    list_draw(LIST);
}


// Typing in the name field has ended. With a name typed the dialog is done:
// `result` is the name, or empty when Esc or a press on Cancel ended it.
// With the field empty only Esc ends the dialog; otherwise `input` carries
// the key or press on to the dialog (Enter is then Done).
bool name_typing_ended(FieldExit exit, const TextField& field, std::string& result, int16_t& input) {
    if (exit == FieldExit::Escape) {
        result.clear();
        return true;
    }
    if (field.text.empty()) {
        if (exit == FieldExit::Enter)
            input = DIALOG_ENTER;
        else
            input = exit == FieldExit::LeftPressOutside ? BUTTON_LEFT : BUTTON_RIGHT;
        return false;
    }
    const bool on_cancel = exit == FieldExit::LeftPressOutside && button_any_at_pointer() &&
                           dialog_pressed_button() == CANCEL_BUTTON;
    result = on_cancel ? std::string() : field.text;
    return true;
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
    size_t slash = mask.rfind(SEPARATOR);
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : mask.substr(0, slash));
    std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    if (pattern.empty()) return names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        if (!dos_wildcard_match(pattern, e->d_name)) continue;
        names.push_back(e->d_name);
        if (int(names.size()) >= FILE_LIST_MAX) break;
    }
    closedir(d);
    return names;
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
                         bool writing) {
    std::string mask = mask_in;
    const KeepCurrentDirectory start_dir;
    std::string result;
    const KeepTextSettings keep_text;

    scrollbars_init();
    fill_list(mask);
    Layout c = layout();
    button_define(DONE_BUTTON, c.cx, c.cy + 50, c.cx + 62, c.cy + 73, BUTTON_COLOUR, "Done");
    button_define(CANCEL_BUTTON, c.cx + 63, c.cy + 50, c.cx + 123, c.cy + 73, BUTTON_COLOUR, "Cancel");
    TextField dir_field{}, name_field{};
    create_text_field(dir_field, c.cx + 1, c.cy - 50, UI_FONT, UI_SIZE, FIELD_COLOUR, FIELD_WIDTH, mask);
    create_text_field(name_field, c.cx + 1, c.cy + 20, UI_FONT, UI_SIZE, FIELD_COLOUR, FIELD_WIDTH, preset);
    draw_dialog(title, dir_field, name_field);

    // Typing goes into the name field from the moment the dialog opens.
    // Enter there chooses the name, Esc cancels; a press elsewhere ends the
    // typing and counts as a press of the dialog below.
    bool done = false;
    bool typing = true;
    bool carrying = false;  // typing in an empty name field ended with `carried`
    bool picked = false;    // an entry of the list was chosen with the pointer
    int16_t carried = 0;
    while (!done) {
        int16_t input;
        if (typing) {
            typing = false;
            if (name_typing_ended(type_into_text_field(name_field), name_field, result, input)) break;
        } else if (carrying) {
            input = carried;
            carrying = false;
        } else {
            input = dialog_wait_input(BUTTON_EITHER);
        }
        if (input == DIALOG_ESCAPE) break;
        const bool left = input == BUTTON_LEFT || input == DIALOG_ENTER;
        int16_t px, py;
        mouse_position(px, py);
        int16_t b = 0;
        if (input == DIALOG_ENTER) {
            b = DONE_BUTTON;  // the default button
        } else if (list_at(px, py)) {
            if (left) {
                // The list follows the pointer while it stays inside.
                for (;;) {
                    mouse_position(px, py);
                    if (!list_at(px, py)) break;
                    list_click(LIST);
                    picked = true;
                }
            }
        } else if (text_field_hit(name_field, px, py)) {
            done = name_typing_ended(edit_text_field(name_field), name_field, result, carried);
            carrying = !done;
        } else if (text_field_hit(dir_field, px, py)) {
            edit_text_field(dir_field);
            try_new_mask(mask, dir_field);
        } else if (left && button_any_at_pointer()) {
            b = dialog_pressed_button();
        }
        // A file to be written is never the list's first entry by default.
        if (b == DONE_BUTTON && writing && !picked) b = 0;
        if (b == DONE_BUTTON) {
            // An empty list has no entry to return.
            result = g_listbox.count > 0 ? mask_directory_prefix(mask) + g_listbox.entries[list_selected(LIST)]
                                         : std::string();
            done = true;
        } else if (b == CANCEL_BUTTON) {
            result.clear();
            done = true;
        }
        if (!carrying) mouse_flush();  // a carried press keeps its release
    }

    list_free(LIST);
    dialog_close();
    mouse_flush();
    buttons_clear();
    change_back(start_dir);
    return result;
}

}  // namespace

std::string select_file(const std::string& mask, const std::string& title) {
    return run_selector(mask, title, "", false);
}

std::string select_file_to_write(const std::string& mask, const std::string& title, const std::string& preset) {
    return run_selector(mask, title, preset, true);
}
