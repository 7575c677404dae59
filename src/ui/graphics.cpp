// The graphics layer's drawing state and primitives: a software rasterizer
// on g_framebuffer with the semantics of a classic PC graphics kernel.
// Text lives in graphics_text.cpp.
#include "ui/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ui/graphics_internal.h"

// One colour index (0..15) per pixel, addressed [y][x] in absolute screen coordinates; every write
// in this file sets the dirty flag.
uint8_t g_framebuffer[SCREEN_H][SCREEN_W];
bool g_framebuffer_dirty = false;

// One RGB triple per colour index 0..15, each component 0..255.
const uint8_t g_palette_rgb[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

namespace {

// Colours are masked to their low four bits, so 17 becomes 1; MAX_COLOUR is the drawing and fill
// colour after a reset.
constexpr int COLOUR_MASK = 15;
constexpr int MAX_COLOUR = 15;
// LINE_PATTERNS is indexed by line style; for USERBIT_LINE current_line_pattern returns the stored
// user pattern instead.
constexpr int LINE_STYLES = 5;
// FILL_BITS is indexed by fill pattern and has one row fewer than FILL_PATTERNS, because USER_FILL
// reads user_fill instead.
constexpr int FILL_PATTERNS = 13;
// A stored image starts with width - 1 and height - 1, each as 16 bits, low byte first, then one
// byte per pixel row by row.
constexpr int IMAGE_HEADER_BYTES = 4;

// 16-bit line patterns, used from the most significant bit on.
constexpr unsigned LINE_PATTERNS[LINE_STYLES] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8, 0xFFFF};

// 8x8 fill patterns, one byte per row, bit 7 the leftmost pixel; a set bit
// takes the fill colour, a clear bit the background colour.
constexpr uint8_t FILL_BITS[FILL_PATTERNS - 1][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // thick backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

using gfx::Point;

// Every drawing setting in one place; the viewport is in absolute screen coordinates, while cp_x
// and cp_y are relative to it.
struct GraphState {
    bool open;
    int colour, bk_colour;
    int line_style;
    unsigned user_pattern;
    int thickness;
    int fill_pattern, fill_colour;
    uint8_t user_fill[8];
    int write_mode;
    ViewPort viewport;
    int cp_x, cp_y;
};

// Static and so zeroed until graphics_open or graphics_reset_state calls reset_state.
GraphState g_state;

// Per-pixel stamp of the primitive that last wrote it (see begin_primitive).
std::vector<uint32_t> g_stamp(SCREEN_W * SCREEN_H, 0);
// Each begin_primitive raises the generation; a pixel whose stamp equals it was already flipped by
// the current exclusive-or primitive, so overlapping parts of one primitive (rectangle corners,
// thick lines) flip each pixel once.
uint32_t g_generation = 0;

const char* const ERROR_TEXTS[] = {
    "No error",
    "(BGI) graphics not installed",
    "Graphics hardware not detected",
    "Device driver file not found",
    "Invalid device driver file",
    "Not enough memory to load driver",
    "Out of memory in scan fill",
    "Out of memory in flood fill",
    "Font file not found",
    "Not enough memory to load font",
    "Invalid graphics mode for selected driver",
    "Graphics error",
    "Graphics I/O error",
    "Invalid font file",
    "Invalid font number",
};

bool on_screen(int ax, int ay) { return ax >= 0 && ax < SCREEN_W && ay >= 0 && ay < SCREEN_H; }

// Absolute pixel allowed by the viewport's clip and the screen.
bool visible(int ax, int ay) {
    const ViewPort& v = g_state.viewport;
    if (v.clip && (ax < v.x1 || ax > v.x2 || ay < v.y1 || ay > v.y2)) return false;
    return on_screen(ax, ay);
}

// Copy-mode write of one viewport-relative pixel, outside any primitive.
void write_pixel(int x, int y, int colour) {
    // Touches no stamp, so it needs no begin_primitive.
    int ax = g_state.viewport.x1 + x, ay = g_state.viewport.y1 + y;
    if (!visible(ax, ay)) return;
    g_framebuffer[ay][ax] = static_cast<uint8_t>(colour & COLOUR_MASK);
    g_framebuffer_dirty = true;
}

unsigned current_line_pattern() {
    // The pattern is read from bit 15 down, one bit per pixel along the line.
    if (g_state.line_style == USERBIT_LINE) return g_state.user_pattern & 0xFFFF;
    return LINE_PATTERNS[g_state.line_style];
}

// One line of the current primitive in the current colour, style and
// thickness. A thick line is three parallel lines, one pixel apart across
// the line's minor axis.
void styled_line(int x1, int y1, int x2, int y2, bool exclusive_or) {
    // Pixel i of the line tests bit 15 - (i & 15), so the pattern repeats every 16 pixels from the
    // first endpoint; pixel 16 tests bit 15 again.
    unsigned pattern = current_line_pattern();
    bool thick = g_state.thickness == THICK_WIDTH;
    // Staves are long solid rows: plot them without building the pixel list.
    if (y1 == y2 && !thick && (pattern & 0xFFFF) == 0xFFFF) {
        // plot_row still honours the stamps, so exclusive-or behaves as in the general path.
        gfx::plot_row(std::min(x1, x2), std::max(x1, x2), y1, g_state.colour, exclusive_or);
        return;
    }
    // So are stems and bar lines, as columns.
    if (x1 == x2 && !thick && (pattern & 0xFFFF) == 0xFFFF) {
        gfx::plot_column(x1, std::min(y1, y2), std::max(y1, y2), g_state.colour, exclusive_or);
        return;
    }
    // Reused across calls to avoid reallocating; each call clears it.
    static std::vector<Point> pixels;
    gfx::line_pixels(x1, y1, x2, y2, pixels);
    // Must match line_pixels' choice of major axis so the extra pixels go across the line: a
    // mostly horizontal line gains the pixels above and below.
    bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (!((pattern >> (15 - (i & 15))) & 1)) continue;
        const Point& p = pixels[i];
        gfx::plot(p.x, p.y, g_state.colour, exclusive_or);
        if (thick) {
            if (x_major) {
                gfx::plot(p.x, p.y - 1, g_state.colour, exclusive_or);
                gfx::plot(p.x, p.y + 1, g_state.colour, exclusive_or);
            } else {
                gfx::plot(p.x - 1, p.y, g_state.colour, exclusive_or);
                gfx::plot(p.x + 1, p.y, g_state.colour, exclusive_or);
            }
        }
    }
}

// Only lines, rectangles and polygon outlines consult the write mode; fills, ellipses and
// put_pixel always copy.
bool xor_mode() { return g_state.write_mode == XOR_PUT; }

const uint8_t* fill_bits() {
    if (g_state.fill_pattern == USER_FILL) return g_state.user_fill;
    return FILL_BITS[g_state.fill_pattern];
}

// A horizontal run of the fill (always copy mode); the pattern is anchored
// to the screen, so neighbouring fills line up.
void fill_span(int x1, int x2, int y) {
    // Coordinates are viewport-relative here; clip_row returns the absolute row and clipped run.
    if (x1 > x2) std::swap(x1, x2);
    int ay = 0, ax1 = 0, ax2 = 0;
    if (!gfx::clip_row(x1, x2, y, ay, ax1, ax2)) return;
    // Row and bit are picked from absolute coordinates: ay & 7 picks the row, and ax = 13 tests
    // bit 7 - 5 = 2.
    const uint8_t row_bits = fill_bits()[ay & 7];
    const uint8_t on = static_cast<uint8_t>(g_state.fill_colour), off = static_cast<uint8_t>(g_state.bk_colour);
    uint8_t* row = g_framebuffer[ay];
    // An all-set or all-clear row is one colour over the whole run, so it is filled in one step.
    if (row_bits == 0xFF || row_bits == 0x00) {
        std::memset(row + ax1, row_bits ? on : off, size_t(ax2 - ax1 + 1));
    } else {
        for (int ax = ax1; ax <= ax2; ++ax) row[ax] = ((row_bits >> (7 - (ax & 7))) & 1) ? on : off;
    }
    g_framebuffer_dirty = true;
}

// Outline points of an ellipse as offsets from its centre; symmetric in both
// axes, through (+-rx, 0) and (0, +-ry). (A. Zingl's integer algorithm.)
const std::vector<Point>& ellipse_offsets(int rx, int ry) {
    // Note heads ask for the same few sizes again and again.
    static std::vector<Point> out;
    // Only the last size is kept; the returned vector changes on the next call with another size,
    // so a caller must not hold it across such a call.
    static int cached_rx = -1, cached_ry = -1;
    if (rx == cached_rx && ry == cached_ry) return out;
    cached_rx = rx;
    cached_ry = ry;
    out.clear();
    // Products of squared radii and coordinates are kept in 64 bits.
    long long a = rx, b = ry;
    long long x = -a, y = 0;
    long long e2 = b * b, err = x * (2 * e2 + x) + e2;
    // Walks one quadrant from (-rx, 0) towards (0, ry) and mirrors each point into all four;
    // points on the axes are pushed more than once. With rx = ry = 0 this yields four copies of
    // (0, 0), one pixel.
    do {
        int px = static_cast<int>(x), py = static_cast<int>(y);
        out.push_back({-px, py});
        out.push_back({px, py});
        out.push_back({px, -py});
        out.push_back({-px, -py});
        e2 = 2 * err;
        if (e2 >= (x * 2 + 1) * b * b) err += (++x * 2 + 1) * b * b;
        if (e2 <= (y * 2 + 1) * a * a) err += (++y * 2 + 1) * a * a;
    } while (x <= 0);
    while (y++ < b) {  // flat ellipses stop early: finish the tips
        out.push_back({0, static_cast<int>(y)});
        out.push_back({0, static_cast<int>(-y)});
    }
    return out;
}

double positive_mod(double v, double m) {
    // fmod keeps the sign of v, so -90 mod 360 gives -90 and is lifted to 270.
    double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

// Points are n (x, y) pairs; the caller has already started the primitive. Closing needs at least
// three points, so a two-point polygon is one line, not drawn twice.
void polygon_outline(int n, const int* points, bool close) {
    for (int i = 0; i + 1 < n; ++i)
        styled_line(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3], xor_mode());
    if (close && n > 2) styled_line(points[2 * n - 2], points[2 * n - 1], points[0], points[1], xor_mode());
}

// Leaves the open flag and the text settings alone.
void reset_state() {
    g_state.colour = MAX_COLOUR;
    g_state.bk_colour = BLACK;
    g_state.line_style = SOLID_LINE;
    g_state.user_pattern = 0xFFFF;
    g_state.thickness = NORM_WIDTH;
    g_state.fill_pattern = SOLID_FILL;
    g_state.fill_colour = MAX_COLOUR;
    std::memset(g_state.user_fill, 0xFF, sizeof g_state.user_fill);
    g_state.write_mode = COPY_PUT;
    g_state.viewport = {0, 0, SCREEN_W - 1, SCREEN_H - 1, true};
    g_state.cp_x = g_state.cp_y = 0;
}

}  // namespace

