// The command line read into its record: every accepted form, and every
// mistake answered with one line and the error action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "davadez");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return parse_command_line(int(args.size()), argv.data());
}

TEST(CommandLine, AcceptedForms) {
    struct Case {
        std::vector<std::string> args;
        CommandAction action;
        std::string module, out;
        ExportFormat kind;
    } cases[] = {
        {{}, CommandAction::start, "", "", ExportFormat::none},
        {{"song.mod"}, CommandAction::open, "song.mod", "", ExportFormat::none},
        {{"-"}, CommandAction::open, "-", "", ExportFormat::none},  // a lone dash is a name
        {{"--help"}, CommandAction::help, "", "", ExportFormat::none},
        {{"-h"}, CommandAction::help, "", "", ExportFormat::none},
        {{"--version"}, CommandAction::version, "", "", ExportFormat::none},
        {{"--export", "out.musicxml", "in.mod"}, CommandAction::export_, "in.mod", "out.musicxml", ExportFormat::musicxml},
        {{"--export", "OUT.XML", "in.mod"}, CommandAction::export_, "in.mod", "OUT.XML", ExportFormat::musicxml},
        {{"--export", "a/out.wav", "in.mod"}, CommandAction::export_, "in.mod", "a/out.wav", ExportFormat::wav},
        {{"--export", "out.MID", "in.mod"}, CommandAction::export_, "in.mod", "out.MID", ExportFormat::midi},
        {{"--export", "out.Flac", "--weird.mod"}, CommandAction::export_, "--weird.mod", "out.Flac", ExportFormat::flac},
    };
    for (const Case& c : cases) {
        CommandLine got = parse(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(got.action, c.action) << what;
        EXPECT_EQ(got.module_path, c.module) << what;
        EXPECT_EQ(got.export_path, c.out) << what;
        EXPECT_EQ(got.export_kind, c.kind) << what;
        EXPECT_TRUE(got.message.empty()) << what;
    }
}

TEST(CommandLine, MistakesGiveOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"-x", "song.mod"},
        {"a.mod", "b.mod"},
        {""},
        {"--help", "extra"},
        {"--version", "extra"},
        {"--export"},
        {"--export", "out.wav"},
        {"--export", "out.wav", "in.mod", "more"},
        {"--export", "out.mp3", "in.mod"},
        {"--export", "out", "in.mod"},
        {"--export", "", "in.mod"},
    };
    for (const auto& args : cases) {
        CommandLine got = parse(args);
        const std::string what = args.empty() ? "" : args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(got.action, CommandAction::error) << what;
        EXPECT_FALSE(got.message.empty()) << what;
        EXPECT_EQ(got.message.find('\n'), std::string::npos) << what;
        EXPECT_EQ(got.message.rfind("davadez: ", 0), 0u) << got.message;
    }
    EXPECT_EQ(COMMAND_LINE_ERROR_EXIT, 1);
}

TEST(CommandLine, VersionAndHelpTexts) {
    EXPECT_EQ(command_line_version().rfind("davadez ", 0), 0u);
    EXPECT_EQ(command_line_version().find("unknown"), std::string::npos) << "the build passes the version";
    const std::string help = command_line_help();
    for (const char* word : {"--export", "--help", "--version", ".musicxml", ".mid", ".wav", ".flac"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
