#include "app/screens.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/memory_info.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/windows.h"

void show_title_picture() {
    std::string path = data_file_path(TITLE_PICTURE_FILE);
    unsigned n = image_size(0, 0, TITLE_W - 1, TITLE_H - 1);
    if (largest_free_block() <= 2ull * n) {
        checked_close(checked_open(path, "rb"), path);
        return;  // no room for the two buffers: skip the picture quietly
    }
    std::vector<uint8_t> picture = read_exact_data_file(path, n), saved(n);
    int w, h;
    image_extent(picture.data(), w, h);
    if (w != TITLE_W || h != TITLE_H) runtime_error_report(BAD_DATA_ERROR, "read", path);

    mouse_hide();
    get_image(TITLE_X, TITLE_Y, TITLE_X + TITLE_W - 1, TITLE_Y + TITLE_H - 1, saved.data());
    put_image(TITLE_X, TITLE_Y, picture.data(), picture.size(), PUT_COPY);
    mouse_show();

    // Neither the key nor the click is taken here: the caller sees them.
    while (!key_waiting() && !mouse_pressed(BUTTON_EITHER)) {
    }

    mouse_hide();
    put_image(TITLE_X, TITLE_Y, saved.data(), saved.size(), PUT_COPY);
    mouse_show();
}

namespace {

struct HotKeyText {
    const char* text;
    int16_t x, y;
};

// Every text of the Hot Keys screen at its place.
constexpr HotKeyText HOT_KEY_TEXTS[] = {
    {"LOAD", 225, 165},  {"= L", 260, 165},
    {"NEW", 225, 177},   {"= N", 260, 177},
    {"SAVE", 225, 189},  {"= S", 260, 189},
    {"CUT", 340, 165},   {"= V", 385, 165},
    {"COPY", 340, 177},  {"= C", 385, 177},
    {"PASTE", 340, 189}, {"= P", 385, 189},
    {"CLEAR", 340, 201}, {"= X", 385, 201},
    {"SET SAMPLE LIST", 225, 225}, {"= A", 385, 225},
    {"SET CURRENT SAMPLE = 1..9", 225, 237},
    {"PLAY CURRENT MOD", 225, 261},     {"= F1", 385, 261},
    {"PLAY DISK MOD", 225, 273},        {"= F2", 385, 273},
    {"PLAY CURRENT PATTERN", 225, 285}, {"= F3", 385, 285},
    {"PLAY TRACK", 225, 297},           {"= F4", 385, 297},
    {"PLAY HILIGHT", 225, 309},         {"= F5", 385, 309},
    {"PLAY SAMPLE", 225, 321},          {"= F6", 385, 321},
};

constexpr Rect HOT_KEYS_WINDOW{220, 140, 420, 360};
constexpr Rect HOT_KEYS_DONE{225, 340, 415, 358};
constexpr int16_t HOT_KEYS_DONE_BUTTON = DIALOG_BUTTON_1;

}  // namespace

void show_hot_keys() {
    const KeepTextSettings keep_text;
    dialog_button(HOT_KEYS_DONE_BUTTON, HOT_KEYS_DONE, "DONE");
    mouse_hide();
    dialog_open(HOT_KEYS_WINDOW, BLUE);
    button_draw(HOT_KEYS_DONE_BUTTON);
    set_colour(WHITE);
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    set_text_style(TRIPLEX_FONT, HORIZ_DIR, 1);
    out_text_xy(276, 145, "HOT KEYS");
    set_text_style(SMALL_FONT, HORIZ_DIR, 5);
    for (const HotKeyText& t : HOT_KEY_TEXTS) out_text_xy(t.x, t.y, t.text);
    mouse_show();

    for (;;) {
        dialog_wait_press(BUTTON_LEFT);
        if (button_at_pointer() == HOT_KEYS_DONE_BUTTON) {
            button_press(HOT_KEYS_DONE_BUTTON);
            break;
        }
    }

    buttons_clear();
    dialog_close();
}

namespace {
// Each line is 79 columns: a frame character, 77 inside, a frame character.
const char* const EXIT_LINES[EXIT_TEXT_LINES] = {
    "╔═════════════════════════════════════════════════════════════════════════════╗",
    "║                     Thank you for writing music with DavaDez                ║",
    "║                                                                             ║",
    "║  Questions, suggestions and ideas for improvement are always welcome.       ║",
    "║  Tell us what you would like the editor to do, or what got in your way.     ║",
    "║                                                                             ║",
    "║  Find the project's home page and its issue tracker where you got DavaDez,  ║",
    "║  and open an issue there: every report is read.                             ║",
    "║                                                                             ║",
    "╚═════════════════════════════════════════════════════════════════════════════╝",
};
}  // namespace

const char* const* exit_text_lines() { return EXIT_LINES; }

void print_exit_text() {
    for (const char* line : EXIT_LINES) {
        if (std::fputs(line, stdout) == EOF || std::fputc('\n', stdout) == EOF)
            runtime_error_report(errno ? errno : EIO, "write", "standard output");
    }
    if (std::fflush(stdout) != 0) runtime_error_report(errno ? errno : EIO, "write", "standard output");
}
