// Edit Attributes: the five fields, the read-only length and the colour
// swatches of one sample.
#include "samples/sample_edit_dialog.h"

#include <array>

#include "editing/edit_dialogs.h"
#include "editing/hilight.h"
#include "notation/sheet.h"
#include "module/mod_format.h"
#include "samples/sample_commands.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/frames.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/textfield.h"
#include "platform/utf8_text.h"

namespace {

constexpr Rect EDIT_WINDOW{220, 140, 420, 295};
constexpr Rect DONE_BUTTON{223, 275, 417, 290};
constexpr int16_t LABEL_X = 225;
// Size 4: at the size 5 the sample list leaves set, the labels run into
// the fields and the length into its label.
constexpr int16_t LABEL_SIZE = DIALOG_TEXT_SIZE;
constexpr int16_t LENGTH_Y = 166, LENGTH_VALUE_X = 270;
constexpr int16_t COLOUR_LABEL_Y = 242;

// The swatch row: colour i fills (227 + 11i, 256)-(237 + 11i, 269).
constexpr Rect SWATCH_FRAME{226, 255, 414, 270};
constexpr Rect SWATCH_AREA{227, 256, 413, 269};
constexpr int16_t SWATCH_PITCH = 11, SWATCH_WIDTH = 10;
constexpr int COLOURS = 16;
constexpr Rect COLOUR_FRAME{285, 240, 414, 251};
constexpr Rect COLOUR_BOX{286, 241, 413, 250};

constexpr uint8_t MAX_VOLUME = 64;
constexpr int8_t MIN_FINE_TUNE = -8, MAX_FINE_TUNE = 7;

enum Field { NAME, VOLUME, LOOP_START, LOOP_LENGTH, FINE_TUNE, FIELD_COUNT };

struct FieldPlace {
    const char* label;
    int16_t label_y;
    int16_t x, y, width;
};
constexpr std::array<FieldPlace, FIELD_COUNT> FIELD_PLACES = {{
    {"NAME:", 152, 255, 150, 160},
    // Fields start clear of their labels and end where the name's does.
    {"VOLUME:", 182, 272, 180, 143},
    {"LOOP START:", 197, 305, 195, 110},
    {"LOOP LENGTH:", 212, 305, 210, 110},
    {"FINE TUNE:", 227, 285, 225, 130},
}};

void fill_rect(const Rect& r, int colour) {
    set_fill_style(SOLID_FILL, colour);
    bar(r.x1, r.y1, r.x2, r.y2);
}

void draw_colour_box(int colour) { fill_rect(COLOUR_BOX, colour); }

void draw_edit_dialog(Dialog& dialog, const std::array<TextField*, FIELD_COUNT>& fields, const SampleInfo& sample,
                      int colour) {
    const HiddenPointer hidden;
    dialog.open(EDIT_WINDOW);
    for (TextField* f : fields) draw_text_field(*f);
    draw_raised_box(SWATCH_FRAME.x1, SWATCH_FRAME.y1, SWATCH_FRAME.x2, SWATCH_FRAME.y2);
    for (int i = 0; i < COLOURS; ++i) {
        const int16_t x = int16_t(SWATCH_AREA.x1 + SWATCH_PITCH * i);
        fill_rect({x, SWATCH_AREA.y1, int16_t(x + SWATCH_WIDTH), SWATCH_AREA.y2}, i);
    }
    draw_raised_box(COLOUR_FRAME.x1, COLOUR_FRAME.y1, COLOUR_FRAME.x2, COLOUR_FRAME.y2);
    draw_colour_box(colour);
    button_draw(DIALOG_BUTTON_1);
    for (const FieldPlace& p : FIELD_PLACES) dialog_label(LABEL_X, p.label_y, p.label, LABEL_SIZE);
    dialog_label(LABEL_X, LENGTH_Y, "LENGTH:", LABEL_SIZE);
    dialog_label(LENGTH_VALUE_X, LENGTH_Y, std::to_string(sample.length), LABEL_SIZE);
    dialog_label(LABEL_X, COLOUR_LABEL_Y, "COLOR:", LABEL_SIZE);
}

// The colour under the pointer becomes the sample's at once: a press on a
// gap or the frame takes whatever is drawn there.
void pick_colour(uint8_t& colour, int16_t x, int16_t y) {
    const HiddenPointer hidden;
    colour = uint8_t(get_pixel(x, y));
    draw_colour_box(colour);
}

// The staves again, notes in their samples' colours, and the band.
void repaint_staves(ScoreStore& store) {
    repaint_all_staves(store);
    show_hilight();
}

uint32_t loop_bytes(const std::string& text) {
    long v = 0;
    if (!parse_whole_number(text, v) || v < 0) return 0;
    return v > long(MOD_MAX_SAMPLE_BYTES) ? MOD_MAX_SAMPLE_BYTES : uint32_t(v);
}

}  // namespace

