#include "app/command_line.h"

#include <cctype>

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

bool is_option(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

}  // namespace

ExportFormat export_kind_for(const std::string& path) {
    if (has_extension(path, ".mod")) return ExportFormat::mod;
    if (has_extension(path, ".musicxml") || has_extension(path, ".xml")) return ExportFormat::musicxml;
    switch (render_format_for(path)) {
        case RenderFormat::wav: return ExportFormat::wav;
        case RenderFormat::flac: return ExportFormat::flac;
        default: return ExportFormat::none;
    }
}

CommandLine parse_command_line(int argc, const char* const argv[]) {
    CommandLine c;
    if (argc <= 1) return c;
    const std::string first = argv[1];
    const int rest = argc - 2;  // arguments after the first
    if (first == "--help" || first == "-h") {
        if (rest != 0) return failure("--help takes no arguments");
        c.action = CommandAction::help;
        return c;
    }
    if (first == "--version") {
        if (rest != 0) return failure("--version takes no arguments");
        c.action = CommandAction::version;
        return c;
    }
    if (first == "--export") {
        if (rest != 2) return failure("--export needs OUT and IN");
        c.export_path = argv[2];
        c.module_path = argv[3];
        if (c.export_path.empty() || c.module_path.empty()) return failure("--export needs OUT and IN");
        c.export_kind = export_kind_for(c.export_path);
        if (c.export_kind == ExportFormat::none)
            return failure("cannot export to '" + c.export_path + "': use .mod, .musicxml, .xml, .wav or .flac");
        c.action = CommandAction::export_;
        return c;
    }
    if (is_option(first)) return failure("unknown option '" + first + "'");
    if (first.empty()) return failure("empty file name");
    if (rest != 0) return failure("one module at a time");
    c.action = CommandAction::open;
    c.module_path = first;
    return c;
}

std::string command_line_help() {
    return "Usage: davadez [FILE]\n"
           "       davadez --export OUT IN\n"
           "Shows a four-track MOD module as music notation.\n"
           "  FILE                open this module at start-up, or import this score\n"
           "                      (.musicxml, .xml, .mxl, .mid, .midi)\n"
           "  --export OUT IN     convert without a window: IN a module or a score,\n"
           "                      OUT a module (.mod), MusicXML (.musicxml, .xml)\n"
           "                      or audio (.wav, .flac), chosen by OUT's extension\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

std::string command_line_version() { return std::string("davadez ") + DAVADEZ_VERSION; }
