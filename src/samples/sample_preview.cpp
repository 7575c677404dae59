// Play Sample: the player only plays module files, so the preview wraps the
// sample in a one-pattern module whose first row strikes it on all four
// channels, and HIGHER and LOWER patch that row in the written file.
#include "samples/sample_preview.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "config/config.h"
#include "module/mod_write.h"
#include "playback/playback.h"
#include "playback/player.h"
#include "samples/sample_bank.h"
#include "samples/sample_commands.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/mouse.h"
#include "platform/utf8_text.h"

namespace {

constexpr const char* PREVIEW_WRITE_MESSAGE = "Error Writing Preview Module";

constexpr uint16_t FIRST_PERIOD = 428;  // the first sound, whatever the table holds
constexpr int16_t FIRST_PITCH_INDEX = 25;

// Wider and taller than the buttons need: above them the sample's name and
// the pitch it plays, centred, for names of up to 22 characters.
constexpr Rect PREVIEW_WINDOW{210, 168, 430, 280};
constexpr int16_t INFO_CENTRE_X = 320;
constexpr int16_t NAME_Y = 174, PITCH_Y = 189;
constexpr int16_t INFO_LINE_HEIGHT = 13;
constexpr Rect DONE_BUTTON{272, 260, 318, 278};
constexpr Rect PLAY_BUTTON{322, 260, 368, 278};
constexpr Rect HIGHER_BUTTON{282, 210, 358, 230};
constexpr Rect LOWER_BUTTON{282, 235, 358, 255};
constexpr int16_t DONE = 1, PLAY = 2, HIGHER = 3, LOWER = 4;

constexpr const char* PITCH_NAMES[SEMITONES] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Period-table index 37 is middle C (C4), as the staves draw it.
constexpr int FIRST_OCTAVE = 1;

// "Pitch C3 (period 428)": the note as the staves name it and the period
// the player is given.
std::string pitch_text(int16_t index, uint16_t period) {
    const int i = index - 1;
    return "Pitch " + std::string(PITCH_NAMES[i % SEMITONES]) + std::to_string(i / SEMITONES + FIRST_OCTAVE) +
           " (period " + std::to_string(period) + ")";
}

std::string sample_text(const SongRecord& song, int k) {
    const std::string name = ascii_shown(song.samples[k].name);
    return "Sample " + std::to_string(k) + (name.empty() ? "" : ": " + name);
}

// One centred line of the window, the line drawn over first.
void draw_info_line(int16_t y, const std::string& text) {
    const KeepTextSettings keep;
    mouse_hide();
    set_fill_style(SOLID_FILL, DIALOG_FILL);
    bar(PREVIEW_WINDOW.x1 + 1, y, PREVIEW_WINDOW.x2 - 1, y + INFO_LINE_HEIGHT - 1);
    set_text_style(DIALOG_FONT, HORIZ_DIR, DIALOG_TEXT_SIZE);
    set_text_justify(CENTER_TEXT, TOP_TEXT);
    set_colour(BLACK);
    out_text_xy(INFO_CENTRE_X, y, text);
    mouse_show();
}

// The module around sample k: pattern 0 with period 428 and sample 1 on
// the four channels of its first row, the sample's bytes after it.
bool write_preview_module(const SongRecord& song, int k, const std::string& data_path,
                          const std::string& module_path, const std::vector<uint16_t>& periods,
                          WrittenModule* written = nullptr) {
    auto preview = std::make_unique<SongRecord>();
    init_song(*preview);
    preview->patterns[0] = std::make_unique<PatternBlock>();
    size_t c = 0;
    for (NoteRecord& cell : preview->patterns[0]->cells[0]) {
        if (c >= periods.size()) break;
        cell.period = periods[c++];
        cell.sample = 1;
    }
    preview->sample_data_file = data_path;
    preview->samples[1] = song.samples[k];
    preview->song_length = 1;
    const bool ok = write_module(module_path, *preview, written);
    clear_song(*preview);
    return ok;
}

// Rewrites the first row of the written module for a new period.
bool patch_first_row(const std::string& module_path, int16_t period) {
    // Sample 1 in every channel at the new period: pattern 0's first row,
    // right after the header.
    uint8_t row[MOD_CHANNELS * MOD_CELL_BYTES];
    for (int c = 0; c < MOD_CHANNELS; ++c) encode_cell(NoteRecord{uint16_t(period), 0, 1, 0}, row + c * MOD_CELL_BYTES);
    FILE* f = std::fopen(module_path.c_str(), "r+b");
    if (!f) return false;
    bool ok = std::fseek(f, long(MOD_HEADER_BYTES), SEEK_SET) == 0 && std::fwrite(row, 1, sizeof row, f) == sizeof row;
    return std::fclose(f) == 0 && ok;
}

void open_preview_window(Dialog& dialog) {
    dialog.button(DONE, DONE_BUTTON, "Done");
    dialog.button(PLAY, PLAY_BUTTON, "Play");
    dialog.button(HIGHER, HIGHER_BUTTON, "HIGHER");
    dialog.button(LOWER, LOWER_BUTTON, "LOWER");
    const HiddenPointer hidden;
    dialog.open(PREVIEW_WINDOW);
    for (int16_t b = DONE; b <= LOWER; ++b) button_draw(b);
}

}  // namespace

