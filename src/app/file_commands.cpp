#include "app/file_commands.h"

#include <string>

#include "app/editor.h"
#include "app/load_dialogs.h"
#include "app/messages.h"
#include "app/play_cursor.h"
#include "app/recovery.h"
#include "app/sound_commands.h"
#include "config/config.h"
#include "config/file_targets.h"
#include "editing/hilight.h"
#include "editing/undo.h"
#include "module/export.h"
#include "module/import.h"
#include "notation/sheet.h"
#include "platform/files.h"
#include "playback/player.h"
#include "ui/boxes.h"
#include "ui/fileselect.h"

namespace {
constexpr const char* LOAD_TITLE = "-=Load File=-";
constexpr const char* SAVE_TITLE = "-=Save File=-";
constexpr const char* APP_TITLE = "DavaDez";
constexpr const char* QUIT_QUESTION = "ARE YOU SURE YOU WANT TO QUIT?";
constexpr const char* UNTITLED_NAME = "Untitled";  // a score not saved yet, in the question
// Load and Save open where the last of them was left, for the rest of the
// run; a module directory changed in Environment starts from that one again.
std::string select_module_file(const char* title) {
    return choose_file_to_read(FileKind::modules, config_text(g_config.module_ext), title);
}

constexpr const char* MODULE_EXTENSION = ".mod";
constexpr const char* FOREIGN_MODULE_NOTICE =
    "This module was not made by DavaDez: saving it unrolls its order list into one pattern after another "
    "and takes sample 31 for the editor's data";
}  // namespace

LoadResult load_and_show(const std::string& path, SongRecord& song, ScoreStore& score, int16_t read_sharps_as,
                         int16_t optimize_up_to) {
    size_t shown = 0;
    const auto show_new = [&shown](const Messages& messages) {
        for (; shown < messages.size(); ++shown) message_box(messages[shown]);
    };
    const LoadOutcome out = load_module(path, song, score, read_sharps_as, optimize_up_to, [&](const Messages& said) {
        show_new(said);
        return sample_31_dialog();
    });
    show_new(out.messages);
    if (out.result != LoadResult::Refused) repaint_all_staves(score);
    return out.result;
}

namespace {

// Writes the score to `path` as Save does; true when the file was written.
bool write_score(EditorState& ed, const std::string& path) {
    ed.file_name = path;
    // Another program's module loses its own layout here: said once.
    if (!ed.told_foreign && is_foreign_module(ed.file_name)) {
        ed.told_foreign = true;
        message_box(FOREIGN_MODULE_NOTICE);
    }
    // A failed save has shown its message; the score still counts as changed.
    if (!show_outcome(save_module(ed.file_name, ed.song, ed.score, ed.score.sample_colour))) return false;
    ed.modified = false;
    ed.open_file = ed.file_name;
    ed.open_stamp = file_stamp(ed.open_file);
    ed.saved_state = undo_state_id();
    remove_autosave();
    return true;
}

// SAVE in the question: the open module again without the selector, unless
// it has no name yet, may not be written or another program changed it
// meanwhile (then Save's selector and its questions).
bool save_before_going_on(EditorState& ed) {
    if (!ed.open_file.empty() && unwritable_target_reason(ed.open_file).empty()) {
        const FileStamp now = file_stamp(ed.open_file);
        if (!now.known || (ed.open_stamp.known && same_contents_stamp(now, ed.open_stamp)))
            return write_score(ed, ed.open_file);
    }
    save_command(ed);
    return !ed.modified;
}

}  // namespace

std::string save_changes_question(const EditorState& ed) {
    return "Save changes to " + (ed.open_file.empty() ? std::string(UNTITLED_NAME) : file_name_of(ed.open_file)) + "?";
}

bool may_replace_score(EditorState& ed) {
    if (!ed.modified) return true;
    switch (choice_box(save_changes_question(ed), {SAVE_ANSWER, DONT_SAVE_ANSWER, CANCEL_ANSWER})) {
        case 1: return save_before_going_on(ed);
        case 2: return true;
        default: return false;
    }
}

void quit_command(EditorState& ed) {
    if (ed.module_playing || player_is_playing()) stop_playing(ed);
    if (ed.modified) {
        if (may_replace_score(ed)) ed.quit_requested = true;
        return;
    }
    if (confirm_box(QUIT_QUESTION) == CONFIRM_YES) ed.quit_requested = true;
}

void load_command(EditorState& ed) {
    const std::string path = select_module_file(LOAD_TITLE);
    if (path.empty()) return;
    open_module_file(ed, path);
}

void open_module_file(EditorState& ed, const std::string& path) {
    ed.file_name = path;
    drop_hilight();
    if (!may_replace_score(ed)) return;
    // A file that fails the check leaves everything as it was, including
    // whether the score counts as changed.
    // The line follows the music of the score being replaced.
    play_cursor_stop();
    const LoadResult result = load_and_show(ed.file_name, ed.song, ed.score, ed.read_sharps_as, ed.optimize_up_to);
    if (result == LoadResult::Refused) return;
    const bool loaded = result == LoadResult::Loaded;
    // A read that failed midway left an empty score in place of the old
    // one: as after New, nothing to save and no history to go back through.
    ed.modified = false;
    ed.open_file = loaded ? ed.file_name : std::string();
    ed.open_stamp = file_stamp(ed.open_file);
    ed.told_foreign = false;
    undo_reset();  // a new score starts a new history
    ed.saved_state = undo_state_id();
}

void new_command(EditorState& ed) {
    if (ed.modified) {
        if (!may_replace_score(ed)) return;
        drop_hilight();
    }
    play_cursor_stop();
    new_module(ed.song, ed.score);
    repaint_all_staves(ed.score);
    ed.modified = false;
    ed.open_file.clear();
    ed.open_stamp = FileStamp{};
    undo_reset();
    ed.saved_state = undo_state_id();
}

void save_command(EditorState& ed) {
    WriteTarget target;
    target.kind = FileKind::modules;
    target.pattern = config_text(g_config.module_ext);
    target.title = SAVE_TITLE;
    target.preset = ed.open_file;
    target.extension = MODULE_EXTENSION;
    target.open_file = ed.open_file;
    target.open_stamp = ed.open_stamp;
    const std::string path = choose_file_to_write(target);
    if (!path.empty()) write_score(ed, path);
}

std::string window_title(const EditorState& ed) {
    std::string title = ed.modified ? "*" : "";
    if (!ed.open_file.empty()) title += file_name_of(ed.open_file) + " - ";
    return title + APP_TITLE;
}

void file_settings_command(EditorState& ed) { file_settings_dialog(ed.read_sharps_as, ed.optimize_up_to); }
