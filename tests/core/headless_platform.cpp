// The three things the model's file layer asks of the program around it,
// for programs that have no window: the core tests and the fuzz target.
#include <cstdlib>

#include "platform/files.h"
#include "platform/platform.h"

void platform_close() {}

[[noreturn]] void platform_exit(int code) { std::exit(code); }

void before_runtime_error_exit() {}
