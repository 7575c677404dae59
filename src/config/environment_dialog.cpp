/*
 * Builds and runs the Environment dialog: five text fields filled from the record (the next
 * start's swap directory, the module and sample directories, the two masks), then Done and Cancel.
 * Drawing happens inside one block with the pointer hidden, and run_fields then reads presses
 * until Done or Cancel decides. On Done the five field texts go to apply_environment, which writes
 * them into `cfg`. Only a changed swap directory brings up the reload message. Cancel leaves `cfg`
 * as it was.
 */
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
    // The error_code form does not throw. When either path is missing it reports false, and the
    // textual comparison below decides instead.
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return without_trailing_separator(a) == without_trailing_separator(b);
}

// Runs the dialog's presses until Done (true) or Cancel (false). A press
// that ends the editing of one field may land on another field or on a
// button, and acts there at once. Esc is Cancel, also while typing; Enter
// away from a field is Done.
bool run_fields(Dialog& dialog) {
    for (;;) {
        const DialogInput in = dialog.next(BUTTON_EITHER);
        if (in.input == DIALOG_TYPED) {
            if (in.exit == FieldExit::Escape) return false;
            // Enter only ends the editing of that field and does not close the dialog. Any other
            // field exit is handed back so the press can act where it landed.
            if (in.exit != FieldExit::Enter) dialog.carry(in);
            continue;
        }
        // Enter and Esc are mapped to a button, and only button 1 counts as Done.
        if (in.input == DIALOG_ENTER || in.input == DIALOG_ESCAPE) return dialog_key_button(in.input) == DIALOG_BUTTON_1;
        const int16_t b = dialog_pressed_button(in.input);
        if (b == DIALOG_BUTTON_1) return true;
        // A press on neither button is ignored and the loop waits for the next one.
        if (b == DIALOG_BUTTON_2) return false;
    }
}

}  // namespace

bool apply_environment(AppConfig& cfg, const EnvironmentTexts& t) {
    bool message = false;
    // A swap directory that does not exist is ignored, and next_swap_dir keeps its old value.
    if (directory_exists(t.swap_dir)) {
        // This compares against the configured shared directory, not any private one standing in
        // this run, so retyping the configured name clears a pending change.
        const std::string in_effect = configured_swap_dir(cfg);
        if (same_directory(t.swap_dir, in_effect)) {
            // Typing the directory in effect again undoes an earlier change.
            set_config_text(cfg.next_swap_dir, in_effect);
        } else {
            set_config_text(cfg.next_swap_dir, without_trailing_separator(t.swap_dir));
            message = true;
        }
    }
    // Non-existent module or sample folders are dropped in the same way. set_config_text cuts what
    // is kept at 255 characters.
    if (directory_exists(t.module_dir)) set_config_text(cfg.module_dir, without_trailing_separator(t.module_dir));
    if (directory_exists(t.sample_dir)) set_config_text(cfg.sample_dir, without_trailing_separator(t.sample_dir));
    // Masks are stored as typed, even when empty, with no check.
    set_config_text(cfg.module_ext, t.module_ext);
    set_config_text(cfg.sample_ext, t.sample_ext);
    return message;
}

void environment_dialog(AppConfig& cfg) {
    Dialog dialog(DialogEnd::drop_clicks);
    // The swap field shows next_swap_dir, so reopening the dialog shows a change still waiting for
    // the next start.
    const std::string initial[FIELD_COUNT] = {config_text(cfg.next_swap_dir), config_text(cfg.module_dir),
                                              config_text(cfg.sample_dir), config_text(cfg.module_ext),
                                              config_text(cfg.sample_ext)};
    TextField* fields[FIELD_COUNT]{};
    for (int i = 0; i < FIELD_COUNT; ++i)
        fields[i] = &dialog.field(FIELD_X, int16_t(FIELD_TOP + ROW_PITCH * i), FIELD_WIDTH, initial[i]);
    dialog.button(DIALOG_BUTTON_1, ENV_DONE, "Done");
    dialog.button(DIALOG_BUTTON_2, ENV_CANCEL, "Cancel");

    {
        // The pointer stays hidden only for this block, which ends before presses are read.
        const HiddenPointer hidden;
        dialog.open(ENV_WINDOW);
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
        dialog_label(TITLE_X, TITLE_Y, "Environment Variables", TITLE_SIZE);
        for (int i = 0; i < FIELD_COUNT; ++i) {
            dialog_label(LABEL_X, int16_t(LABEL_TOP + ROW_PITCH * i), LABELS[i], DIALOG_TEXT_SIZE, BLACK);
            draw_text_field(*fields[i]);
        }
    }

    if (run_fields(dialog)) {
        const EnvironmentTexts texts{fields[0]->text, fields[1]->text, fields[2]->text, fields[3]->text,
                                     fields[4]->text};
        if (apply_environment(cfg, texts)) message_box(NEW_SWAP_DIR_MESSAGE);
    }
}
