// The layout check over the text log: every string drawn lies on the
// screen, whole inside what clips it, inside its window (or pop-up), and
// clear of the text fields of its window.
#pragma once
#include <string>
#include <vector>

#include "ui/text_log.h"

namespace text_layout {

inline bool inside(const LoggedBox& in, const LoggedBox& outer) {
    return in.x1 >= outer.x1 && in.y1 >= outer.y1 && in.x2 <= outer.x2 && in.y2 <= outer.y2;
}

inline bool overlaps(const LoggedBox& a, const LoggedBox& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The inside of a framed box: its one-pixel border excluded.
inline LoggedBox inner(const LoggedBox& b) { return LoggedBox{b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1}; }

inline bool same(const LoggedBox& a, const LoggedBox& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

inline std::string box_text(const LoggedBox& b) {
    return "(" + std::to_string(b.x1) + "," + std::to_string(b.y1) + ")-(" + std::to_string(b.x2) + "," +
           std::to_string(b.y2) + ")";
}

// One line per fault; empty when the layout is sound.
inline std::vector<std::string> layout_faults(const TextLog& log) {
    std::vector<std::string> faults;
    const LoggedBox screen{0, 0, 639, 479};
    for (const LoggedText& t : log.texts) {
        if (!t.has_ink) continue;
        const std::string what = "\"" + t.text + "\" at " + box_text(t.ink);
        if (!inside(t.ink, screen)) faults.push_back(what + " runs off the screen");
        // A field scrolls its text sideways: its last character may be cut;
        // a list shows part of the row below its last.
        if (t.clipped && !t.field_content) {
            const bool across = t.ink.x1 < t.clip.x1 || t.ink.x2 > t.clip.x2;
            const bool down = t.ink.y1 < t.clip.y1 || t.ink.y2 > t.clip.y2;
            if (across || (down && !t.list_row)) faults.push_back(what + " is cut by " + box_text(t.clip));
        }
        if (t.in_popup) {
            if (!inside(t.ink, inner(t.popup))) faults.push_back(what + " spills out of its list " + box_text(t.popup));
            continue;
        }
        // A field's own characters are clipped to the field; the field
        // itself must lie in its window.
        if (t.field_content) continue;
        if (t.window_depth > 0 && !t.list_row && !inside(t.ink, inner(t.window)))
            faults.push_back(what + " spills out of its window " + box_text(t.window));
        for (const LoggedField& f : log.fields)
            if (f.window_depth == t.window_depth && same(f.window, t.window) && overlaps(t.ink, inner(f.frame)))
                faults.push_back(what + " lies under the field " + box_text(f.frame));
    }
    // Two strings of one pop-up drawn over each other (a menu item over its
    // keys); the same string again in its own place is a redraw. (A window's
    // strings are drawn over on purpose: a value shown anew.)
    for (size_t i = 0; i < log.texts.size(); ++i)
        for (size_t j = i + 1; j < log.texts.size(); ++j) {
            const LoggedText& a = log.texts[i];
            const LoggedText& b = log.texts[j];
            if (!a.has_ink || !b.has_ink || a.field_content || b.field_content || a.list_row || b.list_row) continue;
            const bool together = a.in_popup && b.in_popup && same(a.popup, b.popup);
            if (!together || !overlaps(a.ink, b.ink)) continue;
            if (a.text == b.text && same(a.ink, b.ink)) continue;
            faults.push_back("\"" + a.text + "\" at " + box_text(a.ink) + " and \"" + b.text + "\" at " + box_text(b.ink) +
                             " overlap");
        }
    for (const LoggedField& f : log.fields)
        if (f.window_depth > 0 && !inside(f.frame, f.window))
            faults.push_back("the field " + box_text(f.frame) + " spills out of its window " + box_text(f.window));
    return faults;
}

}  // namespace text_layout