namespace gfx {

void begin_primitive() {
    // The stamps start at 0 and the first call gives generation 1; after a wrap, 0 would match
    // every untouched stamp, so all are cleared and counting restarts at 1.
    if (++g_generation == 0) {  // wrapped: forget every old stamp
        std::fill(g_stamp.begin(), g_stamp.end(), 0);
        g_generation = 1;
    }
}

void plot(int x, int y, int colour, bool exclusive_or) {
    // x and y are viewport-relative; the colour is masked before it is written.
    int ax = g_state.viewport.x1 + x, ay = g_state.viewport.y1 + y;
    if (!visible(ax, ay)) return;
    uint8_t c = static_cast<uint8_t>(colour & COLOUR_MASK);
    g_framebuffer_dirty = true;
    // A copy is the same however often a pixel is written: only an
    // exclusive-or needs to know which pixels it already changed.
    if (!exclusive_or) {
        g_framebuffer[ay][ax] = c;
        return;
    }
    uint32_t& stamp = g_stamp[ay * SCREEN_W + ax];
    if (stamp == g_generation) return;
    stamp = g_generation;
    g_framebuffer[ay][ax] = static_cast<uint8_t>(g_framebuffer[ay][ax] ^ c);
}

// Converts to absolute coordinates, narrows to the viewport when it clips, then to the screen.
// With a clipping viewport x1 = 100, x2 = 199, the run -20..50 becomes 80..150 and then 100..150.
// False means nothing is left.
bool clip_row(int x1, int x2, int y, int& ay, int& ax1, int& ax2) {
    const ViewPort& v = g_state.viewport;
    ay = v.y1 + y;
    ax1 = v.x1 + x1;
    ax2 = v.x1 + x2;
    if (v.clip) {
        if (ay < v.y1 || ay > v.y2) return false;
        ax1 = std::max(ax1, int(v.x1));
        ax2 = std::min(ax2, int(v.x2));
    }
    if (ay < 0 || ay >= SCREEN_H) return false;
    ax1 = std::max(ax1, 0);
    ax2 = std::min(ax2, SCREEN_W - 1);
    return ax1 <= ax2;
}

// Copy mode fills the run at once; exclusive-or skips pixels this primitive already flipped.
void plot_row(int x1, int x2, int y, int colour, bool exclusive_or) {
    int ay = 0, ax1 = 0, ax2 = 0;
    if (!clip_row(x1, x2, y, ay, ax1, ax2)) return;
    const uint8_t c = static_cast<uint8_t>(colour & COLOUR_MASK);
    uint8_t* row = g_framebuffer[ay];
    if (!exclusive_or) {
        std::memset(row + ax1, c, size_t(ax2 - ax1 + 1));
        g_framebuffer_dirty = true;
        return;
    }
    uint32_t* stamps = &g_stamp[ay * SCREEN_W];
    for (int ax = ax1; ax <= ax2; ++ax) {
        if (stamps[ax] == g_generation) continue;
        stamps[ax] = g_generation;
        row[ax] = exclusive_or ? static_cast<uint8_t>(row[ax] ^ c) : c;
        g_framebuffer_dirty = true;
    }
}

// The column counterpart of clip_row followed by plot_row; the copy path marks the frame dirty
// only when some pixel was in range.
void plot_column(int x, int y1, int y2, int colour, bool exclusive_or) {
    const ViewPort& v = g_state.viewport;
    const int ax = v.x1 + x;
    int ay1 = v.y1 + y1, ay2 = v.y1 + y2;
    if (v.clip) {
        if (ax < v.x1 || ax > v.x2) return;
        ay1 = std::max(ay1, int(v.y1));
        ay2 = std::min(ay2, int(v.y2));
    }
    if (ax < 0 || ax >= SCREEN_W) return;
    ay1 = std::max(ay1, 0);
    ay2 = std::min(ay2, SCREEN_H - 1);
    const uint8_t c = static_cast<uint8_t>(colour & COLOUR_MASK);
    if (!exclusive_or) {
        for (int ay = ay1; ay <= ay2; ++ay) g_framebuffer[ay][ax] = c;
        if (ay1 <= ay2) g_framebuffer_dirty = true;
        return;
    }
    for (int ay = ay1; ay <= ay2; ++ay) {
        uint32_t& stamp = g_stamp[ay * SCREEN_W + ax];
        if (stamp == g_generation) continue;
        stamp = g_generation;
        uint8_t& pixel = g_framebuffer[ay][ax];
        pixel = exclusive_or ? static_cast<uint8_t>(pixel ^ c) : c;
        g_framebuffer_dirty = true;
    }
}

// Walks from the lower end of the major axis, then reverses so out[0] is (x1, y1): a line gets the
// same pixels either way round and its pattern starts at the given first point. For (0,0)-(4,2),
// err starts at 2 and gives (0,0), (1,0), (2,1), (3,1), (4,2).
void line_pixels(int x1, int y1, int x2, int y2, std::vector<Point>& out) {
    out.clear();
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    bool x_major = dx >= dy;
    bool swapped = x_major ? x1 > x2 : y1 > y2;
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x_major) {
        int step = y2 > y1 ? 1 : -1, err = dx / 2, y = y1;
        for (int x = x1; x <= x2; ++x) {
            out.push_back({x, y});
            err -= dy;
            if (err < 0) {
                y += step;
                err += dx;
            }
        }
    } else {
        int step = x2 > x1 ? 1 : -1, err = dy / 2, x = x1;
        for (int y = y1; y <= y2; ++y) {
            out.push_back({x, y});
            err -= dx;
            if (err < 0) {
                x += step;
                err += dy;
            }
        }
    }
    if (swapped) std::reverse(out.begin(), out.end());
}

}  // namespace gfx

