#include "app/editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/edit_history.h"
#include "notation/navigation.h"
#include "platform/files.h"
#include "platform/memory_info.h"
#include "app/screens.h"
#include "config/config.h"
#include "editing/edit_dialogs.h"
#include "editing/hilight.h"
#include "notation/glyphs.h"
#include "notation/palette.h"
#include "playback/playback.h"
#include "playback/player.h"
#include "score/note_entry.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/font_metrics.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/listbox.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "platform/platform.h"
#include "ui/scrollbar.h"
#include "ui/windows.h"

namespace {

constexpr int MENU_TEXT_SIZE = 5;
constexpr int STAFF_LEFT_X = 1;
constexpr int STAFF_WIDTH = 637;
constexpr int STAFF_LINE_GAP = 8;
constexpr int IMAGE_8X8_BYTES_NEEDED = 2;  // two 8x8 pointer images on the no-mouse path

// A close request from the window, held until the main loop acts on it.
bool g_close_pending = false;

[[noreturn]] void fatal_line(const char* text) {
    graphics_close();
    std::printf("%s\n", text);
    std::fflush(stdout);
    platform_exit(1);
}

// Four empty grand staves, as the score shows them.
void draw_empty_staves() {
    for (int16_t top : EMPTY_STAFF_TOPS) draw_staff(STAFF_LEFT_X, top, STAFF_LINE_GAP, STAFF_WIDTH, BLACK);
}

void display_memory() {
    message_box(std::to_string(largest_free_block()));
}

}  // namespace

void wait_for_input(bool module_playing, int16_t& button, uint8_t& key, int16_t& wheel) {
    while (key_waiting()) read_key();
    button = 0;
    key = NO_KEY;
    wheel = 0;
    do {
        if (mouse_pressed(BUTTON_LEFT)) button = 1;
        if (mouse_pressed(BUTTON_RIGHT)) button = 2;
        if (!module_playing && key_waiting()) key = read_key();
        if (take_close_request()) g_close_pending = true;
        if (button == 0 && key == NO_KEY) wheel = mouse_wheel_steps();
    } while (button == 0 && key == NO_KEY && wheel == 0 && !g_close_pending);
}

void wait_for_input(bool module_playing, int16_t& button, uint8_t& key) {
    int16_t wheel;
    do wait_for_input(module_playing, button, key, wheel);
    while (wheel != 0);
}

namespace {

// The wheel over the staves turns sheets; forward it stops at the last
// sheet that holds notes, so it never fills rests past the end.
void turn_sheets_by_wheel(EditorState& ed, int16_t steps) {
    int16_t x, y;
    mouse_position(x, y);
    if (!in_rect(STAFF_AREA[0], STAFF_AREA[1], STAFF_AREA[2], STAFF_AREA[3], x, y)) return;
    ScoreStore& score = ed.score;
    int16_t longest = 0;
    for (int t = 1; t <= TRACK_COUNT; ++t) longest = std::max(longest, score.track_length[t]);
    const int16_t last_with_notes = int16_t(std::max(1, (longest + SHEET_UNITS - 1) / SHEET_UNITS));
    int16_t target = int16_t(score.current_sheet + steps);
    if (steps > 0) target = std::min(target, std::max(score.current_sheet, last_with_notes));
    target = std::max<int16_t>(target, FIRST_SHEET);
    if (target == score.current_sheet) return;
    history_before(ed);
    drop_hilight();
    while (score.current_sheet < target) next_sheet(score);
    while (score.current_sheet > target) previous_sheet(score);
    history_after(ed, "Next Sheet");
}

}  // namespace

void map_hot_key(EditorState& ed, uint8_t& key, int16_t& menu, int16_t& item) {
    menu = 0;
    item = 0;
    if (key != 0) key = static_cast<uint8_t>(std::toupper(key));
    if (key >= '1' && key <= '9') {
        ed.choice.sample = key - '0';
        return;
    }
    // The second character of an extended key is compared as read.
    const uint8_t second = key == 0 ? read_key() : 0;
    const Command c = hot_key_command(key, second);
    if (c == CMD_NONE) return;
    menu = command_menu(c);
    item = command_item(c);
}

void dispatch_command(EditorState& ed, int16_t menu, int16_t item) {
    switch (command_of(menu, item)) {
        case CMD_HOT_KEYS: show_hot_keys(); break;
        case CMD_ABOUT: show_title_picture(); break;
        case CMD_QUIT:
            if (confirm_box("ARE YOU SURE YOU WANT TO QUIT?") == CONFIRM_YES) ed.quit_requested = true;
            break;
        case CMD_DISPLAY_MEMORY: display_memory(); break;
        case CMD_CUT: cut_hilight(ed.score); break;
        case CMD_COPY: copy_hilight(ed.score); break;
        case CMD_PASTE: paste_clipboard(ed.score); break;
        case CMD_CLEAR: clear_hilight(ed.score); break;
        case CMD_TRANSPOSE: transpose_dialog(ed.score); break;
        case CMD_KEY_SIGNATURE: key_signature_dialog(ed.score); break;
        case CMD_GOTO_PAGE: goto_page_dialog(ed.score); break;
        case CMD_UNDO: undo_command(ed); break;
        case CMD_REDO: redo_command(ed); break;
        case CMD_SONG_NAME: song_name_dialog(ed.song.song_name); break;
        case CMD_STOP_MODULE:
            stop_module();
            ed.module_playing = false;
            break;
        default:
            // Commands whose editors are not in this build yet run nothing.
            break;
    }
}

