// The picture's place in windows of every shape: whole scales centred,
// smaller windows shrinking it with the aspect kept.
#include <gtest/gtest.h>

#include "ui/letterbox.h"

namespace {

struct LetterboxCase {
    int win_w, win_h;
    int x, y, w, h;
};

constexpr LetterboxCase CASES[] = {
    {640, 480, 0, 0, 640, 480},       // exactly the picture
    {1280, 960, 0, 0, 1280, 960},     // scale 2, no borders
    {1600, 1200, 160, 120, 1280, 960}, // the test display: scale 2, centred
    {1920, 1080, 320, 60, 1280, 960}, // wide display: scale 2, borders all round
    {1279, 960, 319, 240, 640, 480},  // one pixel short of scale 2: scale 1, centred
    {2560, 1440, 320, 0, 1920, 1440}, // scale 3 fills the height
    {800, 480, 80, 0, 640, 480},      // side borders only
    {640, 700, 0, 110, 640, 480},     // top and bottom borders only
    {320, 480, 0, 120, 320, 240},     // narrower than the picture: shrunk to the width
    {640, 240, 160, 0, 320, 240},     // lower than the picture: shrunk to the height
    {0, 0, 0, 0, 1, 1},               // a window not yet sized
};

TEST(Letterbox, PlacesThePictureForEachWindowSize) {
    for (const LetterboxCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.win_w << "x" << c.win_h);
        const Letterbox l = fit_letterbox(c.win_w, c.win_h);
        EXPECT_EQ(l.w, c.w);
        EXPECT_EQ(l.h, c.h);
        EXPECT_EQ(l.x, c.x);
        EXPECT_EQ(l.y, c.y);
    }
}

}  // namespace
