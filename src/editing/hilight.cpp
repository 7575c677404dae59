// The hilight band, the clipboard and the operations on hilighted notes.
#include "editing/hilight.h"

#include <cstring>
#include <utility>

#include "notation/sheet.h"
#include "score/note_entry.h"
#include "score/track_storage.h"
#include "ui/boxes.h"
#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"

// The editor's one selection, shared by every function here: track 0 means no band, and the
// boundaries outlive drop_hilight so that show_hilight can draw the same band again.
Hilight g_hilight;
// copy_hilight fills this from entry 1 and leaves entry 0 zero; the first entry with a zero
// value_code ends the list for clipboard_count.
Clipboard g_clipboard;
HilightSnapshot g_hilight_snapshot;

namespace {

// The lowest index into period_table that a moved note may take; a transpose landing below it
// leaves the note as it was.
constexpr int16_t FIRST_PITCH = 1;

bool valid_track(int track) { return track >= 1 && track <= TRACK_COUNT; }

// The vertical lines from x a to x b on a track's staff, in exclusive-or,
// so drawing a band twice removes it. A band never set was never drawn.
void draw_band(int track, int16_t a, int16_t b) {
    if (!valid_track(track)) return;
    if (a > b) std::swap(a, b);
    // After the swap, either boundary still at NO_BOUNDARY makes a negative, so a band with only
    // one boundary set draws nothing.
    if (a < 0) return;
    const int16_t top = staff_top(track);
    mouse_hide();
    set_line_style(SOLID_LINE, 0, NORM_WIDTH);
    // Exclusive-or is switched back to copy mode below so later drawing is not inverted.
    set_write_mode(XOR_PUT);
    set_colour(WHITE);
    for (int16_t x = a; x <= b; ++x) line(x, top - BAND_TOP_ABOVE, x, top + BAND_BOTTOM_BELOW);
    set_write_mode(COPY_PUT);
    mouse_show();
}

// A release is counted and the button is up. A release left over from an
// earlier right click (one that only dropped a hilight) arrives while the
// button is still held for this drag, and so does not end it.
bool right_button_let_go() { return mouse_released(BUTTON_RIGHT) && !drv_button_down(BUTTON_RIGHT); }

// The one hilighted track; 0 when nothing is hilighted.
int active_track() { return hilight_active() ? g_hilight.track : 0; }

// All-zero value codes make clipboard_count return 0.
void empty_clipboard() { std::memset(&g_clipboard, 0, sizeof g_clipboard); }

// Where Paste inserts: before the record on whose first cell the cursor
// lies, after one that the cursor lies inside, at the end past the track.
int insertion_index(ScoreStore& store, int track) {
    const TrackBuffer& records = track_records(store, track);
    // The 1-based cell the cursor boundary opens, matching the sheet's 1-based units.
    const int a = g_hilight.left_x / CELL_WIDTH + 1;
    const int first = store.sheet_first[track];
    const int end = store.next_index[track];
    // Units up to sheet_offset belong to a record begun on an earlier sheet, so a cursor there
    // inserts before the sheet's first record.
    if (a <= store.sheet_offset[track]) return first < end ? first : end;
    int start = store.sheet_offset[track] + 1;
    for (int i = first; i < end; ++i) {
        const int last = start + value_units(records.slot(i).value_code) - 1;
        // Example: with offset 0 and a first record of 4 units covering units 1..4, a cursor on
        // unit 1 gives index i, on unit 3 gives i + 1.
        if (last >= a) return a == start ? i : i + 1;
        start = last + 1;
    }
    return end;
}

}  // namespace

// Example with 19-pixel cells and a shift of 7: x = 100 gives 19 * 5 - 7 = 88; x = 10 gives -7,
// raised to the first boundary.
int16_t band_boundary(int16_t x) {
    int16_t b = int16_t(CELL_WIDTH * (x / CELL_WIDTH) - CELL_X_SHIFT);
    return b < FIRST_BOUNDARY_X ? FIRST_BOUNDARY_X : b;
}