// --- start-up and state ------------------------------------------------------

int graphics_open() {
    // Clears to colour 0 whatever the background, and returns 0, the "No error" code.
    reset_state();
    std::memset(g_framebuffer, 0, sizeof g_framebuffer);
    g_framebuffer_dirty = true;
    g_state.open = true;
    gfx::reset_text_state();
    return 0;
}

// Only the flag changes; the picture and settings stay.
void graphics_close() { g_state.open = false; }

bool graphics_is_open() { return g_state.open; }

const char* graph_error_text(int code) {
    // Codes are zero or negative: -1 gives index 1, and any positive code or one past the table
    // gives "Graphics error".
    int index = -code;
    if (index < 0 || index >= static_cast<int>(sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0])) return "Graphics error";
    return ERROR_TEXTS[index];
}

// Restores the settings without clearing the screen.
void graphics_reset_state() {
    reset_state();
    gfx::reset_text_state();
}

int get_max_x() { return SCREEN_W - 1; }
int get_max_y() { return SCREEN_H - 1; }

void set_colour(int colour) { g_state.colour = colour & COLOUR_MASK; }
int get_colour() { return g_state.colour; }
void set_bk_colour(int colour) { g_state.bk_colour = colour & COLOUR_MASK; }
int get_bk_colour() { return g_state.bk_colour; }

