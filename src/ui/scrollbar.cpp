#include "ui/scrollbar.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "ui/frames.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/ui_context.h"
#include "platform/platform.h"

namespace {

constexpr int TRACK_COLOUR = CYAN;
constexpr int FACE_COLOUR = WHITE;
// From an end of the bar to the first pixel the thumb may take.
constexpr int16_t THUMB_START = SCROLLBAR_ARROW_LENGTH + 1;
// Arrow buttons and the thumb leave this much of the length unused by values.
constexpr int16_t UNUSED_LENGTH = 2 * (SCROLLBAR_ARROW_LENGTH + 1) + SCROLLBAR_THUMB_LENGTH;  // 56
constexpr int ARROW_HEAD = 10;   // head and shaft are each 10 pixels long
constexpr int ARROW_POINTS = 8;  // the last repeats the first

bool valid_slot(int16_t slot) { return slot >= 1 && slot <= SCROLLBAR_SLOTS; }

bool slot_in_use(const ScrollBar& b) { return b.x1 != 0 || b.y1 != 0 || b.x2 != 0 || b.y2 != 0; }

double thumb_scale(const ScrollBar& b) {
    int16_t s = b.horizontal ? b.x1 : b.y1;
    int16_t e = b.horizontal ? b.x2 : b.y2;
    if (b.maximum == 0) return 1.0;
    return double(e - s - UNUSED_LENGTH) / double(b.maximum);
}

// The thumb outline at p: the raised frame on a horizontal bar, a white
// rectangle on a vertical one.
void draw_thumb(const ScrollBar& b, int16_t p) {
    if (b.horizontal) {
        draw_raised_box(p, b.y1 + 1, p + SCROLLBAR_THUMB_LENGTH, b.y2 - 1);
    } else {
        set_colour(FACE_COLOUR);
        rectangle(b.x1 + 1, p, b.x2 - 1, p + SCROLLBAR_THUMB_LENGTH);
    }
}

// A plain rectangle outline at p in the current colour.
void thumb_outline(const ScrollBar& b, int16_t p) {
    if (b.horizontal)
        rectangle(p, b.y1 + 1, p + SCROLLBAR_THUMB_LENGTH, b.y2 - 1);
    else
        rectangle(b.x1 + 1, p, b.x2 - 1, p + SCROLLBAR_THUMB_LENGTH);
}

void erase_thumb(const ScrollBar& b, int16_t p) {
    set_colour(TRACK_COLOUR);
    thumb_outline(b, p);
}

// Arrows: a head ARROW_HEAD long reaching w/2 to each side of the axis and
// a shaft as long reaching w/4. dir is +1 when the arrow points towards the
// start of the bar (left or up), -1 towards its end.
void draw_arrow(bool horizontal, int a, int b, int w, int dir) {
    int h = dir * ARROW_HEAD, t = dir * 2 * ARROW_HEAD;
    int half = w / 2, quarter = w / 4;
    int pts[ARROW_POINTS * 2];
    if (horizontal) {
        int p[] = {a,     b,           a + h, b - half,    a + h, b - quarter, a + t, b - quarter,
                   a + t, b + quarter, a + h, b + quarter, a + h, b + half,    a,     b};
        for (int i = 0; i < ARROW_POINTS * 2; ++i) pts[i] = p[i];
    } else {
        int p[] = {a,           b,     a + half,    b + h, a + quarter, b + h, a + quarter, b + t,
                   a - quarter, b + t, a - quarter, b + h, a - half,    b + h, a,           b};
        for (int i = 0; i < ARROW_POINTS * 2; ++i) pts[i] = p[i];
    }
    fill_poly(ARROW_POINTS, pts);
}

// Drags the thumb with the pointer until the left button is released and
// returns the thumb's last position.
int16_t drag_thumb(const ScrollBar& b, int16_t p) {
    int16_t s = b.horizontal ? b.x1 : b.y1;
    int16_t e = b.horizontal ? b.x2 : b.y2;
    do {
        set_colour(TRACK_COLOUR);
        mouse_hide();
        thumb_outline(b, p);
        mouse_show();
        int16_t px, py;
        mouse_position(px, py);
        int16_t at = b.horizontal ? px : py;
        if (at < s + THUMB_START) at = s + THUMB_START;
        if (at + SCROLLBAR_THUMB_LENGTH > e - THUMB_START) at = e - THUMB_START - SCROLLBAR_THUMB_LENGTH;
        set_colour(FACE_COLOUR);
        mouse_hide();
        thumb_outline(b, at);
        mouse_show();
        p = at;
    } while (!mouse_released(BUTTON_LEFT));
    if (b.horizontal) draw_raised_box(p, b.y1 + 1, p + SCROLLBAR_THUMB_LENGTH, b.y2 - 1);
    return p;
}

}  // namespace

int16_t scrollbar_thumb_pos(const ScrollBar& b, int16_t value) {
    int16_t s = b.horizontal ? b.x1 : b.y1;
    int16_t e = b.horizontal ? b.x2 : b.y2;
    int16_t p = int16_t(s + THUMB_START + std::lround(value * thumb_scale(b)));
    if (p + SCROLLBAR_THUMB_LENGTH >= e - (SCROLLBAR_ARROW_LENGTH - 1))
        p = e - THUMB_START - SCROLLBAR_THUMB_LENGTH;
    return p;
}

ScrollBar& scrollbar_record(int16_t slot) { return g_ui.scrollbars[size_t(slot - 1)]; }

int scrollbar_count() {
    int n = 0;
    for (const ScrollBar& b : g_ui.scrollbars) n += slot_in_use(b) ? 1 : 0;
    return n;
}

