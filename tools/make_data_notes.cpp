// Note.Val: 120 Amiga periods, one integer per line, from the lowest C
// upward by semitones. The ProTracker octaves keep their exact values so
// that periods read from modules are found in the table.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "make_data.h"
#include "score/score_model.h"

namespace {
constexpr int SEMITONES = 12;

// ProTracker's finetune-0 periods, C-1 to B-3.
constexpr int PROTRACKER_PERIODS[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
// The octave below ProTracker's: about twice its lowest octave.
constexpr int LOW_OCTAVE_PERIODS[SEMITONES] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};

int tempered(int index) {
    return int(std::lround(LOW_OCTAVE_PERIODS[0] / std::pow(2.0, (index - 1) / double(SEMITONES))));
}

// Indexes 1..120 in entries 1..120.
void fill_table(int table[PERIOD_COUNT + 1]) {
    int index = 1;
    for (int p : LOW_OCTAVE_PERIODS) table[index++] = p;
    for (int p : PROTRACKER_PERIODS) table[index++] = p;
    // Equal temperament above, while the entries left can still step down
    // by one to a positive period; from there on, steps of one.
    for (; index <= PERIOD_COUNT; ++index) {
        int t = tempered(index);
        if (t >= table[index - 1] || t - (PERIOD_COUNT - index) < 1) break;
        table[index] = t;
    }
    for (; index <= PERIOD_COUNT; ++index) table[index] = table[index - 1] - 1;
}
}  // namespace

void make_period_table(const std::string& dir) {
    int table[PERIOD_COUNT + 1];
    fill_table(table);
    std::string text;
    for (int n = 1; n <= PERIOD_COUNT; ++n) text += std::to_string(table[n]) + "\n";
    write_data_file(dir, "Note.Val", text.data(), text.size());
}
