/*
 * Runs a thread that blocks on the end-request descriptor and on a private stop pipe, and posts an
 * SDL user event once the end request is readable. signal_waker_stop writes to the pipe, joins the
 * thread, closes both ends and resets the state.
 */
#include "backends/signal_waker.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/end_request.h"

namespace {

struct Waker {
    SDL_Thread* thread = nullptr;
    int stop_pipe[2] = {-1, -1};  // written by signal_waker_stop
};

Waker g_waker;

int watch(void*) {
    pollfd fds[2] = {{end_signal_fd(), POLLIN, 0}, {g_waker.stop_pipe[0], POLLIN, 0}};
    // Retries a poll that a signal interrupted; after one wake from either descriptor, the thread
    // ends.
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents & POLLIN) {
        SDL_Event ev{};
        ev.type = SDL_USEREVENT;
        SDL_PushEvent(&ev);
    }
    return 0;
}

}  // namespace

bool signal_waker_ready() {
    // Without an end-signal descriptor there is nothing to watch.
    if (g_waker.thread || end_signal_fd() < 0) return true;
    if (pipe(g_waker.stop_pipe) != 0) return false;
    g_waker.thread = SDL_CreateThread(watch, "end signal", nullptr);
    if (!g_waker.thread) {
        close(g_waker.stop_pipe[0]);
        close(g_waker.stop_pipe[1]);
        g_waker.stop_pipe[0] = g_waker.stop_pipe[1] = -1;
        return false;
    }
    return true;
}

void signal_waker_stop() {
    if (!g_waker.thread) return;
    const char byte = 0;
    while (write(g_waker.stop_pipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
    SDL_WaitThread(g_waker.thread, nullptr);
    close(g_waker.stop_pipe[0]);
    close(g_waker.stop_pipe[1]);
    g_waker = Waker{};
}
