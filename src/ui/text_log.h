// A record of every string drawn while it is switched on: where its ink
// lies, what clipped it, which window was on top, and the text fields drawn
// beside it. The layout checks of the tests read it; the editor never
// switches it on, and then it costs one test per string.
#pragma once
#include <string>
#include <vector>

struct LoggedBox {
    int x1, y1, x2, y2;  // screen pixels, corners included
};

struct LoggedText {
    std::string text;
    LoggedBox ink;        // every pixel the text sets, clipping ignored
    bool has_ink;         // false for blanks only
    bool clipped;         // drawn under a clipping viewport
    LoggedBox clip;       // that viewport, on the screen
    int window_depth;     // windows open when it was drawn
    LoggedBox window;     // the newest window then (all zero with none)
    bool field_content;   // a text field's own characters
    bool list_row;        // a list box's row: the row below the last may be cut
    bool in_popup;        // drawn in a pop-up that lies over the window
    LoggedBox popup;      // that pop-up
};

struct LoggedField {
    LoggedBox frame;
    int window_depth;
    LoggedBox window;
};

struct TextLog {
    bool on = false;
    std::vector<LoggedText> texts;
    std::vector<LoggedField> fields;
    // What the drawing code is in the middle of, for the next entries.
    bool field_content = false;
    bool list_rows = false;
    bool in_popup = false;
    LoggedBox popup{0, 0, 0, 0};
};

extern TextLog g_text_log;

void text_log_start();  // empties the log and switches it on
void text_log_stop();
// Called by the drawing code.
void text_log_field(int x1, int y1, int x2, int y2);
// A string drawn with its ink at x1..x2 x y1..y2 in viewport coordinates.
void text_log_text(const std::string& text, bool has_ink, int x1, int y1, int x2, int y2);
// The text field's characters are drawn between these two.
void text_log_field_content(bool on);
// A list box's rows are drawn between these two.
void text_log_list_rows(bool on);
// A pop-up list over the screen: its texts belong to its box, not to the
// window under it. x2 < x1 ends it.
void text_log_popup(int x1, int y1, int x2, int y2);
