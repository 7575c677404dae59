#include "app/file_commands.h"

#include <string>

#include "app/editor.h"
#include "app/load_dialogs.h"
#include "app/messages.h"
#include "app/play_cursor.h"
#include "config/config.h"
#include "editing/hilight.h"
#include "editing/undo.h"
#include "module/export.h"
#include "module/import.h"
#include "notation/sheet.h"
#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/fileselect.h"

namespace {
constexpr const char* LOAD_TITLE = "-=Load File=-";
constexpr const char* SAVE_TITLE = "-=Save File=-";
constexpr const char* LOAD_QUESTION = "ARE YOU SURE YOU WANT TO LOAD A NEW MODULE?";
constexpr const char* APP_TITLE = "DavaDez";
constexpr const char* NEW_QUESTION = "ARE YOU SURE YOU WANT TO CREATE A NEW MODULE?";
// The folder Load and Save were last left in, for the rest of the run; a
// module directory changed in Environment starts from that one again.
struct RememberedMask {
    std::string configured;
    std::string mask;
};
RememberedMask g_module_mask;

std::string remembered_module_mask() {
    const std::string configured = module_mask();
    if (g_module_mask.configured != configured) g_module_mask = {configured, configured};
    return g_module_mask.mask;
}

std::string select_module_file(const char* title) {
    std::string final_mask;
    const std::string path = select_file(remembered_module_mask(), title, &final_mask);
    g_module_mask.mask = final_mask;
    return path;
}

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

void load_command(EditorState& ed) {
    const std::string path = select_module_file(LOAD_TITLE);
    if (path.empty()) return;
    open_module_file(ed, path);
}

void open_module_file(EditorState& ed, const std::string& path) {
    ed.file_name = path;
    drop_hilight();
    if (ed.modified && confirm_box(LOAD_QUESTION) != CONFIRM_YES) return;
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
    undo_reset();  // a new score starts a new history
}

void new_command(EditorState& ed) {
    if (ed.modified) {
        if (confirm_box(NEW_QUESTION) != CONFIRM_YES) return;
        drop_hilight();
    }
    play_cursor_stop();
    new_module(ed.song, ed.score);
    repaint_all_staves(ed.score);
    ed.modified = false;
    ed.open_file.clear();
    undo_reset();
}

void save_command(EditorState& ed) {
    ed.file_name = select_module_file(SAVE_TITLE);
    if (ed.file_name.empty()) return;
    // A failed save has shown its message; the score still counts as changed.
    if (show_outcome(save_module(ed.file_name, ed.song, ed.score, sample_colour))) {
        ed.modified = false;
        ed.open_file = ed.file_name;
    }
}

std::string window_title(const EditorState& ed) {
    std::string title = ed.modified ? "*" : "";
    if (!ed.open_file.empty()) title += file_name_of(ed.open_file) + " - ";
    return title + APP_TITLE;
}

void file_settings_command(EditorState& ed) { file_settings_dialog(ed.read_sharps_as, ed.optimize_up_to); }
