// The sample swap file SAMPFILE.$$$: the data of samples 1..30 one after
// another, no header, no index. Each operation walks it from the start and
// builds a new file under TEMPSAMP.$$$ that replaces it only when complete;
// a walk that fails leaves the old file and the sample table as they were.
// Nothing here draws: the commands report failures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "module/score_reading.h"
#include "module/song.h"

struct SampleLoad {
    uint32_t length = 0;  // the new length in bytes
    bool cut = false;     // the source was longer than a module can hold
    bool no_sound = false;  // a sound file without a single frame: nothing changed
};

// The name a loaded sample takes: the path when it fits in 22 characters,
// else the file's own name cut to 22.
std::string sample_name_for_path(const std::string& path);

// Sample k (1..30) takes the bytes of the source file (a sound file
// converted to 8-bit signed mono, anything else as it is), cut to 131,070 and
// padded to an even count; name from the path, volume 64, no fine tune or loop.
// False (load.no_sound set, nothing changed) for a sound file with no frames.
bool replace_sample_data(SongRecord& song, int k, const std::string& source_path, SampleLoad& load);
// Sample k takes 8-bit sound made in memory (cut to 131,070 bytes, padded
// to an even count) with the given name and loop; volume 64, no fine tune.
bool replace_sample_sound(SongRecord& song, int k, std::vector<int8_t> sound, const std::string& name,
                          uint32_t loop_start, uint32_t loop_length);
// The data of sample k leave the swap file and its attributes are cleared.
bool remove_sample_data(SongRecord& song, int k);
// Whose file extracted bytes go to: a user's (synced to the disk before it
// takes its name) or the program's own play file, rebuilt on every play
// (never synced; a link under its name is replaced, not followed).
enum class ExtractTo { user_file, play_file };
// The bare bytes of sample k go to the target; an existing target is
// replaced only when they are all written.
bool extract_sample_data(const SongRecord& song, int k, const std::string& target_path,
                         ExtractTo to = ExtractTo::user_file);
// Sample k's bytes from the swap file, in memory; false when they cannot be read.
bool read_sample_bytes(const SongRecord& song, int k, std::vector<int8_t>& bytes);
// The first `bytes` bytes of samples 1..30 (fewer where a sample or the file
// is shorter) from the song's sample data file (the swap file unless the
// song names another); none when it cannot be opened.
SampleHeads read_sample_heads(const SongRecord& song, size_t bytes = SAMPLE_HEAD_BYTES);
// What the score reading hears of each sample: the brightness of its first bytes.
SampleBrightness heard_brightness(const SongRecord& song);