void start_up(EditorState& ed) {
    detect_extended_memory();  // prints its own line when there is none
    init_windows();
    int err = graphics_open();
    if (err == 0 && !platform_open()) err = -1;
    if (err != 0) {
        std::printf("GRAPHICS ERROR : %s\n", err == -1 ? platform_error_text() : graph_error_text(err));
        std::fflush(stdout);
        platform_exit(1);
    }
    if (!mouse_init()) {
        if (largest_free_block() < IMAGE_8X8_BYTES_NEEDED * image_size(0, 0, 7, 7)) fatal_line("Not enough memory for program.");
        fatal_line("ERROR : The Mouse Could Not Be Initialized");
    }
    read_config();
    prepare_swap_area();

    ed = EditorState{};
    ed.score.key_flats = 0;
    ed.score.key_sharps = 0;

    g_playback = playback_from_config();
    set_track_swap_dir(config_swap_dir());

    menu_setup(WHITE, CYAN, 0, 0, MENU_TEXT_SIZE);
    menu_titles(MENU_TITLES);
    for (int16_t m = 1; m <= MENU_COUNT_BAR; ++m) menu_items(menu_item_texts(m), m);

    scrollbars_init();
    list_init();
    buttons_init();
    load_font_metrics(SMALL_FONT);
    clear_value_highlight();

    init_store(ed.score);
    reset_hilight();
    init_song(ed.song);

    mouse_hide();
    set_fill_style(SOLID_FILL, WHITE);
    bar(SHEET_AREA[0], SHEET_AREA[1], SHEET_AREA[2], SHEET_AREA[3]);
    draw_empty_staves();
    menu_draw();
    draw_palette();
    show_title_picture();
    mouse_show();
}

void main_loop(EditorState& ed) {
    while (!ed.quit_requested) {
        hilight_effect_digits(ed.score, ed.effect_high_digit, ed.effect_low_digit);
        draw_status_line(ed.score.current_sheet, ed.effect_high_digit, ed.effect_low_digit, ed.song.samples[ed.choice.sample].name);
        int16_t button, wheel;
        uint8_t key;
        wait_for_input(ed.module_playing, button, key, wheel);
        if (g_close_pending) {
            // Closing the window asks the same question as File, Quit.
            g_close_pending = false;
            dispatch_command(ed, 1, 8);
            continue;
        }
        if (wheel != 0) {
            turn_sheets_by_wheel(ed, wheel);
            continue;
        }
        if (key != NO_KEY) {
            map_hot_key(ed, key, ed.menu, ed.item);
            button = 3;
        }
        if (button == 1 || button == 3) {
            // Every change a command or click makes becomes one step of the
            // history; Undo and Redo walk it instead.
            history_before(ed);
            std::string label;
            if (button == 3 || menu_bar_hit()) {
                if (button == 1) {
                    ed.menu = 0;
                    ed.item = 0;
                    menu_choose(ed.menu, ed.item);
                }
                const Command c = command_of(ed.menu, ed.item);
                label = command_text(c);
                dispatch_command(ed, ed.menu, ed.item);
                if (c == CMD_UNDO || c == CMD_REDO) continue;
            } else {
                int16_t x, y;
                mouse_position(x, y);
                if (in_rect(STAFF_AREA[0], STAFF_AREA[1], STAFF_AREA[2], STAFF_AREA[3], x, y)) {
                    drop_hilight();
                    place_note_at_pointer(ed.score, ed.choice);
                    ed.modified = true;
                    label = "Note";
                } else if (in_rect(PALETTE_AREA[0], PALETTE_AREA[1], PALETTE_AREA[2], PALETTE_AREA[3], x, y)) {
                    handle_palette_click(ed.score, ed.choice);
                    ed.modified = true;
                    label = "Palette";
                }
            }
            history_after(ed, label);
        }
        if (button == 2) {
            int16_t x, y;
            mouse_position(x, y);
            if (in_rect(STAFF_AREA[0], STAFF_AREA[1], STAFF_AREA[2], STAFF_AREA[3], x, y)) {
                if (hilight_active())
                    drop_hilight();
                else
                    start_hilight();
            }
            ed.modified = true;
        }
    }
}

void shut_down(EditorState& ed) {
    release_palette();
    release_store(ed.score);
    stop_module();
    playback_to_config(g_playback);
    close_track_swap_file(ed.score);
    delete_swap_files();
    write_config();
    graphics_close();
    platform_close();
    print_exit_text();
}

int run_editor() {
    auto ed = std::make_unique<EditorState>();
    start_up(*ed);
    main_loop(*ed);
    shut_down(*ed);
    return 0;
}
