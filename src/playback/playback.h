// Playback settings and the Sound-menu commands that talk to the player.
#pragma once
#include <cstdint>
#include <string>

#include "config/config.h"
#include "module/mod_write.h"

struct PlaybackSettings {
    int16_t output_device = 1;     // 1-based choice; the player gets it minus 1
    int16_t mixing_speed = 10000;  // Hz, 5,000..25,000
    int16_t playback_order = 4;    // 0 play once, 4 continuous loop
    int16_t track_volume[4] = {255, 255, 255, 255};
};

extern PlaybackSettings g_playback;

// The seven playback words travel to and from the configuration record.
PlaybackSettings playback_from_config();
void playback_to_config(const PlaybackSettings& settings);

constexpr const char* FILE_DOES_NOT_EXIST_MESSAGE = "File does not exist";
constexpr const char* FILE_NOT_FOUND_MESSAGE = "File Not Found";
constexpr const char* NOT_A_MOD_MESSAGE = "Not a mod";
constexpr const char* ALREADY_PLAYING_MESSAGE = "Already playing";
constexpr const char* OUT_OF_MEMORY_MESSAGE = "Out of memory";
constexpr const char* NO_AUDIO_MESSAGE =
    "No audio output: the module cannot be heard. Try another output device in Sound, Playback Settings, "
    "or start DavaDez with SDL_AUDIODRIVER set (for example SDL_AUDIODRIVER=pulseaudio or alsa)";
constexpr const char* PLAY_DISK_TITLE = "-=Play Mod From Disk=-";

// The swap directory's TEMPMOD.$$$ (Play Current Module, Pattern, HiLighted).
std::string temp_module_path();
// Play Track writes its module under the bare name, in the current directory.
constexpr const char* PLAY_TRACK_FILE = TEMP_MODULE_FILE;

// Starts the player on a module file with the playback settings. Every
// failure shows its one message and leaves nothing playing. Without an
// audio output the module is not left "playing" unheard: the player is
// stopped after the message, so nothing waits for an end that never comes.
// True when the module plays.
bool play_file(const std::string& path);
// Called by the play commands before they write the module to play: the
// audio output comes up meanwhile (platform_audio_prepare).
void prepare_to_play();
// play_file for a play file just written (the export's): it plays from
// the bytes it was written from, which are not read again.
bool play_written(const WrittenModule& module);
// The same played once, whatever the playback order, and without a word
// when it cannot be heard (a key played on a MIDI keyboard: no box may
// come up under the player's hands).
bool play_written_once_quietly(const WrittenModule& module);

// Play Disk Module: the file selector on the module mask, then play_file.
// True when a module plays.
bool play_disk_module();

// Stop Module.
void stop_module();

// The mixing-speed selector: choice 1..21 is 5,000..25,000 Hz. A speed
// between the steps or out of range (a hand-edited configuration) shows the
// nearest choice; the speed itself stays until a choice is made.
constexpr int16_t MIXING_SPEED_STEP = 1000;
constexpr int16_t MIXING_SPEED_CHOICES = 21;
int16_t mixing_speed_choice(int16_t speed);
int16_t mixing_speed_of_choice(int16_t choice);
