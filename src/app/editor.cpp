#include "app/editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/messages.h"
#include "app/export_command.h"
#include "app/import_command.h"
#include "app/play_cursor.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/midi_entry.h"
#include "platform/end_request.h"
#include "app/edit_history.h"
#include "notation/navigation.h"
#include "platform/files.h"
#include "platform/memory_info.h"
#include "app/screens.h"
#include "app/sound_commands.h"
#include "config/config.h"
#include "config/environment_dialog.h"
#include "config/file_targets.h"
#include "editing/edit_dialogs.h"
#include "editing/hilight.h"
#include "editing/undo.h"
#include "notation/glyphs.h"
#include "notation/palette.h"
#include "notation/staff_geometry.h"
#include "playback/playback.h"
#include "playback/playback_dialogs.h"
#include "playback/player.h"
#include "samples/sample_commands.h"
#include "samples/sample_edit_dialog.h"
#include "samples/sample_preview.h"
#include "notation/pointer_entry.h"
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

// A close request from the window, held until the main loop acts on it.
bool g_close_pending = false;
// A file dropped on the window, likewise: it is opened as Load opens one.
std::string g_dropped_file;

// Four empty grand staves, as the score shows them.
void draw_empty_staves() {
    for (int t = 1; t <= TRACK_COUNT; ++t)
        draw_staff(SHEET_LEFT_X, staff_top(t), STAFF_SPACING, SHEET_STAFF_WIDTH, BLACK);
}

void display_memory() { message_box(memory_text(largest_free_block())); }

// Whether a step a command leaves counts as a change to save: not for the
// commands that load, save or empty the score (they set the mark as it
// should be), nor for Undo and Redo (they mark it themselves).
bool changes_mark_score(Command c) {
    switch (c) {
        case CMD_LOAD:
        case CMD_NEW:
        case CMD_SAVE:
        case CMD_UNDO:
        case CMD_REDO: return false;
        default: return true;
    }
}

constexpr uint8_t KEY_SPACE = ' ';

// While a module plays only the keys that stop it are taken (F7 comes
// back as Esc, which does the same); every other key is dropped.
uint8_t key_while_playing(uint8_t key) {
    const uint8_t second = key == 0 ? read_key() : 0;
    if (last_key_repeated()) return NO_KEY;
    if (key == KEY_ESCAPE || key == KEY_SPACE || key == KEY_CTRL_Q) return key;
    if (key == 0 && second == SCAN_F7) return KEY_ESCAPE;
    return NO_KEY;
}

// Something the player sounds: a play command's module, a track, a disk
// module or a sample.
bool something_plays(const EditorState& ed) { return ed.module_playing || player_is_playing(); }

}  // namespace

