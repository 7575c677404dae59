// The Playback Settings and Play Track dialogs.
#include "playback/playback_dialogs.h"

#include "playback/playback.h"

#include <string>

#include "playback/player.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/scrollbar.h"
#include "ui/selector.h"

namespace {

constexpr int16_t TITLE_SIZE = 5;
// One slider per player channel; the assertion keeps slot numbers 1..TRACKS within the scrollbar
// slots.
constexpr int16_t TRACKS = PLAYER_CHANNELS;
static_assert(TRACKS <= SCROLLBAR_SLOTS, "one slider per track");

// Playback Settings.
// 10 pixels wider each side than 220..420, so that "Continuous Loop" and
// the widest output device fit.
constexpr Rect SETTINGS_WINDOW{210, 170, 430, 340};
constexpr Rect SETTINGS_DONE{225, 320, 318, 338};
constexpr Rect SETTINGS_CANCEL{322, 320, 415, 338};
constexpr int16_t SLIDER_LEFT = 230, SLIDER_RIGHT = 410;
// Slider t's top is 260 + 15t, so track 4 (t = 3) spans 305..315, above the Done and Cancel row at
// 320.
constexpr int16_t SLIDER_TOP = 260, SLIDER_HEIGHT = 10, SLIDER_PITCH = 15;
constexpr int16_t SPEED_SELECTOR_X = 386, SPEED_SELECTOR_Y = 190;
constexpr int16_t ORDER_SELECTOR_X = 328, ORDER_SELECTOR_Y = 210;
constexpr int16_t DEVICE_SELECTOR_X = 322, DEVICE_SELECTOR_Y = 230;
// Entry n must be 5,000 + 1,000(n - 1) Hz to agree with mixing_speed_of_choice; the list holds 21
// entries, matching MIXING_SPEED_CHOICES.
constexpr const char* SPEED_CHOICES =
    "5000;6000;7000;8000;9000;10000;11000;12000;13000;14000;15000;16000;17000;18000;19000;20000;21000;22000;"
    "23000;24000;25000";
constexpr const char* ORDER_CHOICES = "Play Once;Continuous Loop";
constexpr int16_t ORDER_ONCE_CHOICE = 1, ORDER_LOOP_CHOICE = 2;
constexpr const char* DEVICE_CHOICES =
    "PC Speaker;D/A Conv LPT1;D/A Conv LPT2;D/A Conv LPT3;D/A Conv Stereo;D/A Conv Mono;Sound Blaster;"
    "Stereo-on-1 Card;Disney SS LPT1;Disney SS LPT2;Disney SS LPT3";
// Must equal the number of names in DEVICE_CHOICES, because device_choice clamps to it.
constexpr int16_t DEVICE_CHOICE_COUNT = 11;

// Play Track: buttons 1..4 are the tracks, 5 is Cancel.
constexpr Rect TRACK_WINDOW{280, 175, 360, 295};
constexpr int16_t TRACK_BUTTON_LEFT = 290, TRACK_BUTTON_RIGHT = 350;
constexpr int16_t TRACK_BUTTON_TOP = 192, TRACK_BUTTON_HEIGHT = 18, TRACK_BUTTON_PITCH = 20;
// Button 5 follows the four track buttons.
constexpr int16_t TRACK_CANCEL_BUTTON = TRACKS + 1;
constexpr int16_t TRACK_TITLE_X = 283, TRACK_TITLE_Y = 178;

// Any order other than PLAYER_PLAY_ONCE is shown as Continuous Loop.
int16_t order_choice(int16_t order) { return order == PLAYER_PLAY_ONCE ? ORDER_ONCE_CHOICE : ORDER_LOOP_CHOICE; }

// Clamps a hand-edited device into the list: 0 shows as 1, and 15 shows as 11.
int16_t device_choice(int16_t device) {
    if (device < 1) return 1;
    return device > DEVICE_CHOICE_COUNT ? DEVICE_CHOICE_COUNT : device;
}

// The selector pointers point into the dialog, so they stay valid only while that Dialog lives.
struct SettingsWidgets {
    int16_t slider[TRACKS];
    OptionSelector* speed;
    OptionSelector* order;
    OptionSelector* device;
};

void create_settings_widgets(Dialog& dialog, SettingsWidgets& w) {
    for (int16_t t = 0; t < TRACKS; ++t) {
        // The dialog runs from the main loop, where no bar is in use: all
        // four slots are its own.
        w.slider[t] = int16_t(t + 1);
        const int16_t top = int16_t(SLIDER_TOP + SLIDER_PITCH * t);
        // Each slider ranges up to PLAYER_MAX_VOLUME and starts at the stored volume; its value is
        // read back only on Done.
        dialog.scrollbar(w.slider[t], SLIDER_LEFT, top, SLIDER_RIGHT, int16_t(top + SLIDER_HEIGHT), PLAYER_MAX_VOLUME);
        scrollbar_set_value(w.slider[t], g_playback.track_volume[t]);
    }
    dialog.button(DIALOG_BUTTON_1, SETTINGS_DONE, "Done");
    dialog.button(DIALOG_BUTTON_2, SETTINGS_CANCEL, "Cancel");
    // An off-step speed shows the nearest choice; g_playback.mixing_speed stays unchanged until a
    // choice is picked.
    w.speed = &dialog.selector(SPEED_SELECTOR_X, SPEED_SELECTOR_Y, mixing_speed_choice(g_playback.mixing_speed),
                               SPEED_CHOICES);
    w.order = &dialog.selector(ORDER_SELECTOR_X, ORDER_SELECTOR_Y, order_choice(g_playback.playback_order),
                               ORDER_CHOICES);
    w.device = &dialog.selector(DEVICE_SELECTOR_X, DEVICE_SELECTOR_Y, device_choice(g_playback.output_device),
                                DEVICE_CHOICES);
}

void draw_settings_widgets(const SettingsWidgets& w) {
    button_draw(DIALOG_BUTTON_1);
    button_draw(DIALOG_BUTTON_2);
    selector_draw(*w.speed);
    selector_draw(*w.order);
    selector_draw(*w.device);
    for (int16_t slot : w.slider) scrollbar_draw(slot);
    dialog_label(240, 173, "Module Output Settings", TITLE_SIZE);
    dialog_label(230, 193, "Mixing Speed.................");
    dialog_label(230, 213, "Playback Order...");
    dialog_label(230, 233, "Output Dev.......");
    dialog_label(260, 247, "Track Volumes (1 - 4)");
}

// Acts on a press on a slider or a selector; false when it was on neither.
bool settings_widget_press(SettingsWidgets& w) {
    // A result of 0 means no slider is under the pointer.
    if (const int16_t slot = scrollbar_at_pointer()) {
        int16_t x = 0, y = 0;
        mouse_position(x, y);
        scrollbar_click(slot, x, y);
    } else if (selector_hit(*w.speed)) {
        // Selector picks are stored in g_playback at once; Cancel restores them from the snapshot.
        g_playback.mixing_speed = mixing_speed_of_choice(selector_pick(*w.speed));
        selector_draw(*w.speed);
    } else if (selector_hit(*w.order)) {
        g_playback.playback_order = selector_pick(*w.order) == ORDER_ONCE_CHOICE ? PLAYER_PLAY_ONCE : PLAYER_LOOP;
        selector_draw(*w.order);
    } else if (selector_hit(*w.device)) {
        // The 1-based choice is stored as it is, matching the 1-based output_device.
        g_playback.output_device = selector_pick(*w.device);
        selector_draw(*w.device);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void playback_settings_dialog() {
    Dialog dialog;
    // Snapshot taken so that Cancel can restore the three selector fields.
    const PlaybackSettings before = g_playback;

    SettingsWidgets w{};
    {
        // The HiddenPointer lives only for this block, which covers the opening and first drawing
        // of the dialog.
        const HiddenPointer hidden;
        dialog.open(SETTINGS_WINDOW);
        create_settings_widgets(dialog, w);
        draw_settings_widgets(w);
    }

    for (;;) {
        // Enter is Done, Esc Cancel.
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        // Input mapped to a key button skips the widget check; a press handled by a widget
        // restarts the loop.
        if (!dialog_key_button(input) && settings_widget_press(w)) continue;
        // A key's button takes precedence over a mouse press on a button.
        const int16_t b = dialog_key_button(input) ? dialog_key_button(input) : dialog_pressed_button();
        if (b == DIALOG_BUTTON_1) {
            // Volumes are taken from the sliders only here, so Cancel leaves the stored volumes
            // untouched.
            for (int16_t t = 0; t < TRACKS; ++t) g_playback.track_volume[t] = scrollbar_value(w.slider[t]);
            const int16_t* v = g_playback.track_volume;
            player_set_volumes(v[0], v[1], v[2], v[3]);
            break;
        }
        if (b == DIALOG_BUTTON_2) {
            // Only the selector fields need restoring, because the volumes were never written.
            g_playback.output_device = before.output_device;
            g_playback.mixing_speed = before.mixing_speed;
            g_playback.playback_order = before.playback_order;
            break;
        }
    }
}

int16_t play_track_dialog() {
    Dialog dialog;
    for (int16_t i = 1; i <= TRACK_CANCEL_BUTTON; ++i) {
        // Button i's top is 192 + 20(i - 1): Cancel (i = 5) spans 272..290, inside the window's
        // bottom at 295.
        const int16_t top = int16_t(TRACK_BUTTON_TOP + TRACK_BUTTON_PITCH * (i - 1));
        const Rect r{TRACK_BUTTON_LEFT, top, TRACK_BUTTON_RIGHT, int16_t(top + TRACK_BUTTON_HEIGHT)};
        dialog.button(i, r, i == TRACK_CANCEL_BUTTON ? std::string("Cancel") : "Track " + std::to_string(i));
    }
    {
        const HiddenPointer hidden;
        dialog.open(TRACK_WINDOW);
        dialog_label(TRACK_TITLE_X, TRACK_TITLE_Y, "Play Track", TITLE_SIZE);
        for (int16_t i = 1; i <= TRACK_CANCEL_BUTTON; ++i) button_draw(i);
    }

    int16_t chosen = 0;
    // Esc is Cancel; there is no default track for Enter.
    do {
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        // Enter leaves chosen at 0, so the loop keeps waiting; a press on no button also yields 0.
        if (input == DIALOG_ESCAPE) chosen = TRACK_CANCEL_BUTTON;
        else if (input != DIALOG_ENTER) chosen = dialog_pressed_button();
    } while (chosen == 0);

    // Cancel is returned as 0, and tracks as 1..4.
    return chosen == TRACK_CANCEL_BUTTON ? 0 : chosen;
}