void scrollbars_init() { g_ui.scrollbars = {}; }

int16_t scrollbar_free_slot() {
    for (int16_t i = 1; i <= SCROLLBAR_SLOTS; ++i)
        if (!slot_in_use(scrollbar_record(i))) return i;
    return 0;
}

void scrollbar_create(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maximum) {
    if (!valid_slot(slot)) return;
    ScrollBar& b = scrollbar_record(slot);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    b.value = 0;
    b.maximum = maximum;
    b.horizontal = (y2 - y1) < (x2 - x1);
    b.thickness = b.horizontal ? y2 - y1 : x2 - x1;
    if (b.thickness < SCROLLBAR_MIN_THICKNESS) {
        graphics_close();
        std::printf("SCROLL BAR ERROR:  THE SCROLL BAR MUST BE AT LEAST 5 UNITS WIDE\n");
        std::fflush(stdout);
        platform_exit(1);
    }
}

void scrollbar_free(int16_t slot) {
    if (!valid_slot(slot)) return;
    scrollbar_record(slot) = ScrollBar{};
}

void scrollbar_draw(int16_t slot) {
    if (!valid_slot(slot)) return;
    const ScrollBar& b = scrollbar_record(slot);
    mouse_hide();
    set_fill_style(SOLID_FILL, TRACK_COLOUR);
    set_colour(FACE_COLOUR);
    bar(b.x1, b.y1, b.x2, b.y2);
    set_fill_style(SOLID_FILL, FACE_COLOUR);
    rectangle(b.x1, b.y1, b.x2, b.y2);
    const int16_t arrow = SCROLLBAR_ARROW_LENGTH;
    if (b.horizontal) {
        int mid = (b.y1 + b.y2) / 2;
        draw_arrow(true, b.x1 + 1, mid, b.thickness, 1);
        draw_raised_box(b.x1, b.y1, b.x1 + arrow, b.y2);
        draw_arrow(true, b.x2 - 1, mid, b.thickness, -1);
        draw_raised_box(b.x2 - arrow, b.y1, b.x2, b.y2);
    } else {
        int mid = (b.x1 + b.x2) / 2;
        draw_arrow(false, mid, b.y1, b.thickness, 1);
        draw_raised_box(b.x1, b.y1, b.x2, b.y1 + arrow);
        draw_arrow(false, mid, b.y2, b.thickness, -1);
        draw_raised_box(b.x1, b.y2 - arrow, b.x2, b.y2);
    }
    draw_thumb(b, scrollbar_thumb_pos(b, b.value));
    mouse_show();
}

void scrollbar_click(int16_t slot, int16_t x, int16_t y) {
    if (!valid_slot(slot)) return;
    ScrollBar& b = scrollbar_record(slot);
    if (b.maximum < 1) return;
    const int16_t arrow = SCROLLBAR_ARROW_LENGTH, thumb = SCROLLBAR_THUMB_LENGTH;
    int16_t p = scrollbar_thumb_pos(b, b.value);
    // Rectangles along the bar, in the order they are tested.
    int16_t s = b.horizontal ? b.x1 : b.y1, e = b.horizontal ? b.x2 : b.y2;
    auto along = [&](int16_t from, int16_t to) {
        return b.horizontal ? in_rect(from, b.y1, to, b.y2, x, y) : in_rect(b.x1, from, b.x2, to, x, y);
    };
    bool acted = true;
    if (along(p, p + thumb)) {
        p = drag_thumb(b, p);
        // A bar 56 pixels long or shorter leaves the thumb no room to travel:
        // every value sits at one place and the drag chooses none.
        const double scale = thumb_scale(b);
        if (scale > 0) {
            int16_t v = int16_t(std::lround((p - s - THUMB_START) / scale));
            b.value = v < 0 ? 0 : (v > b.maximum ? b.maximum : v);
        }
        mouse_flush();
    } else if (along(s + arrow, p) && b.value > 0) {
        b.value -= b.value < 2 ? 1 : 2;
    } else if (along(p + thumb, e - arrow) && b.value < b.maximum) {
        b.value += b.value + 2 > b.maximum ? 1 : 2;
    } else if (along(s, s + arrow) && b.value > 0) {
        b.value -= 1;
    } else if (along(e - arrow, e) && b.value < b.maximum) {
        b.value += 1;
    } else {
        acted = false;
    }
    if (!acted) return;
    mouse_hide();
    erase_thumb(b, p);
    draw_thumb(b, scrollbar_thumb_pos(b, b.value));
    mouse_show();
}

int16_t scrollbar_at_pointer() {
    int16_t px, py;
    mouse_position(px, py);
    int16_t found = 0;
    for (int16_t i = 1; i <= SCROLLBAR_SLOTS; ++i) {
        const ScrollBar& b = scrollbar_record(i);
        if (slot_in_use(b) && in_rect(b.x1, b.y1, b.x2, b.y2, px, py)) found = i;
    }
    return found;
}

bool scrollbar_any_at_pointer() { return scrollbar_at_pointer() != 0; }

void scrollbar_set_value(int16_t slot, int16_t value) {
    if (!valid_slot(slot)) return;
    ScrollBar& b = scrollbar_record(slot);
    if (value < 0 || value > b.maximum) return;
    mouse_hide();
    erase_thumb(b, scrollbar_thumb_pos(b, b.value));
    b.value = value;
    draw_thumb(b, scrollbar_thumb_pos(b, b.value));
    mouse_show();
}

int16_t scrollbar_value(int16_t slot) { return valid_slot(slot) ? scrollbar_record(slot).value : 0; }
