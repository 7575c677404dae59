// General MIDI's names: the 128 programs and the percussion keys of
// channel 10, and the program an instrument's name suggests.
#pragma once
#include <string>

constexpr int GM_PROGRAMS = 128;
// "Acoustic Grand Piano" for 0 ... "Gunshot" for 127; "" outside.
const char* gm_program_name(int program);
// "Acoustic Bass Drum" for 35 ... "Open Triangle" for 81; "Drum N" outside.
std::string gm_drum_name(int key);
// The program (0-based) for words an instrument's name holds ("Flute 1",
// "Violoncello", "Voice"); -1 when none is known.
int gm_program_of_name(const std::string& name);