HilightSelection hilight_selection(ScoreStore& store) {
    HilightSelection sel{0, 0, 0};
    const int t = g_hilight.track;
    if (!valid_track(t)) return sel;
    const TrackBuffer& records = track_records(store, t);
    // Boundaries sit at CELL_WIDTH * k - CELL_X_SHIFT, so adding the shift back gives k; the band
    // from boundary k1 to k2 covers cells k1..k2 - 1, and a zero-width band covers none.
    const int first_cell = (g_hilight.left_x + CELL_X_SHIFT) / CELL_WIDTH;
    const int last_cell = (g_hilight.right_x + CELL_X_SHIFT) / CELL_WIDTH - 1;
    int i = store.sheet_first[t];
    int s = store.sheet_offset[t] + 1;
    while (i < store.next_index[t] && s <= SHEET_UNITS) {
        // A record is taken by where it starts: one begun left of the band is left out even if it
        // runs into it, one begun inside is taken whole.
        if (first_cell <= s && s <= last_cell) {
            if (sel.count == 0) {
                sel.first = int16_t(i);
                sel.first_unit = int16_t(s);
            }
            ++sel.count;
        }
        s += value_units(records.slot(i).value_code);
        ++i;
    }
    return sel;
}

int clipboard_count() {
    // A filled last entry means all 32 are in use; otherwise entries are counted from 1 up to the
    // first empty one.
    if (g_clipboard.entries[CLIPBOARD_ENTRIES].value_code != 0) return CLIPBOARD_ENTRIES;
    int n = 0;
    while (n < CLIPBOARD_ENTRIES && g_clipboard.entries[n + 1].value_code != 0) ++n;
    return n;
}

void reset_hilight() {
    empty_clipboard();
    g_hilight = Hilight{};
}

void start_hilight() {
    int16_t x = 0, y = 0;
    mouse_position(x, y);
    // The old band is erased while its boundaries still describe what is on screen, before they
    // are overwritten.
    drop_hilight();
    g_hilight.left_x = g_hilight.right_x = NO_BOUNDARY;
    // What is drawn now, so each move can exclusive-or the old band away before drawing the new
    // one.
    int16_t shown_left = NO_BOUNDARY, shown_right = NO_BOUNDARY;

    // A press outside every staff's band area sets no track, leaving the earlier drop in force.
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const int16_t top = staff_top(t);
        if (!in_rect(HILIGHT_AREA_LEFT, int16_t(top - BAND_TOP_ABOVE), HILIGHT_AREA_RIGHT,
                     int16_t(top + BAND_BOTTOM_BELOW), x, y))
            continue;
        g_hilight.left_x = band_boundary(x);
        // Only x is followed once the drag has begun.
        while (!right_button_let_go()) {
            int16_t px = 0, py = 0;
            mouse_position(px, py);
            g_hilight.right_x = band_boundary(px);
            // The first pass finds nothing shown, so draw_band skips the erase.
            if (g_hilight.right_x != shown_right) {
                mouse_hide();
                draw_band(t, shown_left, shown_right);
                draw_band(t, g_hilight.left_x, g_hilight.right_x);
                mouse_show();
                shown_left = g_hilight.left_x;
                shown_right = g_hilight.right_x;
            }
        }
        // A release seen before the loop ever ran leaves no right boundary; clearing the left one
        // too keeps hilight_active false.
        if (g_hilight.right_x == NO_BOUNDARY) g_hilight.left_x = NO_BOUNDARY;
        // A leftward drag is stored left to right; the screen needs no change since draw_band
        // orders its ends itself.
        if (g_hilight.left_x > g_hilight.right_x) std::swap(g_hilight.left_x, g_hilight.right_x);
        g_hilight.track = uint8_t(t);
        break;
    }
    mouse_flush();
}

void drop_hilight() {
    if (g_hilight.track != 0) draw_band(g_hilight.track, g_hilight.left_x, g_hilight.right_x);
    g_hilight.track = 0;
}

void show_hilight() {
    // Exclusive-or means calling this while the band is visible erases it, so it belongs after a
    // repaint.
    if (g_hilight.track != 0) draw_band(g_hilight.track, g_hilight.left_x, g_hilight.right_x);
}

// After a drag the left boundary is at least FIRST_BOUNDARY_X, so only NO_BOUNDARY fails the
// second test.
bool hilight_active() { return g_hilight.track != 0 && g_hilight.left_x > 0; }