void preview_sample(const SongRecord& song) {
    const int16_t k = select_sample("Play Sample", song);
    if (k == 0) return;
    const std::string data_path = swap_file_path(PLAY_SAMPLE_FILE);
    const std::string module_path = swap_file_path(PREVIEW_MODULE_FILE);
    std::remove(data_path.c_str());
    std::remove(module_path.c_str());
    // Without a readable swap file there is no data file and the module
    // comes out without sample bytes.
    extract_sample_data(song, k, data_path, ExtractTo::play_file);
    if (!write_preview_module(song, k, data_path, module_path, std::vector<uint16_t>(MOD_CHANNELS, FIRST_PERIOD))) {
        // Nothing to play: no window for it.
        message_box(PREVIEW_WRITE_MESSAGE);
        return;
    }

    Dialog dialog(DialogEnd::drop_clicks);
    open_preview_window(dialog);
    draw_info_line(NAME_Y, sample_text(song, k));
    draw_info_line(PITCH_Y, pitch_text(FIRST_PITCH_INDEX, FIRST_PERIOD));
    play_file(module_path);

    int16_t pitch = FIRST_PITCH_INDEX;
    for (;;) {
        // Enter and Esc close it as Done does.
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        const int16_t b = input == DIALOG_ENTER || input == DIALOG_ESCAPE ? DONE : dialog_pressed_button();
        if (b == DONE) break;
        if (b == PLAY) {
            player_stop();
            play_file(module_path);
        } else if (b == HIGHER || b == LOWER) {
            if (b == HIGHER && pitch < highest_pitch_index()) ++pitch;
            if (b == LOWER && pitch > 1) --pitch;
            // The row is written again even at a limit.
            if (!patch_first_row(module_path, period_table[pitch])) {
                message_box(PREVIEW_WRITE_MESSAGE);
                continue;
            }
            draw_info_line(PITCH_Y, pitch_text(pitch, uint16_t(period_table[pitch])));
            player_stop();
            play_file(module_path);
            mouse_flush();
        }
    }

    player_stop();
    dialog.close();
}

bool sound_sample_pitches(const SongRecord& song, int k, const std::vector<uint16_t>& periods) {
    if (k < 1 || k > SAMPLE_COUNT || periods.empty()) return false;
    const std::string data_path = swap_file_path(PLAY_SAMPLE_FILE);
    const std::string module_path = swap_file_path(PREVIEW_MODULE_FILE);
    std::vector<uint16_t> first_row(periods.begin(), periods.begin() + std::min<size_t>(periods.size(), MOD_CHANNELS));
    extract_sample_data(song, k, data_path, ExtractTo::play_file);
    WrittenModule written;
    if (!write_preview_module(song, k, data_path, module_path, first_row, &written)) return false;
    return play_written_once_quietly(written);
}

void silence_sample_pitches() { player_stop(); }
