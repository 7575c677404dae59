// Default settings with every swap file in one directory of the test's own.
#pragma once
#include <string>

#include "config/config.h"

inline void default_config_swapping_in(const std::string& dir) {
    config_defaults(g_config);
    set_config_text(g_config.swap_dir, dir);
    set_config_text(g_config.next_swap_dir, dir);
}