std::string memory_text(uint64_t bytes) {
    constexpr const char* UNITS[] = {"KB", "MB", "GB", "TB"};
    constexpr double STEP = 1024.0;
    if (bytes < 1024) return std::to_string(bytes) + " bytes free";
    double v = double(bytes) / STEP;
    size_t u = 0;
    while (v >= STEP && u + 1 < sizeof UNITS / sizeof UNITS[0]) {
        v /= STEP;
        ++u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s free", v, UNITS[u]);
    return text;
}

void wait_for_input(bool& module_playing, Press& press, uint8_t& key, int16_t& wheel) {
    while (key_waiting()) read_key();
    press = Press::none;
    key = NO_KEY;
    wheel = 0;
    do {
        // A song played once has ended by itself: the keys work again, and
        // the audio output goes, so that an idle editor sleeps.
        if (player_has_ended()) stop_module();
        if (module_playing && !player_is_playing()) module_playing = false;
        if (mouse_pressed(BUTTON_LEFT)) press = Press::left;
        play_cursor_poll();  // every query may have waited: the line keeps time
        if (mouse_pressed(BUTTON_RIGHT)) press = Press::right;
        if (module_playing && key_waiting()) {
            key = key_while_playing(read_key());
        } else if (!module_playing && key_waiting()) {
            key = read_key();
            // A held key runs its command once: holding S must not save
            // again and again. An extended key's second byte goes too.
            if (last_key_repeated()) {
                if (key == 0) read_key();
                key = NO_KEY;
            }
        }
        autosave_if_due();
        if (take_close_request()) g_close_pending = true;
        if (g_dropped_file.empty()) platform_take_dropped_file(g_dropped_file);
        play_cursor_poll();
        if (press == Press::none && key == NO_KEY) wheel = mouse_wheel_steps();
    } while (press == Press::none && key == NO_KEY && wheel == 0 && !g_close_pending && g_dropped_file.empty() &&
             !midi_events_waiting());
    // Whatever runs next may draw on the sheet: the line comes back after.
    play_cursor_hide();
}

void wait_for_input(bool& module_playing, Press& press, uint8_t& key) {
    int16_t wheel;
    do wait_for_input(module_playing, press, key, wheel);
    while (wheel != 0);
}

namespace {

// The wheel over the staves turns sheets; forward it stops at the last
// sheet that holds notes, so it never fills rests past the end.
void turn_sheets_by_wheel(EditorState& ed, int16_t steps) {
    int16_t x, y;
    mouse_position(x, y);
    if (!rect_hit(STAFF_AREA, x, y)) return;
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
    if (history_after(ed, "Next Sheet")) undo_mark_view_only();
}

}  // namespace

Command map_hot_key(EditorState& ed, uint8_t key) {
    if (key != 0) key = static_cast<uint8_t>(std::toupper(key));
    if (key >= '1' && key <= '9') {
        ed.choice.sample = key - '0';
        return CMD_NONE;
    }
    // The second character of an extended key is compared as read.
    const uint8_t second = key == 0 ? read_key() : 0;
    return hot_key_command(key, second);
}

void dispatch_command(EditorState& ed, Command command) {
    switch (command) {
        case CMD_LOAD: load_command(ed); break;
        case CMD_NEW: new_command(ed); break;
        case CMD_SAVE: save_command(ed); break;
        case CMD_FILE_SETTINGS: file_settings_command(ed); break;
        case CMD_HOT_KEYS: show_hot_keys(); break;
        case CMD_ABOUT: show_title_picture(); break;
        case CMD_QUIT: quit_command(ed); break;
        case CMD_DISPLAY_MEMORY: display_memory(); break;
        case CMD_EXPORT: export_command(ed); break;
        case CMD_IMPORT: import_command(ed); break;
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
        case CMD_ENVIRONMENT: environment_dialog(); break;
        case CMD_PLAY_MODULE: play_score_command(ed); break;
        case CMD_PLAY_DISK_MODULE:
            play_cursor_stop();
            play_disk_module();
            break;
        case CMD_PLAY_PATTERN: play_pattern_command(ed); break;
        case CMD_PLAY_HILIGHTED: play_hilighted_command(ed); break;
        case CMD_PLAY_TRACK: play_track_command(ed); break;
        case CMD_PLAYBACK_SETTINGS: playback_settings_dialog(); break;
        case CMD_STOP_MODULE: stop_playing(ed); break;
        case CMD_MIDI_INPUT: midi_input_dialog(); break;
        case CMD_MIDI_STEP_ENTRY: midi_toggle_step_entry(); break;
        case CMD_SET_CURRENT_SAMPLE: set_current_sample(ed.song, ed.score, ed.choice.sample); break;
        // The sample commands mark the score only when they changed it; what
        // Edit Sample changes the history sees.
        case CMD_LOAD_SAMPLE:
            if (!load_sample(ed.song)) break;
            history_forget_if_samples_changed(ed);
            ed.modified = true;
            break;
        case CMD_SAVE_SAMPLE: save_sample(ed.song); break;
        case CMD_EDIT_SAMPLE: edit_sample(ed.song, ed.score); break;
        case CMD_REMOVE_SAMPLE:
            if (!remove_sample(ed.song)) break;
            history_forget_if_samples_changed(ed);
            ed.modified = true;
            break;
        case CMD_PLAY_SAMPLE:
            play_cursor_stop();  // the preview takes over the player
            preview_sample(ed.song);
            break;
        case CMD_NONE:  // no item chosen
            break;
    }
}

void start_up(EditorState& ed) {
    detect_extended_memory();  // prints its own line when there is none
    init_windows();
    // The graphics layer draws into memory and always opens; the window may not.
    graphics_open();
    if (!platform_open()) {
        std::printf("GRAPHICS ERROR : %s\n", platform_error_text());
        std::fflush(stdout);
        platform_exit(1);
    }
    mouse_init();  // the input driver is our own and always there
    // Every data file the start needs is found (or reported missing) before
    // the first box asks anything of the user.
    for (const std::string& name : {font_metrics_file_name(SMALL_FONT), std::string(PERIOD_TABLE_FILE),
                                    std::string(PALETTE_PICTURE_FILE), std::string(TITLE_PICTURE_FILE)})
        data_file_path(name);
    // An end signal is taken from here on, also while the first-run box waits.
    install_end_signals();
    try {
        // The first start's notice is news, not an alarm.
        for (const std::string& m : read_config().messages) {
            if (m == CONFIG_MISSING_MESSAGE)
                info_box(m);
            else
                message_box(m);
        }
    } catch (const EndRequested&) {
        // Nothing else exists yet: the new configuration the box promised,
        // then the end as always.
        write_config();
        graphics_close();
        platform_close();
        print_exit_text();
        std::fflush(stdout);
        platform_exit(0);
    }
    prepare_swap_area();
    forget_selector_folders();

    ed = EditorState{};
    undo_reset();
    ed.saved_state = undo_state_id();
    ed.score.key_flats = 0;
    ed.score.key_sharps = 0;

    g_playback = playback_from_config();
    set_track_swap_dir(config_swap_dir());

    menu_setup(WHITE, CYAN, 0, 0, MENU_TEXT_SIZE);
    menu_titles(MENU_TITLES);
    for (int16_t m = 1; m <= MENU_COUNT_BAR; ++m) {
        menu_items(menu_item_texts(m), m);
        menu_item_keys(menu_item_keys_texts(m), m);
    }

    scrollbars_init();
    list_init();
    buttons_init();
    load_font_metrics(SMALL_FONT);
    clear_value_highlight();

    show_messages(init_store(ed.score).messages);
    reset_hilight();
    play_cursor_forget();
    init_song(ed.song);

    mouse_hide();
    set_fill_style(SOLID_FILL, WHITE);
    bar(SHEET_AREA.x1, SHEET_AREA.y1, SHEET_AREA.x2, SHEET_AREA.y2);
    draw_empty_staves();
    menu_draw();
    draw_palette();
    // From here on everything a lost display's end needs is in place.
    set_running_editor(&ed);
    show_title_picture();
    mouse_show();
    midi_start();  // a keyboard plays from here on
    std::string notice = take_recovery_notice();
    if (!notice.empty()) message_box(notice);
}

void main_loop(EditorState& ed) {
    bool acted = false;
    while (!ed.quit_requested) {
        // Keys played while a command or its dialog ran are not entered
        // after it, and the next key starts a step of its own.
        if (acted) midi_entry_interrupted();
        acted = false;
        platform_set_title(window_title(ed));
        hilight_effect_digits(ed.score, ed.effect_high_digit, ed.effect_low_digit);
        draw_status_line(ed.score.current_sheet, ed.effect_high_digit, ed.effect_low_digit, ed.song.samples[ed.choice.sample].name);
        draw_status_note(midi_status_text());
        Press press;
        int16_t wheel;
        uint8_t key;
        wait_for_input(ed.module_playing, press, key, wheel);
        if (midi_events_waiting()) midi_take_events(ed);
        if (press == Press::none && key == NO_KEY && wheel == 0 && !g_close_pending && g_dropped_file.empty())
            continue;
        acted = true;
        if (g_close_pending) {
            // Closing the window asks the same question as File, Quit.
            g_close_pending = false;
            dispatch_command(ed, CMD_QUIT);
            continue;
        }
        if (!g_dropped_file.empty()) {
            std::string path;
            path.swap(g_dropped_file);
            if (is_notation_file_name(path)) {
                history_before(ed);
                import_score_file(ed, path);
                history_after(ed, "Import");
            } else {
                open_module_file(ed, path);
            }
            continue;
        }
        if (wheel != 0) {
            turn_sheets_by_wheel(ed, wheel);
            continue;
        }
        // A key read in the same look as a press wins over it.
        const bool by_key = key != NO_KEY;
        if (by_key) {
            // Esc and Space stop whatever plays, as F7 does.
            const bool stop_key = key == KEY_ESCAPE || key == KEY_SPACE;
            ed.command = stop_key ? (something_plays(ed) ? CMD_STOP_MODULE : CMD_NONE) : map_hot_key(ed, key);
        }
        if (by_key || press == Press::left) {
            // Every change a command or click makes becomes one step of the
            // history; Undo and Redo walk it instead.
            history_before(ed);
            const int16_t sheet_before = ed.score.current_sheet;
            Command command = CMD_NONE;
            std::string label;
            if (by_key || menu_bar_hit()) {
                if (!by_key) {
                    int16_t menu = 0, item = 0;
                    menu_choose(menu, item);
                    ed.command = command_of(menu, item);
                }
                command = ed.command;
                label = command_text(ed.command);
                dispatch_command(ed, ed.command);
                if (ed.command == CMD_UNDO || ed.command == CMD_REDO) continue;
            } else {
                int16_t x, y;
                mouse_position(x, y);
                if (rect_hit(STAFF_AREA, x, y)) {
                    drop_hilight();
                    place_note_at_pointer(ed.score, ed.choice);
                    ed.modified = true;
                    label = "Note";
                } else if (rect_hit(PALETTE_AREA, x, y)) {
                    handle_palette_click(ed.score, ed.choice, hilight_selection());
                    label = "Palette";
                }
            }
            // Whatever changed what Save would write marks the score; the
            // file commands set the mark themselves, and a turn of the
            // sheet (rests filled past the end included) is no change.
            if (history_after(ed, label)) {
                if (changes_mark_score(command) && ed.score.current_sheet == sheet_before)
                    ed.modified = true;
                else
                    undo_mark_view_only();
            }
        } else if (press == Press::right) {
            int16_t x, y;
            mouse_position(x, y);
            // Every right drag starts a new hilight (the old one goes
            // first); it changes nothing Save writes.
            if (rect_hit(STAFF_AREA, x, y)) start_hilight();
        }
    }
}

void shut_down(EditorState& ed) {
    // Ended from outside with changes: keep them before the tracks go.
    const bool unchosen_end = end_reason() != EndReason::None;
    std::string recovery;
    if (unchosen_end && ed.modified) recovery = recovery_line(write_recovery_module(ed));
    remove_autosave();  // an orderly end: kept as a recovery module, or not wanted
    midi_stop();  // no key reaches the score from here on
    release_palette();
    release_store(ed.score);
    stop_module();
    playback_to_config(g_playback);
    close_track_swap_files(ed.score);
    // The settings first: nothing below may cost the user them.
    const AppConfig run = g_config;  // write_config moves on to the next run's swap directory
    std::vector<std::string> problems;
    std::string config_problem = write_config();
    if (!config_problem.empty()) problems.push_back(config_problem);
    for (const std::string& p : delete_swap_files(run)) problems.push_back(p);
    if (ed.quit_requested)
        for (const std::string& p : problems) message_box(p);
    graphics_close();
    platform_close();
    print_exit_text();
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    std::fflush(stderr);
    if (!recovery.empty()) std::printf("%s\n", recovery.c_str());
    std::fflush(stdout);
}

int run_editor(const std::string& open_path, const std::string& notice) {
    auto ed = std::make_unique<EditorState>();
    try {
        start_up(*ed);  // its last wait, the title picture, may be ended too
        if (!notice.empty()) message_box(notice);
        if (is_notation_file_name(open_path))
            import_score_file(*ed, open_path);
        else if (!open_path.empty())
            open_module_file(*ed, open_path);
        main_loop(*ed);
    } catch (const EndRequested&) {
        // A signal or a lost display: the same orderly end, no question.
    }
    set_running_editor(nullptr);
    shut_down(*ed);
    return 0;
}
