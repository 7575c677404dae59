/*
 * Keeps one process-wide end request: the signal handler only sets a flag and writes a byte to a
 * nonblocking pipe, and end_reason turns that flag into a reason. The first reason asked for stays
 * until end_request_reset drains the pipe and clears all state. Waits call throw_if_end_requested,
 * which throws once.
 */
#include "platform/end_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t g_signalled = 0;
EndReason g_reason = EndReason::None;
bool g_thrown = false;
int g_pipe[2] = {-1, -1};  // a byte per signal; write() is safe in a handler
EndHandler g_end_handler;

extern "C" void on_end_signal(int) {
    g_signalled = 1;
    if (g_pipe[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        // Full (many signals unread) is fine: one byte is enough to wake.
        [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
        // Restored so the interrupted code still sees its own errno.
        errno = saved;
    }
}
}  // namespace

int end_signal_fd() { return g_pipe[0]; }

void install_end_signals() {
    // A failed pipe2 leaves both ends at -1: the handler then only sets the flag, and
    // end_signal_fd returns -1.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void request_end(EndReason reason) {
    // The first reason wins: a later DisplayLost never replaces an earlier Signal.
    if (g_reason == EndReason::None) g_reason = reason;
}

EndReason end_reason() {
    if (g_signalled) request_end(EndReason::Signal);
    return g_reason;
}

void throw_if_end_requested() {
    if (g_thrown || end_reason() == EndReason::None) return;
    // Once: the orderly end that follows may wait for input itself.
    g_thrown = true;
    throw EndRequested{};
}

void end_request_reset() {
    char drain[64];
    // The pipe is nonblocking, so the read returns -1 once it is empty and the loop stops.
    while (g_pipe[0] >= 0 && read(g_pipe[0], drain, sizeof drain) > 0) {
    }
    g_signalled = 0;
    g_reason = EndReason::None;
    g_thrown = false;
}

void set_end_handler(const EndHandler& handler) { g_end_handler = handler; }

void end_now_through_handler(EndReason reason) {
    request_end(reason);
    if (g_end_handler.end_now) g_end_handler.end_now(reason);
}

void forget_running_program() {
    if (g_end_handler.forget) g_end_handler.forget();
}
