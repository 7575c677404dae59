// The editor's commands: one name per (menu, item) of the menu bar, the
// menu texts built from the same table, and the hot keys that reach them.
#pragma once
#include <cstdint>
#include <string>

// The value is menu * 100 + item, so a (menu, item) pair maps straight to it.
enum Command : int16_t {
    CMD_NONE = 0,
    CMD_LOAD = 101, CMD_NEW, CMD_SAVE, CMD_FILE_SETTINGS, CMD_ENVIRONMENT, CMD_HOT_KEYS, CMD_ABOUT, CMD_QUIT,
    CMD_DISPLAY_MEMORY, CMD_EXPORT, CMD_IMPORT,
    CMD_CUT = 201, CMD_COPY, CMD_PASTE, CMD_CLEAR, CMD_TRANSPOSE, CMD_KEY_SIGNATURE, CMD_GOTO_PAGE, CMD_UNDO,
    CMD_REDO,
    CMD_PLAY_MODULE = 301, CMD_PLAY_DISK_MODULE, CMD_PLAY_PATTERN, CMD_PLAY_TRACK, CMD_PLAY_HILIGHTED,
    CMD_PLAYBACK_SETTINGS, CMD_STOP_MODULE, CMD_MIDI_INPUT, CMD_MIDI_STEP_ENTRY,
    CMD_SET_CURRENT_SAMPLE = 401, CMD_LOAD_SAMPLE, CMD_SAVE_SAMPLE, CMD_EDIT_SAMPLE, CMD_REMOVE_SAMPLE,
    CMD_PLAY_SAMPLE,
    CMD_SONG_NAME = 501,
};

constexpr int16_t MENU_COUNT_BAR = 5;
constexpr int16_t COMMAND_MENU_STRIDE = 100;

struct CommandEntry {
    Command command;
    const char* text;  // the menu item's text
};

// Every command in menu order.
extern const CommandEntry COMMAND_TABLE[];
extern const int COMMAND_COUNT;

inline int16_t command_menu(Command c) { return int16_t(c / COMMAND_MENU_STRIDE); }
inline int16_t command_item(Command c) { return int16_t(c % COMMAND_MENU_STRIDE); }
// CMD_NONE for a pair outside the table (menu 0, item 0, or no such item).
Command command_of(int16_t menu, int16_t item);
// The menu item's text; "" for CMD_NONE.
const char* command_text(Command c);

extern const char* const MENU_TITLES;
// "Load;New;..." for menu 1..5, from the table.
std::string menu_item_texts(int16_t menu);
// The items' keys for the same menu, in the same order.
std::string menu_item_keys_texts(int16_t menu);

// A hot key: a plain character, or 0 followed by a scan code.
struct HotKey {
    uint8_t first;
    uint8_t second;  // the scan code when `first` is 0
    Command command;
};
extern const HotKey HOT_KEY_TABLE[];
extern const int HOT_KEY_COUNT;
// The command of a key already folded to upper case; CMD_NONE for none.
Command hot_key_command(uint8_t first, uint8_t second);
// How the key is written on the screen: "L", "Ctrl+S", "F1", "Del".
std::string hot_key_name(const HotKey& k);
// Every key of a command, in table order, blank-separated; "" for none.
std::string command_keys_text(Command c);
