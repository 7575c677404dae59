// Text of the graphics layer: the 8x8 bitmap face 0 and the stroked faces 1
// (serif) and 2 (small plain), justification, direction and measures.
//
// Placement. A line of text fills a cell text_width() wide and
// text_height() high. Horizontally the cell starts at x (left), at
// x - width / 2 (centre) or at x - width (right). Vertically:
//   top     - the cell's top row is y; the tops of capitals and ascenders sit
//             `cap_gap` rows below it (0 for face 0, and for face 2 up to
//             size 5; for the stroked faces the gap is the line offset of the
//             text line metrics, so drawing at wanted_top - line_offset puts
//             the letters' tops at wanted_top);
//   centre  - the capitals are centred on row y;
//   bottom  - the cell's bottom row is y.
// Vertical text is the horizontal layout turned 90 degrees counter-clockwise
// about (x, y). Text is always drawn solid, one pixel thin, in copy mode and
// the current colour, clipped like every other drawing.
#include <algorithm>
#include <cmath>

#include "ui/font8x8.h"
#include "ui/graphics.h"
#include "ui/graphics_internal.h"
#include "ui/hershey_glyphs.h"

namespace {

constexpr int MIN_SIZE = 1;
constexpr int MAX_SIZE = 10;
constexpr int FACES = 3;

// Hershey units: capitals stand on y = 9 and reach up to y = -12.
constexpr int HERSHEY_BASELINE = 9;
constexpr int HERSHEY_CAP_HEIGHT = 21;

// Cell heights by size 1..10 (faces 1 and 2; the last entries extend the
// text metric tables, which stop at sizes 8 and 9).
constexpr int SERIF_HEIGHT[MAX_SIZE] = {19, 20, 23, 32, 42, 52, 64, 79, 95, 111};
constexpr int SMALL_HEIGHT[MAX_SIZE] = {5, 6, 7, 10, 12, 14, 18, 22, 24, 28};
// Rows between the cell's top and the tops of the letters (the line offsets).
constexpr int SERIF_CAP_GAP[MAX_SIZE] = {2, 2, 4, 5, 7, 9, 12, 16, 19, 22};
constexpr int SMALL_CAP_GAP[MAX_SIZE] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5};
// Hershey units per cell height: vertical scale = height / units. Face 2 at
// size 4 gets capitals 7 pixels tall in its 10-pixel cell, so that lines 10
// pixels apart keep clear of each other; face 1 at size 1 gets capitals of
// 11 pixels and a line of about 16.
constexpr double SERIF_UNITS_PER_HEIGHT = 38.0;
constexpr double SMALL_UNITS_PER_HEIGHT = 35.0;
// Horizontal scale relative to the vertical one; the small face is widened
// a little so its letters stay apart at the smallest sizes.
constexpr double SERIF_WIDEN = 1.0;
constexpr double SMALL_WIDEN = 1.15;

struct TextState {
    TextSettings settings;
};
TextState g_text;

struct StrokeMetrics {
    double sx, sy;
    int cap_rows;  // rows from the tops of the capitals to the baseline
    int advance[HERSHEY_CHARS];
};

int clamp_size(int size) { return std::clamp(size, MIN_SIZE, MAX_SIZE); }
int clamp_face(int font) { return font >= 0 && font < FACES ? font : DEFAULT_FONT; }
int round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Column of a Hershey x within a character cell. Rounding about the glyph's
// own centre line keeps symmetric letters symmetric.
int glyph_column(const HersheyGlyph& g, int ux, double sx) {
    return round_half_up(-g.left * sx) + round_half_up(ux * sx);
}

struct StrokeTables {
    StrokeMetrics m[HERSHEY_FACES][MAX_SIZE];
};

