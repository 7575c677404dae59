/*
 * Runs File, Import: a file is chosen, unsaved changes are asked about, and the notation import
 * runs with choose_import_mapping as its chooser. The chooser looks up a sound font, gives drums
 * their own samples when the bank they would use is empty, asks through the mapping dialog when
 * told to, and fills empty samples from the font. Its lines gather in an ImportSamples that
 * import_with_samples adds to the import's report. After a successful import the staves are
 * repainted, and the report window comes last.
 */
#include "app/import_command.h"

#include <algorithm>
#include <vector>

#include "app/editor.h"
#include "app/file_commands.h"
#include "app/play_cursor.h"
#include "config/config.h"
#include "editing/hilight.h"
#include "module/export.h"
#include "notation/sheet.h"
#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/dialog.h"
#include "config/file_targets.h"
#include "ui/mouse.h"
#include "ui/selector.h"
#include "platform/utf8_text.h"
#include "samples/sound_font.h"

namespace {

constexpr const char* IMPORT_MASK = "*.*";
constexpr int16_t TITLE_X = 60, TITLE_Y = 66;
constexpr int16_t LIST_X = 60, LIST_Y = 84, LIST_STEP = 11;
constexpr int16_t LABEL_X = 60;
constexpr int16_t SAMPLE_LABEL_X = 360;
// Drum sounds sit three to a row: sound d takes column d % 3 and row d / 3, so sound 4 is in the
// middle column of the second row.
constexpr int16_t DRUM_COLUMN_X[3] = {60, 240, 420}, DRUM_SELECTOR_DX = 80;
constexpr int16_t REPORT_X = 125, REPORT_Y = 118, REPORT_STEP = 14;

constexpr int LIST_RIGHT_MARGIN = 10;
constexpr int16_t SAMPLE_NAME_X = 470, SAMPLE_NAME_HEIGHT = 12;
constexpr const char* IMPORT_FILL_CHOICES = "Sound Font;Module's Own";
constexpr const char* SILENT_SAMPLE = "(silent)";
constexpr const char* ELLIPSIS = "...";

// An instrument name is shown only when it differs from the part's name. The range is shown only
// for a part with notes that is not drums.
std::string source_line(int n, const ImportSource& s, const std::string& name) {
    std::string line = std::to_string(n) + "  " + name;
    if (!s.instrument.empty() && s.instrument != s.name) line += " (" + ascii_shown(s.instrument) + ")";
    line += "  " + std::to_string(s.notes) + " notes";
    if (s.notes > 0 && !s.drums) line += "  " + range_name(s);
    if (s.drums) line += "  (drums)";
    return line;
}

// A part's line within the window: a name too long for it loses its middle
// to "...", the counts after it stay whole. Names are drawn as ASCII.
std::string source_line(int n, const ImportSource& s) {
    const std::string whole = ascii_shown(s.name);
    const KeepTextSettings keep;
    set_text_style(DIALOG_FONT, HORIZ_DIR, DIALOG_TEXT_SIZE);
    const int room = IMPORT_WINDOW.x2 - LIST_X - LIST_RIGHT_MARGIN;
    std::string line = source_line(n, s, whole);
    // Each pass keeps one fewer character of the name, (kept+1)/2 from the front and kept/2 from
    // the end. For an 11-letter "Violoncello" with kept 5 that gives "Vio...lo". At kept 1 the
    // loop stops even if the line is still too wide.
    for (size_t kept = whole.size(); kept > 1 && text_width(line) > room;) {
        --kept;
        line = source_line(n, s, whole.substr(0, (kept + 1) / 2) + ELLIPSIS + whole.substr(whole.size() - kept / 2));
    }
    return line;
}

// "None;1 Flute;2 Piano": the parts a track can take.
std::string source_choices(const std::vector<ImportSource>& sources) {
    // "None" comes first, so part i (from 0) is entry i+1. Only the first IMPORT_SOURCES_OFFERED
    // parts are offered.
    std::string out = "None";
    for (size_t i = 0; i < sources.size() && i < size_t(IMPORT_SOURCES_OFFERED); ++i)
        out += ";" + std::to_string(i + 1) + " " + ascii_shown(sources[i].name);
    return out;
}

// What plays a track: the instrument an empty sample is filled with, the
// module's sample by its name, or nothing; cut to the room beside it.
std::string track_sample_name(int k, const std::vector<SampleFill>& plan, const SongRecord& song) {
    // Later steps win: the default is silent, then the module's sample if it has sound, then a
    // planned fill for sample k.
    std::string name = SILENT_SAMPLE;
    if (k >= 1 && k <= SCORE_SAMPLES && song.samples[size_t(k)].length > 0) name = song.samples[size_t(k)].name;
    for (const SampleFill& f : plan)
        if (f.sample == k) name = f.name;
    name = ascii_shown(name);
    const KeepTextSettings keep;
    set_text_style(DIALOG_FONT, HORIZ_DIR, DIALOG_TEXT_SIZE);
    while (!name.empty() && text_width(name) > IMPORT_WINDOW.x2 - LIST_RIGHT_MARGIN - SAMPLE_NAME_X) name.pop_back();
    return name;
}

// Entry 0 is "None" and entry s is sample s, so a selector's current value is the sample number
// itself.
std::string sample_choices() {
    std::string out = "None";
    for (int s = 1; s <= SCORE_SAMPLES; ++s) out += ";" + std::to_string(s);
    return out;
}

}  // namespace

