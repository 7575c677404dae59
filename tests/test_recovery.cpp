// Ending from outside (signals, a lost display) and the recovery module.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/editor.h"
#include "app/recovery.h"
#include "backends/script.h"
#include "config/config.h"
#include "platform/end_request.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/memory_info.h"
#include "support/score_test_support.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// HOME and XDG_DATA_HOME as the test sets them, put back afterwards.
struct EnvKeeper {
    // The values found when the keeper is built. The had_ flags tell an unset variable apart from
    // one set to an empty string, because the destructor has to treat those two cases differently.
    std::string home, xdg;
    bool had_home, had_xdg;
    EnvKeeper() {
        const char* h = std::getenv("HOME");
        const char* x = std::getenv("XDG_DATA_HOME");
        had_home = h != nullptr;
        had_xdg = x != nullptr;
        home = h ? h : "";
        xdg = x ? x : "";
    }
    // Puts each variable back as it was. A variable that was absent before the test is unset again
    // rather than left empty, so a test that changes HOME or XDG_DATA_HOME does not leak into
    // later tests.
    ~EnvKeeper() {
        if (had_home) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
        if (had_xdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    }
};

// A null value unsets the variable. This lets a table case describe an absent variable as well as
// an empty one.
void set_env(const char* name, const char* value) {
    if (value) setenv(name, value, 1); else unsetenv(name);
}

class Recovery : public ::testing::Test {
protected:
    ScratchDir dir;
    EnvKeeper env;
    std::string data;
    // Each test starts from a reset script and graphics state. XDG_DATA_HOME points inside the
    // scratch directory, so recovery_dir() lands there. Default settings are written out first so
    // the editor starts from a known configuration.
    void SetUp() override {
        script_reset();
        script_on_dry(ScriptDry::Throw);
        graphics_reset_state();
        set_free_memory_override(0);
        data = dir.path + "/data";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        config_defaults(g_config);
        write_config(g_config);
    }
    // Clears any end request a test left behind so that it cannot end the next test.
    void TearDown() override { end_request_reset(); }
    // The whole editor: the title goes with a key, then `act`, then SIGTERM.
    // Returns the exit code; out gets standard output.
    int run_then_signal(bool change_something, std::string& out) {
        script_key(' ');
        script_wait(20);
        // A note placed on track 1 changes the score.
        if (change_something) script_click(19, 66, BUTTON_LEFT);
        script_wait(20);
        // The end signal is scripted after both waits, so it arrives while the editor is already
        // on the sheet. Capture starts just before run_editor, so out holds only the editor's own
        // output.
        script_end_signal();
        testing::internal::CaptureStdout();
        int code = run_editor();
        out = testing::internal::GetCapturedStdout();
        return code;
    }
};

// Trailing newlines are skipped first. For "a\nb\n\n", end is 2 and start is 1, which gives "b".
// Text without any newline comes back whole, and text made only of newlines gives "".
std::string last_line(const std::string& out) {
    size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Runs twice, first with an unchanged score and then with a changed one. A foreign X.$$$ sits in
// the directory and must survive both passes. Each pass writes a configuration naming a next swap
// directory, then ends the editor by signal.
TEST_F(Recovery, ASignalEndsInOrderWithoutAQuestion) {
    write_file("X.$$$", "another user's");
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "unchanged");
        // The file names a next swap directory: written back, it is in effect.
        std::filesystem::create_directories("next");
        AppConfig cfg;
        config_defaults(cfg);
        set_config_text(cfg.next_swap_dir, dir.path + "/next");
        uint8_t bytes[CONFIG_BYTES];
        config_to_bytes(cfg, bytes);
        // The configuration is written as its raw image of CONFIG_BYTES bytes, which is the form
        // read_config reads back.
        write_file(CONFIG_FILE_NAME, std::string(reinterpret_cast<char*>(bytes), CONFIG_BYTES));
        std::string out;
        EXPECT_EQ(run_then_signal(modified, out), 0);
        AppConfig back;
        ASSERT_TRUE(read_config(back));
        EXPECT_EQ(config_text(back.swap_dir), dir.path + "/next") << "the configuration was written";
        EXPECT_FALSE(std::filesystem::exists("TEMPSAMP.$$$"));
        EXPECT_FALSE(std::filesystem::exists("SAMPFILE.$$$"));
        EXPECT_TRUE(std::filesystem::exists("X.$$$"));
        EXPECT_NE(out.find("Thank you for writing music with DavaDez"), std::string::npos);
        const std::string line = last_line(out);
        if (modified)
            EXPECT_NE(line.find("The changed score"), std::string::npos) << line;
        else
            EXPECT_EQ(line.find("The changed score"), std::string::npos) << "nothing to recover: " << line;
        // TearDown runs only once for the whole loop, so the request left by the first pass is
        // cleared here before the second pass begins.
        end_request_reset();
    }
}

