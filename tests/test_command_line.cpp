// The command line read into its record: every accepted form, and every
// mistake answered with one line and the error action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Builds a real-looking argv from the words: the program name goes first, and the array ends in a
// null pointer. The pointers aim into args' own strings, which is why args is taken by value and
// lives until parse_command_line returns. For example, parse({"a.mod"}) passes argc 2 and
// {"davadez", "a.mod", nullptr}.
CommandLine parse(std::vector<std::string> args) {
    // The program name fills argv[0], so the words under test start at index 1, as they do on a
    // real command line.
    args.insert(args.begin(), "davadez");
    std::vector<const char*> argv;
    // The pointers stay valid only because args is not changed after this loop; an insert here or
    // later could move the strings.
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Keeps the standard rule that argv[argc] is a null pointer.
    argv.push_back(nullptr);
    // args.size() is taken after the name was inserted and does not count the trailing null, so
    // {"a.mod"} gives 2.
    return parse_command_line(int(args.size()), argv.data());
}

TEST(CommandLine, AcceptedForms) {
    // launcher defaults to false, so only the rows that use --launcher spell it out.
    struct Case {
        std::vector<std::string> args;
        CommandAction action;
        std::string module, out;
        ExportFormat kind;
        bool launcher = false;
    } cases[] = {
        {{}, CommandAction::start, "", "", ExportFormat::none},
        {{"song.mod"}, CommandAction::open, "song.mod", "", ExportFormat::none},
        {{"-"}, CommandAction::open, "-", "", ExportFormat::none},  // a lone dash is a name
        {{"--help"}, CommandAction::help, "", "", ExportFormat::none},
        {{"-h"}, CommandAction::help, "", "", ExportFormat::none},
        {{"--version"}, CommandAction::version, "", "", ExportFormat::none},
        {{"-V"}, CommandAction::version, "", "", ExportFormat::none},
        {{"--launcher"}, CommandAction::start, "", "", ExportFormat::none, true},
        {{"--launcher", "a b.mod"}, CommandAction::open, "a b.mod", "", ExportFormat::none, true},
        {{"a.mod", "--launcher"}, CommandAction::open, "a.mod", "", ExportFormat::none, true},
        {{"--", "-dash.mod"}, CommandAction::open, "-dash.mod", "", ExportFormat::none},
        {{"--launcher", "--", "--launcher"}, CommandAction::open, "--launcher", "", ExportFormat::none, true},
        {{"--export=out.wav", "in.mod"}, CommandAction::export_, "in.mod", "out.wav", ExportFormat::wav},
        {{"in.mod", "--export=out.wav"}, CommandAction::export_, "in.mod", "out.wav", ExportFormat::wav},
        {{"in.mod", "--export", "out.xml"}, CommandAction::export_, "in.mod", "out.xml", ExportFormat::musicxml},
        {{"--export=x=y.wav", "--", "-in.mod"}, CommandAction::export_, "-in.mod", "x=y.wav", ExportFormat::wav},
        {{"--export", "out.musicxml", "in.mod"}, CommandAction::export_, "in.mod", "out.musicxml", ExportFormat::musicxml},
        {{"--export", "OUT.XML", "in.mod"}, CommandAction::export_, "in.mod", "OUT.XML", ExportFormat::musicxml},
        {{"--export", "a/out.wav", "in.mod"}, CommandAction::export_, "in.mod", "a/out.wav", ExportFormat::wav},
        {{"--export", "out.MID", "in.mod"}, CommandAction::export_, "in.mod", "out.MID", ExportFormat::midi},
        {{"--export", "out.Flac", "--", "--weird.mod"}, CommandAction::export_, "--weird.mod", "out.Flac", ExportFormat::flac},
        {{"--export=s.mid", "--effects=study", "in.mod"}, CommandAction::export_, "in.mod", "s.mid", ExportFormat::midi},
        {{"--effects", "reading", "--export=s.xml", "in.mod"}, CommandAction::export_, "in.mod", "s.xml", ExportFormat::musicxml},
    };
    // Each row is checked on all five fields, and the message must be empty, because a message is
    // what marks a refused reading.
    for (const Case& c : cases) {
        CommandLine got = parse(c.args);
        // The first word labels a failing row; the empty row would have no word, so it prints
        // "(none)".
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(got.action, c.action) << what;
        EXPECT_EQ(got.module_path, c.module) << what;
        EXPECT_EQ(got.export_path, c.out) << what;
        EXPECT_EQ(got.export_kind, c.kind) << what;
        EXPECT_EQ(got.launcher, c.launcher) << what;
        EXPECT_TRUE(got.message.empty()) << what;
    }
    // When --export is given without --effects, the mode is reading. The mode is checked here
    // because Case has no field for it.
    EXPECT_EQ(parse({"--export=s.mid", "in.mod"}).effects, EffectMode::reading);
    EXPECT_EQ(parse({"--export=s.mid", "--effects=study", "in.mod"}).effects, EffectMode::study);
    EXPECT_EQ(parse({"--export=s.xml", "--effects=reading", "in.mod"}).effects, EffectMode::reading);
}

