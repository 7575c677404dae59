#include "app/export_command.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "app/command_line.h"
#include "app/drum_dialog.h"
#include "app/editor.h"
#include "app/messages.h"
#include "config/config.h"
#include "config/file_targets.h"
#include "module/export.h"
#include "module/midi_export.h"
#include "module/musicxml.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "playback/playback.h"
#include "playback/render.h"
#include "samples/sample_bank.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/fileselect.h"
#include "ui/mouse.h"

namespace {

constexpr const char* EXPORT_MASK = "*.*";
constexpr const char* PROGRESS_TITLE = "Rendering...";
constexpr Rect PROGRESS_BAR = {215, 220, 425, 235};
constexpr int16_t PROGRESS_TITLE_X = 215, PROGRESS_TITLE_Y = 197;
constexpr int16_t PROGRESS_EMPTY = WHITE, PROGRESS_DONE = BLUE, PROGRESS_FRAME = BLACK;
// Input is looked at this often while rendering: a look may wait a few
// milliseconds for an event, and a step renders 50 ms of sound in far less.
constexpr uint32_t CANCEL_POLL_MS = 30;

struct ProgressWindow {
    std::optional<Dialog> dialog;  // while it is on the screen
    int16_t filled = -1;  // pixels of the bar drawn filled
    bool open() const { return dialog.has_value(); }
};

void progress_open(ProgressWindow& w) {
    Dialog& dialog = w.dialog.emplace();
    const HiddenPointer hidden;
    dialog.open(RENDER_PROGRESS_WINDOW);
    dialog.button(DIALOG_BUTTON_1, RENDER_CANCEL_BUTTON, "Cancel");
    button_draw(DIALOG_BUTTON_1);
    dialog_label(PROGRESS_TITLE_X, PROGRESS_TITLE_Y, PROGRESS_TITLE);
    set_fill_style(SOLID_FILL, PROGRESS_EMPTY);
    bar(PROGRESS_BAR.x1, PROGRESS_BAR.y1, PROGRESS_BAR.x2, PROGRESS_BAR.y2);
    set_colour(PROGRESS_FRAME);
    rectangle(PROGRESS_BAR.x1, PROGRESS_BAR.y1, PROGRESS_BAR.x2, PROGRESS_BAR.y2);
}

void progress_show(ProgressWindow& w, double fraction) {
    const int16_t inner = int16_t(PROGRESS_BAR.x2 - PROGRESS_BAR.x1 - 1);
    const int16_t filled = int16_t(std::clamp(fraction, 0.0, 1.0) * inner);
    if (filled <= w.filled) return;
    const HiddenPointer hidden;
    set_fill_style(SOLID_FILL, PROGRESS_DONE);
    bar(PROGRESS_BAR.x1 + 1, PROGRESS_BAR.y1 + 1, PROGRESS_BAR.x1 + filled, PROGRESS_BAR.y2 - 1);
    w.filled = filled;
}

void progress_close(ProgressWindow& w) { w.dialog.reset(); }

// A press on Cancel of an open window.
bool cancel_pressed(const ProgressWindow& w) {
    if (!w.open() || !mouse_pressed(BUTTON_LEFT)) return false;
    return dialog_pressed_button() == DIALOG_BUTTON_1;
}

// "Error Writing Export File" and why, when the system said.
std::string export_failed_text(int error) {
    if (error == 0) return EXPORT_FAILED_MESSAGE;
    return std::string(EXPORT_FAILED_MESSAGE) + ": " + file_error_text(error);
}

// Renders the module just written to `out`, with the progress window once it takes
// longer than half a second. False when cancelled or failed; no file then.
bool render_with_progress(const WrittenModule& module, const std::string& out) {
    RenderJob job;
    if (!render_begin(job, module, out, g_playback.track_volume)) {
        message_box(export_failed_text(job.out.read_only ? EACCES : job.out.error));
        return false;
    }
    const uint32_t start = platform_ticks();
    uint32_t last_poll = start;
    ProgressWindow window;
    const KeepTextSettings keep_text;
    try {
        while (render_step(job)) {
            platform_pump(false);  // the window stays alive between looks
            const uint32_t now = platform_ticks();
            if (now - last_poll < CANCEL_POLL_MS) continue;
            last_poll = now;
            if (!window.open() && now - start >= RENDER_PROGRESS_AFTER_MS) progress_open(window);
            if (window.open()) progress_show(window, render_progress(job));
            if (cancel_pressed(window)) {
                render_cancel(job);
                progress_close(window);
                mouse_flush();
                return false;
            }
        }
    } catch (...) {
        render_cancel(job);  // an end from outside leaves no half file either
        throw;
    }
    const bool written = render_finish(job);
    progress_close(window);
    mouse_flush();
    if (!written) message_box(export_failed_text(job.out.error));
    else if (job.cut) message_box(RENDER_CUT_MESSAGE);
    return written;
}

}  // namespace

bool export_score_to(EditorState& ed, const std::string& path, const DrumMarks& drums, EffectMode effects) {
    switch (export_kind_for(path)) {
        case ExportFormat::musicxml: {
            int error = 0;
            if (export_musicxml(path, ed.score, ed.song, heard_brightness(ed.song), &error, drums, effects)) return true;
            message_box(export_failed_text(error));
            return false;
        }
        case ExportFormat::midi:
            if (export_midi(path, ed.score, ed.song, heard_brightness(ed.song), drums, effects)) return true;
            message_box(EXPORT_FAILED_MESSAGE);
            return false;
        case ExportFormat::wav:
        case ExportFormat::flac: {
            // What Play Current Module would play, rendered once.
            WrittenModule module;
            if (!show_outcome(export_whole_score(temp_module_path(), ed.song, ed.score, &module))) return false;
            return render_with_progress(module, path);
        }
        case ExportFormat::mod:  // Save writes modules
        case ExportFormat::none: break;
    }
    message_box(EXPORT_CHOICES_MESSAGE);
    return false;
}

void export_command(EditorState& ed) {
    WriteTarget target;
    target.kind = FileKind::exports;
    target.pattern = EXPORT_MASK;
    target.title = EXPORT_TITLE;
    const std::string path = choose_file_to_write(target);
    if (path.empty()) return;
    // A score (not a render) asks which samples are drums.
    DrumMarks drums{};
    EffectMode effects = EffectMode::reading;
    const ExportFormat kind = export_kind_for(path);
    if ((kind == ExportFormat::musicxml || kind == ExportFormat::midi) &&
        !export_drums_dialog(ed.score, ed.song, drums, effects))
        return;
    export_score_to(ed, path, drums, effects);
}
