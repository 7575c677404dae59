#include "module/song.h"

void free_patterns(SongRecord& song) {
    for (PatternBlock*& block : song.patterns) {
        delete block;
        block = nullptr;
    }
}

void init_song(SongRecord& song) {
    // A record is never declared without its pattern references set to none,
    // so releasing here is safe and keeps a repeated init from leaking.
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
