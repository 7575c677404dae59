// The Environment dialog: directories taken only when they exist, masks as
// typed, a new swap directory for the next start only, Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/environment_dialog.h"
#include "platform/files.h"
#include "support/notation_test_support.h"
#include "support/widget_test_support.h"
#include "ui/fileselect.h"
#include "ui/input_driver.h"

using namespace widget_test;
using notation_test::shows_message;
namespace fs = std::filesystem;

namespace {

constexpr int OPEN_POLLS = 10;
constexpr int KEY_POLLS = 4;
constexpr int FIELD_CLICK_X = 400;  // right of any short text
constexpr int FIELD_TOP = 170, FIELD_PITCH = 25;
enum Field { SWAP, MODULE_DIR, SAMPLE_DIR, MODULE_EXT, SAMPLE_EXT };
constexpr int DONE_X = 270, CANCEL_X = 370, BUTTON_Y = 329;

void click(int x, int y) {
    script_move(x, y);
    script_press(BUTTON_LEFT);
    script_wait(5);
    script_release(BUTTON_LEFT);
    script_wait(SLACK_POLLS);
}

void key(uint8_t code) {
    script_key(code);
    script_wait(KEY_POLLS);
}

// Clicks into a field, erases `erase` characters and types `text`; Enter
// ends the editing unless the next click is to end it.
void retype(Field f, const std::string& text, size_t erase, bool enter = true) {
    click(FIELD_CLICK_X, FIELD_TOP + FIELD_PITCH * f + 5);
    for (size_t i = 0; i < erase; ++i) key(KEY_BACKSPACE);
    for (unsigned char c : text) key(c);
    if (enter) key(KEY_ENTER);
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

class Environment : public ::testing::Test {
protected:
    ScratchDir scratch;
    AppConfig cfg{};

    void SetUp() override {
        fresh_toolkit();
        fs::create_directory("swap2");
        fs::create_directory("mods");
        // Short texts, so that a click right of them puts the caret at the end.
        config_defaults(cfg);
        for (ConfigString* dir : {&cfg.swap_dir, &cfg.next_swap_dir, &cfg.module_dir, &cfg.sample_dir})
            set_config_text(*dir, ".");
        script_wait(OPEN_POLLS);
    }
    void TearDown() override {
        reset_toolkit();
    }
    static void new_script() {
        script_reset();
        script_wait(OPEN_POLLS);
    }
    bool finishes() {
        try {
            environment_dialog(cfg);
        } catch (const ScriptEnded&) {
            return false;
        }
        return window_depth() == 0;
    }
    std::vector<std::string> texts() const {
        return {config_text(cfg.swap_dir),   config_text(cfg.next_swap_dir), config_text(cfg.module_dir),
                config_text(cfg.sample_dir), config_text(cfg.module_ext),    config_text(cfg.sample_ext)};
    }
};

TEST_F(Environment, DoneAppliesTheTextsByTheirRules) {
    const std::string here = fs::current_path().string();
    const struct {
        const char* what;
        EnvironmentTexts typed;
        bool message;
        std::vector<std::string> want;  // swap, next swap, module dir, sample dir, module ext, sample ext
    } cases[] = {
        {"new swap directory, trailing separator dropped", {"swap2/", ".", ".", "*.MOD", "*.SAM"}, true,
         {".", "swap2", ".", ".", "*.MOD", "*.SAM"}},
        {"the directory in effect, spelled otherwise", {here + "/", ".", ".", "*.MOD", "*.SAM"}, false,
         {".", ".", ".", ".", "*.MOD", "*.SAM"}},
        {"missing directories are ignored", {"nowhere", "gone/", "gone", "*.XM", ""}, false,
         {".", ".", ".", ".", "*.XM", ""}},
        {"module and sample directories", {".", "mods/", "swap2", "*.mod", "*.wav"}, false,
         {".", ".", "mods", "swap2", "*.mod", "*.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig before = cfg;
        EXPECT_EQ(apply_environment(cfg, c.typed), c.message);
        EXPECT_EQ(texts(), c.want);
        cfg = before;
    }

    // Naming the directory in effect again undoes an earlier change.
    EXPECT_TRUE(apply_environment(cfg, {"swap2", ".", ".", "*.MOD", "*.SAM"}));
    EXPECT_FALSE(apply_environment(cfg, {"./", ".", ".", "*.MOD", "*.SAM"}));
    EXPECT_EQ(config_text(cfg.next_swap_dir), ".");
}

TEST_F(Environment, NewSwapDirectoryShowsTheMessageAndWaitsForTheNextStart) {
    retype(SWAP, "swap2/", 1, false);
    click(DONE_X, BUTTON_Y);  // the same click ends the typing and presses Done
    EXPECT_TRUE(shows_message(NEW_SWAP_DIR_MESSAGE, [&] { environment_dialog(cfg); }));
    EXPECT_EQ(config_text(cfg.next_swap_dir), "swap2");
    EXPECT_EQ(config_text(cfg.swap_dir), ".") << "this run's swap files stay where they are";
    EXPECT_EQ(swap_file_path("TEMPMOD.$$$", cfg), "./TEMPMOD.$$$");

    // The restart: written at the end, read at the next start.
    write_config(cfg);
    AppConfig next{};
    fresh_toolkit();
    ASSERT_TRUE(read_config(next));
    prepare_swap_area(next);
    EXPECT_EQ(config_text(next.swap_dir), "swap2");
    EXPECT_TRUE(fs::exists("swap2/SAMPFILE.$$$"));
}

TEST_F(Environment, TheSwapDirectoryInEffectShowsNoMessage) {
    retype(SWAP, "./", 1);
    click(DONE_X, BUTTON_Y);
    ASSERT_TRUE(finishes()) << "no message box waits";
    EXPECT_EQ(config_text(cfg.next_swap_dir), ".");
    EXPECT_EQ(config_text(cfg.swap_dir), ".");
}

TEST_F(Environment, ANewModuleMaskChangesTheNextLoadsList) {
    touch("mods/song.mod");
    touch("mods/tune.xm");
    retype(MODULE_DIR, "mods", 1);
    retype(MODULE_EXT, "*.XM", 5);
    click(DONE_X, BUTTON_Y);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(module_mask(cfg), "mods/*.XM");
    EXPECT_EQ(list_matching_entries(module_mask(cfg)), std::vector<std::string>{"tune.xm"});
}

// Esc cancels, also while typing; Enter once typing has ended is Done; a
// right press on a button presses it.
TEST_F(Environment, EscEnterAndTheRightButtonWorkAsInEveryDialog) {
    struct Case {
        const char* what;
        bool finish_with_enter;  // Enter ends the typing first
        uint8_t key;             // 0: a right press on Cancel instead
        bool applied;
    };
    const Case cases[] = {
        {"Esc while typing", false, KEY_ESCAPE, false},
        {"Esc after typing", true, KEY_ESCAPE, false},
        {"Enter after typing is Done", true, KEY_ENTER, true},
        {"right press on Cancel", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_toolkit();
        SetUp();
        const std::vector<std::string> before = texts();
        retype(MODULE_DIR, "mods", 1, c.finish_with_enter);
        if (c.key != 0) {
            key(c.key);
        } else {
            script_move(CANCEL_X, BUTTON_Y);
            script_press(BUTTON_RIGHT);
            script_wait(5);
            script_release(BUTTON_RIGHT);
            script_wait(SLACK_POLLS);
        }
        ASSERT_TRUE(finishes());
        EXPECT_EQ(config_text(cfg.module_dir), c.applied ? "mods" : before[2]);
    }
}

TEST_F(Environment, CancelAfterEditingEveryFieldChangesNothing) {
    const std::vector<std::string> before = texts();
    retype(SWAP, "swap2", 1);
    retype(MODULE_DIR, "mods", 1);
    retype(SAMPLE_DIR, "mods", 1);
    retype(MODULE_EXT, "*.XM", 5);
    retype(SAMPLE_EXT, "*.WAV", 5, false);
    click(CANCEL_X, BUTTON_Y);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(texts(), before);
}

}  // namespace