// Real handlers are installed and each signal is raised in turn. std::raise runs the handler
// before it returns, and the handler only records the request. The first throw_if_end_requested
// consumes that request, and a second call finds nothing.
TEST_F(Recovery, RealSignalsOnlySetTheFlag) {
    install_end_signals();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        end_request_reset();
        std::raise(sig);
        EXPECT_EQ(end_reason(), EndReason::Signal) << sig;
        EXPECT_THROW(throw_if_end_requested(), EndRequested);
        EXPECT_NO_THROW(throw_if_end_requested()) << "only once";
    }
    // Default handlers are put back so that a later signal reaching the test process is not
    // absorbed by the handler.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
}

// Each case sets both variables, with null meaning unset. An empty or relative XDG_DATA_HOME falls
// back to HOME/.local/share. With neither variable set, the result is an empty string.
TEST_F(Recovery, DirectoryFollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"/data/x", "/home/u", "/data/x/davadez"},
        {nullptr, "/home/u", "/home/u/.local/share/davadez"},
        {"", "/home/u", "/home/u/.local/share/davadez"},
        {"relative/dir", "/home/u", "/home/u/.local/share/davadez"},  // only absolute paths count
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        set_env("XDG_DATA_HOME", c.xdg);
        set_env("HOME", c.home);
        EXPECT_EQ(recovery_dir(), c.want) << (c.xdg ? c.xdg : "(unset)");
    }
}

// tm_year counts from 1900 and tm_mon counts from zero, so 2 appears as 03 in the name. A tm_isdst
// of -1 lets mktime decide daylight time, so the name shows the same local fields that were set
// here.
TEST_F(Recovery, NamesCarryDateAndTimeAndSortByAge) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    EXPECT_EQ(recovery_file_name(when), "recovery-2026-03-04-050607.mod");
    // A time 40 days later (3600 * 24 * 40 seconds) must give a name that sorts after this one as
    // a plain string.
    EXPECT_LT(recovery_file_name(when), recovery_file_name(when + 3600 * 24 * 40));
}

// The newest recovery-*.mod file is reported once. notes.txt is ignored, and a newer file written
// later is reported again.
TEST_F(Recovery, TheNextStartNamesTheNewestRecoveryFileOnce) {
    EXPECT_EQ(take_recovery_notice(), "") << "no directory yet";
    std::filesystem::create_directories(recovery_dir());
    write_file(recovery_dir() + "/recovery-2026-01-01-000000.mod", "old");
    write_file(recovery_dir() + "/recovery-2026-02-01-000000.mod", "new");
    write_file(recovery_dir() + "/notes.txt", "not a module");
    std::string first = take_recovery_notice();
    EXPECT_NE(first.find(recovery_dir() + "/recovery-2026-02-01-000000.mod"), std::string::npos) << first;
    EXPECT_EQ(take_recovery_notice(), "") << "told once";
    write_file(recovery_dir() + "/recovery-2026-03-01-000000.mod", "newer");
    EXPECT_NE(take_recovery_notice().find("recovery-2026-03-01-000000.mod"), std::string::npos);
}

}  // namespace

namespace {

// A run-time error keeps a changed score too, after its own line, which
// stays the one line on standard error.
TEST_F(Recovery, ARunTimeErrorKeepsAChangedScoreAfterItsLine) {
    // Each pass empties the recovery directory first, so newest_recovery_file sees only a file
    // this pass wrote.
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "unchanged");
        std::filesystem::remove_all(recovery_dir());
        script_reset();
        script_key(' ');  // the title goes
        auto ed = std::make_unique<EditorState>();
        start_up(*ed);
        // The flag is set directly so the test does not need to script an edit.
        ed->modified = modified;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = -1;
        // runtime_error_report ends by throwing ProgramExit with the exit code. Catching it here
        // keeps the test process alive.
        try {
            runtime_error_report(BAD_DATA_ERROR, "read", "Damaged.Dat");
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, RUNTIME_ERROR_EXIT_CODE);
        EXPECT_EQ(err, "Runtime error 106 at read Damaged.Dat\n");
        // A recovery file exists exactly when the score was changed.
        EXPECT_EQ(newest_recovery_file().empty(), !modified);
        if (modified) {
            EXPECT_EQ(last_line(out), "The changed score was saved as " + newest_recovery_file());
        } else {
            EXPECT_EQ(out.find("The changed score"), std::string::npos) << out;
        }
        // The next one finds nothing running: only its line.
        testing::internal::CaptureStderr();
        EXPECT_THROW(runtime_error_report(BAD_DATA_ERROR, "read", "Other.Dat"), ProgramExit);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 106 at read Other.Dat\n");
    }
}

}  // namespace
