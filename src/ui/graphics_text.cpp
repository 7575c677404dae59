// Text of the graphics layer: the 8x8 bitmap face 0 and the stroked faces 1
// (serif) and 2 (small plain), justification, direction and measures.
//
// Placement. A line of text fills a cell text_width() wide and
// text_height() high. Horizontally the cell starts at x (left), at
// x - width / 2 (centre) or at x - width (right). Vertically:
//   top     - the cell's top row is y; the tops of capitals and ascenders sit
//             `cap_gap` rows below it (0 for face 0). Face 1's gap is the
//             line offset of the text line metrics, so drawing at
//             wanted_top - line_offset puts its letters' tops at wanted_top.
//             Face 2 keeps two more rows than its line offset from size 4
//             on (one at sizes 1-3): its letters start two rows below the
//             wanted top, clear of the frame or highlight edge that widgets
//             draw there; its descenders may reach a row or two below the
//             cell, into the next line's own gap rows;
//   centre  - the capitals are centred on row y;
//   bottom  - the cell's bottom row is y.
// Vertical text is the horizontal layout turned 90 degrees counter-clockwise
// about (x, y). Text is always drawn solid, one pixel thin, in copy mode and
// the current colour, clipped like every other drawing.
#include "ui/graphics_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/utf8_text.h"
#include "ui/font8x8.h"
#include "ui/graphics.h"
#include "ui/graphics_internal.h"
#include "ui/hershey_glyphs.h"
#include "ui/text_metrics.h"
#include "ui/text_log.h"

