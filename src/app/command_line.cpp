/*
 * Turns the program's arguments into a CommandLine naming one action: open a module, export one
 * file, convert a batch, show help or the version, or report an error. parse_command_line first
 * reads every option with getopt_long, noting which were given and refusing repeats. It then
 * checks combinations in a fixed order: help or version, --effects, batch-only options, then
 * convert, export and open. Every refusal goes through failure, which prefixes the program name
 * and appends the help hint; nothing is printed here, that is left to the caller.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <vector>

#include "playback/render.h"
#include "platform/files.h"

#ifndef DAVADEZ_VERSION
// Used when the build defines no version.
#define DAVADEZ_VERSION "unknown"
#endif

namespace {

constexpr const char* HINT = " (try davadez --help)";

// An error result; every other field keeps its default.
CommandLine failure(const std::string& text) {
    CommandLine c;
    c.action = CommandAction::error;
    c.message = "davadez: " + text + HINT;
    return c;
}

// Starting at 1000 keeps these ids apart from the characters getopt_long returns for short options
// and for ':' and '?'.
enum : int { OPTION_EXPORT = 1000, OPTION_LAUNCHER, OPTION_CONVERT_TO, OPTION_OUTDIR, OPTION_JOBS, OPTION_FORCE, OPTION_REPORT,
             OPTION_EFFECTS };

// getopt_long needs the all-zero entry to find the table's end.
const option LONG_OPTIONS[] = {
    {"export", required_argument, nullptr, OPTION_EXPORT},
    {"convert-to", required_argument, nullptr, OPTION_CONVERT_TO},
    {"outdir", required_argument, nullptr, OPTION_OUTDIR},
    {"jobs", required_argument, nullptr, OPTION_JOBS},
    {"force", no_argument, nullptr, OPTION_FORCE},
    {"report", required_argument, nullptr, OPTION_REPORT},
    {"launcher", no_argument, nullptr, OPTION_LAUNCHER},
    {"effects", required_argument, nullptr, OPTION_EFFECTS},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "musicxml", ".MID": the extension without its dot, in lower case.
std::string format_extension(std::string format) {
    // Removes one leading dot and lowercases ASCII letters only: ".MID" gives "mid".
    if (!format.empty() && format[0] == '.') format.erase(0, 1);
    for (char& ch : format)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return format;
}

// 1..CONVERT_MAX_JOBS, or 0 for anything else.
int jobs_from(const std::string& text) {
    // At most four digits, so n cannot pass 9999 before the cap is checked. "08" gives 8; "+4", ""
    // and "12345" give 0.
    if (text.empty() || text.size() > 4) return 0;
    int n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        n = n * 10 + (ch - '0');
    }
    return n <= CONVERT_MAX_JOBS ? n : 0;
}

}  // namespace

// Extensions are tried in order, and only ".mid" means MIDI here, not ".midi". Audio kinds come
// from render_format_for, and anything else is none.
ExportFormat export_kind_for(const std::string& path) {
    if (has_extension(path, ".mod")) return ExportFormat::mod;
    if (has_extension(path, ".musicxml") || has_extension(path, ".xml")) return ExportFormat::musicxml;
    if (has_extension(path, ".mid")) return ExportFormat::midi;
    switch (render_format_for(path)) {
        case RenderFormat::wav: return ExportFormat::wav;
        case RenderFormat::flac: return ExportFormat::flac;
        default: return ExportFormat::none;
    }
}

// Options may come in any order. Only the checks after the loop decide which action is taken and
// which combinations are refused.
CommandLine parse_command_line(int argc, const char* const argv[]) {
    CommandLine c;
    // getopt_long reorders the pointers (never the strings), so it gets a copy.
    std::vector<char*> args;
    // getopt_long takes char* const*, and argv is const, hence the cast on the copied pointers.
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    bool help = false, version = false, export_given = false, convert_given = false;
    std::string convert_format;
    const char* batch_only = nullptr;  // an option that goes only with --convert-to
    bool outdir_given = false, jobs_given = false, report_given = false;
    bool effects_given = false;
    // Counts every option, repeats included, so "--help --help" is refused below.
    int options = 0;  // how many options were given, for --help and --version alone
    optind = 0;       // glibc: start afresh, also on a second call
    opterr = 0;       // the caller prints; parsing stays silent
    for (;;) {
        // A leading ':' in the short-option string makes getopt_long return ':' for a missing
        // argument instead of '?'.
        const int o = getopt_long(argc, args.data(), ":hV", LONG_OPTIONS, nullptr);
        if (o == -1) break;
        ++options;
        switch (o) {
            case 'h': help = true; break;
            case 'V': version = true; break;
            case OPTION_LAUNCHER: c.launcher = true; break;
            case OPTION_EXPORT:
                if (export_given) return failure("--export given twice");
                export_given = true;
                c.export_path = optarg;
                break;
            case OPTION_CONVERT_TO:
                if (convert_given) return failure("--convert-to given twice");
                convert_given = true;
                convert_format = optarg;
                break;
            case OPTION_OUTDIR:
                if (outdir_given) return failure("--outdir given twice");
                outdir_given = true;
                // Remembers the last batch-only option seen, to name it if --convert-to is
                // missing. --force may repeat, --launcher too.
                batch_only = "--outdir";
                c.outdir = optarg;
                if (c.outdir.empty()) return failure("--outdir needs a folder");
                break;
            case OPTION_JOBS:
                if (jobs_given) return failure("--jobs given twice");
                jobs_given = true;
                batch_only = "--jobs";
                c.jobs = jobs_from(optarg);
                if (c.jobs == 0) return failure("--jobs takes a number from 1 to " + std::to_string(CONVERT_MAX_JOBS));
                break;
            case OPTION_FORCE:
                batch_only = "--force";
                c.force = true;
                break;
            case OPTION_REPORT:
                if (report_given) return failure("--report given twice");
                report_given = true;
                batch_only = "--report";
                c.report_path = optarg;
                if (c.report_path.empty()) return failure("--report needs a file name");
                break;
            case OPTION_EFFECTS: {
                if (effects_given) return failure("--effects given twice");
                effects_given = true;
                const std::string mode = optarg;
                if (mode == "reading") c.effects = EffectMode::reading;
                else if (mode == "study") c.effects = EffectMode::study;
                else return failure("--effects is reading or study, not '" + mode + "'");
                break;
            }
            // args[optind - 1] is the option that lacked its argument.
            case ':': return failure("option '" + std::string(args[optind - 1]) + "' needs an argument");
            default: {
                // optopt is set for an unknown short option and 0 for an unknown long one, which
                // is then quoted in full from args.
                const std::string bad = optopt ? std::string("-") + char(optopt) : std::string(args[optind - 1]);
                return failure("unknown option '" + bad + "'");
            }
        }
    }
    // The non-options are taken from the reordered copy, where getopt_long has moved them after
    // optind.
    std::vector<std::string> files(args.begin() + optind, args.begin() + argc);
    if (help || version) {
        // --help or --version must be the only option and come with no file.
        if (options != 1 || !files.empty())
            return failure(std::string(help ? "--help" : "--version") + " takes no arguments");
        c.action = help ? CommandAction::help : CommandAction::version;
        return c;
    }
    // --effects is allowed only with --export to a score kind, so never with --convert-to or when
    // opening a file.
    if (effects_given && !(export_given && (export_kind_for(c.export_path) == ExportFormat::musicxml ||
                                            export_kind_for(c.export_path) == ExportFormat::midi)))
        return failure("--effects goes with --export to a score (.musicxml, .xml or .mid)");
    if (batch_only && !convert_given) return failure(std::string(batch_only) + " goes with --convert-to");
    if (convert_given) {
        if (export_given) return failure("--convert-to and --export do not go together");
        if (c.launcher) return failure("--convert-to and --launcher do not go together");
        c.convert_extension = format_extension(convert_format);
        // The format is judged by a made-up name "x." plus the extension, so export_kind_for's
        // rules apply: "--convert-to=.MusicXML" becomes "musicxml" and the MusicXML kind. An empty
        // format is refused.
        c.export_kind = c.convert_extension.empty() ? ExportFormat::none : export_kind_for("x." + c.convert_extension);
        if (c.export_kind == ExportFormat::none)
            return failure("cannot convert to '" + convert_format + "': use mod, musicxml, xml, mid, wav or flac");
        if (files.empty()) return failure("--convert-to needs at least one FILE");
        for (const std::string& f : files)
            if (f.empty()) return failure("empty file name");
        // Without --outdir the outputs go into the current folder.
        if (c.outdir.empty()) c.outdir = ".";
        c.files = files;
        c.action = CommandAction::convert;
        return c;
    }
    if (export_given) {
        if (c.launcher) return failure("--export and --launcher do not go together");
        // Exactly one non-empty IN, and an OUT that is not empty.
        if (files.size() != 1 || c.export_path.empty() || files[0].empty())
            return failure("--export needs OUT and IN");
        c.module_path = files[0];
        c.export_kind = export_kind_for(c.export_path);
        if (c.export_kind == ExportFormat::none)
            return failure("cannot export to '" + c.export_path + "': use .mod, .musicxml, .xml, .mid, .wav or .flac");
        c.action = CommandAction::export_;
        return c;
    }
    // No file and no action option: the defaults are returned, with --launcher kept if given.
    if (files.empty()) return c;
    if (files.size() != 1) return failure("one module at a time");
    if (files[0].empty()) return failure("empty file name");
    c.action = CommandAction::open;
    c.module_path = files[0];
    return c;
}

// The text shown for --help; the caller prints it.
std::string command_line_help() {
    return "Usage: davadez [--launcher] [FILE]\n"
           "       davadez --export=OUT [--effects=reading|study] IN\n"
           "       davadez --convert-to=FORMAT [--outdir=DIR] [--jobs=N] [--force] [--report=FILE.jsonl] FILE...\n"
           "Shows a four-track MOD module as music notation.\n"
           "  FILE                open this module at start-up, or import this score\n"
           "                      (.musicxml, .xml, .mxl, .mid, .midi)\n"
           "  --export=OUT        convert IN without a window: IN a module or a score,\n"
           "                      OUT a module (.mod), MusicXML (.musicxml, .xml),\n"
           "                      MIDI (.mid) or audio (.wav, .flac), chosen by OUT's extension\n"
           "  --convert-to=FORMAT convert every FILE as --export does, into DIR (default: here)\n"
           "                      as its name with the extension FORMAT (mod, musicxml, xml,\n"
           "                      mid, wav or flac); an output newer than its input is kept\n"
           "  --outdir=DIR        where --convert-to writes (made when missing)\n"
           "  --jobs=N            convert N files at once (default: one per core)\n"
           "  --force             convert again also where the output is up to date\n"
           "  --report=FILE.jsonl one JSON line per input: path, output, status, seconds,\n"
           "                      notes, messages\n"
           "  --effects=MODE      how a score writes the module's effects: reading (the\n"
           "                      default: no vibrato marks, an arpeggio as its base note\n"
           "                      under the chord's name) or study (the effects as marks)\n"
           "  --launcher          start in $XDG_DATA_HOME/davadez/work (the desktop\n"
           "                      launcher's way), so settings and swap files stay there\n"
           "  -h, --help          show this text\n"
           "  -V, --version       show the version\n"
           "  --                  ends the options: a name after it may start with '-'\n";
}

// The --version text, joined with the version the build defines or "unknown".
std::string command_line_version() { return std::string("davadez ") + DAVADEZ_VERSION; }
