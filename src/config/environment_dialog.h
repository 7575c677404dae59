// The Environment dialog: the next start's swap directory, the module and
// sample directories and the two file masks.
#pragma once
#include "config/config.h"

constexpr const char* NEW_SWAP_DIR_MESSAGE = "New Swap Directory Will Not Take Place Until You Reload DavaDez";

// Directories are taken only when they exist; masks as typed. A new swap
// directory becomes next_swap_dir and takes effect at the next start;
// naming the directory in effect again keeps it for the next start too.
// Cancel changes nothing.
void environment_dialog(AppConfig& cfg = g_config);

// What Done does with the five texts (the dialog's fields, in order).
// True when the new-swap-directory message is due.
struct EnvironmentTexts {
    std::string swap_dir, module_dir, sample_dir, module_ext, sample_ext;
};
bool apply_environment(AppConfig& cfg, const EnvironmentTexts& texts);
