// MIDI step entry: the main loop's side of the MIDI input.
#include "app/midi_entry.h"

#include <algorithm>
#include <array>

#include "app/edit_history.h"
#include "editing/hilight.h"
#include "editing/undo.h"
#include "notation/navigation.h"
#include "notation/pointer_entry.h"
#include "notation/sheet.h"
#include "platform/midi_queue.h"
#include "samples/sample_preview.h"
#include "score/note_entry.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "platform/utf8_text.h"
#include "ui/dialog.h"
#include "ui/listbox.h"
#include "ui/mouse.h"
#include "ui/selector.h"

namespace {

constexpr int MIDI_KEYS = 128;
constexpr int VOLUME_COMMAND = 0xC;
constexpr int MAX_VOLUME = 64;
constexpr int MAX_VELOCITY = 127;
constexpr size_t SOUNDING_MOST = MOD_CHANNELS;  // the preview has four channels
constexpr int16_t LAST_CURSOR_CELL = SHEET_UNITS + 1;  // past the sheet's last note

// Where a step's note goes: a track and a cell of the sheet shown.
struct Place {
    int16_t track = 1;
    int16_t cell = 1;
};

// The step being played: its first key's time, its keys, the key whose
// note stands for it and where that note went.
struct Step {
    bool open = false;
    uint32_t start_ticks = 0;
    std::array<bool, MIDI_KEYS> keys{};
    int top_key = -1;
    Place place;
};

struct MidiEntryState {
    MidiSettings settings;
    bool entry_on = true;
    std::array<bool, MIDI_KEYS> held{};
    std::vector<int> sounding;  // keys heard now, oldest first
    bool previewing = false;
    Step step;
    bool chord_told = false;
    std::string note;  // a one-time notice on the status line
};

MidiEntryState g_midi_entry;

Place entry_place() {
    if (hilight_active()) return {int16_t(g_hilight.track), int16_t(g_hilight.left_x / CELL_WIDTH + 1)};
    return {};
}

int16_t cursor_boundary(int16_t cell) { return int16_t(CELL_WIDTH * cell - CELL_X_SHIFT); }

// The cell where the record in `slot` begins on the sheet shown.
int16_t cell_of_slot(ScoreStore& score, int16_t track, int16_t slot) {
    const TrackBuffer& records = track_records(score, track);
    int p = score.sheet_offset[track] + 1;
    for (int i = score.sheet_first[track]; i < slot; ++i) p += value_units(records.slot(i).value_code);
    return int16_t(p);
}

uint16_t period_of_key(int key) {
    bool moved = false;
    return uint16_t(period_table[key_table_index(key, moved)]);
}

// Puts the note of `key` in at `at` and moves the cursor past it, turning
// sheets when it ends beyond the one shown. False when the track had no
// room (the box has said so).
bool enter_note(EditorState& ed, const Place& at, int key, int velocity) {
    ScoreStore& score = ed.score;
    bool moved = false;
    const int index = key_table_index(key, moved);
    const uint16_t spelling = key_spelling(index, 0, int(score.key_sharps) - int(score.key_flats));
    uint16_t effect = with_accidental(ed.choice.effect, spelling);
    if (g_midi_entry.settings.velocity_sets_volume) {
        const int volume = volume_of_velocity(velocity);
        effect = make_effect_word(VOLUME_COMMAND, uint8_t(volume >> EFFECT_DIGIT_HIGH_SHIFT),
                                  uint8_t(volume & EFFECT_NIBBLE), spelling);
    }
    // A key always plays a note: a rest chosen in the palette gives its value.
    const uint8_t value = is_rest(ed.choice.value) ? uint8_t(value_units(ed.choice.value)) : ed.choice.value;
    const int16_t t = at.track;
    const int16_t x = int16_t(column_x(at.cell) - 1);  // before a note that starts on the cell, after one it lies in
    const int16_t start = cell_of_slot(score, t, insertion_slot_at_x(score, t, x));

    drop_hilight();
    const bool placed = insert_at_x(score, t, uint16_t(period_table[index]), value, uint8_t(ed.choice.sample), effect, x);
    redraw_track(score, t);
    int16_t next = placed ? int16_t(start + value_units(value)) : at.cell;
    while (next > SHEET_UNITS && score.current_sheet < LAST_SHEET) {
        next_sheet(score);
        next = int16_t(next - SHEET_UNITS);
    }
    next = std::min(next, LAST_CURSOR_CELL);
    g_hilight.track = uint8_t(t);
    g_hilight.left_x = g_hilight.right_x = cursor_boundary(next);
    show_hilight();
    return placed;
}

// Keys played while something else held the main loop (a command, its
// dialog, the box of a full track) are not entered; a let-go still counts.
void drop_waiting_keys() {
    midi_queue_rearm();  // drained: the next key must wake the wait again
    MidiEvent event;
    while (midi_queue_pop(event))
        if (event.velocity == 0) g_midi_entry.held[event.key] = false;
}

bool step_takes(const Step& step, uint32_t ticks) {
    if (!step.open) return false;
    if (ticks - step.start_ticks <= CHORD_WINDOW_MS) return true;
    for (int k = 0; k < MIDI_KEYS; ++k)
        if (step.keys[size_t(k)] && g_midi_entry.held[size_t(k)]) return true;
    return false;
}

void enter_key(EditorState& ed, const MidiEvent& event) {
    Step& step = g_midi_entry.step;
    // The key just struck is held already: only the step's others count.
    g_midi_entry.held[event.key] = false;
    const bool chord = step_takes(step, event.ticks);
    g_midi_entry.held[event.key] = true;
    if (!chord) {
        g_midi_entry.note.clear();
        step = Step{};
        step.place = entry_place();
        step.start_ticks = event.ticks;
        step.keys[event.key] = true;
        step.top_key = event.key;
        history_before(ed);
        const bool placed = enter_note(ed, step.place, event.key, event.velocity);
        if (history_after(ed, MIDI_HISTORY_LABEL)) ed.modified = true;
        step.open = placed;
        if (!placed) drop_waiting_keys();
        return;
    }
    step.keys[event.key] = true;
    if (!g_midi_entry.chord_told) {
        g_midi_entry.chord_told = true;
        g_midi_entry.note = MIDI_CHORD_TEXT;
    }
    if (event.key <= step.top_key || !can_undo()) return;
    // A higher key: the step's note gives way to it, still one step of Undo.
    drop_hilight();
    undo_step(ed.score, ed.song.song_name);
    redraw_all_tracks(ed.score, BAND_ABOVE);
    g_hilight.track = 0;  // the repaint took the band away
    step.top_key = event.key;
    history_before(ed);
    enter_note(ed, step.place, event.key, event.velocity);
    history_after(ed, MIDI_HISTORY_LABEL);
    ed.modified = true;
}

void sound_keys(const EditorState& ed) {
    auto& m = g_midi_entry;
    if (m.sounding.empty()) {
        if (m.previewing) silence_sample_pitches();
        m.previewing = false;
        return;
    }
    std::vector<uint16_t> periods;
    const size_t first = m.sounding.size() > SOUNDING_MOST ? m.sounding.size() - SOUNDING_MOST : 0;
    for (size_t i = first; i < m.sounding.size(); ++i) periods.push_back(period_of_key(m.sounding[i]));
    m.previewing = sound_sample_pitches(ed.song, ed.choice.sample, periods);
}

void connect_as_chosen() {
    const MidiSettings& s = g_midi_entry.settings;
    if (s.choice == MidiInputChoice::source)
        platform_midi_connect(s.source);
    else if (s.choice == MidiInputChoice::automatic)
        platform_midi_connect(first_keyboard(platform_midi_sources()));
}

}  // namespace

