// See x11_present.h. The X headers stay in here: they declare names
// (KeyCode, Window) that the SDL back end uses otherwise.
#include "backends/x11_present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <vector>

namespace {

// Pixels in one band: 128 KB, a few dozen rows of a scaled window.
constexpr size_t BAND_PIXELS = 32768;
constexpr int PIXEL_BITS = 32;

struct X11Present {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int red_shift = 0, green_shift = 0, blue_shift = 0;
    std::vector<uint32_t> band;
};

X11Present g_x;

// Eight bits of a channel at its place in the pixel; false for a mask
// that is not eight bits in a row.
bool channel_shift(unsigned long mask, int& shift) {
    if (mask == 0) return false;
    shift = std::countr_zero(mask);
    return (mask >> shift) == 0xff;
}

// The depth's pixels are 32 bits wide in images the server takes.
bool depth_in_32_bits(Display* display, int depth) {
    int n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &n);
    bool found = false;
    for (int i = 0; i < n; ++i)
        if (formats[i].depth == depth) found = formats[i].bits_per_pixel == PIXEL_BITS;
    if (formats) XFree(formats);
    return found;
}

}  // namespace

bool x11_present_open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
    Visual* visual = attributes.visual;
    X11Present x;
    // SDL may pick a DirectColor visual; it fills its colour map with a
    // straight ramp, so pixels are made the same way as for TrueColor.
    const bool by_masks = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (!by_masks || !channel_shift(visual->red_mask, x.red_shift) ||
        !channel_shift(visual->green_mask, x.green_shift) || !channel_shift(visual->blue_mask, x.blue_shift) ||
        !depth_in_32_bits(display, attributes.depth))
        return false;
    x.display = display;
    x.window = info.info.x11.window;
    x.visual = visual;
    x.depth = attributes.depth;
    x.gc = XCreateGC(display, x.window, 0, nullptr);
    if (!x.gc) return false;
    XSetForeground(display, x.gc, 0);  // black in both kinds of visual
    x.band.resize(BAND_PIXELS);
    g_x = std::move(x);
    return true;
}

void x11_present_close(bool talk_to_server) {
    if (g_x.gc && talk_to_server) XFreeGC(g_x.display, g_x.gc);
    g_x = X11Present{};
}

uint32_t x11_pixel(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) << g_x.red_shift | uint32_t(g) << g_x.green_shift | uint32_t(b) << g_x.blue_shift;
}

uint32_t* x11_band(int w, int& rows) {
    const size_t per_row = size_t(w > 0 ? w : 1);
    if (per_row > g_x.band.size()) g_x.band.resize(per_row);
    const size_t fit = g_x.band.size() / per_row;
    if (size_t(rows) > fit) rows = int(fit);
    if (rows < 1) rows = 1;
    return g_x.band.data();
}

void x11_put_band(int x, int y, int w, int rows) {
    if (!g_x.gc || w <= 0 || rows <= 0) return;
    XImage image{};
    image.width = w;
    image.height = rows;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(g_x.band.data());
    // The pixels are this machine's 32-bit words; Xlib swaps them for a
    // server of the other byte order.
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = PIXEL_BITS;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = PIXEL_BITS;
    image.depth = g_x.depth;
    image.bytes_per_line = w * int(sizeof(uint32_t));
    image.bits_per_pixel = PIXEL_BITS;
    image.red_mask = g_x.visual->red_mask;
    image.green_mask = g_x.visual->green_mask;
    image.blue_mask = g_x.visual->blue_mask;
    if (!XInitImage(&image)) return;
    XPutImage(g_x.display, g_x.window, g_x.gc, &image, 0, 0, x, y, unsigned(w), unsigned(rows));
}

void x11_fill_black(int x, int y, int w, int h) {
    if (g_x.gc && w > 0 && h > 0) XFillRectangle(g_x.display, g_x.window, g_x.gc, x, y, unsigned(w), unsigned(h));
}

void x11_flush() {
    if (g_x.display) XFlush(g_x.display);
}