// The pattern is stored only for USERBIT_LINE; other styles keep the last user pattern.
void set_line_style(int style, unsigned pattern, int thickness) {
    // An unknown style or thickness leaves the old settings in place.
    if (style < SOLID_LINE || style > USERBIT_LINE) return;
    if (thickness != NORM_WIDTH && thickness != THICK_WIDTH) return;
    g_state.line_style = style;
    if (style == USERBIT_LINE) g_state.user_pattern = pattern & 0xFFFF;
    g_state.thickness = thickness;
}

void get_line_settings(LineSettings& out) {
    out.style = g_state.line_style;
    // Reports the pattern in effect, not necessarily the last one passed in.
    out.pattern = current_line_pattern();
    out.thickness = g_state.thickness;
}

void set_fill_style(int pattern, int colour) {
    // An out-of-range pattern leaves the colour unchanged too; USER_FILL here reuses the last
    // set_fill_pattern bytes, all set after a reset.
    if (pattern < EMPTY_FILL || pattern > USER_FILL) return;
    g_state.fill_pattern = pattern;
    g_state.fill_colour = colour & COLOUR_MASK;
}

void set_fill_pattern(const uint8_t pattern[8], int colour) {
    std::memcpy(g_state.user_fill, pattern, sizeof g_state.user_fill);
    g_state.fill_pattern = USER_FILL;
    g_state.fill_colour = colour & COLOUR_MASK;
}

