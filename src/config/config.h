// The configuration record DAVADEZ.CFG (directories, masks, playback
// words) and the housekeeping of the swap directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/outcome.h"

constexpr const char* CONFIG_FILE_NAME = "DAVADEZ.CFG";
constexpr const char* CONFIG_MISSING_MESSAGE = "Missing the Configuration File. Creating new one.";
// The program's swap files, in the swap directory.
constexpr const char* TRACK_SWAP_FILES[] = {"Track1.$$$", "Track2.$$$", "Track3.$$$", "Track4.$$$"};
constexpr const char* SAMPLE_SWAP_FILE = "SAMPFILE.$$$";     // the score's sample bytes
constexpr const char* SAMPLE_SCRATCH_FILE = "TEMPSAMP.$$$";  // a sample file being rebuilt
constexpr const char* TEMP_MODULE_FILE = "TEMPMOD.$$$";      // the module being played
constexpr const char* PLAY_SAMPLE_FILE = "PLAYSAMP.$$$";     // Play Sample's sample bytes
constexpr const char* PREVIEW_MODULE_FILE = "PSAM_MOD.$$$";  // Play Sample's module
// The only files the housekeeping touches (names compared without case).
constexpr const char* OWN_SWAP_FILES[] = {TRACK_SWAP_FILES[0], TRACK_SWAP_FILES[1], TRACK_SWAP_FILES[2],
                                          TRACK_SWAP_FILES[3], SAMPLE_SWAP_FILE,    SAMPLE_SCRATCH_FILE,
                                          TEMP_MODULE_FILE,    PLAY_SAMPLE_FILE,    PREVIEW_MODULE_FILE};
constexpr int CONFIG_STRING_MAX = 255;
// Whether a file name is one of OWN_SWAP_FILES (compared without case).
bool is_own_swap_file_name(const std::string& name);
// Names of the modules the program keeps for itself in its data folder
// (else the swap directory): a changed score every two minutes, and a score
// kept when the program ended without being asked.
constexpr const char* AUTOSAVE_NAME_PREFIX = "autosave-";  // then the process id
constexpr const char* RECOVERY_NAME_PREFIX = "recovery-";  // then the date and time
constexpr const char* KEPT_MODULE_SUFFIX = ".mod";
// Which of the program's own files a name is, by the name alone: the
// settings file (without regard to case, as a DavaDez started in that
// folder reads it), a swap file, an autosave or a recovery module.
enum class OwnFileKind : uint8_t { none, settings, swap, autosave, recovery };
OwnFileKind own_file_kind(const std::string& name);
// Whether `path` (links followed) is one of the program's own swap files in
// the swap directory in effect or the configured one: the files Load empties.
bool is_own_swap_file(const std::string& path);

// A length byte and up to 255 characters; bytes past the length mean nothing.
struct ConfigString {
    uint8_t length;
    char text[CONFIG_STRING_MAX];
};
static_assert(sizeof(ConfigString) == 256, "a configuration string is 256 bytes");

std::string config_text(const ConfigString& s);
void set_config_text(ConfigString& s, const std::string& text);  // cut at 255

constexpr int16_t DEFAULT_OUTPUT_DEVICE = 1;
constexpr int16_t DEFAULT_MIXING_SPEED = 10000;
constexpr int16_t DEFAULT_PLAYBACK_ORDER = 4;  // continuous loop
constexpr int16_t DEFAULT_TRACK_VOLUME = 255;
constexpr const char* DEFAULT_MODULE_EXT = "*.MOD";
constexpr const char* DEFAULT_SAMPLE_EXT = "*.SAM";

// The file is this record byte for byte; numbers little-endian.
struct AppConfig {
    ConfigString swap_dir;       // swap directory in effect for this run
    ConfigString next_swap_dir;  // swap directory from the next start on
    ConfigString module_dir;
    ConfigString sample_dir;
    ConfigString module_ext;     // file mask for modules
    ConfigString sample_ext;     // file mask for samples
    int16_t output_device;
    int16_t mixing_speed;
    int16_t playback_order;
    int16_t track_volume[4];     // tracks 1..4 at [0]..[3]
};
constexpr size_t CONFIG_BYTES = 1550;
static_assert(sizeof(AppConfig) == CONFIG_BYTES, "the configuration record is 1,550 bytes");
static_assert(offsetof(AppConfig, output_device) == 1536, "playback words follow the six strings");

extern AppConfig g_config;  // the run's configuration

// Encoding of the record in the file.
void config_to_bytes(const AppConfig& cfg, uint8_t out[CONFIG_BYTES]);
void config_from_bytes(AppConfig& cfg, const uint8_t in[CONFIG_BYTES]);


// Defaults: every directory the current one, masks "*.MOD"/"*.SAM",
// device 1, 10,000 Hz, loop, volumes 255.
void config_defaults(AppConfig& cfg);

// Reads DAVADEZ.CFG from the current directory. A missing or short file
// gives the defaults, not ok with CONFIG_MISSING_MESSAGE; directories that
// no longer exist become the current directory.
Outcome read_config(AppConfig& cfg = g_config);
// Creates empty TEMPSAMP.$$$ and SAMPFILE.$$$ in the swap directory;
// directories that no longer exist become the current directory. The swap
// directory is held for the run: when another editor holds it, swap_dir
// becomes a private directory for this run only (next_swap_dir is kept).
// A swap directory that takes no files ends the program with one line.
void prepare_swap_area(AppConfig& cfg = g_config);
// Whether prepare_swap_area has made this run's swap files (and
// delete_swap_files has not yet removed them).
bool swap_area_prepared();
// The private swap directory of this run, empty when the shared one is ours.
std::string private_swap_dir();
// The swap directory as configured: the shared one while a private one
// stands in for it this run.
std::string configured_swap_dir(const AppConfig& cfg = g_config);
// The program's own swap files (OWN_SWAP_FILES) in the swap directory are
// cut to 0 bytes / deleted; nothing else there is touched, links are never
// followed. Deleting also gives up the swap directory and returns a line
// for each file that could not be deleted.
// `keep` (a swap file name) is left as it is.
void empty_swap_files(const AppConfig& cfg = g_config, const char* keep = nullptr);
// SAMPFILE.$$$ alone cut to 0 bytes: New's empty sample table holds no bytes.
void empty_sample_swap_file(const AppConfig& cfg = g_config);
std::vector<std::string> delete_swap_files(const AppConfig& cfg = g_config);
// swap_dir := next_swap_dir, then DAVADEZ.CFG in the current directory is
// replaced whole by a new file. Empty on success, else the line telling the
// user why the old file was kept.
std::string write_config(AppConfig& cfg = g_config);

// The run's settings as plain strings.
std::string config_swap_dir();

// Paths built from the configuration.
std::string swap_file_path(const std::string& name, const AppConfig& cfg = g_config);
std::string module_mask(const AppConfig& cfg = g_config);  // module_dir/module_ext
std::string sample_mask(const AppConfig& cfg = g_config);  // sample_dir/sample_ext
