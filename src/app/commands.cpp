/*
 * Turns menu positions and hot keys into commands, and builds the menu bar's item and key texts,
 * all from two constant tables. COMMAND_TABLE is the single list of menu items: command_of checks
 * a computed value against it, and the two menu text builders walk it in the same order, so the
 * nth item text and the nth key text belong to the same command. HOT_KEY_TABLE feeds both the key
 * lookup and the key names shown beside menu items.
 */
#include "app/commands.h"

#include "ui/input_driver.h"

const char* const MENU_TITLES = "File;Edit;Sound;Sample;Song";

// Table order is menu order: menu_item_texts and menu_item_keys_texts list items as they appear
// here, and an entry missing from this table makes command_of give CMD_NONE for its position.
const CommandEntry COMMAND_TABLE[] = {
    {CMD_LOAD, "Load"},
    {CMD_NEW, "New"},
    {CMD_SAVE, "Save"},
    {CMD_FILE_SETTINGS, "File Settings"},
    {CMD_ENVIRONMENT, "Environment"},
    {CMD_HOT_KEYS, "Hot Keys"},
    {CMD_ABOUT, "About"},
    {CMD_QUIT, "Quit"},
    {CMD_DISPLAY_MEMORY, "Display Memory"},
    {CMD_EXPORT, "Export..."},
    {CMD_IMPORT, "Import..."},
    {CMD_CUT, "Cut"},
    {CMD_COPY, "Copy"},
    {CMD_PASTE, "Paste"},
    {CMD_CLEAR, "Clear"},
    {CMD_TRANSPOSE, "Transpose"},
    {CMD_KEY_SIGNATURE, "Key Signature"},
    {CMD_GOTO_PAGE, "Goto Page"},
    {CMD_UNDO, "Undo"},
    {CMD_REDO, "Redo"},
    {CMD_PLAY_MODULE, "Play Current Module"},
    {CMD_PLAY_DISK_MODULE, "Play Disk Module"},
    {CMD_PLAY_PATTERN, "Play Pattern"},
    {CMD_PLAY_TRACK, "Play Track"},
    {CMD_PLAY_HILIGHTED, "Play HiLighted"},
    {CMD_PLAYBACK_SETTINGS, "Playback Settings"},
    {CMD_STOP_MODULE, "Stop Module"},
    {CMD_MIDI_INPUT, "MIDI Input..."},
    {CMD_MIDI_STEP_ENTRY, "MIDI Step Entry"},
    {CMD_SET_CURRENT_SAMPLE, "Set Current"},
    {CMD_LOAD_SAMPLE, "Load Sample"},
    {CMD_SAVE_SAMPLE, "Save Sample"},
    {CMD_EDIT_SAMPLE, "Edit Sample"},
    {CMD_REMOVE_SAMPLE, "Remove Sample"},
    {CMD_PLAY_SAMPLE, "Play Sample"},
    {CMD_SONG_NAME, "Song Name"},
};
const int COMMAND_COUNT = int(sizeof COMMAND_TABLE / sizeof COMMAND_TABLE[0]);

Command command_of(int16_t menu, int16_t item) {
    // Zero or negative positions would compute a value that may coincide with a real command, so
    // they are refused before the lookup.
    if (menu <= 0 || item <= 0) return CMD_NONE;
    // Menu 2, item 3 gives 203, CMD_PASTE; menu 2, item 10 gives 210, which no entry holds, so the
    // loop below finds nothing.
    const int value = menu * COMMAND_MENU_STRIDE + item;
    for (const CommandEntry& e : COMMAND_TABLE)
        if (e.command == value) return e.command;
    return CMD_NONE;
}

const char* command_text(Command c) {
    for (const CommandEntry& e : COMMAND_TABLE)
        if (e.command == c) return e.text;
    return "";
}

std::string menu_item_texts(int16_t menu) {
    std::string texts;
    for (const CommandEntry& e : COMMAND_TABLE) {
        if (command_menu(e.command) != menu) continue;
        if (!texts.empty()) texts += ';';
        texts += e.text;
    }
    return texts;
}

