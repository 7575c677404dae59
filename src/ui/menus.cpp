#include "ui/menus.h"

#include <algorithm>
#include <vector>

#include "ui/graphics.h"
#include "ui/input_driver.h"
#include "ui/mouse.h"
#include "ui/text_log.h"
#include "ui/ui_context.h"

namespace {

const std::string NO_TEXT;

bool valid_menu(int16_t menu) { return menu >= 1 && menu <= MENU_COUNT; }
MenuSettings& settings() { return g_ui.menu_bar.settings; }
MenuTitle& title(int16_t menu) { return g_ui.menu_bar.titles[size_t(menu - 1)]; }
MenuRecord& record(int16_t menu) { return g_ui.menu_bar.menus[size_t(menu - 1)]; }
int16_t count_of(const MenuRecord& r) { return static_cast<int16_t>(r.items.size()); }
const std::string& item_of(const MenuRecord& r, int16_t item) {
    return item >= 1 && size_t(item) <= r.items.size() ? r.items[size_t(item - 1)] : NO_TEXT;
}
const std::string& keys_of(const MenuRecord& r, int16_t item) {
    return item >= 1 && size_t(item) <= r.keys.size() ? r.keys[size_t(item - 1)] : NO_TEXT;
}


// Splits text at ';' into at most max_entries entries, each cut to
// max_chars; anything past the last entry is dropped.
std::vector<std::string> split_entries(std::string text, size_t max_entries, size_t max_chars) {
    std::vector<std::string> entries;
    while (!text.empty() && entries.size() < max_entries) {
        const size_t semi = text.find(';');
        std::string entry = text.substr(0, semi);
        text = semi == std::string::npos ? std::string() : text.substr(semi + 1);
        if (entry.size() > max_chars) entry.resize(max_chars);
        entries.push_back(entry);
    }
    return entries;
}

int16_t max_x() { return static_cast<int16_t>(get_max_x()); }

// State of the one pull-down on screen.
struct OpenPullDown {
    MenuBox box;
    std::vector<uint8_t> saved;  // screen under the box; empty when nothing was drawn
};

void open_pull_down(int16_t m, OpenPullDown& pd) {
    const MenuSettings& s = settings();
    const MenuRecord& menu = record(m);
    pd.box = menu_box(m);
    pd.saved.clear();
    if (count_of(menu) < 1) return;

    set_colour(s.fg_colour);
    set_fill_style(SOLID_FILL, s.bg_colour);
    set_text_style(SMALL_FONT, HORIZ_DIR, s.text_size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);

    const MenuBox& b = pd.box;
    pd.saved.resize(image_size(b.left, b.top, b.right, b.bottom));
    mouse_hide();
    get_image(b.left, b.top, b.right, b.bottom, pd.saved.data());
    bar(b.left, b.top, b.right, b.bottom);
    rectangle(b.left, b.top, b.right, b.bottom);
    // The box is sized for the 8-pixel face; clip the items to its inside so
    // that a wider text can never spill where the saved image does not reach.
    ViewPort vp;
    get_viewport(vp);
    set_viewport(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1, true);
    text_log_popup(b.left, b.top, b.right, b.bottom);
    for (int16_t j = 1; j <= count_of(menu); ++j)
        out_text_xy(MENU_ITEM_DX - 1, menu_row_top(j) - b.top - 1, item_of(menu, j));
    set_text_justify(RIGHT_TEXT, TOP_TEXT);
    for (int16_t j = 1; j <= count_of(menu); ++j)
        out_text_xy(b.right - b.left - MENU_ITEM_DX, menu_row_top(j) - b.top - 1, keys_of(menu, j));
    set_text_justify(LEFT_TEXT, TOP_TEXT);
    text_log_popup(0, 0, -1, 0);
    set_viewport(vp.x1, vp.y1, vp.x2, vp.y2, vp.clip);
    mouse_show();
}

void close_pull_down(OpenPullDown& pd) {
    if (pd.saved.empty()) return;
    mouse_hide();
    put_image(pd.box.left, pd.box.top, pd.saved.data(), pd.saved.size(), PUT_COPY);
    mouse_show();
    pd.saved.clear();
    pd.saved.shrink_to_fit();
}

// Exclusive-or in the current colour: drawing it twice restores the row.
void toggle_highlight(const MenuBox& b, int16_t item) {
    const int16_t y = menu_row_top(item);
    for (int16_t dy = 0; dy <= MENU_ROW_HEIGHT; ++dy) line(b.left + 1, y + dy, b.right - 1, y + dy);
}

struct MenuChoice {
    int16_t menu;
    int16_t item;
};

struct FollowResult {
    MenuChoice choice;
    int16_t next_menu;
    bool sticky;  // the next pull-down also waits for a click
};

// Reads the keys typed while a pull-down is open: Esc closes it; others
// are dropped, as nothing in a menu reads them.
bool escape_typed() {
    bool escape = false;
    while (key_waiting()) escape = read_key() == KEY_ESCAPE || escape;
    return escape;
}

// Follows the pointer over pull-down m. Held open (the opening press still
// down) it ends at the release; a release on its own title without an item
// makes it sticky: it then stays open until the next press, which chooses
// the item under it or, anywhere else, closes it with no command.
FollowResult follow_pointer(int16_t m, OpenPullDown& pd, bool sticky) {
    const MenuSettings& s = settings();
    const MenuBox& b = pd.box;
    const MenuRecord& menu = record(m);
    const int16_t item_count = count_of(menu);
    int16_t highlighted = 0;
    bool dropped = false;
    bool to_switch = false;
    bool escaped = false;
    int16_t px = 0, py = 0;
    sticky = sticky && item_count > 0;  // an empty pull-down has nothing to wait for

    set_colour(s.fg_colour);
    set_write_mode(XOR_PUT);
    for (;;) {
        mouse_position(px, py);
        const bool in_box = in_rect(b.left, b.top, b.right, b.bottom, px, py);
        const bool on_own_title =
            in_rect(b.left, s.bar_y, title(m).right, s.bar_y + MENU_BAR_HEIGHT, px, py);
        if (in_box || on_own_title) {
            for (int16_t j = 1; j <= item_count; ++j) {
                const int16_t y = menu_row_top(j);
                if (y < py && py < y + MENU_ROW_HEIGHT && j != highlighted) {
                    mouse_hide();
                    if (highlighted != 0) toggle_highlight(b, highlighted);
                    toggle_highlight(b, j);
                    mouse_show();
                    highlighted = j;
                    dropped = false;
                    break;
                }
            }
        } else if (menu_bar_hit()) {
            const int16_t other = menu_title_at(px);
            to_switch = !sticky || (other != 0 && other != m);
        } else if (highlighted != 0 && !dropped) {
            mouse_hide();
            toggle_highlight(b, highlighted);
            mouse_show();
            highlighted = 0;
            dropped = true;
        }
        if (escape_typed()) {
            escaped = true;
            break;
        }
        // A switch leaves a pending release for the next pull-down to see.
        if (to_switch) break;
        if (!sticky) {
            if (!mouse_released(BUTTON_LEFT)) continue;
            // A plain click on the title: keep the pull-down open.
            if (highlighted == 0 && on_own_title && !in_box && item_count > 0) {
                sticky = true;
                continue;
            }
            break;
        }
        if (mouse_pressed(BUTTON_EITHER)) {
            const bool chose = mouse_last_button() == BUTTON_LEFT && in_box && highlighted != 0;
            if (!chose) highlighted = 0;
            dropped = false;
            // The choosing click ends with its release, as a drag does.
            while (mouse_button_down(mouse_last_button() == BUTTON_RIGHT ? BUTTON_RIGHT : BUTTON_LEFT)) mouse_position(px, py);
            break;
        }
    }
    set_write_mode(COPY_PUT);

    FollowResult r;
    r.choice = escaped || dropped ? MenuChoice{0, 0} : MenuChoice{m, highlighted};
    r.next_menu = to_switch ? menu_title_at(px) : 0;
    r.sticky = sticky;
    close_pull_down(pd);
    return r;
}

}  // namespace