StrokeTables build_stroke_tables() {
    StrokeTables t = {};
    for (int f = 0; f < HERSHEY_FACES; ++f) {
        bool serif = f == 0;
        for (int s = 0; s < MAX_SIZE; ++s) {
            StrokeMetrics& m = t.m[f][s];
            m.sy = serif ? SERIF_HEIGHT[s] / SERIF_UNITS_PER_HEIGHT : SMALL_HEIGHT[s] / SMALL_UNITS_PER_HEIGHT;
            m.sx = m.sy * (serif ? SERIF_WIDEN : SMALL_WIDEN);
            m.cap_rows = round_half_up(HERSHEY_CAP_HEIGHT * m.sy);
            for (int c = 0; c < HERSHEY_CHARS; ++c) {
                const HersheyGlyph& g = g_hershey_glyphs[f][c];
                // At least one clear column after the ink, so that rounding
                // never makes neighbours touch.
                int ink_right = -1;
                const int8_t* coords = g_hershey_coords + 2 * g.first;
                for (int i = 0; i < g.pairs; ++i)
                    if (coords[2 * i] != HERSHEY_PEN_UP)
                        ink_right = std::max(ink_right, glyph_column(g, coords[2 * i], m.sx));
                m.advance[c] = std::max({1, round_half_up((g.right - g.left) * m.sx), ink_right + 2});
            }
        }
    }
    return t;
}

// Computed once; every advance is a whole number of pixels.
const StrokeMetrics& stroke_metrics(int face, int size) {
    static const StrokeTables tables = build_stroke_tables();
    return tables.m[face - 1][clamp_size(size) - 1];
}

bool printable(unsigned char ch) { return ch >= HERSHEY_FIRST_CHAR && ch < HERSHEY_FIRST_CHAR + HERSHEY_CHARS; }

int cell_height(int face, int size) {
    size = clamp_size(size);
    if (face == TRIPLEX_FONT) return SERIF_HEIGHT[size - 1];
    if (face == SMALL_FONT) return SMALL_HEIGHT[size - 1];
    return BITMAP_CELL * size;
}

int cap_gap(int face, int size) {
    size = clamp_size(size);
    if (face == TRIPLEX_FONT) return SERIF_CAP_GAP[size - 1];
    if (face == SMALL_FONT) return SMALL_CAP_GAP[size - 1];
    return 0;
}

// Rows from the tops of the capitals to the baseline, inclusive.
int cap_rows(int face, int size) {
    if (face == DEFAULT_FONT) return (BITMAP_CELL - 1) * clamp_size(size);
    return stroke_metrics(face, size).cap_rows + 1;
}

// Where the text lands: (x, y) of a horizontal layout's cell origin, and
// whether the layout is turned to vertical about the anchor.
struct Placement {
    int anchor_x, anchor_y;
    bool vertical;
};

// Screen position of a point of the horizontal layout, given as an offset
// from the anchor.
void place(const Placement& p, int dx, int dy, int& x, int& y) {
    if (p.vertical) {
        x = p.anchor_x + dy;
        y = p.anchor_y - dx;
    } else {
        x = p.anchor_x + dx;
        y = p.anchor_y + dy;
    }
}

void text_pixel(const Placement& p, int dx, int dy, int colour) {
    int x, y;
    place(p, dx, dy, x, y);
    gfx::plot(x, y, colour, false);
}

void text_line(const Placement& p, int dx1, int dy1, int dx2, int dy2, int colour) {
    int x1, y1, x2, y2;
    place(p, dx1, dy1, x1, y1);
    place(p, dx2, dy2, x2, y2);
    gfx::plain_line(x1, y1, x2, y2, colour, false);
}

// A bitmap character with its cell's top-left at (left, top) of the layout.
void draw_bitmap_char(const Placement& p, int left, int top, int size, unsigned char ch, int colour) {
    const uint8_t* rows = bitmap_glyph(ch);
    for (int r = 0; r < BITMAP_CELL; ++r)
        for (int c = 0; c < BITMAP_CELL; ++c) {
            if (!((rows[r] >> (7 - c)) & 1)) continue;
            for (int sy = 0; sy < size; ++sy)
                for (int sx = 0; sx < size; ++sx) text_pixel(p, left + c * size + sx, top + r * size + sy, colour);
        }
}