std::string menu_item_keys_texts(int16_t menu) {
    std::string texts;
    // A separate flag instead of checking `texts.empty()`: a command with no key adds "", and the
    // separator must still follow it so the positions line up with menu_item_texts.
    bool first = true;
    for (const CommandEntry& e : COMMAND_TABLE) {
        if (command_menu(e.command) != menu) continue;
        if (!first) texts += ';';
        first = false;
        texts += command_keys_text(e.command);
    }
    return texts;
}

// Order matters twice: hot_key_command returns the first match, and command_keys_text names a
// command's keys in this order, so CMD_LOAD shows as "L Ctrl+O".
const HotKey HOT_KEY_TABLE[] = {
    {'L', 0, CMD_LOAD},
    {'N', 0, CMD_NEW},
    {'S', 0, CMD_SAVE},
    {'V', 0, CMD_CUT},
    {'C', 0, CMD_COPY},
    {'P', 0, CMD_PASTE},
    {'X', 0, CMD_CLEAR},
    {KEY_BACKSPACE, 0, CMD_CLEAR},
    {'A', 0, CMD_SET_CURRENT_SAMPLE},
    {KEY_CTRL_Z, 0, CMD_UNDO},
    {KEY_CTRL_Y, 0, CMD_REDO},
    // The desktop's own keys, beside the letters above.
    {KEY_CTRL_O, 0, CMD_LOAD},
    {KEY_CTRL_N, 0, CMD_NEW},
    {KEY_CTRL_S, 0, CMD_SAVE},
    {KEY_CTRL_Q, 0, CMD_QUIT},
    {KEY_CTRL_E, 0, CMD_EXPORT},
    {KEY_CTRL_X, 0, CMD_CUT},
    {KEY_CTRL_C, 0, CMD_COPY},
    {KEY_CTRL_V, 0, CMD_PASTE},
    {0, SCAN_F1, CMD_PLAY_MODULE},
    {0, SCAN_F2, CMD_PLAY_DISK_MODULE},
    {0, SCAN_F3, CMD_PLAY_PATTERN},
    {0, SCAN_F4, CMD_PLAY_TRACK},
    {0, SCAN_F5, CMD_PLAY_HILIGHTED},
    {0, SCAN_F6, CMD_PLAY_SAMPLE},
    {0, SCAN_F7, CMD_STOP_MODULE},
    {0, SCAN_F8, CMD_MIDI_STEP_ENTRY},
    {0, SCAN_DELETE, CMD_CLEAR},
};
const int HOT_KEY_COUNT = int(sizeof HOT_KEY_TABLE / sizeof HOT_KEY_TABLE[0]);

std::string hot_key_name(const HotKey& k) {
    if (k.first == 0) {
        // Numbered from SCAN_F1, so SCAN_F1 gives "F1"; a scan code that is neither F1..F10 nor
        // Delete gets "".
        if (k.second >= SCAN_F1 && k.second <= SCAN_F10) return "F" + std::to_string(k.second - SCAN_F1 + 1);
        if (k.second == SCAN_DELETE) return "Del";
        return "";
    }
    if (k.first == KEY_BACKSPACE) return "Bksp";
    if (k.first >= KEY_CTRL_A && k.first <= KEY_CTRL_Z) return std::string("Ctrl+") + ctrl_letter(k.first);
    return std::string(1, static_cast<char>(k.first));
}

std::string command_keys_text(Command c) {
    std::string text;
    for (const HotKey& k : HOT_KEY_TABLE) {
        if (k.command != c) continue;
        if (!text.empty()) text += ' ';
        text += hot_key_name(k);
    }
    return text;
}

Command hot_key_command(uint8_t first, uint8_t second) {
    for (const HotKey& k : HOT_KEY_TABLE)
        if (k.first == first && (first != 0 || k.second == second)) return k.command;
    return CMD_NONE;
}
