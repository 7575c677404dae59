// The two dialogs of Load: the sample that takes over the notes of a
// foreign module's sample 31, and File Settings.
#pragma once
#include <cstdint>

#include "ui/dialog.h"

constexpr const char* SAMPLE_31_INVALID_MESSAGE = "You have entered an invalid number";
constexpr const char* SAMPLE_31_RANGE_MESSAGE = "The Number must be greater than 0 and less than 31";

// The sample-31 question: its lines one line height apart from the top of
// the window, then the field and OK, all inside the border.
constexpr Rect SAMPLE_31_WINDOW{200, 180, 440, 300};
constexpr int16_t SAMPLE_31_TEXT_X = 206, SAMPLE_31_FIRST_LINE_Y = 186, SAMPLE_31_LINE_STEP = 10;
constexpr const char* SAMPLE_31_TEXT[] = {
    "This module is using sample 31,",   "however, DavaDez requires this",
    "area for its own use. Please enter", "a new sample number in which all",
    "notes using sample 31 will be",     "set equal to.",
};
constexpr int16_t SAMPLE_31_FIELD_X = 206, SAMPLE_31_FIELD_Y = 254, SAMPLE_31_FIELD_WIDTH = 226;
constexpr Rect SAMPLE_31_OK{202, 278, 438, 296};

// Asks for the sample (1..30) that takes over the notes of sample 31. OK is
// pressed with either mouse button, or Enter outside the field.
uint8_t sample_31_dialog();
// File Settings: both choices changed in place; Cancel restores only the
// first.
void file_settings_dialog(int16_t& read_sharps_as, int16_t& optimize_up_to);
