// Sheet navigation: moving all four tracks to another sheet. Moving forward
// completes the sheet being left with rests, so every sheet once shown is
// whole in all four tracks. Each operation ends by redrawing the systems.
#pragma once
#include <cstdint>

#include "score/score_model.h"

constexpr int16_t FIRST_SHEET = 1;
constexpr int16_t LAST_SHEET = SHEET_COUNT;  // 128
constexpr const char* AT_LAST_SHEET_MESSAGE = "You are at the last sheet";
constexpr const char* AT_FIRST_SHEET_MESSAGE = "You are at the first sheet";

// Moves one track's bookkeeping past the current sheet, filling the sheet
// with rests when the track ends on it. current_sheet is not changed.
void advance_track(ScoreStore& score, int16_t track);
// Sets one track's bookkeeping for sheet s, counting from the start.
void locate_track(ScoreStore& score, int16_t track, int16_t sheet);
// redraw_track for tracks 1 to 4.
void redraw_all_tracks(ScoreStore& score, int16_t band_above);

void next_sheet(ScoreStore& score);
void previous_sheet(ScoreStore& score);
void first_sheet(ScoreStore& score);
void last_sheet(ScoreStore& score);
// Forward it stops at the first sheet after track 1's last record.
void goto_sheet(ScoreStore& score, int16_t n);