void menu_setup(int16_t fg_colour, int16_t bg_colour, int16_t bar_x, int16_t bar_y, int16_t text_size) {
    settings() = MenuSettings{fg_colour, bg_colour, bar_x, bar_y, text_size};
    set_fill_style(SOLID_FILL, bg_colour);
    set_colour(fg_colour);
}

void menu_titles(const std::string& text) {
    g_ui.menu_bar.titles = {};
    const std::vector<std::string> texts = split_entries(text, MENU_COUNT, MENU_TITLE_CHARS);
    for (size_t i = 0; i < texts.size(); ++i) g_ui.menu_bar.titles[i].text = texts[i];
}

void menu_items(const std::string& text, int16_t menu) {
    if (!valid_menu(menu)) return;
    MenuRecord& r = record(menu);
    r = MenuRecord{};
    r.items = split_entries(text, MENU_ITEM_COUNT, MENU_ITEM_CHARS);
    int measured = 0, drawn = 0;
    for (const std::string& item : r.items)
        if (!item.empty()) measured = std::max(measured, text_width(item));
    // The items are drawn in the menu's own face; where that runs wider than
    // the style they were measured in, the box follows the drawn text.
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(SMALL_FONT, HORIZ_DIR, settings().text_size);
    for (const std::string& item : r.items)
        if (!item.empty()) drawn = std::max(drawn, text_width(item));
    restore_text_settings(saved);
    r.item_width = static_cast<int16_t>(std::max(measured, drawn));
}

