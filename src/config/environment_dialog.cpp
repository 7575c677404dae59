#include "config/environment_dialog.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/textfield.h"

namespace {

constexpr Rect ENV_WINDOW{220, 140, 420, 340};
constexpr Rect ENV_DONE{225, 320, 318, 338};
constexpr Rect ENV_CANCEL{322, 320, 415, 338};
constexpr int16_t TITLE_X = 242, TITLE_Y = 142, TITLE_SIZE = 5;
constexpr int16_t LABEL_X = 230, LABEL_TOP = 160;
constexpr int16_t FIELD_X = 230, FIELD_TOP = 170, FIELD_WIDTH = 180;
constexpr int16_t ROW_PITCH = 25;
constexpr int FIELD_COUNT = 5;
constexpr const char* LABELS[FIELD_COUNT] = {"Swap File Directory", "Module Directory", "Sample Directory",
                                             "Module Extension", "Sample Extension"};

// Two spellings of one directory ("/a/b", "/a/b/", "/a/./b") are the same.
bool same_directory(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return without_trailing_separator(a) == without_trailing_separator(b);
}

// The field under the pointer, or -1.
int field_at_pointer(const TextField (&fields)[FIELD_COUNT]) {
    int16_t x = 0, y = 0;
    mouse_position(x, y);
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (text_field_hit(fields[i], x, y)) return i;
    return -1;
}

// Runs the dialog's presses until Done (true) or Cancel (false). A press
// that ends the editing of one field may land on another field or on a
// button, and acts there at once. Esc is Cancel, also while typing; Enter
// away from a field is Done.
bool run_fields(TextField (&fields)[FIELD_COUNT]) {
    bool carried = false;  // a press the field editor took, of `carried_button`
    int16_t carried_button = BUTTON_LEFT;
    for (;;) {
        const int16_t input = carried ? carried_button : dialog_wait_input(BUTTON_EITHER);
        carried = false;
        if (input == DIALOG_ENTER || input == DIALOG_ESCAPE) return dialog_key_button(input) == DIALOG_BUTTON_1;
        const int f = field_at_pointer(fields);
        if (f >= 0) {
            const FieldExit exit = edit_text_field(fields[f]);
            if (exit == FieldExit::Escape) return false;
            carried = exit != FieldExit::Enter;
            carried_button = exit == FieldExit::RightPressOutside ? BUTTON_RIGHT : BUTTON_LEFT;
            continue;
        }
        const int16_t b = dialog_pressed_button(input);
        if (b == DIALOG_BUTTON_1) return true;
        if (b == DIALOG_BUTTON_2) return false;
    }
}

}  // namespace

bool apply_environment(AppConfig& cfg, const EnvironmentTexts& t) {
    bool message = false;
    if (directory_exists(t.swap_dir)) {
        const std::string in_effect = configured_swap_dir(cfg);
        if (same_directory(t.swap_dir, in_effect)) {
            // Typing the directory in effect again undoes an earlier change.
            set_config_text(cfg.next_swap_dir, in_effect);
        } else {
            set_config_text(cfg.next_swap_dir, without_trailing_separator(t.swap_dir));
            message = true;
        }
    }
    if (directory_exists(t.module_dir)) set_config_text(cfg.module_dir, without_trailing_separator(t.module_dir));
    if (directory_exists(t.sample_dir)) set_config_text(cfg.sample_dir, without_trailing_separator(t.sample_dir));
    set_config_text(cfg.module_ext, t.module_ext);
    set_config_text(cfg.sample_ext, t.sample_ext);
    return message;
}

void environment_dialog(AppConfig& cfg) {
    const KeepTextSettings keep_text;
    const std::string initial[FIELD_COUNT] = {config_text(cfg.next_swap_dir), config_text(cfg.module_dir),
                                              config_text(cfg.sample_dir), config_text(cfg.module_ext),
                                              config_text(cfg.sample_ext)};
    TextField fields[FIELD_COUNT]{};
    for (int i = 0; i < FIELD_COUNT; ++i)
        create_text_field(fields[i], FIELD_X, int16_t(FIELD_TOP + ROW_PITCH * i), DIALOG_FONT, DIALOG_TEXT_SIZE,
                          DIALOG_FIELD_COLOUR, FIELD_WIDTH, initial[i]);
    dialog_button(DIALOG_BUTTON_1, ENV_DONE, "Done");
    dialog_button(DIALOG_BUTTON_2, ENV_CANCEL, "Cancel");

    mouse_hide();
    dialog_open(ENV_WINDOW);
    button_draw(DIALOG_BUTTON_1);
    button_draw(DIALOG_BUTTON_2);
    dialog_label(TITLE_X, TITLE_Y, "Environment Variables", TITLE_SIZE);
    for (int i = 0; i < FIELD_COUNT; ++i) {
        dialog_label(LABEL_X, int16_t(LABEL_TOP + ROW_PITCH * i), LABELS[i], DIALOG_TEXT_SIZE, BLACK);
        draw_text_field(fields[i]);
    }
    mouse_show();

    if (run_fields(fields)) {
        const EnvironmentTexts texts{fields[0].text, fields[1].text, fields[2].text, fields[3].text,
                                     fields[4].text};
        if (apply_environment(cfg, texts)) message_box(NEW_SWAP_DIR_MESSAGE);
    }

    buttons_clear();
    dialog_close();
    mouse_flush();
}