// The context must be an ImportSamples whose song is set. This returns false only when the dialog
// is cancelled; a missing font or a fill left undone does not stop the import.
bool choose_import_mapping(const NotationScore& score, ImportMapping& mapping, void* context) {
    ImportSamples& c = *static_cast<ImportSamples*>(context);
    c.font = find_sound_font();
    // A score coming into an empty bank: each drum sound its own sample.
    if (!c.font.empty() && mapping_samples_empty(score, mapping, *c.song)) give_drums_own_samples(score, mapping);
    // Without ask, the mapping stays as the import proposed it.
    if (c.ask && !import_mapping_dialog(score, mapping, &c)) return false;
    if (!c.fill) return true;
    const std::vector<SampleFill> plan = plan_sample_fill(score, mapping, *c.song);
    if (plan.empty()) return true;
    // Fills are planned but no font was found: one line is reported, and the samples stay as they
    // are.
    if (c.font.empty()) {
        c.told.push_back(NO_SOUND_FONT_MESSAGE);
        return true;
    }
    // Before the tracks are built: their volume commands follow the samples' own volumes.
    c.told = fill_samples(*c.song, c.font, plan);
    return true;
}

// font, fill and told live only for this call. The samples' lines follow the import's own lines,
// and only when the import went through.
ImportOutcome import_with_samples(const std::string& path, ScoreStore& store, SongRecord& song, bool ask) {
    ImportSamples samples;
    samples.song = &song;
    samples.ask = ask;
    ImportOutcome out = import_notation_file(path, store, song, choose_import_mapping, &samples);
    if (out.imported) out.report.insert(out.report.end(), samples.told.begin(), samples.told.end());
    return out;
}