void get_fill_settings(FillSettings& out) {
    out.pattern = g_state.fill_pattern;
    out.colour = g_state.fill_colour;
}

void set_write_mode(int mode) {
    // Any other mode is ignored.
    if (mode == COPY_PUT || mode == XOR_PUT) g_state.write_mode = mode;
}
int get_write_mode() { return g_state.write_mode; }

void set_viewport(int x1, int y1, int x2, int y2, bool clip) {
    // A viewport that is not on the screen is refused; the old one stays.
    if (x1 < 0 || y1 < 0 || x2 >= SCREEN_W || y2 >= SCREEN_H || x1 > x2 || y1 > y2) return;
    g_state.viewport = {x1, y1, x2, y2, clip};
    // The current position moves to the new viewport's origin.
    g_state.cp_x = g_state.cp_y = 0;
}

void get_viewport(ViewPort& out) { out = g_state.viewport; }

void clear_device() {
    // Fills with the background colour and restores the whole-screen viewport, keeping its clip
    // flag.
    std::memset(g_framebuffer, g_state.bk_colour, sizeof g_framebuffer);
    g_framebuffer_dirty = true;
    g_state.viewport = {0, 0, SCREEN_W - 1, SCREEN_H - 1, g_state.viewport.clip};
    g_state.cp_x = g_state.cp_y = 0;
}

