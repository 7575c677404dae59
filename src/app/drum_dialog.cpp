/*
 * Shows one row per played sample with a Pitched/Drums choice, plus an effects choice, and writes
 * the choices back into the marks and effect mode only on OK. Rows are placed in two columns by
 * index, labels are cut to fit beside their selectors, and export_drums_dialog reads the score
 * first to learn which samples play and what the drum rule decides.
 */
#include "app/drum_dialog.h"

#include <vector>

#include "samples/sample_bank.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/selector.h"

namespace {

constexpr int16_t TITLE_X = 60, TITLE_Y = 66, HELP_Y = 84;
// A sample's number and name; a name too wide for its column is cut.
constexpr int16_t NAME_ROOM = DRUM_SELECTOR_DX - 10;

// `choice` points into the dialog's own selectors, so it is valid only while `dialog` lives.
struct Row {
    int sample;
    OptionSelector* choice;
};

// Rows fill the first column, then the second: row 17 lands in column 1 (x 330) at y 106 + 2 * 18
// = 142.
int16_t row_x(size_t i) { return DRUM_COLUMN_X[i / DRUM_ROWS]; }
int16_t row_y(size_t i) { return int16_t(DRUM_LIST_Y + int(i % DRUM_ROWS) * DRUM_ROW_STEP); }

std::string row_label(int sample, const SampleRole& role) {
    std::string label = std::to_string(sample) + "  " + role.name;
    set_text_style(DIALOG_FONT, HORIZ_DIR, DIALOG_TEXT_SIZE);
    while (label.size() > 1 && text_width(label) > NAME_ROOM) label.pop_back();
    return label;
}

}  // namespace

bool drum_marks_dialog(const SampleRoles& roles, DrumMarks& marks, EffectMode& effects) {
    std::vector<Row> rows;
    // At most 30 rows; played samples after the thirtieth get no row and their marks stay as they
    // were.
    for (int s = 1; s <= SAMPLE_COUNT && rows.size() < size_t(2 * DRUM_ROWS); ++s)
        if (roles[size_t(s)].used) rows.push_back({s, nullptr});
    if (rows.empty()) return true;
    Dialog dialog(DialogEnd::drop_clicks);
    for (size_t i = 0; i < rows.size(); ++i) {
        const SampleRole& role = roles[size_t(rows[i].sample)];
        const DrumMark mark = marks[size_t(rows[i].sample)];
        // A sample left on automatic starts at what the rule decides; an explicit mark overrides
        // it.
        const bool drum = mark == DrumMark::automatic ? role.drum_by_rule : mark == DrumMark::drum;
        rows[i].choice = &dialog.selector(int16_t(row_x(i) + DRUM_SELECTOR_DX), row_y(i), drum ? 2 : 1, DRUM_CHOICES);
    }
    OptionSelector& effect_choice =
        dialog.selector(EFFECTS_SELECTOR_X, EFFECTS_Y, effects == EffectMode::study ? 2 : 1, EFFECTS_CHOICES);
    dialog.button(DIALOG_BUTTON_1, DRUM_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, DRUM_CANCEL, "Cancel");
    {
        const HiddenPointer hidden;
        dialog.open(DRUM_WINDOW);
        dialog_label(TITLE_X, TITLE_Y, DRUM_DIALOG_TITLE);
        dialog_label(TITLE_X, HELP_Y, DRUM_DIALOG_HELP);
        dialog_label(EFFECTS_LABEL_X, EFFECTS_Y, EFFECTS_LABEL);
        selector_draw(effect_choice);
        for (size_t i = 0; i < rows.size(); ++i) {
            dialog_label(row_x(i), row_y(i), row_label(rows[i].sample, roles[size_t(rows[i].sample)]));
            selector_draw(*rows[i].choice);
        }
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
    }

    const bool ok = dialog.run_choices();
    if (ok) effects = effect_choice.current == 1 ? EffectMode::study : EffectMode::reading;
    if (ok)
        for (const Row& r : rows) {
            const bool drum = r.choice->current == 1;
            // A choice equal to the rule is stored as automatic rather than as drum or pitched, so
            // only real overrides remain in `marks`.
            marks[size_t(r.sample)] = drum == roles[size_t(r.sample)].drum_by_rule ? DrumMark::automatic
                                      : drum                                        ? DrumMark::drum
                                                                                    : DrumMark::pitched;
        }
    return ok;
}

bool export_drums_dialog(ScoreStore& store, const SongRecord& song, DrumMarks& marks, EffectMode& effects) {
    ScoreReading reading;
    // Without the reading (memory ran short) the export itself says so.
    if (!read_score(store, song, heard_brightness(song), reading)) return true;
    return drum_marks_dialog(reading.samples, marks, effects);
}