bool import_mapping_dialog(const NotationScore& score, ImportMapping& mapping, ImportSamples* fill) {
    Dialog dialog(DialogEnd::drop_clicks);
    const std::vector<ImportSource> sources = import_sources(score);
    bool drums = false;
    // One drum part anywhere is enough to bring up the drum rows.
    for (const ImportSource& s : sources) drums |= s.drums;
    const std::string parts = source_choices(sources), samples = sample_choices();
    // A part past the ones offered cannot be shown: such a track starts empty.
    for (int t = 1; t <= TRACK_COUNT; ++t)
        if (mapping.source[t] >= IMPORT_SOURCES_OFFERED) mapping.source[t] = NO_SOURCE;

    // These are indexed by track 1..TRACK_COUNT, and slot 0 is unused. drum_sel stays null without
    // drums, and every use of it checks drums first.
    OptionSelector* source_sel[TRACK_COUNT + 1]{};
    OptionSelector* sample_sel[TRACK_COUNT + 1]{};
    OptionSelector* drum_sel[DRUM_SOUNDS]{};
    for (int t = 1; t <= TRACK_COUNT; ++t) {
        const int16_t y = int16_t(IMPORT_TRACK_Y + (t - 1) * IMPORT_ROW_STEP);
        // Selectors take a first choice counted from 1 and report current counted from 0. Part 0
        // starts as choice 2, the first part, and take turns current 1 back into 0.
        source_sel[t] = &dialog.selector(IMPORT_SOURCE_SELECTOR_X, y, int16_t(mapping.source[t] + 2), parts);
        sample_sel[t] = &dialog.selector(IMPORT_SAMPLE_SELECTOR_X, y, int16_t(mapping.sample[t] + 1), samples);
    }
    OptionSelector& chords = dialog.selector(IMPORT_CHORDS_SELECTOR_X, IMPORT_CHORDS_Y,
                                             int16_t(int(mapping.chords) + 1), "Split;Spread;Drop Lower");
    // The choice between the sound font's instruments and the module's own
    // samples, where an empty sample would be filled.
    const bool offer_fill = fill && !fill->font.empty() && !plan_sample_fill(score, mapping, *fill->song).empty();
    // This sits in the sample column on the chords row. Choice 1, Sound Font, stands for fill on.
    // It is offered only when a font exists and the incoming mapping would fill something.
    OptionSelector* fill_sel = offer_fill ? &dialog.selector(IMPORT_SAMPLE_SELECTOR_X, IMPORT_CHORDS_Y,
                                                            fill->fill ? 1 : 2, IMPORT_FILL_CHOICES)
                                          : nullptr;
    // Drum rows only for a file with drums: a selector not drawn must not take a press.
    for (int d = 0; d < DRUM_SOUNDS && drums; ++d)
        drum_sel[d] = &dialog.selector(int16_t(DRUM_COLUMN_X[d % 3] + DRUM_SELECTOR_DX),
                                       int16_t(IMPORT_DRUMS_Y + (d / 3) * IMPORT_ROW_STEP),
                                       int16_t(mapping.drum_sample[d] + 1), samples);
    dialog.button(DIALOG_BUTTON_1, IMPORT_OK, "OK");
    dialog.button(DIALOG_BUTTON_2, IMPORT_CANCEL, "Cancel");

    {
        // The pointer stays hidden only while this block draws.
        const HiddenPointer hidden;
        dialog.open(IMPORT_WINDOW);
        dialog_label(TITLE_X, TITLE_Y, IMPORT_TITLE);
        // The list shows at most IMPORT_SOURCES_SHOWN parts, fewer than the selectors offer. With
        // 11 parts, 8 lines are shown and the ninth reads "... and 3 more".
        for (size_t i = 0; i < sources.size() && i < size_t(IMPORT_SOURCES_SHOWN); ++i)
            dialog_label(LIST_X, int16_t(LIST_Y + i * LIST_STEP), source_line(int(i + 1), sources[i]));
        if (sources.size() > size_t(IMPORT_SOURCES_SHOWN))
            dialog_label(LIST_X, int16_t(LIST_Y + IMPORT_SOURCES_SHOWN * LIST_STEP),
                         "... and " + std::to_string(sources.size() - IMPORT_SOURCES_SHOWN) + " more");
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            const int16_t y = int16_t(IMPORT_TRACK_Y + (t - 1) * IMPORT_ROW_STEP);
            dialog_label(LABEL_X, y, "Track " + std::to_string(t));
            dialog_label(SAMPLE_LABEL_X, y, "Sample");
            selector_draw(*source_sel[t]);
            selector_draw(*sample_sel[t]);
        }
        dialog_label(LABEL_X, IMPORT_CHORDS_Y, "Chords");
        selector_draw(chords);
        if (fill_sel) {
            dialog_label(SAMPLE_LABEL_X, IMPORT_CHORDS_Y, "Samples");
            selector_draw(*fill_sel);
        }
        if (drums)
            for (int d = 0; d < DRUM_SOUNDS; ++d) {
                dialog_label(DRUM_COLUMN_X[d % 3], int16_t(IMPORT_DRUMS_Y + (d / 3) * IMPORT_ROW_STEP),
                             drum_sound_name(DrumSound(d)));
                selector_draw(*drum_sel[d]);
            }
        button_draw(DIALOG_BUTTON_1);
        button_draw(DIALOG_BUTTON_2);
    }

    // The entries stand for: no part, then the parts; the samples; Split, Drop Lower.
    auto take = [&] {
        // Writes every selector back into the mapping. name_samples needs it before each naming,
        // and it runs once more after the dialog, so the mapping holds the choices even after
        // Cancel.
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            mapping.source[t] = source_sel[t]->current - 1;
            mapping.sample[t] = uint8_t(sample_sel[t]->current);
        }
        if (drums)
            for (int d = 0; d < DRUM_SOUNDS; ++d) mapping.drum_sample[d] = uint8_t(drum_sel[d]->current);
        mapping.chords = chords.current == 0 ? ChordRule::split : chords.current == 1 ? ChordRule::spread : ChordRule::drop;
        // fill->fill changes only when the choice was offered.
        if (fill_sel) fill->fill = fill_sel->current == 0;
    };
    // What each track's sample is, as the choices stand.
    auto name_samples = [&] {
        // Without an ImportSamples no names are shown.
        if (!fill) return;
        take();
        // With fill off or no font the plan is empty, so each track names the module's sample, or
        // silent.
        const std::vector<SampleFill> plan =
            fill->fill && !fill->font.empty() ? plan_sample_fill(score, mapping, *fill->song) : std::vector<SampleFill>{};
        const HiddenPointer hidden;
        const KeepTextSettings keep;
        for (int t = 1; t <= TRACK_COUNT; ++t) {
            const int16_t y = int16_t(IMPORT_TRACK_Y + (t - 1) * IMPORT_ROW_STEP);
            set_fill_style(SOLID_FILL, DIALOG_FILL);
            // Clears the old name before the new one is drawn over it.
            bar(SAMPLE_NAME_X, y, IMPORT_WINDOW.x2 - LIST_RIGHT_MARGIN, y + SAMPLE_NAME_HEIGHT);
            dialog_label(SAMPLE_NAME_X, y, track_sample_name(mapping.sample[t], plan, *fill->song));
        }
    };
    // Drawn once now, and handed to run_choices to name the samples again as choices change.
    name_samples();
    const bool ok = dialog.run_choices(name_samples);
    take();
    return ok;
}

