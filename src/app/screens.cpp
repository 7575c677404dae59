/*
 * Shows the title picture over a saved patch of screen until a key or mouse press, runs the Hot
 * Keys window until it is dismissed, and prints the framed exit text to standard output.
 * hot_keys_layout measures the lines from hot_key_lines to size a centred window, and
 * show_hot_keys draws the same lines into that layout, so both depend on the same command table.
 * The title picture is skipped when memory cannot hold both the picture and the screen area it
 * covers.
 */
#include "app/screens.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/commands.h"
#include "platform/files.h"
#include "platform/memory_info.h"
#include "playback/player.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/windows.h"

void show_title_picture() {
    std::string path = data_file_path(TITLE_PICTURE_FILE);
    // n is the byte count of a TITLE_W by TITLE_H image buffer, used both for the file read and
    // for the saved background.
    unsigned n = image_size(0, 0, TITLE_W - 1, TITLE_H - 1);
    // Two buffers of n bytes are needed, the picture and the screen under it; the 2ull keeps the
    // product from wrapping in unsigned arithmetic.
    if (largest_free_block() <= 2ull * n) {
        checked_close(checked_open(path, "rb"), path);
        return;  // no room for the two buffers: skip the picture quietly
    }
    std::vector<uint8_t> picture = read_exact_data_file(path, n), saved(n);
    int w, h;
    image_extent(picture.data(), w, h);
    // The extent stored in the image must be exactly 353 by 170; any other size goes to
    // runtime_error_report with BAD_DATA_ERROR instead of being drawn.
    if (w != TITLE_W || h != TITLE_H) runtime_error_report(BAD_DATA_ERROR, "read", path);

    {
        const HiddenPointer hidden;
        // The background is grabbed before the picture is copied over it, so the same area can be
        // put back at the end.
        get_image(TITLE_X, TITLE_Y, TITLE_X + TITLE_W - 1, TITLE_Y + TITLE_H - 1, saved.data());
        put_image(TITLE_X, TITLE_Y, picture.data(), picture.size(), PUT_COPY);
    }

    // Neither the key nor the click is taken here: the caller sees them.
    // Once the picture is on the screen, the player readies itself while
    // the user looks at it.
    bool player_ready = false;
    while (!key_waiting() && !mouse_pressed(BUTTON_EITHER)) {
        // The warm-up waits until the flag marking an unpresented frame has cleared, and runs only
        // once, so the picture is visible while the player prepares.
        if (!player_ready && !g_framebuffer_dirty) {
            player_warm_up();
            player_ready = true;
        }
    }

    // The saved background is put back with the pointer hidden again, leaving the screen as it was
    // before the picture.
    const HiddenPointer hidden;
    put_image(TITLE_X, TITLE_Y, saved.data(), saved.size(), PUT_COPY);
}

namespace {

constexpr int16_t HOT_KEYS_TEXT_SIZE = 5;
constexpr int16_t HOT_KEYS_ROW_PITCH = 12;
constexpr int16_t HOT_KEYS_MARGIN = 8;         // window edge to text, and between columns
constexpr int16_t HOT_KEYS_KEY_GAP = 8;        // a command's name to its keys
constexpr int16_t HOT_KEYS_TITLE_DY = 5;       // the title below the window's top
constexpr int16_t HOT_KEYS_FIRST_ROW_DY = 25;  // the first row below the window's top
constexpr int16_t HOT_KEYS_BUTTON_HEIGHT = 18;
constexpr int16_t HOT_KEYS_BUTTON_WIDTH = 190;
constexpr int16_t HOT_KEYS_DONE_BUTTON = DIALOG_BUTTON_1;
constexpr int16_t SCREEN_CENTRE_X = 320, SCREEN_CENTRE_Y = 250;

// Keys the main loop reads besides the command table's.
const HotKeyLine EXTRA_KEY_LINES[] = {
    {"SET CURRENT SAMPLE", "= 1..9"},
    {"FULL SCREEN", "= F11  Alt+Enter"},
    {"IN DIALOGS: CANCEL, OK", "= Esc  Enter"},
};

}  // namespace

// Builds one line per command whose key text is not empty, with the name in capitals and the keys
// after "= ", then appends the extra lines; a command without keys gets no line.
std::vector<HotKeyLine> hot_key_lines() {
    std::vector<HotKeyLine> lines;
    for (int i = 0; i < COMMAND_COUNT; ++i) {
        const std::string keys = command_keys_text(COMMAND_TABLE[i].command);
        if (keys.empty()) continue;
        std::string name = COMMAND_TABLE[i].text;
        for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        lines.push_back({name, "= " + keys});
    }
    for (const HotKeyLine& l : EXTRA_KEY_LINES) lines.push_back(l);
    return lines;
}