int volume_of_velocity(int velocity) {
    velocity = std::clamp(velocity, 1, MAX_VELOCITY);
    return std::max(1, (velocity * MAX_VOLUME * 2 + MAX_VELOCITY) / (2 * MAX_VELOCITY));
}

std::string first_keyboard(const std::vector<MidiSource>& sources) {
    for (const MidiSource& s : sources)
        if (s.hardware) return s.name;
    return "";
}

void midi_start() {
    g_midi_entry.settings = read_midi_settings();
    midi_queue_reset();
    if (!platform_midi_open()) return;
    connect_as_chosen();
}

void midi_stop() {
    platform_midi_close();
    if (g_midi_entry.previewing) silence_sample_pitches();
    g_midi_entry.previewing = false;
}

bool midi_events_waiting() { return midi_queue_waiting(); }

void midi_take_events(EditorState& ed) {
    auto& m = g_midi_entry;
    midi_queue_rearm();
    bool sound_changed = false;
    MidiEvent event;
    while (midi_queue_pop(event)) {
        const int key = event.key;
        if (event.velocity == 0) {
            m.held[size_t(key)] = false;
            const auto at = std::find(m.sounding.begin(), m.sounding.end(), key);
            if (at != m.sounding.end()) {
                m.sounding.erase(at);
                // The others go on sounding; the last one let go ends it.
                if (m.sounding.empty()) sound_changed = true;
            }
            continue;
        }
        m.held[size_t(key)] = true;
        if (ed.module_playing) continue;  // the song playing keeps the player
        if (std::find(m.sounding.begin(), m.sounding.end(), key) == m.sounding.end()) m.sounding.push_back(key);
        sound_changed = true;
        if (m.entry_on) enter_key(ed, event);
    }
    if (sound_changed && !ed.module_playing) sound_keys(ed);
}