TEST(CommandLine, ConvertForms) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> files;
        std::string extension, outdir;
        ExportFormat kind;
        // An expected 0 means the row gives no --jobs.
        int jobs = 0;
        bool force = false;
        std::string report;
    } cases[] = {
        {{"--convert-to=musicxml", "--outdir=out", "a.mod", "b.mod"}, {"a.mod", "b.mod"}, "musicxml", "out", ExportFormat::musicxml, 0, false, ""},
        {{"--convert-to", "MID", "a.mod"}, {"a.mod"}, "mid", ".", ExportFormat::midi, 0, false, ""},  // here when no folder is named
        {{"a.mod", "--convert-to=.wav", "--outdir", "o", "--jobs=3"}, {"a.mod"}, "wav", "o", ExportFormat::wav, 3, false, ""},
        {{"--convert-to=xml", "--force", "--report=r.jsonl", "--", "-a.mid"}, {"-a.mid"}, "xml", ".", ExportFormat::musicxml, 0, true, "r.jsonl"},
        {{"--convert-to=mod", "--jobs", "256", "s.musicxml"}, {"s.musicxml"}, "mod", ".", ExportFormat::mod, 256, false, ""},
        {{"--convert-to=Flac", "x"}, {"x"}, "flac", ".", ExportFormat::flac, 0, false, ""},
    };
    // The extension is kept lower case and without its dot: "MID" gives "mid", ".wav" gives "wav"
    // and "Flac" gives "flac". The folder is "." unless --outdir names one.
    for (const Case& c : cases) {
        const CommandLine got = parse(c.args);
        // The parser's message is printed beside the first word, so a row that was refused shows
        // why.
        EXPECT_EQ(got.action, CommandAction::convert) << c.args[0] << " " << got.message;
        EXPECT_EQ(got.files, c.files) << c.args[0];
        EXPECT_EQ(got.convert_extension, c.extension) << c.args[0];
        EXPECT_EQ(got.outdir, c.outdir) << c.args[0];
        EXPECT_EQ(got.export_kind, c.kind) << c.args[0];
        EXPECT_EQ(got.jobs, c.jobs) << c.args[0];
        EXPECT_EQ(got.force, c.force) << c.args[0];
        EXPECT_EQ(got.report_path, c.report) << c.args[0];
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
        {"--export=", "in.mod"},
        {"--export=out.wav"},
        {"--export=a.wav", "--export=b.wav", "in.mod"},
        {"--export=out.wav", "--launcher", "in.mod"},
        {"--export", "out.wav", "--weird.mod"},  // an option, not a name, without "--"
        {"-V", "extra"},
        {"-hV"},
        {"--version", "--help"},
        {"--help", "--launcher"},
        {"--launcher", "a.mod", "b.mod"},
        {"--launcher=yes"},
        {"--", "a.mod", "b.mod"},
        {"--convert-to=musicxml"},                       // no files
        {"--convert-to=mp3", "a.mod"},
        {"--convert-to=", "a.mod"},
        {"--convert-to=.", "a.mod"},
        {"--convert-to=mid", "--convert-to=wav", "a.mod"},
        {"--convert-to=mid", "--export=x.mid", "a.mod"},
        {"--convert-to=mid", "--launcher", "a.mod"},
        {"--convert-to=mid", "--jobs=0", "a.mod"},
        {"--convert-to=mid", "--jobs=257", "a.mod"},
        {"--convert-to=mid", "--jobs=two", "a.mod"},
        {"--convert-to=mid", "--jobs=-1", "a.mod"},
        {"--convert-to=mid", "--outdir=", "a.mod"},
        {"--convert-to=mid", "--report=", "a.mod"},
        {"--convert-to=mid", "--outdir=a", "--outdir=b", "a.mod"},
        {"--convert-to=mid", "a.mod", ""},
        {"--outdir=out", "a.mod"},                       // batch options alone
        {"--jobs=2", "a.mod"},
        {"--force", "a.mod"},
        {"--report=r.jsonl", "--export=x.mid", "a.mod"},
        {"--force=yes", "--convert-to=mid", "a.mod"},
        {"--effects=study", "a.mod"},                     // no export
        {"--export=out.wav", "--effects=study", "a.mod"},  // no score
        {"--export=out.mid", "--effects=loud", "a.mod"},
        {"--export=out.mid", "--effects=study", "--effects=study", "a.mod"},
        {"--convert-to=mid", "--effects=study", "a.mod"},  // with --export only
    };
    // Every row must be refused with exactly one line, whatever mistake it makes.
    for (const auto& args : cases) {
        CommandLine got = parse(args);
        // The first two words label the row, because several rows share a first word such as
        // --export or --convert-to.
        const std::string what = args.empty() ? "" : args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(got.action, CommandAction::error) << what;
        EXPECT_FALSE(got.message.empty()) << what;
        // A newline anywhere in the message would make it more than one line.
        EXPECT_EQ(got.message.find('\n'), std::string::npos) << what;
        // rfind with start 0 only matches at position 0, so this checks that the message begins
        // with the program name and a colon.
        EXPECT_EQ(got.message.rfind("davadez: ", 0), 0u) << got.message;
    }
    // The refusal's exit status is 1.
    EXPECT_EQ(COMMAND_LINE_ERROR_EXIT, 1);
}