void refresh_staff(ScoreStore& store, int16_t track, bool with_band) {
    if (!valid_track(track)) return;
    mouse_hide();
    // The repaint wipes the band from the screen, which is why with_band draws it again.
    redraw_track(store, track, BAND_ABOVE);
    if (with_band) draw_band(track, g_hilight.left_x, g_hilight.right_x);
    mouse_show();
}

void copy_hilight(ScoreStore& store) {
    const int t = active_track();
    if (t == 0) {
        message_box(NOTHING_TO_COPY_MESSAGE);
        return;
    }
    // Emptying first makes entries past the new count read as empty.
    empty_clipboard();
    const HilightSelection sel = hilight_selection(store);
    for (int k = 0; k < sel.count && k < CLIPBOARD_ENTRIES; ++k)
        g_clipboard.entries[k + 1] = track_records(store, t).slot(sel.first + k);
}

void clear_hilight(ScoreStore& store) {
    const int t = active_track();
    if (t == 0) {
        message_box(NOTHING_HILIGHTED_MESSAGE);
        return;
    }
    const HilightSelection sel = hilight_selection(store);
    // The selection is taken before the drop, and the drop comes before the deletes so the erase
    // uses the band's old position.
    drop_hilight();
    // Each delete closes the gap, so the next selected record is at sel.first again.
    for (int k = 0; k < sel.count; ++k) delete_at_index(store, t, sel.first);
    refresh_staff(store, int16_t(t), false);
    // The band is gone; only a new drag makes the hilight active again.
    g_hilight.left_x = g_hilight.right_x = NO_BOUNDARY;
}

void cut_hilight(ScoreStore& store) {
    // Copy must run first, as clear deletes the records it reads.
    copy_hilight(store);
    clear_hilight(store);
}

void paste_clipboard(ScoreStore& store) {
    const int t = active_track();
    if (t == 0) {
        message_box(CURSOR_NOT_SET_MESSAGE);
        return;
    }
    const int n = clipboard_count();
    const int index = insertion_index(store, t);
    if (n == 0) {
        message_box(CLIPBOARD_EMPTY_MESSAGE);
        return;
    }
    // The whole clipboard fits or none of it goes in.
    int units = 0;
    for (int k = 1; k <= n; ++k) units += value_units(g_clipboard.entries[k].value_code);
    // next_index - 1 is the number of slots in use: with next_index 10 and 3 notes, 12 slots must
    // fit.
    if (store.track_length[t] + units > MAX_TRACK_UNITS || store.next_index[t] - 1 + n > TRACK_SLOTS) {
        message_box(NO_ROOM_MESSAGE);
        return;
    }
    // Inserting backwards at one index keeps the order: C goes in, then B pushes it right, then A,
    // giving A, B, C.
    for (int k = n; k >= 1; --k) {
        const NoteRecord& e = g_clipboard.entries[k];
        insert_at_index(store, t, e.period, e.value_code, e.sample, e.effect_word, index);
    }
    refresh_staff(store, int16_t(t), true);
}

void transpose_hilight(ScoreStore& store, int16_t octaves, int16_t half_steps) {
    const int t = active_track();
    if (t == 0) return;
    const HilightSelection sel = hilight_selection(store);
    for (int i = sel.first; i < sel.first + sel.count; ++i) {
        NoteRecord& rec = edit_track_records(store, t).slot(i);
        if (is_rest(rec.value_code)) continue;
        // Example: index 20, one octave up and two half steps down gives SEMITONES + 18.
        const int n = SEMITONES * octaves + period_to_index(int16_t(rec.period)) + half_steps;
        if (n < FIRST_PITCH || n > highest_pitch_index()) continue;
        // A note that had an accidental keeps its kind; a natural one is
        // spelled flat only when moved down exactly one half step.
        int dir = half_steps;
        if (is_sharp(rec.effect_word)) {
            rec.effect_word = effect_without_accidental(rec.effect_word);
            dir = 1;
        } else if (is_flat(rec.effect_word)) {
            rec.effect_word = effect_without_accidental(rec.effect_word);
            dir = -1;
        }
        // Folds the pitch into 1..SEMITONES, so a multiple of SEMITONES gives SEMITONES rather
        // than 0.
        int m = n % SEMITONES;
        if (m == 0) m = SEMITONES;
        if (is_black_key(m)) rec.effect_word = with_accidental(rec.effect_word, dir == -1 ? ACCIDENTAL_FLAT : ACCIDENTAL_SHARP);
        rec.period = uint16_t(period_table[n]);
    }
    refresh_staff(store, int16_t(t), true);
}

