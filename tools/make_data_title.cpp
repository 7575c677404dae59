// Draws the title picture with the program's own drawing code and stores it
// as one image in the graphics layer's stored-image format.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/screens.h"
#include "make_data.h"
#include "ui/graphics.h"

namespace {

constexpr int W = TITLE_W - 1;  // right edge
constexpr int H = TITLE_H - 1;  // bottom edge
constexpr int STAFF_LEFT = 24;
constexpr int STAFF_RIGHT = W - 24;
constexpr int STAFF_TOP = 74;
constexpr int STAFF_GAP = 7;

void centred_text(int x, int y, TextFace font, int size, int colour, const char* text) {
    set_text_style(font, HORIZ_DIR, size);
    set_text_justify(CENTER_TEXT, TOP_TEXT);
    set_colour(colour);
    out_text_xy(x, y, text);
}

// A filled note head with its stem, as a little ornament on the staff.
void note(int x, int step, int colour, bool stem_up) {
    int y = STAFF_TOP + 4 * STAFF_GAP - step * STAFF_GAP / 2;
    set_colour(colour);
    set_fill_style(SOLID_FILL, colour);
    fill_ellipse(x, y, 5, 3);
    if (stem_up)
        line(x + 5, y, x + 5, y - 22);
    else
        line(x - 5, y, x - 5, y + 22);
}

}  // namespace

void make_title_picture(const std::string& dir) {
    graphics_open();
    set_viewport(0, 0, W, H, true);

    set_fill_style(SOLID_FILL, BLUE);
    bar(0, 0, W, H);
    // Raised double frame.
    set_colour(WHITE);
    line(0, 0, W, 0);
    line(0, 0, 0, H);
    set_colour(BLACK);
    line(W, 0, W, H);
    line(0, H, W, H);
    set_colour(LIGHTCYAN);
    rectangle(4, 4, W - 4, H - 4);

    centred_text(W / 2 + 2, 12, TRIPLEX_FONT, 4, BLACK, "DavaDez");
    centred_text(W / 2, 10, TRIPLEX_FONT, 4, YELLOW, "DavaDez");

    set_colour(WHITE);
    for (int i = 0; i < 5; ++i) line(STAFF_LEFT, STAFF_TOP + i * STAFF_GAP, STAFF_RIGHT, STAFF_TOP + i * STAFF_GAP);
    line(STAFF_LEFT, STAFF_TOP, STAFF_LEFT, STAFF_TOP + 4 * STAFF_GAP);
    line(STAFF_RIGHT, STAFF_TOP, STAFF_RIGHT, STAFF_TOP + 4 * STAFF_GAP);

    // A rising and falling phrase in the sample colours.
    const int steps[] = {0, 2, 4, 5, 7, 9, 8, 6, 4, 3, 2, 1};
    const int colours[] = {LIGHTRED, YELLOW, LIGHTGREEN, LIGHTCYAN, LIGHTMAGENTA, WHITE};
    int n = sizeof steps / sizeof steps[0];
    for (int i = 0; i < n; ++i) {
        int x = STAFF_LEFT + 22 + i * (STAFF_RIGHT - STAFF_LEFT - 36) / (n - 1);
        note(x, steps[i], colours[i % 6], steps[i] < 4);
    }

    centred_text(W / 2, 124, SMALL_FONT, 6, WHITE, "Music notation for MOD modules");
    centred_text(W / 2, 148, SMALL_FONT, 4, LIGHTGRAY, "Click or press a key to begin");

    unsigned size = image_size(0, 0, W, H);
    std::vector<uint8_t> image(size);
    get_image(0, 0, W, H, image.data());
    write_data_file(dir, TITLE_PICTURE_FILE, image.data(), size);
    graphics_reset_state();
}