// getopt_long keeps state between calls and reorders what it reads: a
// second reading of the same words gives the same record, and the caller's
// argument array is left as it was.
TEST(CommandLine, ReadingTwiceLeavesTheArgumentsAlone) {
    // argc is 4 and does not count the trailing null. The module name comes before the option,
    // which is the order that getopt_long's reordering would change.
    const char* argv[] = {"davadez", "in.mod", "--export", "out.wav", nullptr};
    // The second round shows that the first left no scanning state behind.
    for (int round = 0; round < 2; ++round) {
        CommandLine got = parse_command_line(4, argv);
        EXPECT_EQ(got.action, CommandAction::export_) << round;
        EXPECT_EQ(got.module_path, "in.mod") << round;
        EXPECT_EQ(got.export_path, "out.wav") << round;
        // The caller's array must keep "in.mod" before "--export" after each reading, so any
        // reordering is done on a copy.
        EXPECT_STREQ(argv[1], "in.mod");
        EXPECT_STREQ(argv[2], "--export");
    }
    // A refused reading comes first, so the next check shows that an error part way through the
    // words does not disturb the reading after it.
    EXPECT_EQ(parse({"--bogus"}).action, CommandAction::error);
    EXPECT_EQ(parse({"a.mod"}).action, CommandAction::open) << "a failed reading leaves no state behind";
}

TEST(CommandLine, VersionAndHelpTexts) {
    // rfind with start 0 is a prefix check: the version line begins with the program name and a
    // space.
    EXPECT_EQ(command_line_version().rfind("davadez ", 0), 0u);
    EXPECT_EQ(command_line_version().find("unknown"), std::string::npos) << "the build passes the version";
    const std::string help = command_line_help();
    // The help text must name every option, both effect modes and every output extension that
    // --export accepts.
    for (const char* word : {"--export=OUT", "--effects=MODE", "reading", "study", "--convert-to=FORMAT", "--outdir=DIR", "--jobs=N", "--force", "--report=", "--help", "--version", "-V", "--launcher", "--", ".musicxml", ".mid", ".wav", ".flac"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