// The window ends only on Enter, Esc or a press on Continue.
void import_report_window(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    Dialog dialog(DialogEnd::drop_clicks);
    dialog.button(DIALOG_BUTTON_1, IMPORT_REPORT_CONTINUE, "Continue");
    {
        const HiddenPointer hidden;
        dialog.open(IMPORT_REPORT_WINDOW);
        dialog_label(REPORT_X, REPORT_Y, IMPORT_REPORT_TITLE);
        // At most IMPORT_REPORT_LINES_SHOWN lines appear, one REPORT_STEP apart under the title.
        for (size_t i = 0; i < lines.size() && i < IMPORT_REPORT_LINES_SHOWN; ++i)
            dialog_label(REPORT_X, int16_t(REPORT_Y + (i + 1) * REPORT_STEP), lines[i]);
        button_draw(DIALOG_BUTTON_1);
    }
    for (;;) {
        const int16_t input = dialog.next(BUTTON_LEFT).input;
        if (input == DIALOG_ENTER || input == DIALOG_ESCAPE) break;
        if (dialog_pressed_button() == DIALOG_BUTTON_1) break;
    }
}

bool import_score_file(EditorState& ed, const std::string& path) {
    // Answering Cancel to the save question leaves everything as it was.
    if (!may_replace_score(ed)) return false;
    // The highlight is dropped before the import rewrites the tracks.
    drop_hilight();
    const ImportOutcome out = import_with_samples(path, ed.score, ed.song, true);
    // A cancelled mapping dialog says nothing more; a refused file gets one message box.
    if (out.cancelled) return false;
    if (!out.imported) {
        message_box(out.message);
        return false;
    }
    // The line followed the music of the score that was replaced.
    play_cursor_stop();
    ed.modified = true;
    ed.open_file.clear();  // Save asks for a module name of its own
    // The staves are repainted before the report, so the report window opens over the new score.
    repaint_all_staves(ed.score);
    import_report_window(out.report);
    return true;
}

void import_command(EditorState& ed) {
    // An empty path means the selector was left without a file.
    const std::string path = choose_file_to_read(FileKind::scores, IMPORT_MASK, IMPORT_TITLE);
    if (path.empty()) return;
    import_score_file(ed, path);
}