void clear_viewport() {
    const ViewPort& v = g_state.viewport;
    // set_viewport only accepts on-screen viewports, so each row's run stays inside the
    // framebuffer; the clip flag does not matter here.
    for (int y = v.y1; y <= v.y2; ++y) std::memset(&g_framebuffer[y][v.x1], g_state.bk_colour, v.x2 - v.x1 + 1);
    g_framebuffer_dirty = true;
    g_state.cp_x = g_state.cp_y = 0;
}

// --- primitives ---------------------------------------------------------------

void put_pixel(int x, int y, int colour) { write_pixel(x, y, colour); }

int get_pixel(int x, int y) {
    int ax = g_state.viewport.x1 + x, ay = g_state.viewport.y1 + y;
    // Ignores the viewport clip; only off-screen pixels read as 0.
    return on_screen(ax, ay) ? g_framebuffer[ay][ax] : 0;
}

void line(int x1, int y1, int x2, int y2) {
    // Each call is its own primitive, so two exclusive-or lines that cross flip the shared pixel
    // twice.
    gfx::begin_primitive();
    styled_line(x1, y1, x2, y2, xor_mode());
}

void move_to(int x, int y) {
    g_state.cp_x = x;
    g_state.cp_y = y;
}

void line_to(int x, int y) {
    // Draws from the current position, then moves it to the end point.
    line(g_state.cp_x, g_state.cp_y, x, y);
    move_to(x, y);
}

void rectangle(int x1, int y1, int x2, int y2) {
    // One primitive for all four sides, so exclusive-or corners flip once.
    gfx::begin_primitive();
    bool x_or = xor_mode();
    styled_line(x1, y1, x2, y1, x_or);
    styled_line(x2, y1, x2, y2, x_or);
    styled_line(x2, y2, x1, y2, x_or);
    styled_line(x1, y2, x1, y1, x_or);
}

void bar(int x1, int y1, int x2, int y2) {
    // Fills only, with no outline; fill_span orders the x ends itself.
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) fill_span(x1, x2, y);
}

