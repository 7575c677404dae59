/*
 * Releases and resets the module record: free_patterns drops every pattern block, init_song does
 * that before emptying names, samples and the order table, and clear_song is init_song.
 */
#include "module/song.h"

#include <new>

void free_patterns(SongRecord& song) {
    for (std::unique_ptr<PatternBlock>& block : song.patterns) block.reset();
}

// Allocated with nothrow, so a failed allocation gives null rather than throwing.
std::unique_ptr<PatternBlock> new_pattern_block() { return std::unique_ptr<PatternBlock>(new (std::nothrow) PatternBlock{}); }

void init_song(SongRecord& song) {
    free_patterns(song);
    song.module_path.clear();
    song.sample_data_file.clear();
    song.song_name.clear();
    for (SampleInfo& s : song.samples) s = SampleInfo{};
    song.song_length = 0;
    song.order.fill(0);
    song.highest_pattern = 0;
}

void clear_song(SongRecord& song) { init_song(song); }
