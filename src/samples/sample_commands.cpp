// The sample list and the Set Current, Load, Save and Remove commands.
#include "samples/sample_commands.h"

#include <cstdio>
#include <filesystem>
#include <vector>
#include <system_error>

#include "config/config.h"
#include "config/file_targets.h"
#include "editing/hilight.h"
#include "platform/files.h"
#include "samples/sample_bank.h"
#include "samples/sample_formats.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/fileselect.h"
#include "ui/graphics.h"
#include "ui/listbox.h"
#include "ui/mouse.h"
#include "platform/utf8_text.h"

namespace {

// The list's id, passed to every list_ call here.
constexpr int16_t LIST = 1;
constexpr Rect LIST_BOX{225, 145, 425, 335};
constexpr Rect SELECT_BUTTON{225, 337, 323, 353};
constexpr Rect CANCEL_BUTTON{326, 337, 425, 353};
constexpr Rect SAMPLE_WINDOW{220, 125, 430, 355};
constexpr int16_t TITLE_X = 320, TITLE_Y = 135;
constexpr int16_t TITLE_SIZE = 5;
constexpr uint8_t LIST_COLOUR = WHITE;
constexpr uint8_t LIST_ENTRY_WIDTH = 21;
constexpr int16_t SELECT = DIALOG_BUTTON_1;
constexpr int16_t CANCEL = DIALOG_BUTTON_2;

void draw_sample_list(Dialog& dialog, const std::string& title) {
    // The HiddenPointer is held until the function returns, covering all the drawing.
    const HiddenPointer hidden;
    dialog.open(SAMPLE_WINDOW);
    set_text_style(DIALOG_FONT, HORIZ_DIR, TITLE_SIZE);
    set_text_justify(CENTER_TEXT, VCENTER_TEXT);
    set_colour(DIALOG_TEXT_COLOUR);
    out_text_xy(TITLE_X, TITLE_Y, title);
    list_draw(LIST);
    button_draw(SELECT);
    button_draw(CANCEL);
}

// The directory the command started in is put back whatever the file
// selector did.
struct KeepDirectory {
    std::filesystem::path saved = std::filesystem::current_path();
    ~KeepDirectory() {
        // The error_code overload does not throw, so a directory that cannot be restored leaves
        // the current one as it is.
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
};

// Whether the swap file can be read and the scratch file created, as Save
// asks before it writes anything.
bool swap_files_open() {
    FILE* swap = std::fopen(swap_file_path(SAMPLE_SWAP_FILE).c_str(), "rb");
    if (!swap) return false;
    std::fclose(swap);
    // Opening for writing creates the scratch file or empties it, and the file is left closed.
    FILE* scratch = std::fopen(swap_file_path(SAMPLE_SCRATCH_FILE).c_str(), "wb");
    if (!scratch) return false;
    std::fclose(scratch);
    return true;
}

bool save_as_wav(const SongRecord& song, int k, const std::string& path) {
    std::vector<int8_t> bytes;
    // The whole sample is read into memory and then written as a WAV file; if either step fails
    // the result is false.
    return read_sample_bytes(song, k, bytes) && write_wav_sample(path, bytes);
}

}  // namespace

std::string sample_list_entry(int i, const SongRecord& song) {
    std::string number = std::to_string(i);
    // Single digits get an extra space so the names line up: sample 5 gives "5  name" and sample
    // 12 gives "12 name".
    if (number.size() == 1) number += ' ';
    return number + ' ' + ascii_shown(song.samples[i].name);  // never a blank for a letter the font lacks
}

int16_t select_sample(const std::string& title, const SongRecord& song) {
    Dialog dialog;
    mouse_flush();
    list_create(LIST, LIST_BOX.x1, LIST_BOX.y1, LIST_BOX.x2, LIST_BOX.y2, SCORE_SAMPLES, DIALOG_FONT,
                DIALOG_TEXT_SIZE, LIST_COLOUR, LIST_ENTRY_WIDTH);
    for (int i = 1; i <= SCORE_SAMPLES; ++i) list_set_entry(LIST, int16_t(i), sample_list_entry(i, song));
    dialog.button(SELECT, SELECT_BUTTON, "Select");
    dialog.button(CANCEL, CANCEL_BUTTON, "Cancel");
    draw_sample_list(dialog, title);

    // Stays -1 until a choice is made: 1..SCORE_SAMPLES for a sample, 0 for Cancel.
    int16_t result = -1;
    while (result < 0) {
        // Enter is Select, Esc Cancel.
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        // list_selected counts from 0, samples from 1.
        if (input == DIALOG_ENTER) result = int16_t(list_selected(LIST) + 1);
        if (input == DIALOG_ESCAPE) result = 0;
        if (result >= 0) break;
        int16_t px, py;
        mouse_position(px, py);
        // While the pointer is over the list, presses go to the list only; the buttons are checked
        // only when the pointer is elsewhere.
        if (list_at(px, py)) {
            // One click picks a sample, a double click chooses it.
            if (list_take_press(LIST) == ListPress::DoubleClicked) result = int16_t(list_selected(LIST) + 1);
            continue;
        }
        const int16_t b = dialog_pressed_button();
        if (b == SELECT) result = int16_t(list_selected(LIST) + 1);
        if (b == CANCEL) result = 0;
    }

    // Closed and freed after every way out of the loop.
    dialog.close();
    list_free(LIST);
    return result;
}

void set_current_sample(SongRecord& song, ScoreStore& store, int16_t& current_sample) {
    const int16_t s = select_sample("Current Sample = " + std::to_string(current_sample), song);
    // Cancel (0) keeps the current sample.
    if (s != 0) current_sample = s;
    set_hilight_sample(store, uint8_t(s));
}

bool load_sample(SongRecord& song) {
    // The directory is restored on every return, after the file selector may have changed it.
    const KeepDirectory keep_dir;
    const int16_t k = select_sample("Load Sample", song);
    if (k == 0) return false;
    const std::string path = choose_file_to_read(FileKind::samples, config_text(g_config.sample_ext), "-=Select Sample=-");
    // If no file was chosen, or the path does not exist, the command ends with no message.
    if (path.empty() || !file_exists(path)) return false;
    SampleLoad load;
    if (!replace_sample_data(song, k, path, load)) {
        // A sound file without frames has its own message; any other failure is reported as a swap
        // file error.
        message_box(load.no_sound ? SAMPLE_NO_SOUND_MESSAGE : SAMPLE_SWAP_ERROR_MESSAGE);
        return false;
    }
    // A cut sample is still loaded; the message only tells the user.
    if (load.cut) message_box(SAMPLE_CUT_MESSAGE);
    return true;
}

void save_sample(const SongRecord& song) {
    const KeepDirectory keep_dir;
    const int16_t k = select_sample("Save Sample", song);
    if (k == 0) return;
    WriteTarget target;
    target.kind = FileKind::samples;
    target.pattern = config_text(g_config.sample_ext);
    target.title = "-=Save Sample=-";
    const std::string path = choose_file_to_write(target);
    // Save checks the swap and scratch files before writing anything; if the check fails, it
    // returns with no message.
    if (path.empty() || !swap_files_open()) return;
    // A path that wants_wav accepts gets a WAV file; any other path gets the sample's bare bytes.
    if (!(wants_wav(path) ? save_as_wav(song, k, path) : extract_sample_data(song, k, path)))
        message_box(SAMPLE_SAVE_ERROR_MESSAGE);
}

bool remove_sample(SongRecord& song) {
    const int16_t k = select_sample("Remove Sample", song);
    if (k == 0) return false;
    // True tells the caller the song changed; Cancel gives false with no message.
    if (remove_sample_data(song, k)) return true;
    message_box(SAMPLE_SWAP_ERROR_MESSAGE);
    return false;
}