namespace {

constexpr int MIN_SIZE = 1;
constexpr int MAX_SIZE = 10;
constexpr int FACES = 3;
// Face numbers inside the drawing code, which indexes tables by them.
constexpr int BITMAP_FACE = static_cast<int>(TextFace::bitmap);
constexpr int SERIF_FACE = static_cast<int>(TextFace::triplex);
constexpr int SMALL_FACE = static_cast<int>(TextFace::small);

// Hershey units: capitals stand on y = 9 and reach up to y = -12.
constexpr int HERSHEY_BASELINE = 9;
constexpr int HERSHEY_CAP_HEIGHT = 21;

static_assert(MAX_SIZE == TEXT_METRIC_SIZES, "every drawable size has its cell in the metric table");
// Hershey units per cell height: vertical scale = height / units. Face 2 at
// size 4 gets capitals 7 pixels tall in its 10-pixel cell, so that lines 10
// pixels apart keep clear of each other; face 1 at size 1 gets capitals of
// 11 pixels and a line of about 16.
constexpr double SERIF_UNITS_PER_HEIGHT = 38.0;
constexpr double SMALL_UNITS_PER_HEIGHT = 35.0;
// Horizontal scale relative to the vertical one. The small face is widened
// a little at sizes 1-3, where letters 4-5 rows tall would close up; from
// size 4 on its own proportions leave a clear column between letters and
// keep the palette's effect names inside the screen.
constexpr double SMALL_WIDEN = 1.15;
constexpr int SMALL_WIDEN_UP_TO = 3;
// A stroke smaller than this many pixels each way is a dot.
constexpr double DOT_PIXELS = 1.5;

// The small face at size 4 is the program's everyday text. At that size a
// capital is 7 rows tall and the Hershey curves round into lumps, so the
// round letters and a few others are hinted: drawn from these strokes, laid
// out on the pixel grid (x from the pen, y from the tops of the capitals,
// baseline row 6), with their own advance. The round lower-case letters
// share one bowl 5 columns wide; '_' sits just under the baseline, clear of
// the next line in a list's 8-pixel rows. Polylines are separated by ';'.
constexpr int HINTED_SMALL_SIZE = 4;
struct HintedGlyph {
    char ch;
    int advance;
    const char* strokes;
};
constexpr HintedGlyph SMALL_HINTS[] = {
    {'a', 7, "5,2 5,6; 5,3 4,2 2,2 1,3 1,5 2,6 4,6 5,5"},
    {'b', 7, "1,0 1,6; 1,3 2,2 4,2 5,3 5,5 4,6 2,6 1,5"},
    {'c', 7, "5,2 2,2 1,3 1,5 2,6 5,6"},
    {'d', 7, "5,0 5,6; 5,3 4,2 2,2 1,3 1,5 2,6 4,6 5,5"},
    {'e', 7, "1,4 5,4 5,3 4,2 2,2 1,3 1,5 2,6 5,6"},
    {'g', 7, "5,2 5,7 4,8 1,8; 5,3 4,2 2,2 1,3 1,5 2,6 4,6 5,5"},
    {'h', 7, "1,0 1,6; 1,2 4,2 5,3 5,6"},
    {'n', 7, "1,2 1,6; 1,2 4,2 5,3 5,6"},
    {'o', 7, "2,2 4,2 5,3 5,5 4,6 2,6 1,5 1,3 2,2"},
    {'p', 7, "1,2 1,8; 1,3 2,2 4,2 5,3 5,5 4,6 2,6 1,5"},
    {'q', 7, "5,2 5,8; 5,3 4,2 2,2 1,3 1,5 2,6 4,6 5,5"},
    {'s', 7, "5,2 2,2 1,3 2,4 4,4 5,5 4,6 1,6"},
    {'u', 7, "1,2 1,5 2,6 5,6; 5,2 5,6"},
    {'x', 7, "1,2 5,6; 5,2 1,6"},
    {'C', 7, "5,1 4,0 2,0 1,1 1,5 2,6 4,6 5,5"},
    {'D', 7, "1,0 4,0 5,1 5,5 4,6 1,6 1,0"},
    {'G', 7, "5,1 4,0 2,0 1,1 1,5 2,6 4,6 5,5 5,3 3,3"},
    {'J', 6, "4,0 4,5 3,6 2,6 1,5"},
    {'S', 7, "5,1 4,0 2,0 1,1 1,2 2,3 4,3 5,4 5,5 4,6 2,6 1,5"},
    {'W', 7, "1,0 1,4 2,5 2,6; 3,2 3,4; 4,6 4,5 5,4 5,0"},
    {'2', 7, "1,1 2,0 4,0 5,1 5,2 1,6 5,6"},
    {'3', 7, "1,1 2,0 4,0 5,1 5,2 4,3 5,4 5,5 4,6 2,6 1,5; 4,3 2,3"},
    {'5', 7, "5,0 1,0 1,3 4,3 5,4 5,5 4,6 2,6 1,5"},
    {'6', 7, "5,1 4,0 2,0 1,1 1,5 2,6 4,6 5,5 5,4 4,3 1,3"},
    {'8', 7, "2,0 4,0 5,1 5,2 4,3 2,3 1,4 1,5 2,6 4,6 5,5 5,4 4,3; 2,3 1,2 1,1 2,0"},
    {'9', 7, "5,3 2,3 1,2 1,1 2,0 4,0 5,1 5,5 4,6 2,6 1,5"},
    {'?', 7, "1,1 2,0 4,0 5,1 5,2 3,4; 3,6 3,6"},
    {'!', 3, "1,0 1,4; 1,6 1,6"},
    {'.', 3, "1,6 1,6"},
    {',', 3, "1,6 1,7 0,8"},
    {':', 3, "1,3 1,3; 1,6 1,6"},
    {';', 3, "1,3 1,3; 1,6 1,7 0,8"},
    {'=', 9, "1,2 7,2; 1,4 7,4"},
    {'#', 8, "2,0 2,6; 5,0 5,6; 1,2 6,2; 1,4 6,4"},
    {'$', 7, "3,-1 3,7; 5,1 2,1 1,2 2,3 4,3 5,4 4,5 1,5"},
    {'%', 8, "6,0 1,6; 1,0 2,0; 1,1 2,1; 5,5 6,5; 5,6 6,6"},
    {'&', 8, "2,3 5,6; 2,3 3,2 4,1 3,0 2,0 1,1 1,2 2,3; 2,3 1,4 1,5 2,6 3,6 4,5; 5,4 4,5"},
    {'*', 7, "3,1 3,5; 1,2 2,3 4,3 5,2; 1,4 2,3; 4,3 5,4"},
    {'@', 9, "5,2 4,2 3,3 4,4 6,4; 5,2 5,4; 6,4 7,3 7,1 6,0 3,0 2,1 1,2 1,4 2,5 3,6 6,6"},
    {'^', 8, "2,2 4,0 6,2"},
    {'_', 8, "0,7 6,7"},
    {'{', 5, "3,-1 2,0 2,2 1,3 2,4 2,6 3,7"},
    {'}', 5, "1,-1 2,0 2,2 3,3 2,4 2,6 1,7"},
};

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
int clamp_face(int font) { return font >= 0 && font < FACES ? font : BITMAP_FACE; }
int round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Column of a Hershey x within a character cell. Rounding about the glyph's
// own centre line keeps symmetric letters symmetric.
int glyph_column(const HersheyGlyph& g, int ux, double sx) {
    return round_half_up(-g.left * sx) + round_half_up(ux * sx);
}

struct StrokeTables {
    StrokeMetrics m[HERSHEY_FACES][MAX_SIZE];
};

const HintedGlyph* find_hint(int face, int size, unsigned char ch) {
    if (face != SMALL_FACE || clamp_size(size) != HINTED_SMALL_SIZE) return nullptr;
    for (const HintedGlyph& h : SMALL_HINTS)
        if (static_cast<unsigned char>(h.ch) == ch) return &h;
    return nullptr;
}

StrokeTables build_stroke_tables() {
    StrokeTables t = {};
    for (int f = 0; f < HERSHEY_FACES; ++f) {
        bool serif = f == 0;
        for (int s = 0; s < MAX_SIZE; ++s) {
            StrokeMetrics& m = t.m[f][s];
            const int height = text_metric_row(TextFace(f + 1), s + 1)->cell_height;
            m.sy = height / (serif ? SERIF_UNITS_PER_HEIGHT : SMALL_UNITS_PER_HEIGHT);
            m.sx = !serif && s + 1 <= SMALL_WIDEN_UP_TO ? m.sy * SMALL_WIDEN : m.sy;
            m.cap_rows = -round_half_up(-HERSHEY_CAP_HEIGHT * m.sy);  // as the glyphs round it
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
                if (const HintedGlyph* h = find_hint(f + 1, s + 1, static_cast<unsigned char>(c + HERSHEY_FIRST_CHAR)))
                    m.advance[c] = h->advance;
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
    if (face == SERIF_FACE || face == SMALL_FACE) return text_metric_row(TextFace(face), size)->cell_height;
    return BITMAP_CELL * size;
}

int cap_gap(int face, int size) {
    size = clamp_size(size);
    if (face == SERIF_FACE || face == SMALL_FACE) return text_metric_row(TextFace(face), size)->cap_gap;
    return 0;
}

// Rows from the tops of the capitals to the baseline, inclusive.
int cap_rows(int face, int size) {
    if (face == BITMAP_FACE) return (BITMAP_CELL - 1) * clamp_size(size);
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

// The ink of the string being drawn while the text log is on.
struct Ink {
    bool any = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Ink* g_ink = nullptr;

void text_pixel(const Placement& p, int dx, int dy, int colour) {
    int x, y;
    place(p, dx, dy, x, y);
    if (g_ink) {
        Ink& k = *g_ink;
        if (!k.any) {
            k = Ink{true, x, y, x, y};
        } else {
            k.x1 = std::min(k.x1, x);
            k.y1 = std::min(k.y1, y);
            k.x2 = std::max(k.x2, x);
            k.y2 = std::max(k.y2, y);
        }
    }
    gfx::plot(x, y, colour, false);
}

// Rasterized in the layout and then placed, so that vertical text is
// exactly the horizontal text turned.
void text_line(const Placement& p, int dx1, int dy1, int dx2, int dy2, int colour) {
    static std::vector<gfx::Point> pixels;
    gfx::line_pixels(dx1, dy1, dx2, dy2, pixels);
    for (const gfx::Point& q : pixels) text_pixel(p, q.x, q.y, colour);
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

// A hinted character: polylines of "x,y" points, ';' between polylines.
void draw_hinted_char(const Placement& p, const HintedGlyph& h, int left, int cap_top, int colour) {
    const char* s = h.strokes;
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    while (*s) {
        if (*s == ';') {
            pen_down = false;
            ++s;
            continue;
        }
        if (*s == ' ') {
            ++s;
            continue;
        }
        char* end = nullptr;
        int x = static_cast<int>(std::strtol(s, &end, 10));
        int y = static_cast<int>(std::strtol(end + 1, &end, 10));  // skips the ','
        s = end;
        x += left;
        y += cap_top;
        if (pen_down) text_line(p, last_x, last_y, x, y, colour);
        last_x = x;
        last_y = y;
        pen_down = true;
    }
}

// A stroked character starting at pen x `left`, standing on row `baseline`.
void draw_stroked_char(const Placement& p, int face, int size, int left, int baseline, unsigned char ch, int colour) {
    if (!printable(ch)) return;
    const StrokeMetrics& m = stroke_metrics(face, size);
    if (const HintedGlyph* h = find_hint(face, size, ch)) {
        draw_hinted_char(p, *h, left, baseline - m.cap_rows, colour);
        return;
    }
    const HersheyGlyph& g = g_hershey_glyphs[face - 1][ch - HERSHEY_FIRST_CHAR];
    const int8_t* coords = g_hershey_coords + 2 * g.first;
    int i = 0;
    while (i < g.pairs) {
        if (coords[2 * i] == HERSHEY_PEN_UP) {
            ++i;
            continue;
        }
        int end = i;  // one stroke: pairs i .. end - 1
        int min_x = coords[2 * i], max_x = min_x, min_y = coords[2 * i + 1], max_y = min_y;
        while (end < g.pairs && coords[2 * end] != HERSHEY_PEN_UP) {
            min_x = std::min<int>(min_x, coords[2 * end]);
            max_x = std::max<int>(max_x, coords[2 * end]);
            min_y = std::min<int>(min_y, coords[2 * end + 1]);
            max_y = std::max<int>(max_y, coords[2 * end + 1]);
            ++end;
        }
        if ((max_x - min_x) * m.sx < DOT_PIXELS && (max_y - min_y) * m.sy < DOT_PIXELS) {
            // A dot smaller than a pixel or so: one pixel at its centre, so
            // that it stays apart from the stroke above it.
            text_pixel(p, left + round_half_up((max_x + min_x - 2 * g.left) * m.sx / 2),
                       baseline + round_half_up(((max_y + min_y) / 2.0 - HERSHEY_BASELINE) * m.sy), colour);
        } else {
            int last_x = 0, last_y = 0;
            for (int k = i; k < end; ++k) {
                int x = left + glyph_column(g, coords[2 * k], m.sx);
                int y = baseline + round_half_up((coords[2 * k + 1] - HERSHEY_BASELINE) * m.sy);
                if (k == i) text_pixel(p, x, y, colour);
                else text_line(p, last_x, last_y, x, y, colour);
                last_x = x;
                last_y = y;
            }
        }
        i = end;
    }
}

}  // namespace

namespace gfx {
void reset_text_state() { g_text.settings = {TextFace::bitmap, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT}; }
}  // namespace gfx

void set_text_style(TextFace font, int direction, int size) {
    if (static_cast<int>(font) >= 0 && static_cast<int>(font) < FACES) g_text.settings.font = font;
    if (direction == HORIZ_DIR || direction == VERT_DIR) g_text.settings.direction = direction;
    g_text.settings.size = clamp_size(size);
}

void set_text_justify(HJustify horiz, VJustify vert) {
    // A value cast in from elsewhere that names no justification is ignored.
    if (horiz == LEFT_TEXT || horiz == CENTER_TEXT || horiz == RIGHT_TEXT) g_text.settings.horiz = horiz;
    if (vert == BOTTOM_TEXT || vert == VCENTER_TEXT || vert == TOP_TEXT) g_text.settings.vert = vert;
}

void get_text_settings(TextSettings& out) { out = g_text.settings; }

int char_advance(TextFace face, int size, unsigned char ch) {
    const int font = clamp_face(static_cast<int>(face));
    if (font == BITMAP_FACE) return BITMAP_CELL * clamp_size(size);
    // Codes without a glyph take the room of a space.
    if (!printable(ch)) ch = ' ';
    return stroke_metrics(font, size).advance[ch - HERSHEY_FIRST_CHAR];
}

namespace {

// The fonts hold printable ASCII only: a UTF-8 name is drawn, and measured,
// with one stand-in letter per character, never as blanks byte by byte.
std::string drawable(const std::string& text) {
    for (unsigned char ch : text)
        if (ch >= 0x80) return ascii_shown(text);
    return text;
}

}  // namespace

int text_width(const std::string& text) {
    int w = 0;
    for (unsigned char ch : drawable(text)) w += char_advance(g_text.settings.font, g_text.settings.size, ch);
    return w;
}

int text_height(const std::string&) { return cell_height(static_cast<int>(g_text.settings.font), g_text.settings.size); }

void out_text_xy(int x, int y, const std::string& text) {
    const TextSettings& t = g_text.settings;
    int face = static_cast<int>(t.font), size = t.size, colour = get_colour();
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
    const std::string shown = drawable(text);
    Ink ink;
    if (g_text_log.on) g_ink = &ink;
    gfx::begin_primitive();
    int pen = left;
    for (unsigned char ch : shown) {
        if (face == BITMAP_FACE) draw_bitmap_char(p, pen, cap_top, size, ch, colour);
        else draw_stroked_char(p, face, size, pen, cap_top + stroke_metrics(face, size).cap_rows, ch, colour);
        pen += char_advance(t.font, size, ch);
    }
    if (g_ink) {
        g_ink = nullptr;
        text_log_text(text, ink.any, ink.x1, ink.y1, ink.x2, ink.y2);
    }
}

void restore_text_settings(const TextSettings& saved) {
    set_text_style(saved.font, saved.direction, saved.size);
    set_text_justify(saved.horiz, saved.vert);
}
