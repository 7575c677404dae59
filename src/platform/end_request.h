// Ending the editor from outside: a signal (SIGTERM, SIGINT, SIGHUP) or a
// display that went away. The signal handler only sets a flag; the input
// driver's waits notice it and throw EndRequested once, which the program
// catches to end in order without a question.
#pragma once

enum class EndReason { None, Signal, DisplayLost, RuntimeError };

struct EndRequested {};

// From here on SIGTERM, SIGINT and SIGHUP ask for the end.
void install_end_signals();
// Becomes readable when an end signal has come, for a back end whose wait a
// signal does not end; -1 before install_end_signals.
int end_signal_fd();
// For back ends: the display is gone.
void request_end(EndReason reason);
EndReason end_reason();
// Throws EndRequested the first time it is called after an end was asked for.
void throw_if_end_requested();
// Back to no request (tests).
void end_request_reset();

// What a back end calls when the program must end at once and it cannot
// return to its caller (Xlib ends the process when its handler for a lost
// connection returns). The program installs it (app/: recovery module,
// configuration, its swap files, exit code 0); a back end never includes
// app/.
struct EndHandler {
    void (*end_now)(EndReason) = nullptr;  // ends in order; does not return
    void (*forget)() = nullptr;            // nothing is running any more (a test's reset)
};
void set_end_handler(const EndHandler& handler);
// The installed end; returns only when there is none.
void end_now_through_handler(EndReason reason);
// Whatever the end would keep is gone (the scripted back end's reset).
void forget_running_program();