void remove_hilight_accidentals(ScoreStore& store) {
    const int t = active_track();
    if (t == 0) return;
    const HilightSelection sel = hilight_selection(store);
    for (int i = sel.first; i < sel.first + sel.count; ++i) {
        NoteRecord& rec = edit_track_records(store, t).slot(i);
        // Both marks are read before the mark is removed, since the removal would hide which one
        // it was.
        const bool sharp = is_sharp(rec.effect_word), flat = is_flat(rec.effect_word);
        if (!sharp && !flat) continue;
        rec.effect_word = effect_without_accidental(rec.effect_word);
        // A rest loses the mark but never gains a pitch.
        if (is_rest(rec.value_code)) continue;
        const int16_t p = period_to_index(int16_t(rec.period));
        // A sharp note moves one pitch down, a flat one up, undoing the half step the mark stood
        // for; at either end of the table the period stays.
        if (sharp && p > FIRST_PITCH) rec.period = uint16_t(period_table[p - 1]);
        if (flat && p < highest_pitch_index()) rec.period = uint16_t(period_table[p + 1]);
    }
    refresh_staff(store, int16_t(t), true);
}

void set_hilight_effect(ScoreStore& store, int16_t command, int16_t digit1, int16_t digit2) {
    const int t = active_track();
    if (t == 0) return;
    const HilightSelection sel = hilight_selection(store);
    for (int i = sel.first; i < sel.first + sel.count; ++i) {
        uint16_t& w = edit_track_records(store, t).slot(i).effect_word;
        // Each part is changed alone, so one call can set just the command or one digit.
        if (command != -1) w = with_effect_command(w, command);
        if (digit1 != -1) w = with_effect_digit_high(w, digit1);
        if (digit2 != -1) w = with_effect_digit_low(w, digit2);
    }
    refresh_staff(store, int16_t(t), true);
}

void set_hilight_sample(ScoreStore& store, uint8_t sample) {
    const int t = active_track();
    if (t == 0) return;
    const HilightSelection sel = hilight_selection(store);
    for (int i = sel.first; i < sel.first + sel.count; ++i) edit_track_records(store, t).slot(i).sample = sample;
    refresh_staff(store, int16_t(t), true);
}

void hilight_effect_digits(ScoreStore& store, int16_t& digit1, int16_t& digit2) {
    // The zeros stand when nothing is hilighted or no record starts in the band.
    digit1 = digit2 = 0;
    const int t = active_track();
    if (t == 0) return;
    const HilightSelection sel = hilight_selection(store);
    if (sel.count == 0) return;
    const uint16_t w = track_records(store, t).slot(sel.first).effect_word;
    digit1 = effect_digit_high(w);
    digit2 = effect_digit_low(w);
}

void snapshot_hilight(ScoreStore& store) {
    // Zeroing first leaves entry 0 and every entry after the copied notes empty, so the last run
    // ends at a zero entry.
    std::memset(&g_hilight_snapshot, 0, sizeof g_hilight_snapshot);
    const int t = active_track();
    if (t == 0) return;
    const HilightSelection sel = hilight_selection(store);
    // The last entry stays zero.
    for (int k = 0; k < sel.count && k < SNAPSHOT_ENTRIES - 1; ++k)
        g_hilight_snapshot.entries[k + 1] = track_records(store, t).slot(sel.first + k);
}

PaletteSelection hilight_selection() {
    // The palette's selectors reach the hilight only through these functions, with hilight_active
    // telling them whether there is anything to edit.
    return PaletteSelection{hilight_active, drop_hilight, set_hilight_effect, remove_hilight_accidentals,
                            transpose_hilight};
}
