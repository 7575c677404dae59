// The hilight and the clipboard: the editor's one selection (a band of
// whole cells on one staff of the sheet on screen, drawn with the right
// button), the 32-note clipboard, and every operation on the notes inside
// the band. A band of zero width is the cursor, where Paste inserts.
#pragma once
#include <cstdint>

#include "notation/palette.h"
#include "notation/staff_geometry.h"
#include "score/score_model.h"

constexpr int16_t NO_BOUNDARY = -1;

constexpr int CLIPBOARD_ENTRIES = 32;  // a sheet has 32 cells, each record at least one
constexpr int SNAPSHOT_ENTRIES = 33;   // the last entry always stays zero

constexpr const char* NOTHING_TO_COPY_MESSAGE = "Nothing to Copy!!!";
constexpr const char* NOTHING_HILIGHTED_MESSAGE = "You have not hilighted anything";
constexpr const char* CURSOR_NOT_SET_MESSAGE = "The cursor has not been set";
constexpr const char* CLIPBOARD_EMPTY_MESSAGE = "Nothing in the clipboard to paste";

struct Hilight {
    int16_t left_x = NO_BOUNDARY;   // x of the band's left boundary
    int16_t right_x = NO_BOUNDARY;  // never less than left_x after a drag
    uint8_t track = 0;              // 1..4; 0 = none
};

// Entries 1..32; an entry whose value_code is 0 is empty.
struct Clipboard {
    NoteRecord entries[CLIPBOARD_ENTRIES + 1];
};

// Entries 1..33 for Play HiLighted; after the copied notes all zero.
struct HilightSnapshot {
    NoteRecord entries[SNAPSHOT_ENTRIES + 1];
};

extern Hilight g_hilight;
extern Clipboard g_clipboard;
extern HilightSnapshot g_hilight_snapshot;

// The boundary a pointer x falls on: 19 * (x div 19) - 7, at least 12.
int16_t band_boundary(int16_t x);

// The selected records: a run of `count` consecutive records from `first`
// (count 0: nothing begins inside the band). The walk reads the records,
// so the hilighted track must be resident.
struct HilightSelection {
    int16_t first;
    int16_t count;
    int16_t first_unit;  // the unit of the sheet where record `first` starts
};
HilightSelection hilight_selection(ScoreStore& store);

// Number of notes in the clipboard (entries 1..n).
int clipboard_count();

// Start-up: clipboard empty, no hilight.
void reset_hilight();
// Right press on a staff with no hilight active: follows the pointer until
// the right button is released.
void start_hilight();
// Erases the band; the boundaries keep their values.
void drop_hilight();
// Draws the band again (after a full repaint).
void show_hilight();
bool hilight_active();

// Repaints one track's staff; with_band draws the hilight band over it.
void refresh_staff(ScoreStore& store, int16_t track, bool with_band);

// Edit menu: Cut, Copy, Paste, Clear. Each reports its own messages.
void copy_hilight(ScoreStore& store);
void clear_hilight(ScoreStore& store);
void cut_hilight(ScoreStore& store);
void paste_clipboard(ScoreStore& store);

// Silent when nothing is hilighted.
void transpose_hilight(ScoreStore& store, int16_t octaves, int16_t half_steps);
void remove_hilight_accidentals(ScoreStore& store);
// -1 leaves that part of the effect word unchanged.
void set_hilight_effect(ScoreStore& store, int16_t command, int16_t digit1, int16_t digit2);
// The hilight as the palette's selectors edit it.
PaletteSelection hilight_selection();
void set_hilight_sample(ScoreStore& store, uint8_t sample);
// The parameter digits of the first hilighted record; (0, 0) without one.
void hilight_effect_digits(ScoreStore& store, int16_t& digit1, int16_t& digit2);
// Fills g_hilight_snapshot with the hilighted records.
void snapshot_hilight(ScoreStore& store);
