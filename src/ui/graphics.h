// The graphics layer: a 640x480 surface of 16 indexed colours with the
// drawing model of a classic PC graphics kernel (ends included, exclusive-or
// lines, viewports, fill patterns, stored images; its text faces are in
// ui/graphics_text.h). It draws into g_framebuffer; the back end only
// presents that buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/graphics_text.h"

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

// The screen itself: one colour index (0..15) per pixel, row-major.
extern uint8_t g_framebuffer[SCREEN_H][SCREEN_W];
// Set by every write to the framebuffer; the back end clears it on present.
extern bool g_framebuffer_dirty;

// The standard 16-colour set.
enum Colour : int {
    BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6,
    LIGHTGRAY = 7, DARKGRAY = 8, LIGHTBLUE = 9, LIGHTGREEN = 10, LIGHTCYAN = 11,
    LIGHTRED = 12, LIGHTMAGENTA = 13, YELLOW = 14, WHITE = 15
};
// RGB of each colour index, for presenting and for PNG dumps.
extern const uint8_t g_palette_rgb[16][3];

// Line styles: 0 solid, 1 dotted, 2 centre, 3 dashed, 4 user pattern.
enum LineStyle : int { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum LineThickness : int { NORM_WIDTH = 1, THICK_WIDTH = 3 };
// Fill patterns: 0 background colour, 1 solid, 2..11 the classic hatches,
// 12 user pattern.
enum FillPattern : int {
    EMPTY_FILL = 0, SOLID_FILL = 1, LINE_FILL = 2, LTSLASH_FILL = 3, SLASH_FILL = 4,
    BKSLASH_FILL = 5, LTBKSLASH_FILL = 6, HATCH_FILL = 7, XHATCH_FILL = 8,
    INTERLEAVE_FILL = 9, WIDE_DOT_FILL = 10, CLOSE_DOT_FILL = 11, USER_FILL = 12
};
enum WriteMode : int { COPY_PUT = 0, XOR_PUT = 1 };
// put_image operations.
enum PutOp : int { PUT_COPY = 0, PUT_XOR = 1, PUT_OR = 2, PUT_AND = 3, PUT_NOT = 4 };

struct LineSettings {
    int style;
    unsigned pattern;  // 16-bit pattern, used with USERBIT_LINE
    int thickness;
};
struct FillSettings {
    int pattern;
    int colour;
};
struct ViewPort {
    int x1, y1, x2, y2;
    bool clip;
};

// Start-up and shut-down of graphics mode. Returns 0 or a negative error
// code; graph_error_text() turns it into the library's text.
int graphics_open();
void graphics_close();
const char* graph_error_text(int code);
bool graphics_is_open();

int get_max_x();  // 639
int get_max_y();  // 479

// Drawing state.
void set_colour(int colour);
int get_colour();
void set_bk_colour(int colour);
int get_bk_colour();
void set_line_style(int style, unsigned pattern, int thickness);  // style outside 0..4 ignored
void get_line_settings(LineSettings& out);
void set_fill_style(int pattern, int colour);
void set_fill_pattern(const uint8_t pattern[8], int colour);  // selects USER_FILL
void get_fill_settings(FillSettings& out);
void set_write_mode(int mode);  // COPY_PUT or XOR_PUT; applies to lines
int get_write_mode();
// Coordinates of every drawing call are relative to the viewport's top-left.
void set_viewport(int x1, int y1, int x2, int y2, bool clip);
void get_viewport(ViewPort& out);
void clear_device();    // whole screen to the background colour, viewport reset
void clear_viewport();  // the viewport to the background colour

// Primitives (viewport-relative, clipped when clipping is on).
void put_pixel(int x, int y, int colour);  // always copy mode
int get_pixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void move_to(int x, int y);
void line_to(int x, int y);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);  // filled with the fill, no outline
// points: n pairs of x, y. draw_poly draws n-1 segments (close it by
// repeating the first point); fill_poly fills and then outlines the polygon.
void draw_poly(int n, const int* points);
void fill_poly(int n, const int* points);
// Angles in degrees, counter-clockwise from 3 o'clock; 0..360 is whole.
void ellipse(int x, int y, int start_angle, int end_angle, int rx, int ry);
void circle(int x, int y, int r);
void fill_ellipse(int x, int y, int rx, int ry);  // filled and outlined

// Stored images: image_size() bytes hold the rectangle x1..x2 x y1..y2
// (both inclusive). Format (little-endian): uint16 width-1, uint16 height-1,
// then width*height colour-index bytes, row by row.
unsigned image_size(int x1, int y1, int x2, int y2);
void get_image(int x1, int y1, int x2, int y2, void* buffer);
// Draws nothing when the header asks for more than buffer_bytes hold, so a
// damaged stored image can never make it read past its buffer.
void put_image(int x, int y, const void* buffer, size_t buffer_bytes, int op);
// Whether the header's width x height fits in buffer_bytes.
bool image_fits(const void* buffer, size_t buffer_bytes);
// The width and height a stored image's header gives.
void image_extent(const void* buffer, int& width, int& height);

// Restores every drawing setting to its start-up value (tests use it).
void graphics_reset_state();
