#include "ui/windows.h"

#include <cstdio>
#include <limits>
#include <new>
#include <utility>

#include "ui/graphics.h"
#include "platform/platform.h"

WindowRecord g_windows[WINDOW_STACK_SIZE];
int g_window_count = 0;
uint32_t g_window_memory_limit = std::numeric_limits<uint32_t>::max();

namespace {

uint32_t bytes_held() {
    uint32_t total = 0;
    for (int i = 0; i < g_window_count; ++i) total += g_windows[i].saved_size;
    return total;
}

[[noreturn]] void out_of_memory() {
    graphics_close();
    std::printf("Out Of Memory in Window Manager\n");
    std::fflush(stdout);
    platform_exit(1);
}

}  // namespace

void init_windows() {
    for (int i = 0; i < g_window_count; ++i) delete[] g_windows[i].saved_image;
    for (WindowRecord& w : g_windows) w = WindowRecord{};
    g_window_count = 0;
}

void open_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t line_style,
                 int16_t border_colour, int16_t fill_pattern, int16_t fill_colour) {
    // The stack is full only if dialogs nest far deeper than the program
    // ever does; treat it like any other lack of room for a window.
    if (g_window_count >= WINDOW_STACK_SIZE) out_of_memory();
    // Corners in any order: the background goes back at the top-left one.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);

    set_line_style(line_style, 0xFFFF, NORM_WIDTH);
    set_colour(border_colour);
    set_fill_style(fill_pattern, fill_colour);

    // Take the buffer before pushing, so a failure leaves the stack intact.
    const uint32_t size = image_size(x1, y1, x2, y2);
    uint8_t* buffer = nullptr;
    if (uint64_t{bytes_held()} + size <= g_window_memory_limit)
        buffer = new (std::nothrow) uint8_t[size];
    if (buffer == nullptr) out_of_memory();
    get_image(x1, y1, x2, y2, buffer);

    WindowRecord& w = g_windows[g_window_count++];
    w.x1 = x1;
    w.y1 = y1;
    w.x2 = x2;
    w.y2 = y2;
    w.line_style = line_style;
    w.border_colour = border_colour;
    w.fill_pattern = fill_pattern;
    w.fill_colour = fill_colour;
    w.saved_image = buffer;
    w.saved_size = size;
    w.saved_x = x1;
    w.saved_y = y1;

    bar(x1, y1, x2, y2);
    rectangle(x1, y1, x2, y2);
}

void close_window() {
    if (g_window_count == 0) return;
    WindowRecord& w = g_windows[g_window_count - 1];
    put_image(w.saved_x, w.saved_y, w.saved_image, w.saved_size, PUT_COPY);
    delete[] w.saved_image;
    w = WindowRecord{};
    --g_window_count;
}

int window_depth() { return g_window_count; }