void draw_poly(int n, const int* points) {
    if (n < 1) return;
    gfx::begin_primitive();
    if (n == 1) {
        // A single point is drawn as a zero-length line.
        styled_line(points[0], points[1], points[0], points[1], xor_mode());
        return;
    }
    // Left open: the last point is not joined to the first.
    polygon_outline(n, points, false);
}

// Even-odd rule, sampled on pixel rows: each edge covers the rows from its
// upper end up to, not including, its lower end, and a row is filled between
// alternate crossings. The outline then covers the boundary pixels.
void fill_poly(int n, const int* points) {
    // Rows run from the lowest to the highest vertex. For crossings 2.5 and 7.2 the row is filled
    // from ceil 3 to floor 7.
    if (n < 1) return;
    int y_min = points[1], y_max = points[1];
    for (int i = 1; i < n; ++i) {
        y_min = std::min(y_min, points[2 * i + 1]);
        y_max = std::max(y_max, points[2 * i + 1]);
    }
    std::vector<double> crossings;
    for (int y = y_min; y <= y_max; ++y) {
        crossings.clear();
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            int xa = points[2 * i], ya = points[2 * i + 1], xb = points[2 * j], yb = points[2 * j + 1];
            // Horizontal edges never cross a sampled row; the half-open row range below counts a
            // shared vertex once.
            if (ya == yb) continue;
            if (ya > yb) {
                std::swap(xa, xb);
                std::swap(ya, yb);
            }
            if (y < ya || y >= yb) continue;
            crossings.push_back(xa + static_cast<double>(y - ya) * (xb - xa) / (yb - ya));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            int from = static_cast<int>(std::ceil(crossings[k]));
            int to = static_cast<int>(std::floor(crossings[k + 1]));
            if (from <= to) fill_span(from, to, y);
        }
    }
    // The fill is copy mode and touches no stamp; the outline then runs as its own primitive.
    gfx::begin_primitive();
    polygon_outline(n, points, true);
}

// Arcs and ellipses ignore the line style and write mode; a thick outline
// widens each point into a small cross.
void ellipse(int x, int y, int start_angle, int end_angle, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    const std::vector<Point>& offsets = ellipse_offsets(rx, ry);
    // A span of 360 or -360 is the whole outline; a span of 0 is not, and extent 0 keeps only
    // points at the start angle. A span of 450 leaves extent 90.
    int span = end_angle - start_angle;
    bool whole = span != 0 && span % 360 == 0;
    double start = positive_mod(start_angle, 360.0);
    double extent = whole ? 360.0 : positive_mod(span, 360.0);
    bool thick = g_state.thickness == THICK_WIDTH;
    gfx::begin_primitive();
    for (const Point& p : offsets) {
        if (!whole) {
            // The point's angle on the circle the ellipse is stretched from.
            double angle = std::atan2(-static_cast<double>(p.y) * std::max(rx, 1), static_cast<double>(p.x) * std::max(ry, 1));
            double from_start = positive_mod(angle * 180.0 / M_PI - start, 360.0);
            if (from_start > extent + 1e-9) continue;
        }
        gfx::plot(x + p.x, y + p.y, g_state.colour, false);
        if (thick) {
            gfx::plot(x + p.x - 1, y + p.y, g_state.colour, false);
            gfx::plot(x + p.x + 1, y + p.y, g_state.colour, false);
            gfx::plot(x + p.x, y + p.y - 1, g_state.colour, false);
            gfx::plot(x + p.x, y + p.y + 1, g_state.colour, false);
        }
    }
}

// A full ellipse with equal radii.
void circle(int x, int y, int r) { ellipse(x, y, 0, 360, r, r); }

