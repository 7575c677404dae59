// A fresh directory entered for the length of a test and removed after it,
// so that tests touching files can run side by side.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct ScratchDir {
    std::string path;
    std::string previous;
    ScratchDir() {
        char name[] = "/tmp/davadez_test_XXXXXX";
        path = mkdtemp(name);
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(path);
    }
    ~ScratchDir() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};
