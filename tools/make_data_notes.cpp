// Note.Val: 120 Amiga periods, one integer per line, from the lowest C
// upward by semitones. ProTracker's octaves (C-1 to B-3) keep their exact
// values so that periods read from modules are found in the table. Every
// other entry is the whole number nearest to equal temperament through
// C-2 = 428, outward from those octaves, for as long as those numbers stay
// distinct (up to the staff's C8, period 13, a piano's top note). Above that no whole
// period is in tune: each step is approximated by the next smaller period,
// down to 1, which the notes past it repeat.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "make_data.h"
#include "score/score_model.h"

namespace {
// ProTracker's finetune-0 periods, C-1 to B-3.
constexpr int PROTRACKER_PERIODS[STANDARD_LAST_INDEX - STANDARD_FIRST_INDEX + 1] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

int nearest_tempered(int index) { return int(std::lround(tempered_period(index))); }

// Indexes 1..120 in entries 1..120.
void fill_table(int table[PERIOD_COUNT + 1]) {
    for (int index = 1; index < STANDARD_FIRST_INDEX; ++index) table[index] = nearest_tempered(index);
    for (int index = STANDARD_FIRST_INDEX; index <= STANDARD_LAST_INDEX; ++index)
        table[index] = PROTRACKER_PERIODS[index - STANDARD_FIRST_INDEX];
    for (int index = STANDARD_LAST_INDEX + 1; index <= PERIOD_COUNT; ++index) {
        const int t = nearest_tempered(index);
        table[index] = t < table[index - 1] ? t : std::max(1, table[index - 1] - 1);
    }
}
}  // namespace

void make_period_table(const std::string& dir) {
    int table[PERIOD_COUNT + 1];
    fill_table(table);
    std::string text;
    for (int n = 1; n <= PERIOD_COUNT; ++n) text += std::to_string(table[n]) + "\n";
    write_data_file(dir, "Note.Val", text.data(), text.size());
}