void menu_item_keys(const std::string& text, int16_t menu) {
    if (!valid_menu(menu)) return;
    MenuRecord& r = record(menu);
    r.keys.clear();
    r.keys_width = 0;
    // Split by hand: an item without keys is an empty entry here.
    TextSettings saved;
    get_text_settings(saved);
    set_text_style(SMALL_FONT, HORIZ_DIR, settings().text_size);
    size_t start = 0;
    while (r.keys.size() < MENU_ITEM_COUNT && start <= text.size()) {
        const size_t semi = text.find(';', start);
        r.keys.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        r.keys_width = std::max<int16_t>(r.keys_width, static_cast<int16_t>(text_width(r.keys.back())));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    restore_text_settings(saved);
}

void menu_draw() {
    const MenuSettings& s = settings();
    TextSettings saved;
    get_text_settings(saved);
    set_colour(s.fg_colour);
    set_fill_style(SOLID_FILL, s.bg_colour);
    mouse_hide();

    bar(s.bar_x, s.bar_y, max_x(), s.bar_y + MENU_BAR_HEIGHT);
    rectangle(s.bar_x, s.bar_y, max_x(), s.bar_y + MENU_BAR_HEIGHT);
    set_text_style(SMALL_FONT, HORIZ_DIR, s.text_size);
    set_text_justify(LEFT_TEXT, TOP_TEXT);

    int16_t x = s.bar_x + MENU_TITLE_START;
    for (int16_t i = 1; i <= MENU_COUNT; ++i) {
        MenuTitle& t = title(i);
        out_text_xy(x, s.bar_y + MENU_TEXT_DY, t.text);
        t.left = x;
        if (i < MENU_COUNT && !title(i + 1).text.empty()) {
            const int16_t w = static_cast<int16_t>(text_width(t.text));
            t.right = x + w + MENU_TITLE_GAP - 1;
            x = x + w + MENU_TITLE_GAP;
        } else {
            t.right = max_x();
            break;
        }
    }
    title(1).left = s.bar_x;

    mouse_show();
    restore_text_settings(saved);
}

bool menu_bar_hit() {
    const MenuSettings& s = settings();
    int16_t px, py;
    mouse_position(px, py);
    return in_rect(s.bar_x, s.bar_y, max_x(), s.bar_y + MENU_BAR_HEIGHT, px, py);
}

int16_t menu_title_at(int16_t x) {
    // A slot without a title keeps the cleared range 0..0; it is no title,
    // even when the bar starts right of x = 0.
    for (int16_t i = 1; i <= MENU_COUNT; ++i) {
        const MenuTitle& t = title(i);
        if (!t.text.empty() && t.left <= x && x <= t.right) return i;
    }
    return 0;
}

MenuBox menu_box(int16_t menu) {
    const MenuSettings& s = settings();
    MenuBox b{};
    if (!valid_menu(menu)) return b;
    b.left = title(menu).left;
    const MenuRecord& r = record(menu);
    b.right = b.left + r.item_width + MENU_BOX_MARGIN + (r.keys_width > 0 ? MENU_KEYS_GAP + r.keys_width : 0);
    b.top = s.bar_y + MENU_BAR_HEIGHT + 1;
    b.bottom = s.bar_y + MENU_BOX_BOTTOM_DY + MENU_ROW_HEIGHT * count_of(r);
    if (b.right > max_x()) {  // keep the width, end at the screen's edge
        b.left = max_x() - (b.right - b.left);
        b.right = max_x();
    }
    return b;
}

int16_t menu_row_top(int16_t item) {
    return settings().bar_y + MENU_FIRST_ROW_DY + MENU_ROW_HEIGHT * (item - 1);
}

void menu_choose(int16_t& menu, int16_t& item) {
    TextSettings saved;
    get_text_settings(saved);
    mouse_flush();

    int16_t px, py;
    mouse_position(px, py);
    int16_t m = menu_title_at(px);
    MenuChoice result{0, 0};
    OpenPullDown pd;
    // A click already over when the menu opens leaves it open.
    bool sticky = !mouse_button_down(BUTTON_LEFT);
    const bool opened = m >= 1 && m <= MENU_COUNT;
    while (m >= 1 && m <= MENU_COUNT) {
        open_pull_down(m, pd);
        const FollowResult r = follow_pointer(m, pd, sticky);
        result = r.choice;
        m = r.next_menu;
        sticky = r.sticky;
    }

    mouse_flush();
    mouse_flush();
    if (opened) mouse_note_closed();
    restore_text_settings(saved);
    menu = result.menu;
    item = result.item;
}

const MenuSettings& menu_settings() { return settings(); }

const std::string& menu_title_text(int16_t menu) { return valid_menu(menu) ? title(menu).text : NO_TEXT; }

int16_t menu_title_left(int16_t menu) { return valid_menu(menu) ? title(menu).left : int16_t(0); }

int16_t menu_title_right(int16_t menu) { return valid_menu(menu) ? title(menu).right : int16_t(0); }

int16_t menu_item_count(int16_t menu) { return valid_menu(menu) ? count_of(record(menu)) : int16_t(0); }

int16_t menu_item_width(int16_t menu) { return valid_menu(menu) ? record(menu).item_width : int16_t(0); }

const std::string& menu_item_text(int16_t menu, int16_t item) {
    return valid_menu(menu) ? item_of(record(menu), item) : NO_TEXT;
}

const std::string& menu_item_keys_text(int16_t menu, int16_t item) {
    return valid_menu(menu) ? keys_of(record(menu), item) : NO_TEXT;
}
