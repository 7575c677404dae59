// The two dialogs of Load: the sample that takes over the notes of a
// foreign module's sample 31, and File Settings.
#pragma once
#include <cstdint>

constexpr const char* SAMPLE_31_INVALID_MESSAGE = "You have enter an invalid number";
constexpr const char* SAMPLE_31_RANGE_MESSAGE = "The Number must be greater than 0 and less than 31";

// Asks for the sample (1..30) that takes over the notes of sample 31.
uint8_t sample_31_dialog();
// File Settings: both choices changed in place; Cancel restores only the
// first.
void file_settings_dialog(int16_t& read_sharps_as, int16_t& optimize_up_to);