void midi_entry_interrupted() {
    auto& m = g_midi_entry;
    m.step.open = false;
    drop_waiting_keys();
    // What the command did with the player is its own now.
    m.sounding.clear();
    m.previewing = false;
}

void midi_toggle_step_entry() {
    g_midi_entry.entry_on = !g_midi_entry.entry_on;
    g_midi_entry.step.open = false;
}

bool midi_step_entry_on() { return g_midi_entry.entry_on; }

std::string midi_status_text() {
    if (!platform_midi_is_open()) return "";
    if (!g_midi_entry.note.empty()) return g_midi_entry.note;
    return g_midi_entry.entry_on ? MIDI_ENTRY_ON_TEXT : MIDI_ENTRY_OFF_TEXT;
}

const MidiSettings& midi_settings() { return g_midi_entry.settings; }

void midi_entry_reset() {
    midi_stop();
    g_midi_entry = MidiEntryState{};
    midi_queue_reset();
}

// --- Sound → MIDI Input... -------------------------------------------------

namespace {

// A list of the sources (names as long as ALSA makes them), the velocity
// choice under it, OK and Cancel.
constexpr Rect MIDI_WINDOW{90, 130, 550, 340};
constexpr Rect MIDI_LIST{100, 152, 540, 242};
constexpr Rect MIDI_OK{225, 318, 318, 336};
constexpr Rect MIDI_CANCEL{322, 318, 415, 336};
constexpr int16_t MIDI_LIST_SLOT = 1;
constexpr uint8_t MIDI_LIST_COLOUR = WHITE;
constexpr uint8_t MIDI_ENTRY_WIDTH = 80;
constexpr int16_t TITLE_SIZE = 5;
constexpr int16_t TITLE_X = 100, TITLE_Y = 133;
constexpr int16_t REMARK_X = 100, REMARK_Y = 250;
constexpr int16_t VELOCITY_LABEL_X = 100, VELOCITY_X = 180, VELOCITY_Y = 280;
constexpr const char* VELOCITY_CHOICES = "Not Used;Sets Volume (C)";
constexpr int16_t VELOCITY_OFF_CHOICE = 1, VELOCITY_ON_CHOICE = 2;

}  // namespace