HotKeysLayout hot_keys_layout() {
    // These are the same lines show_hot_keys draws, measured in the same small font at size 5; the
    // caller's text settings are restored afterwards.
    const std::vector<HotKeyLine> lines = hot_key_lines();
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(SMALL_FONT, HORIZ_DIR, HOT_KEYS_TEXT_SIZE);
    int16_t name_w = 0, keys_w = 0;
    for (const HotKeyLine& l : lines) {
        name_w = std::max<int16_t>(name_w, int16_t(text_width(l.name)));
        keys_w = std::max<int16_t>(keys_w, int16_t(text_width(l.keys)));
    }
    restore_text_settings(saved);
    HotKeysLayout h;
    h.rows_per_column = int16_t((lines.size() + 1) / 2);
    h.keys_dx = int16_t(name_w + HOT_KEYS_KEY_GAP);
    h.column_width = int16_t(h.keys_dx + keys_w);
    // The width is two columns plus three margins: the left edge, the gap between the columns, and
    // the right edge.
    const int16_t width = int16_t(2 * h.column_width + 3 * HOT_KEYS_MARGIN);
    const int16_t height =
        int16_t(HOT_KEYS_FIRST_ROW_DY + h.rows_per_column * HOT_KEYS_ROW_PITCH + HOT_KEYS_BUTTON_HEIGHT + 2 * HOT_KEYS_MARGIN);
    // Centred on (320,250): a width of 401 gives x1 = 320 - 200 = 120 and x2 = 521, so the odd
    // pixel goes to the right.
    h.window = Rect{int16_t(SCREEN_CENTRE_X - width / 2), int16_t(SCREEN_CENTRE_Y - height / 2),
                    int16_t(SCREEN_CENTRE_X - width / 2 + width), int16_t(SCREEN_CENTRE_Y - height / 2 + height)};
    // The Done button is 190 wide, centred horizontally, with its bottom half a margin (4 pixels)
    // above the window's bottom edge.
    h.done = Rect{int16_t(SCREEN_CENTRE_X - HOT_KEYS_BUTTON_WIDTH / 2),
                  int16_t(h.window.y2 - HOT_KEYS_MARGIN / 2 - HOT_KEYS_BUTTON_HEIGHT),
                  int16_t(SCREEN_CENTRE_X + HOT_KEYS_BUTTON_WIDTH / 2), int16_t(h.window.y2 - HOT_KEYS_MARGIN / 2)};
    return h;
}

void show_hot_keys() {
    Dialog dialog;
    const std::vector<HotKeyLine> lines = hot_key_lines();
    const HotKeysLayout h = hot_keys_layout();
    dialog.button(HOT_KEYS_DONE_BUTTON, h.done, "DONE");
    {
        const HiddenPointer hidden;
        dialog.open(h.window, BLUE);
        button_draw(HOT_KEYS_DONE_BUTTON);
        set_colour(WHITE);
        set_text_justify(CENTER_TEXT, TOP_TEXT);
        set_text_style(TRIPLEX_FONT, HORIZ_DIR, 1);
        out_text_xy(SCREEN_CENTRE_X, h.window.y1 + HOT_KEYS_TITLE_DY, "HOT KEYS");
        set_text_justify(LEFT_TEXT, TOP_TEXT);
        set_text_style(SMALL_FONT, HORIZ_DIR, HOT_KEYS_TEXT_SIZE);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int16_t column = int16_t(i / size_t(h.rows_per_column)), row = int16_t(i % size_t(h.rows_per_column));
            const int16_t x = int16_t(h.window.x1 + HOT_KEYS_MARGIN + column * (h.column_width + HOT_KEYS_MARGIN));
            const int16_t y = int16_t(h.window.y1 + HOT_KEYS_FIRST_ROW_DY + row * HOT_KEYS_ROW_PITCH);
            out_text_xy(x, y, lines[i].name);
            out_text_xy(x + h.keys_dx, y, lines[i].keys);
        }
    }

    // Done, Enter or Esc close it; other presses do nothing.
    for (;;) {
        // Enter and Escape end the loop directly; any other input ends it only if the pointer is
        // on the Done button, on which button_press is then called.
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        if (input == DIALOG_ENTER || input == DIALOG_ESCAPE) break;
        if (button_at_pointer() == HOT_KEYS_DONE_BUTTON) {
            button_press(HOT_KEYS_DONE_BUTTON);
            break;
        }
    }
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

// Returns the EXIT_TEXT_LINES lines themselves, not copies.
const char* const* exit_text_lines() { return EXIT_LINES; }

void print_exit_text() {
    for (const char* line : EXIT_LINES) {
        // A failed write is reported with errno, or with EIO when the stream failed without
        // setting errno.
        if (std::fputs(line, stdout) == EOF || std::fputc('\n', stdout) == EOF)
            runtime_error_report(errno ? errno : EIO, "write", "standard output");
    }
    // Flushing brings out errors from writes still held in the buffer.
    if (std::fflush(stdout) != 0) runtime_error_report(errno ? errno : EIO, "write", "standard output");
}
