// The menu bar across the top of the screen and its pull-down menus. The
// user presses on a title, drags to an item and lets go, or clicks a title
// and then clicks an item; Esc closes the pull-down. The result is a
// (menu, item) pair, both 1-based, 0 meaning none.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MENU_COUNT = 8;           // titles on the bar
constexpr int MENU_ITEM_COUNT = 12;     // items per pull-down
constexpr int MENU_TITLE_CHARS = 12;    // longer titles are cut
constexpr int MENU_ITEM_CHARS = 32;     // longer items are cut (every item of the program fits)
constexpr int MENU_BAR_HEIGHT = 20;     // the bar is bar_y..bar_y + 20
constexpr int MENU_TITLE_START = 10;    // first title's x from bar_x
constexpr int MENU_TITLE_GAP = 25;      // from one title's end to the next title
constexpr int MENU_TEXT_DY = 4;         // title text below bar_y
constexpr int MENU_ROW_HEIGHT = 15;     // one pull-down row
constexpr int MENU_FIRST_ROW_DY = 25;   // top of item row 1 below bar_y
constexpr int MENU_BOX_BOTTOM_DY = 26;  // box bottom below bar_y, plus a row per item
constexpr int MENU_BOX_MARGIN = 10;     // pull-down width beyond the widest item
constexpr int MENU_ITEM_DX = 5;         // item text right of the box's left edge
constexpr int MENU_KEYS_GAP = 12;       // between an item's text and its keys

struct MenuSettings {
    int16_t fg_colour;  // outline, text and highlight
    int16_t bg_colour;  // bar and pull-down fill
    int16_t bar_x, bar_y;
    int16_t text_size;  // of face 2
};

struct MenuRecord {
    std::vector<std::string> items;  // item j is items[j - 1]
    int16_t item_width = 0;          // widest item in pixels, measured when defined
    std::vector<std::string> keys;   // the keys of item j, keys[j - 1], shown at its right
    int16_t keys_width = 0;          // widest keys text, in the items' face
};

struct MenuTitle {
    std::string text;
    int16_t left = 0, right = 0;  // the range of x that opens it, set when the bar is drawn
};

// The bar and its pull-downs; menu m is titles[m - 1] and menus[m - 1]. It
// lives in the toolkit's context (ui/ui_context.h).
struct MenuBar {
    MenuSettings settings{};
    std::array<MenuTitle, MENU_COUNT> titles{};
    std::array<MenuRecord, MENU_COUNT> menus{};
};

// A pull-down's box, corners included.
struct MenuBox {
    int16_t left, top, right, bottom;
};

const MenuSettings& menu_settings();
// Menus are numbered 1..MENU_COUNT, items 1..MENU_ITEM_COUNT; outside them
// a text is "" and a count or position 0.
const std::string& menu_title_text(int16_t menu);
int16_t menu_title_left(int16_t menu);
int16_t menu_title_right(int16_t menu);
int16_t menu_item_count(int16_t menu);
int16_t menu_item_width(int16_t menu);
const std::string& menu_item_text(int16_t menu, int16_t item);
const std::string& menu_item_keys_text(int16_t menu, int16_t item);

void menu_setup(int16_t fg_colour, int16_t bg_colour, int16_t bar_x, int16_t bar_y, int16_t text_size);
void menu_titles(const std::string& text);
// Widths are measured in the text style current at the call, and never
// narrower than the items are drawn, so that no item reaches its keys.
void menu_items(const std::string& text, int16_t menu);
// The keys of the items, ';'-separated in item order ("" for an item
// without); the pull-down widens to show them at the right.
void menu_item_keys(const std::string& text, int16_t menu);
void menu_draw();
bool menu_bar_hit();
// One interaction from a left press on the bar: menu and item chosen,
// (m, 0) for a title without an item, (0, 0) for nothing.
void menu_choose(int16_t& menu, int16_t& item);

// The title whose range holds x, 0 when none.
int16_t menu_title_at(int16_t x);
// All zero for a menu outside 1..8.
MenuBox menu_box(int16_t menu);
// Top of item row j (1-based) of any pull-down.
int16_t menu_row_top(int16_t item);
