// Running an outside program from a test: its exit status and everything
// it printed.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline CommandResult run_command(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, got);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline bool have_program(const std::string& name) {
    return run_command("command -v " + name + " >/dev/null").status == 0;
}