void store_sample_fields(SampleInfo& sample, const SampleFields& fields) {
    sample.name = utf8_cut(fields.name, SAMPLE_NAME_MAX);
    long v = 0;
    sample.volume = parse_whole_number(fields.volume, v) && v >= 0 && v <= MAX_VOLUME ? uint8_t(v) : MAX_VOLUME;
    sample.loop_start = loop_bytes(fields.loop_start);
    sample.loop_length = loop_bytes(fields.loop_length);
    sample.fine_tune = parse_whole_number(fields.fine_tune, v) && v >= MIN_FINE_TUNE && v <= MAX_FINE_TUNE
                           ? int8_t(v)
                           : int8_t(0);
}

void edit_sample(SongRecord& song, ScoreStore& store) {
    const int16_t k = select_sample("Edit Attributes", song);
    if (k == 0) return;
    Dialog dialog;
    SampleInfo& sample = song.samples[k];

    const std::array<std::string, FIELD_COUNT> initial = {
        sample.name, std::to_string(sample.volume), std::to_string(sample.loop_start),
        std::to_string(sample.loop_length), std::to_string(sample.fine_tune)};
    std::array<TextField*, FIELD_COUNT> fields{};
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const FieldPlace& p = FIELD_PLACES[i];
        fields[i] = &dialog.field(p.x, p.y, p.width, initial[i]);
    }
    dialog.button(DIALOG_BUTTON_1, DONE_BUTTON, "Done");
    draw_edit_dialog(dialog, fields, sample, store.sample_colour[k]);

    // A left press that ended a field's editing is acted on without a new
    // one. Enter is Done (in a field it ends the typing, as in every
    // dialog); Esc leaves the sample as it was.
    const uint8_t colour_before = store.sample_colour[k];
    bool cancelled = false;
    for (;;) {
        const DialogInput in = dialog.next(BUTTON_LEFT);
        if (in.input == DIALOG_TYPED) {
            if (in.exit == FieldExit::Escape) {
                cancelled = true;
                break;
            }
            if (in.exit != FieldExit::Enter) dialog.carry(in);
            continue;
        }
        if (in.input == DIALOG_ENTER) break;
        if (in.input == DIALOG_ESCAPE) {
            cancelled = true;
            break;
        }
        int16_t px = 0, py = 0;
        mouse_position(px, py);
        if (rect_hit(SWATCH_AREA, px, py)) {
            pick_colour(store.sample_colour[k], px, py);
        } else if (dialog_pressed_button() == DIALOG_BUTTON_1) {
            break;
        }
    }

    if (cancelled)
        store.sample_colour[k] = colour_before;
    else
        store_sample_fields(sample, {fields[NAME]->text, fields[VOLUME]->text, fields[LOOP_START]->text,
                                     fields[LOOP_LENGTH]->text, fields[FINE_TUNE]->text});
    dialog.close();
    repaint_staves(store);
}