void midi_input_dialog() {
    // A MIDI system started since (a JACK server) is taken now.
    if (!platform_midi_is_open() && platform_midi_open()) connect_as_chosen();
    const std::vector<MidiSource> sources = platform_midi_sources();
    const std::string connected = platform_midi_connected();
    int16_t current = 0;  // "None"
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].name == connected) current = int16_t(i + 1);
    MidiSettings& settings = g_midi_entry.settings;

    Dialog dialog;
    mouse_flush();
    list_create(MIDI_LIST_SLOT, MIDI_LIST.x1, MIDI_LIST.y1, MIDI_LIST.x2, MIDI_LIST.y2, int16_t(sources.size() + 1),
                DIALOG_FONT, DIALOG_TEXT_SIZE, MIDI_LIST_COLOUR, MIDI_ENTRY_WIDTH);
    list_set_entry(MIDI_LIST_SLOT, 1, MIDI_NONE_CHOICE);
    for (size_t i = 0; i < sources.size(); ++i)
        list_set_entry(MIDI_LIST_SLOT, int16_t(i + 2), ascii_shown(sources[i].name));
    list_select(MIDI_LIST_SLOT, current);
    dialog.button(DIALOG_BUTTON_1, MIDI_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, MIDI_CANCEL, "Cancel");
    OptionSelector& velocity = dialog.selector(
        VELOCITY_X, VELOCITY_Y, settings.velocity_sets_volume ? VELOCITY_ON_CHOICE : VELOCITY_OFF_CHOICE,
        VELOCITY_CHOICES);
    {
        const HiddenPointer hidden;
        dialog.open(MIDI_WINDOW);
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
        selector_draw(velocity);
        list_draw(MIDI_LIST_SLOT);
        dialog_label(TITLE_X, TITLE_Y, "MIDI Input", TITLE_SIZE);
        dialog_label(VELOCITY_LABEL_X, VELOCITY_Y + 2, "Velocity");
        dialog_label(REMARK_X, REMARK_Y,
                     sources.empty() ? std::string(NO_MIDI_INPUT_MESSAGE)
                                     : "Port " + std::string(MIDI_PORT_NAME) + " on " + platform_midi_system());
    }

    bool ok = false;
    for (;;) {
        // Enter is OK, Esc Cancel; a double click on a source chooses it.
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        if (input == DIALOG_ENTER || input == DIALOG_ESCAPE) {
            ok = input == DIALOG_ENTER;
            break;
        }
        int16_t px, py;
        mouse_position(px, py);
        if (list_at(px, py)) {
            if (list_take_press(MIDI_LIST_SLOT) == ListPress::DoubleClicked) {
                ok = true;
                break;
            }
            continue;
        }
        if (selector_hit(velocity)) {
            selector_pick(velocity);
            selector_draw(velocity);
            continue;
        }
        const int16_t b = dialog_pressed_button();
        if (b == DIALOG_BUTTON_1 || b == DIALOG_BUTTON_2) {
            ok = b == DIALOG_BUTTON_1;
            break;
        }
    }
    const int16_t chosen = list_selected(MIDI_LIST_SLOT);
    dialog.close();
    list_free(MIDI_LIST_SLOT);
    if (!ok) return;

    MidiSettings next = settings;
    next.velocity_sets_volume = velocity.current + 1 == VELOCITY_ON_CHOICE;
    if (chosen <= 0 || size_t(chosen) > sources.size()) {
        next.choice = MidiInputChoice::none;
        next.source.clear();
    } else if (sources[size_t(chosen - 1)].name != connected || settings.choice != MidiInputChoice::automatic) {
        // The keyboard found at the start stays "the first keyboard" until
        // another source is picked.
        next.choice = MidiInputChoice::source;
        next.source = sources[size_t(chosen - 1)].name;
    }
    settings = next;
    if (settings.choice == MidiInputChoice::none)
        platform_midi_connect("");
    else if (settings.choice == MidiInputChoice::source)
        platform_midi_connect(settings.source);
    const std::string problem = write_midi_settings(settings);
    if (!problem.empty()) message_box(problem);
}
