// An end signal has to wake a wait that blocks on the display's event queue:
// the signal only sets a flag, and SDL goes back to waiting when its poll is
// interrupted. A small thread watches the end request's pipe and posts an
// event, which ends the wait; the input driver then sees the request.
#pragma once

// True when a blocking wait ends on an end signal: before the program
// installs its handlers SDL's own post a quit event (or the signal's default
// ends the process); after, the watcher is started here, once.
bool signal_waker_ready();
// Stops and joins the watcher (before the event queue goes away).
void signal_waker_stop();