void fill_ellipse(int x, int y, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    // Fill each row out to the outline's widest point on that row (kept
    // for the last size asked, as the outline is).
    static std::vector<int> half_width;
    static int cached_rx = -1, cached_ry = -1;
    if (rx != cached_rx || ry != cached_ry) {
        // Rows 0..2 * ry stand for dy = -ry..ry; -1 marks a row with no outline point, which is
        // then left unfilled.
        half_width.assign(size_t(2 * ry + 1), -1);
        for (const Point& p : ellipse_offsets(rx, ry)) {
            int& w = half_width[size_t(p.y + ry)];
            w = std::max(w, std::abs(p.x));
        }
        cached_rx = rx;
        cached_ry = ry;
    }
    // The fill is drawn first so the outline lands on top.
    for (int dy = -ry; dy <= ry; ++dy)
        if (half_width[dy + ry] >= 0) fill_span(x - half_width[dy + ry], x + half_width[dy + ry], y + dy);
    ellipse(x, y, 0, 360, rx, ry);
}

// --- stored images ------------------------------------------------------------

unsigned image_size(int x1, int y1, int x2, int y2) {
    // Header plus one byte per pixel: (0,0)-(9,4) needs 4 + 10 * 5 = 54 bytes.
    unsigned w = static_cast<unsigned>(std::abs(x2 - x1)) + 1, h = static_cast<unsigned>(std::abs(y2 - y1)) + 1;
    return IMAGE_HEADER_BYTES + w * h;
}

// Reads the screen under the rectangle whatever the clip; pixels off the
// screen read as 0.
void get_image(int x1, int y1, int x2, int y2, void* buffer) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Only the low 16 bits of width - 1 and height - 1 are stored; the buffer must hold image_size
    // bytes for the same rectangle.
    unsigned w1 = static_cast<unsigned>(x2 - x1), h1 = static_cast<unsigned>(y2 - y1);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    out[0] = static_cast<uint8_t>(w1 & 0xFF);
    out[1] = static_cast<uint8_t>(w1 >> 8);
    out[2] = static_cast<uint8_t>(h1 & 0xFF);
    out[3] = static_cast<uint8_t>(h1 >> 8);
    uint8_t* p = out + IMAGE_HEADER_BYTES;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) *p++ = static_cast<uint8_t>(get_pixel(x, y));
}

void image_extent(const void* buffer, int& width, int& height) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    // Adds back the 1 that get_image subtracted.
    width = (in[0] | (in[1] << 8)) + 1;
    height = (in[2] | (in[3] << 8)) + 1;
}

bool image_fits(const void* buffer, size_t buffer_bytes) {
    if (!buffer || buffer_bytes < IMAGE_HEADER_BYTES) return false;
    int w, h;
    image_extent(buffer, w, h);
    // The pixel bytes must fit in what follows the header.
    return size_t(w) * size_t(h) <= buffer_bytes - IMAGE_HEADER_BYTES;
}

void put_image(int x, int y, const void* buffer, size_t buffer_bytes, int op) {
    // A missing or too-small buffer draws nothing.
    if (!image_fits(buffer, buffer_bytes)) return;
    int w, h;
    image_extent(buffer, w, h);
    const uint8_t* p = static_cast<const uint8_t*>(buffer) + IMAGE_HEADER_BYTES;
    for (int row = 0; row < h; ++row) {
        int ay = g_state.viewport.y1 + y + row;
        for (int col = 0; col < w; ++col, ++p) {
            int ax = g_state.viewport.x1 + x + col;
            // Each pixel is clipped on its own, and the source pointer still advances past it.
            if (!visible(ax, ay)) continue;
            uint8_t& d = g_framebuffer[ay][ax];
            uint8_t s = *p & COLOUR_MASK;
            switch (op) {
                case PUT_XOR: d = static_cast<uint8_t>(d ^ s); break;
                case PUT_OR: d = static_cast<uint8_t>(d | s); break;
                case PUT_AND: d = static_cast<uint8_t>(d & s); break;
                // Writes the inverted source, whatever the destination held; unknown operations
                // copy.
                case PUT_NOT: d = static_cast<uint8_t>(~s & COLOUR_MASK); break;
                default: d = s; break;
            }
        }
    }
    g_framebuffer_dirty = true;
}
