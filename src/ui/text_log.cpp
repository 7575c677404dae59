/*
 * Keeps g_text_log: while it is on, each drawn field and string is appended with screen
 * coordinates, the open window count and the newest window's box. The context flags set by
 * text_log_field_content, text_log_list_rows and text_log_popup are copied into each later string
 * entry.
 */
#include "ui/text_log.h"

#include "ui/graphics.h"
#include "ui/windows.h"

TextLog g_text_log;

namespace {

LoggedBox newest_window() {
    const WindowRecord* w = top_window();
    return w ? LoggedBox{w->x1, w->y1, w->x2, w->y2} : LoggedBox{0, 0, 0, 0};
}
}  // namespace

void text_log_start() {
    g_text_log = TextLog{};
    g_text_log.on = true;
}

void text_log_stop() { g_text_log.on = false; }

void text_log_field(int x1, int y1, int x2, int y2) {
    if (!g_text_log.on) return;
    g_text_log.fields.push_back(LoggedField{LoggedBox{x1, y1, x2, y2}, window_depth(), newest_window()});
}

void text_log_field_content(bool on) { g_text_log.field_content = on; }

void text_log_list_rows(bool on) { g_text_log.list_rows = on; }

void text_log_popup(int x1, int y1, int x2, int y2) {
    // A box with x2 < x1, such as (0, 0, -1, 0), ends the pop-up; this is recorded even while the
    // log is off.
    g_text_log.in_popup = x2 >= x1;
    g_text_log.popup = LoggedBox{x1, y1, x2, y2};
}

// Called by out_text_xy with the ink in viewport coordinates.
void text_log_text(const std::string& text, bool has_ink, int x1, int y1, int x2, int y2) {
    if (!g_text_log.on) return;
    ViewPort vp;
    get_viewport(vp);
    LoggedText t;
    t.text = text;
    t.has_ink = has_ink;
    // Ink arrives in viewport coordinates; adding the viewport's origin turns it into screen
    // pixels.
    t.ink = LoggedBox{vp.x1 + x1, vp.y1 + y1, vp.x1 + x2, vp.y1 + y2};
    t.clipped = vp.clip;
    t.clip = LoggedBox{vp.x1, vp.y1, vp.x2, vp.y2};
    t.window_depth = window_depth();
    t.window = newest_window();
    t.field_content = g_text_log.field_content;
    t.in_popup = g_text_log.in_popup;
    t.list_row = g_text_log.list_rows;
    t.popup = g_text_log.popup;
    g_text_log.texts.push_back(t);
}
