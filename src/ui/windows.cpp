#include "ui/windows.h"

#include <cstdio>
#include <new>
#include <utility>

#include "platform/platform.h"
#include "ui/graphics.h"
#include "ui/ui_context.h"

namespace {

uint32_t bytes_held() {
    uint32_t total = 0;
    for (const WindowRecord& w : g_ui.windows) total += uint32_t(w.saved_image.size());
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
    g_ui.windows.clear();
}

void open_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t line_style,
                 int16_t border_colour, int16_t fill_pattern, int16_t fill_colour) {
    // The stack is full only if dialogs nest far deeper than the program
    // ever does; treat it like any other lack of room for a window.
    if (g_ui.windows.size() >= WINDOW_STACK_SIZE) out_of_memory();
    // Corners in any order: the background goes back at the top-left one.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);

    set_line_style(line_style, 0xFFFF, NORM_WIDTH);
    set_colour(border_colour);
    set_fill_style(fill_pattern, fill_colour);

    // Take the buffer before pushing, so a failure leaves the stack intact.
    const uint32_t size = image_size(x1, y1, x2, y2);
    if (uint64_t{bytes_held()} + size > g_ui.window_memory_limit) out_of_memory();
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size);
        g_ui.windows.reserve(g_ui.windows.size() + 1);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    get_image(x1, y1, x2, y2, buffer.data());

    WindowRecord& w = g_ui.windows.emplace_back();
    w.x1 = x1;
    w.y1 = y1;
    w.x2 = x2;
    w.y2 = y2;
    w.line_style = line_style;
    w.border_colour = border_colour;
    w.fill_pattern = fill_pattern;
    w.fill_colour = fill_colour;
    w.saved_image = std::move(buffer);
    w.saved_x = x1;
    w.saved_y = y1;

    bar(x1, y1, x2, y2);
    rectangle(x1, y1, x2, y2);
}

void close_window() {
    if (g_ui.windows.empty()) return;
    const WindowRecord& w = g_ui.windows.back();
    put_image(w.saved_x, w.saved_y, w.saved_image.data(), w.saved_image.size(), PUT_COPY);
    g_ui.windows.pop_back();
}

int window_depth() { return int(g_ui.windows.size()); }

const WindowRecord* top_window() { return g_ui.windows.empty() ? nullptr : &g_ui.windows.back(); }
