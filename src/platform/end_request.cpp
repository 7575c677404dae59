#include "platform/end_request.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t g_signalled = 0;
EndReason g_reason = EndReason::None;
bool g_thrown = false;

extern "C" void on_end_signal(int) { g_signalled = 1; }
}  // namespace

void install_end_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void request_end(EndReason reason) {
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
    g_signalled = 0;
    g_reason = EndReason::None;
    g_thrown = false;
}