// A stroked character starting at pen x `left`, standing on row `baseline`.
void draw_stroked_char(const Placement& p, int face, int size, int left, int baseline, unsigned char ch, int colour) {
    if (!printable(ch)) return;
    const StrokeMetrics& m = stroke_metrics(face, size);
    const HersheyGlyph& g = g_hershey_glyphs[face - 1][ch - HERSHEY_FIRST_CHAR];
    const int8_t* coords = g_hershey_coords + 2 * g.first;
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    for (int i = 0; i < g.pairs; ++i) {
        int ux = coords[2 * i], uy = coords[2 * i + 1];
        if (ux == HERSHEY_PEN_UP) {
            pen_down = false;
            continue;
        }
        int x = left + glyph_column(g, ux, m.sx);
        int y = baseline + round_half_up((uy - HERSHEY_BASELINE) * m.sy);
        if (pen_down) text_line(p, last_x, last_y, x, y, colour);
        else if (i + 1 == g.pairs || coords[2 * i + 2] == HERSHEY_PEN_UP) text_pixel(p, x, y, colour);  // a lone dot
        last_x = x;
        last_y = y;
        pen_down = true;
    }
}

}  // namespace

namespace gfx {
void reset_text_state() { g_text.settings = {DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT}; }
}  // namespace gfx

void set_text_style(int font, int direction, int size) {
    if (font >= 0 && font < FACES) g_text.settings.font = font;
    if (direction == HORIZ_DIR || direction == VERT_DIR) g_text.settings.direction = direction;
    g_text.settings.size = clamp_size(size);
}

void set_text_justify(int horiz, int vert) {
    if (horiz >= LEFT_TEXT && horiz <= RIGHT_TEXT) g_text.settings.horiz = horiz;
    if (vert >= BOTTOM_TEXT && vert <= TOP_TEXT) g_text.settings.vert = vert;
}

void get_text_settings(TextSettings& out) { out = g_text.settings; }

int char_advance(int font, int size, unsigned char ch) {
    font = clamp_face(font);
    if (font == DEFAULT_FONT) return BITMAP_CELL * clamp_size(size);
    // Codes without a glyph take the room of a space.
    if (!printable(ch)) ch = ' ';
    return stroke_metrics(font, size).advance[ch - HERSHEY_FIRST_CHAR];
}

int text_width(const std::string& text) {
    int w = 0;
    for (unsigned char ch : text) w += char_advance(g_text.settings.font, g_text.settings.size, ch);
    return w;
}

int text_height(const std::string&) { return cell_height(g_text.settings.font, g_text.settings.size); }

void out_text_xy(int x, int y, const std::string& text) {
    const TextSettings& t = g_text.settings;
    int face = t.font, size = t.size, colour = get_colour();
    int width = text_width(text), height = cell_height(face, size);

    int left = 0;
    if (t.horiz == CENTER_TEXT) left = -(width / 2);
    else if (t.horiz == RIGHT_TEXT) left = -width;
    // Row of the letters' tops, relative to y.
    int cap_top = 0;
    if (t.vert == TOP_TEXT) cap_top = cap_gap(face, size);
    else if (t.vert == VCENTER_TEXT) cap_top = -(cap_rows(face, size) / 2);
    else cap_top = -(height - 1) + cap_gap(face, size);

    Placement p = {x, y, t.direction == VERT_DIR};
    gfx::begin_primitive();
    int pen = left;
    for (unsigned char ch : text) {
        if (face == DEFAULT_FONT) draw_bitmap_char(p, pen, cap_top, size, ch, colour);
        else draw_stroked_char(p, face, size, pen, cap_top + stroke_metrics(face, size).cap_rows, ch, colour);
        pen += char_advance(face, size, ch);
    }
}
