#include "config/config.h"

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "ui/boxes.h"

AppConfig g_config;

namespace {
constexpr size_t WORDS_AT = offsetof(AppConfig, output_device);  // after the six strings
constexpr size_t WORD_COUNT = 7;

// The seven playback words in file order, to be filled from the file.
void word_fields(AppConfig& cfg, int16_t* out[WORD_COUNT]) {
    out[0] = &cfg.output_device;
    out[1] = &cfg.mixing_speed;
    out[2] = &cfg.playback_order;
    for (int t = 0; t < 4; ++t) out[3 + t] = &cfg.track_volume[t];
}

bool is_swap_file_name(const std::string& name) {
    size_t n = std::strlen(SWAP_FILE_SUFFIX);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = name[name.size() - n + i], b = SWAP_FILE_SUFFIX[i];
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

// The regular files of the swap directory named "*.$$$".
std::vector<std::string> swap_files(const AppConfig& cfg) {
    std::vector<std::string> paths;
    std::string dir = config_text(cfg.swap_dir);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return paths;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!is_swap_file_name(name)) continue;
        std::string path = join_path(dir, name);
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) paths.push_back(path);
    }
    closedir(d);
    std::sort(paths.begin(), paths.end());
    return paths;
}

void create_empty_file(const std::string& path) { checked_close(checked_open(path, "wb"), path); }

// The current directory as a configuration string can hold it: a path too
// long for the field would be cut into another directory, so it is kept as
// "." instead, which names the same place for the whole run.
std::string storable_current_directory() {
    std::string here = current_directory();
    return here.size() <= CONFIG_STRING_MAX ? here : std::string(".");
}

// A configured directory that no longer exists becomes the current one.
void check_directory(ConfigString& dir) {
    if (!directory_exists(config_text(dir))) set_config_text(dir, storable_current_directory());
}

void drop_trailing_separator(ConfigString& dir) {
    set_config_text(dir, without_trailing_separator(config_text(dir)));
}

}  // namespace

std::string config_text(const ConfigString& s) { return std::string(s.text, s.length); }

void set_config_text(ConfigString& s, const std::string& text) {
    size_t n = std::min<size_t>(text.size(), CONFIG_STRING_MAX);
    std::memset(s.text, 0, sizeof s.text);
    std::memcpy(s.text, text.data(), n);
    s.length = uint8_t(n);
}

void config_to_bytes(const AppConfig& cfg, uint8_t out[CONFIG_BYTES]) {
    std::memcpy(out, &cfg, WORDS_AT);  // the six strings lie first, unpadded
    const int16_t w[WORD_COUNT] = {cfg.output_device,   cfg.mixing_speed,    cfg.playback_order,
                                   cfg.track_volume[0], cfg.track_volume[1], cfg.track_volume[2],
                                   cfg.track_volume[3]};
    for (size_t i = 0; i < WORD_COUNT; ++i) {
        uint16_t v = uint16_t(w[i]);
        out[WORDS_AT + 2 * i] = uint8_t(v & 0xFF);
        out[WORDS_AT + 2 * i + 1] = uint8_t(v >> 8);
    }
}

void config_from_bytes(AppConfig& cfg, const uint8_t in[CONFIG_BYTES]) {
    std::memcpy(&cfg, in, WORDS_AT);
    int16_t* w[WORD_COUNT];
    word_fields(cfg, w);
    for (size_t i = 0; i < WORD_COUNT; ++i) *w[i] = int16_t(uint16_t(in[WORDS_AT + 2 * i] | (in[WORDS_AT + 2 * i + 1] << 8)));
}

void config_defaults(AppConfig& cfg) {
    std::memset(&cfg, 0, sizeof cfg);
    std::string here = storable_current_directory();
    set_config_text(cfg.swap_dir, here);
    set_config_text(cfg.module_dir, here);
    set_config_text(cfg.sample_dir, here);
    set_config_text(cfg.module_ext, DEFAULT_MODULE_EXT);
    set_config_text(cfg.sample_ext, DEFAULT_SAMPLE_EXT);
    set_config_text(cfg.next_swap_dir, here);
    cfg.output_device = DEFAULT_OUTPUT_DEVICE;
    cfg.mixing_speed = DEFAULT_MIXING_SPEED;
    cfg.playback_order = DEFAULT_PLAYBACK_ORDER;
    for (int16_t& v : cfg.track_volume) v = DEFAULT_TRACK_VOLUME;
}

bool read_config(AppConfig& cfg) {
    uint8_t bytes[CONFIG_BYTES];
    FILE* f = std::fopen(CONFIG_FILE_NAME, "rb");
    // A file too short to hold the record is as good as none.
    bool whole = f && std::fread(bytes, 1, CONFIG_BYTES, f) == CONFIG_BYTES;
    if (f) std::fclose(f);
    if (!whole) {
        message_box(CONFIG_MISSING_MESSAGE);
        config_defaults(cfg);
        return false;
    }
    config_from_bytes(cfg, bytes);
    check_directory(cfg.swap_dir);
    drop_trailing_separator(cfg.swap_dir);
    drop_trailing_separator(cfg.next_swap_dir);  // not checked: it takes effect next start
    check_directory(cfg.module_dir);
    drop_trailing_separator(cfg.module_dir);
    check_directory(cfg.sample_dir);
    drop_trailing_separator(cfg.sample_dir);
    return true;
}

void prepare_swap_area(AppConfig& cfg) {
    // Checked first, so the files below never go to a vanished directory.
    check_directory(cfg.swap_dir);
    check_directory(cfg.module_dir);
    check_directory(cfg.sample_dir);
    create_empty_file(swap_file_path("TEMPSAMP.$$$", cfg));
    create_empty_file(swap_file_path("SAMPFILE.$$$", cfg));
}

void empty_swap_files(const AppConfig& cfg) {
    for (const std::string& path : swap_files(cfg)) create_empty_file(path);
}

void delete_swap_files(const AppConfig& cfg) {
    for (const std::string& path : swap_files(cfg)) checked_remove(path);
}

void write_config(AppConfig& cfg) {
    cfg.swap_dir = cfg.next_swap_dir;
    uint8_t bytes[CONFIG_BYTES];
    config_to_bytes(cfg, bytes);
    FILE* f = checked_open(CONFIG_FILE_NAME, "wb");
    checked_write(f, bytes, CONFIG_BYTES, CONFIG_FILE_NAME);
    checked_close(f, CONFIG_FILE_NAME);
}

std::string swap_file_path(const std::string& name, const AppConfig& cfg) {
    return join_path(config_text(cfg.swap_dir), name);
}

std::string module_mask(const AppConfig& cfg) {
    return join_path(config_text(cfg.module_dir), config_text(cfg.module_ext));
}

std::string sample_mask(const AppConfig& cfg) {
    return join_path(config_text(cfg.sample_dir), config_text(cfg.sample_ext));
}

std::string config_swap_dir() { return config_text(g_config.swap_dir); }
