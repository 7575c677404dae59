#include "app/command_line.h"

#include <getopt.h>

#include <vector>

#include "playback/render.h"
#include "platform/files.h"

#ifndef DAVADEZ_VERSION
#define DAVADEZ_VERSION "unknown"
#endif

namespace {

constexpr const char* HINT = " (try davadez --help)";

CommandLine failure(const std::string& text) {
    CommandLine c;
    c.action = CommandAction::error;
    c.message = "davadez: " + text + HINT;
    return c;
}

enum : int { OPTION_EXPORT = 1000, OPTION_LAUNCHER, OPTION_EFFECTS };

const option LONG_OPTIONS[] = {
    {"export", required_argument, nullptr, OPTION_EXPORT},
    {"launcher", no_argument, nullptr, OPTION_LAUNCHER},
    {"effects", required_argument, nullptr, OPTION_EFFECTS},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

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

CommandLine parse_command_line(int argc, const char* const argv[]) {
    CommandLine c;
    // getopt_long reorders the pointers (never the strings), so it gets a copy.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    bool help = false, version = false, export_given = false, effects_given = false;
    int options = 0;  // how many options were given, for --help and --version alone
    optind = 0;       // glibc: start afresh, also on a second call
    opterr = 0;       // the caller prints; parsing stays silent
    for (;;) {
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
            case OPTION_EFFECTS: {
                if (effects_given) return failure("--effects given twice");
                effects_given = true;
                const std::string mode = optarg;
                if (mode == "reading") c.effects = EffectMode::reading;
                else if (mode == "study") c.effects = EffectMode::study;
                else return failure("--effects is reading or study, not '" + mode + "'");
                break;
            }
            case ':': return failure("option '" + std::string(args[optind - 1]) + "' needs an argument");
            default: {
                const std::string bad = optopt ? std::string("-") + char(optopt) : std::string(args[optind - 1]);
                return failure("unknown option '" + bad + "'");
            }
        }
    }
    std::vector<std::string> files(args.begin() + optind, args.begin() + argc);
    if (help || version) {
        if (options != 1 || !files.empty())
            return failure(std::string(help ? "--help" : "--version") + " takes no arguments");
        c.action = help ? CommandAction::help : CommandAction::version;
        return c;
    }
    if (effects_given && !(export_given && (export_kind_for(c.export_path) == ExportFormat::musicxml ||
                                            export_kind_for(c.export_path) == ExportFormat::midi)))
        return failure("--effects goes with --export to a score (.musicxml, .xml or .mid)");
    if (export_given) {
        if (c.launcher) return failure("--export and --launcher do not go together");
        if (files.size() != 1 || c.export_path.empty() || files[0].empty())
            return failure("--export needs OUT and IN");
        c.module_path = files[0];
        c.export_kind = export_kind_for(c.export_path);
        if (c.export_kind == ExportFormat::none)
            return failure("cannot export to '" + c.export_path + "': use .mod, .musicxml, .xml, .mid, .wav or .flac");
        c.action = CommandAction::export_;
        return c;
    }
    if (files.empty()) return c;
    if (files.size() != 1) return failure("one module at a time");
    if (files[0].empty()) return failure("empty file name");
    c.action = CommandAction::open;
    c.module_path = files[0];
    return c;
}

std::string command_line_help() {
    return "Usage: davadez [--launcher] [FILE]\n"
           "       davadez --export=OUT [--effects=reading|study] IN\n"
           "Shows a four-track MOD module as music notation.\n"
           "  FILE                open this module at start-up, or import this score\n"
           "                      (.musicxml, .xml, .mxl, .mid, .midi)\n"
           "  --export=OUT        convert IN without a window: IN a module or a score,\n"
           "                      OUT a module (.mod), MusicXML (.musicxml, .xml),\n"
           "                      MIDI (.mid) or audio (.wav, .flac), chosen by OUT's extension\n"
           "  --effects=MODE      how a score writes the module's effects: reading (the\n"
           "                      default: no vibrato marks, an arpeggio as its base note\n"
           "                      under the chord's name) or study (the effects as marks)\n"
           "  --launcher          start in $XDG_DATA_HOME/davadez/work (the desktop\n"
           "                      launcher's way), so settings and swap files stay there\n"
           "  -h, --help          show this text\n"
           "  -V, --version       show the version\n"
           "  --                  ends the options: a name after it may start with '-'\n";
}

std::string command_line_version() { return std::string("davadez ") + DAVADEZ_VERSION; }
