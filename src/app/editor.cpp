#include "app/editor.h"

#include <cctype>
#include <cstdio>
#include <memory>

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

const char* const MENU_TITLES = "File;Edit;Sound;Sample;Song";
const char* const MENU_ITEMS[5] = {
    "Load;New;Save;File Settings;Environment;Hot Keys;About;Quit;Display Memory",
    "Cut;Copy;Paste;Clear;Transpose;Key Signature;Goto Page",
    "Play Current Module;Play Disk Module;Play Pattern;Play Track;Play HiLighted;Playback Settings;Stop Module",
    "Set Current;Load Sample;Save Sample;Edit Sample;Remove Sample;Play Sample",
    "Song Name",
};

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

void wait_for_input(bool module_playing, int16_t& button, uint8_t& key) {
    while (key_waiting()) read_key();
    button = 0;
    key = NO_KEY;
    do {
        if (mouse_pressed(BUTTON_LEFT)) button = 1;
        if (mouse_pressed(BUTTON_RIGHT)) button = 2;
        if (!module_playing && key_waiting()) key = read_key();
        if (take_close_request()) g_close_pending = true;
    } while (button == 0 && key == NO_KEY && !g_close_pending);
}

void map_hot_key(EditorState& ed, uint8_t& key, int16_t& menu, int16_t& item) {
    menu = 0;
    item = 0;
    if (key != 0) key = static_cast<uint8_t>(std::toupper(key));
    switch (key) {
        case 'L': menu = 1; item = 1; return;
        case 'N': menu = 1; item = 2; return;
        case 'S': menu = 1; item = 3; return;
        case 'V': menu = 2; item = 1; return;
        case 'C': menu = 2; item = 2; return;
        case 'P': menu = 2; item = 3; return;
        case 'X': menu = 2; item = 4; return;
        case 8: menu = 2; item = 4; return;
        case 'A': menu = 4; item = 1; return;
        default: break;
    }
    if (key >= '1' && key <= '9') {
        ed.current_sample = key - '0';
        return;
    }
    if (key == 0) {
        uint8_t second = read_key();
        switch (second) {
            case 59: menu = 3; item = 1; break;  // F1
            case 60: menu = 3; item = 2; break;  // F2
            case 61: menu = 3; item = 3; break;  // F3
            case 62: menu = 3; item = 4; break;  // F4
            case 63: menu = 3; item = 5; break;  // F5
            case 64: menu = 4; item = 6; break;  // F6
            case 65: menu = 3; item = 7; break;  // F7
            case 83: menu = 2; item = 4; break;  // Delete
            default: break;
        }
    }
}

void dispatch_command(EditorState& ed, int16_t menu, int16_t item) {
    if (menu == 0 || item == 0) return;
    switch (menu * 100 + item) {
        case 106: show_hot_keys(); break;
        case 107: show_title_picture(); break;
        case 108:
            if (confirm_box("ARE YOU SURE YOU WANT TO QUIT?") == 1) ed.quit_requested = true;
            break;
        case 109: display_memory(); break;
        case 201: cut_hilight(ed.score); break;
        case 202: copy_hilight(ed.score); break;
        case 203: paste_clipboard(ed.score); break;
        case 204: clear_hilight(ed.score); break;
        case 205: transpose_dialog(ed.score); break;
        case 206: key_signature_dialog(ed.score); break;
        case 207: goto_page_dialog(ed.score); break;
        case 501: song_name_dialog(ed.song.song_name); break;
        case 307:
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
    for (int m = 0; m < 5; ++m) menu_items(MENU_ITEMS[m], m + 1);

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
        hilight_effect_digits(ed.score, ed.enum1, ed.enum2);
        draw_status_line(ed.score.current_sheet, ed.enum1, ed.enum2, ed.song.samples[ed.current_sample].name);
        int16_t button;
        uint8_t key;
        wait_for_input(ed.module_playing, button, key);
        if (g_close_pending) {
            // Closing the window asks the same question as File, Quit.
            g_close_pending = false;
            dispatch_command(ed, 1, 8);
            continue;
        }
        if (key != NO_KEY) {
            map_hot_key(ed, key, ed.menu, ed.item);
            button = 3;
        }
        if (button == 1 || button == 3) {
            if (button == 3 || menu_bar_hit()) {
                if (button == 1) {
                    ed.menu = 0;
                    ed.item = 0;
                    menu_choose(ed.menu, ed.item);
                }
                dispatch_command(ed, ed.menu, ed.item);
            } else {
                int16_t x, y;
                mouse_position(x, y);
                if (in_rect(STAFF_AREA[0], STAFF_AREA[1], STAFF_AREA[2], STAFF_AREA[3], x, y)) {
                    drop_hilight();
                    place_note_at_pointer(ed.score, ed.current_value, ed.current_sample, ed.current_effect,
                                          ed.score.key_flats, ed.score.key_sharps, ed.current_accidental);
                    ed.modified = true;
                } else if (in_rect(PALETTE_AREA[0], PALETTE_AREA[1], PALETTE_AREA[2], PALETTE_AREA[3], x, y)) {
                    handle_palette_click(ed.score, ed.current_value, ed.current_effect, ed.current_accidental);
                    ed.modified = true;
                }
            }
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
