// Text of the graphics layer: faces, justification, direction and measures
// (drawn by graphics_text.cpp into the same surface as ui/graphics.h).
#pragma once
#include <string>

// Text faces by their classic numbers: 0 (8x8 bitmap), 1 (stroked serif)
// and 2 (small stroked) are drawn; 3..5 have metrics only and are drawn as
// nothing else asks (set_text_style keeps the face it had).
enum class TextFace : int { bitmap = 0, triplex = 1, small = 2, sans_serif = 3, gothic = 4, script = 5 };
constexpr TextFace DEFAULT_FONT = TextFace::bitmap;
constexpr TextFace TRIPLEX_FONT = TextFace::triplex;
constexpr TextFace SMALL_FONT = TextFace::small;
enum TextDirection : int { HORIZ_DIR = 0, VERT_DIR = 1 };
enum class HJustify : int { left = 0, center = 1, right = 2 };
enum class VJustify : int { bottom = 0, vcenter = 1, top = 2 };
constexpr HJustify LEFT_TEXT = HJustify::left;
constexpr HJustify CENTER_TEXT = HJustify::center;
constexpr HJustify RIGHT_TEXT = HJustify::right;
constexpr VJustify BOTTOM_TEXT = VJustify::bottom;
constexpr VJustify VCENTER_TEXT = VJustify::vcenter;
constexpr VJustify TOP_TEXT = VJustify::top;

struct TextSettings {
    TextFace font;
    int direction, size;
    HJustify horiz;
    VJustify vert;
};

void set_text_style(TextFace font, int direction, int size);
void set_text_justify(HJustify horiz, VJustify vert);
void get_text_settings(TextSettings& out);
// Puts back what get_text_settings saved (widgets do so on exit).
void restore_text_settings(const TextSettings& saved);
void out_text_xy(int x, int y, const std::string& text);
int text_width(const std::string& text);
int text_height(const std::string& text);
// The advance of one character code in a face and size: exactly what
// out_text_xy moves by, and what text_width sums.
int char_advance(TextFace font, int size, unsigned char ch);
