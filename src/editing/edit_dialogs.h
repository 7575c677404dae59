// Four small modal dialogs of the Edit and Song menus: Transpose, Key
// Signature, Goto Page and Song Name. Each opens its window, runs its own
// loop and closes again; only the operations it calls touch the score.
#pragma once
#include <cstdint>
#include <string>

#include "score/score_model.h"

constexpr int16_t MAX_KEY_ACCIDENTALS = 5;
constexpr const char* BOTH_KEY_ACCIDENTALS_MESSAGE = "You cannot have both flats and sharps in the key signature";
constexpr const char* INVALID_NUMBER_MESSAGE = "You have entered an invalid number";
constexpr const char* PAGE_RANGE_MESSAGE = "Number must be greater than 0, and less the number of pages";

// Edit, item 5: moves the hilighted notes by octaves and half steps.
void transpose_dialog(ScoreStore& store);
// Edit, item 6: the store's key_sharps and key_flats.
void key_signature_dialog(ScoreStore& store);
// Edit, item 7: goes to a sheet 1..128.
void goto_page_dialog(ScoreStore& store);
// Song, item 1: edits the song name (at most 22 characters).
void song_name_dialog(std::string& song_name);

// The whole number a text holds: optional sign, then digits only.
bool parse_whole_number(const std::string& text, long& value);
