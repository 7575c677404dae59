/*
 * Converts many input files in one run by forking worker processes, each converting one file at a
 * time. plan fixes every input's output path and marks some inputs failed or skipped before any
 * work starts. The pending ones go into a queue, and run_workers hands them out as 4-byte item
 * indexes over each worker's task pipe; the worker answers with a length-prefixed record on its
 * result pipe. The parent polls the result pipes, fills in the Item, reports it through finish
 * (stderr and an optional JSON-lines report) and gives that worker the next index. A worker whose
 * pipe ends fails its current file and is replaced while work remains; if no worker starts at all,
 * the files are converted here one after another.
 */
#include "app/batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/command_run.h"
#include "platform/file_transfer.h"
#include "platform/files.h"
#include "platform/utf8_text.h"

namespace {

enum class Status { pending, converted, failed, skipped };

// The word written in the report's "status" field; pending falls out of the switch to the final
// return.
const char* status_word(Status s) {
    switch (s) {
        case Status::converted: return "converted";
        case Status::failed: return "failed";
        case Status::skipped: return "skipped";
        case Status::pending: break;
    }
    return "pending";
}

// One input's plan and outcome; its index in Batch::items is what travels over the pipes in both
// directions.
struct Item {
    std::string input;
    std::string output;  // empty while none is given
    Status status = Status::pending;
    double seconds = 0;
    // Stays -1 until a conversion reports a count, and report_line writes any negative value as
    // null.
    long notes = -1;
    // For a failure the first line names the file and why; the rest are
    // the warnings told on the way.
    std::vector<std::string> messages;
};

using Clock = std::chrono::steady_clock;
// Elapsed time on the monotonic clock as fractional seconds, e.g. 1.25 for 1250 ms.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A file's identity, to tell an input given twice and an output that is an input.
using FileId = std::pair<dev_t, ino_t>;

// Seconds decide first, nanoseconds only on a tie: {10 s, 5 ns} is newer than {10 s, 3 ns}. Equal
// times are not newer, so an output stamped the same as its input is converted again.
bool newer(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The default job count when --jobs is not given.
int cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The cores this process may run on (taskset, a Slurm allocation), not the machine's.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    // Reached only when the affinity query fails or reports no cores; the result is never below 1.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

// --- the plan: every input's output, and what is decided before converting ---

std::string output_stem(const std::string& name, const std::string& extension, int round) {
    // name must end in "." plus extension, as batch_output_name builds it; dot is that dot's
    // index. For "song.mid", "mid", round 3: dot is 4, giving "song-3.mid".
    const size_t dot = name.size() - extension.size() - 1;
    return round == 1 ? name : name.substr(0, dot) + "-" + std::to_string(round) + name.substr(dot);
}

// The reason goes in front, so messages.front() is the line tell_finished prints for a failure and
// any earlier warnings follow it.
void fail_item(Item& item, const std::string& why) {
    item.status = Status::failed;
    item.messages.insert(item.messages.begin(), why);
}

// Two passes over the command-line files, in order. The first settles refusals, duplicates and
// output names; the second checks existing outputs only once every input's identity is in
// `inputs`, since an output may be an input listed later. `inputs` is also what convert_batch
// checks the report path against.
std::vector<Item> plan(const CommandLine& c, std::set<FileId>& inputs) {
    std::vector<Item> items;
    std::set<std::string> names;
    std::map<FileId, std::string> first_of;
    // Keyed by item index, only for first-seen inputs that stat could read. An input stat cannot
    // read stays pending with an output name and is queued without the checks of the second pass.
    std::map<size_t, struct stat> input_stat;
    for (const std::string& path : c.files) {
        Item item;
        item.input = path;
        struct stat st {};
        // Only looked at, never opened here: a FIFO or a device is refused
        // at once, and so is anything the conversion would refuse.
        const std::string refusal = conversion_input_refusal(path);
        if (!refusal.empty()) {
            fail_item(item, refusal);
        } else if (stat(path.c_str(), &st) == 0) {
            const FileId id{st.st_dev, st.st_ino};
            // Matching by device and inode catches a second path to the same file, such as a hard
            // link or a symbolic link (stat follows links); the later one is skipped and names the
            // first.
            if (const auto earlier = first_of.find(id); earlier != first_of.end()) {
                item.status = Status::skipped;
                item.messages.push_back("the same file as '" + earlier->second + "'");
            } else {
                first_of.emplace(id, path);
                inputs.insert(id);
                input_stat[items.size()] = st;
            }
        }
        // Only pending items get an output name, so failed and skipped ones reserve none and the
        // report writes their output as null.
        if (item.status == Status::pending) {
            // Two inputs of one name: the later one's output takes -2, -3, ...
            const std::string name = batch_output_name(path, c.convert_extension);
            std::string unique = name;
            // Names are compared as exact strings. Inputs a/x.mid, b/x.mid and c/x.mid converted
            // to mod get x.mod, x-2.mod and x-3.mod.
            for (int round = 2; names.count(unique); ++round) unique = output_stem(name, c.convert_extension, round);
            names.insert(unique);
            item.output = join_path(c.outdir, unique);
        }
        items.push_back(std::move(item));
    }
    // What is already there, now that every input is known.
    for (auto& [index, in] : input_stat) {
        Item& item = items[index];
        struct stat out {};
        // lstat looks at the output path itself rather than a link's target; nothing there means
        // nothing to check.
        if (lstat(item.output.c_str(), &out) != 0) continue;
        if (S_ISLNK(out.st_mode))
            fail_item(item, "cannot write '" + item.output + "': a symbolic link there is not followed");
        else if (!S_ISREG(out.st_mode))
            fail_item(item, "cannot write '" + item.output + "': " + (S_ISDIR(out.st_mode) ? "Is a folder" : "Not a plain file"));
        else if (inputs.count({out.st_dev, out.st_ino}))
            fail_item(item, "cannot write '" + item.output + "': it is one of the inputs");
        else if (!c.force && out.st_size > 0 && newer(out.st_mtim, in.st_mtim)) {
            item.status = Status::skipped;
            item.messages.push_back("'" + item.output + "' is newer than its input");
        }
    }
    return items;
}

// --- what a worker sends back: one record per file -------------------------

void put_u32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); }
// A u32 length then the raw bytes. Numbers go in host byte order, which the parent reads back on
// the same machine.
void put_text(std::string& b, const std::string& t) {
    put_u32(b, uint32_t(t.size()));
    b += t;
}

// Layout: u32 body length, then the index (u32), notes (int64), seconds (double), the failure
// text, a u32 message count and each message as text. With no failure and no messages the body is
// 28 bytes and the record 32; the length prefix lets read_results reassemble records split across
// reads.
std::string result_record(uint32_t index, const Conversion& r, double seconds) {
    std::string body;
    put_u32(body, index);
    const int64_t notes = r.notes;
    body.append(reinterpret_cast<const char*>(&notes), sizeof notes);
    body.append(reinterpret_cast<const char*>(&seconds), sizeof seconds);
    put_text(body, r.failure);
    put_u32(body, uint32_t(r.messages.size()));
    for (const std::string& m : r.messages) put_text(body, m);
    std::string record;
    put_u32(record, uint32_t(body.size()));
    return record + body;
}

// Reads the body front to back. A short buffer clears ok and returns zero or empty, and at still
// advances, so every later read fails too and a single ok check at the end covers them all.
struct Reader {
    const std::string& b;
    size_t at = 0;
    bool ok = true;
    template <typename T>
    T get() {
        T v{};
        if (at + sizeof v > b.size()) ok = false;
        else std::memcpy(&v, b.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    std::string text() {
        const uint32_t n = get<uint32_t>();
        // A length running past the body clears ok instead of taking a short substring.
        if (!ok || at + n > b.size()) {
            ok = false;
            return {};
        }
        at += n;
        return b.substr(at - n, n);
    }
};

// Loops over partial writes and retries on EINTR; a zero or failed write returns false. With
// SIGPIPE ignored, writing to a pipe whose reader is gone fails here with EPIPE.
bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The worker: takes file numbers until its pipe closes, converts each.
[[noreturn]] void worker_main(int tasks, int results, const std::vector<Item>& items, ExportFormat kind) {
    // The parent ignores SIGPIPE and the fork inherits that, so it is put back here.
    signal(SIGPIPE, SIG_DFL);  // the batch gone: nobody to tell, so end
    // The parent's make_durable pass after run_workers is where the outputs get synced.
    defer_durable_commits(true);
    for (;;) {
        uint32_t index = 0;
        size_t got = 0;
        // Reads exactly one 4-byte index. End of file (hand_out closing the task pipe) or a read
        // error ends the worker with status 0.
        while (got < sizeof index) {
            const ssize_t n = read(tasks, reinterpret_cast<char*>(&index) + got, sizeof index - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(0);
            got += size_t(n);
        }
        // An index out of range ends with status 1; the parent's worker_ended then fails the file
        // it had handed out.
        if (index >= items.size()) _exit(1);
        const Clock::time_point start = Clock::now();
        const Conversion r = convert_file(items[index].input, items[index].output, kind);
        // _exit rather than exit, so the child runs none of the parent's exit handlers or stdio
        // flushing inherited through fork.
        if (!write_all(results, result_record(index, r, seconds_since(start)))) _exit(1);
    }
}

// The parent's view of one child. item is -1 while idle, and inbox holds the bytes of a record not
// yet complete.
struct Worker {
    pid_t pid = -1;
    int tasks = -1;    // our end: file numbers go out
    int results = -1;  // our end: records come in
    int item = -1;     // the file it is on
    Clock::time_point started;
    std::string inbox;
};

// --- what the user sees ------------------------------------------------------

struct Progress {
    bool terminal = false;
    size_t total = 0, done = 0, failed = 0, converted = 0, skipped = 0;
    // last_drawn starts at the clock's epoch, so the first draw_bar passes the 100 ms throttle.
    Clock::time_point start = Clock::now(), last_drawn{};
    bool bar_shown = false;
};

// Rounds to the nearest second: 3725.4 gives "1:02:05", 59.6 gives "1:00".
std::string clock_text(double seconds) {
    const long s = long(seconds + 0.5);
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void clear_bar(Progress& p) {
    // Carriage return plus the ANSI erase-line sequence wipes the bar, so a message starts on a
    // clean line.
    if (p.bar_shown) std::fputs("\r\033[K", stderr);
    p.bar_shown = false;
}

// Redraws at most every 100 ms unless `now`. Ten files with five done fill 12 of 24 cells; 40 of
// 100 done in 20 s is 2 files/s, so "0:30 left". A total of 0 shows a full bar.
void draw_bar(Progress& p, bool now) {
    if (!p.terminal) return;
    const Clock::time_point t = Clock::now();
    if (!now && t - p.last_drawn < std::chrono::milliseconds(100)) return;
    p.last_drawn = t;
    constexpr int WIDTH = 24;
    const int filled = p.total ? int(WIDTH * p.done / p.total) : WIDTH;
    const double elapsed = seconds_since(p.start);
    const double rate = elapsed > 0 ? double(p.done) / elapsed : 0;
    std::string line = "\r\033[K[" + std::string(size_t(filled), '#') + std::string(size_t(WIDTH - filled), '.') + "] ";
    line += std::to_string(p.done) + "/" + std::to_string(p.total);
    line += "  " + std::to_string(p.failed) + " failed";
    char figures[96];
    std::snprintf(figures, sizeof figures, "  %.1f files/s", rate);
    line += figures;
    if (p.done > 0 && p.done < p.total && rate > 0) line += "  " + clock_text(double(p.total - p.done) / rate) + " left";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    p.bar_shown = true;
}

// Only clears the bar; it comes back at the next draw_bar.
void say(Progress& p, const std::string& line) {
    clear_bar(p);
    std::fprintf(stderr, "davadez: %s\n", line.c_str());
}

// On a terminal only failures and warnings are printed and the bar carries the counts; otherwise
// every file gets a line prefixed "done/total".
void tell_finished(Progress& p, const Item& item) {
    ++p.done;
    const std::string count = std::to_string(p.done) + "/" + std::to_string(p.total) + " ";
    switch (item.status) {
        case Status::failed:
            ++p.failed;
            say(p, (p.terminal ? "" : count) + item.messages.front());
            break;
        case Status::skipped:
            ++p.skipped;
            if (!p.terminal) say(p, count + "'" + item.input + "' skipped: " + item.messages.front());
            break;
        case Status::converted:
            ++p.converted;
            if (!p.terminal) say(p, count + "'" + item.input + "' -> '" + item.output + "'");
            break;
        case Status::pending: break;
    }
    // A failure's first message was already printed, so its warnings start at 1. A skipped item's
    // only message is its reason, which is not repeated.
    if (item.status != Status::skipped)
        for (size_t i = item.status == Status::failed ? 1 : 0; i < item.messages.size(); ++i)
            say(p, "'" + item.input + "': " + item.messages[i]);
    draw_bar(p, false);
}

// One JSON line for the report.
std::string report_line(const Item& item) {
    // Fields in fixed order; the output is null when no name was given, and seconds keep four
    // decimals.
    std::string line = "{\"path\":" + json_string(item.input);
    line += ",\"output\":" + (item.output.empty() ? std::string("null") : json_string(item.output));
    line += ",\"status\":\"" + std::string(status_word(item.status)) + "\"";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4f", item.seconds);
    line += ",\"seconds\":" + std::string(seconds);
    line += ",\"notes\":" + (item.notes < 0 ? std::string("null") : std::to_string(item.notes));
    line += ",\"messages\":[";
    for (size_t i = 0; i < item.messages.size(); ++i) line += (i ? "," : "") + json_string(item.messages[i]);
    return line + "]}\n";
}

// The state that run_workers, hand_out, read_results, worker_ended and finish share. queue holds
// pending item indexes in item order, and next points at the first not yet handed out. c is a
// reference, so the CommandLine must outlive the Batch.
struct Batch {
    Batch(const CommandLine& command, std::vector<Item> planned) : c(command), items(std::move(planned)) {}
    const CommandLine& c;
    std::vector<Item> items;
    std::vector<Worker> workers;
    std::vector<uint32_t> queue;  // files still to hand out
    size_t next = 0;
    Progress progress;
    FILE* report = nullptr;
    bool report_failed = false;
};

// Called once an item's status is final. A failed report write is remembered, and later lines are
// still tried.
void finish(Batch& b, Item& item) {
    tell_finished(b.progress, item);
    if (b.report && std::fputs(report_line(item).c_str(), b.report) < 0) b.report_failed = true;
}

// Hands the next file to a worker, or closes its pipe when none is left.
void hand_out(Batch& b, Worker& w) {
    // The worker counts as idle until a task write succeeds.
    w.item = -1;
    if (b.next < b.queue.size()) {
        const uint32_t index = b.queue[b.next++];
        std::string task(reinterpret_cast<const char*>(&index), sizeof index);
        if (write_all(w.tasks, task)) {
            w.item = int(index);
            w.started = Clock::now();
            return;
        }
        // The index goes back to the queue and w.item stays -1, so worker_ended fails no file and
        // the replacement worker gets this one.
        --b.next;  // the worker is gone: its end is seen on its result pipe
        return;
    }
    // With no file left, closing the task end makes the worker's read return 0 and the worker
    // exits. Its result pipe then ends and worker_ended reaps it without failing anything.
    if (w.tasks >= 0) close(w.tasks);
    w.tasks = -1;
}

// On any failure everything opened is closed, false is returned and w is left as it was.
bool start_worker(Batch& b, Worker& w) {
    int tasks[2], results[2];
    if (pipe2(tasks, O_CLOEXEC) != 0) return false;
    if (pipe2(results, O_CLOEXEC) != 0) {
        close(tasks[0]);
        close(tasks[1]);
        return false;
    }
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        // Each sibling's pipe ends must be closed in the child. Otherwise this child would hold a
        // sibling's task write end, and that sibling would never see end of file when the parent
        // closes it.
        for (const Worker& other : b.workers) {
            if (other.tasks >= 0) close(other.tasks);
            if (other.results >= 0) close(other.results);
        }
        close(tasks[1]);
        close(results[0]);
        worker_main(tasks[0], results[1], b.items, b.c.export_kind);
    }
    // The parent drops the child's ends. Otherwise the result pipe would never report end of file
    // when the child dies, since the parent would still hold a write end.
    close(tasks[0]);
    close(results[1]);
    if (pid < 0) {
        close(tasks[1]);
        close(results[0]);
        return false;
    }
    // Reset only on success, which also drops any leftover inbox from a worker this one replaces.
    w = Worker{};
    w.pid = pid;
    w.tasks = tasks[1];
    w.results = results[0];
    return true;
}

// A worker whose pipe ended: reaped; the file it was on failed with the reason.
void worker_ended(Batch& b, Worker& w) {
    // Its task pipe closed first: a worker still alive reads its end and goes.
    if (w.tasks >= 0) close(w.tasks);
    int status = 0;
    // Blocks until the child is reaped, retrying when a signal interrupts the wait.
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(w.results);
    w.results = w.tasks = -1;
    w.pid = -1;
    // The file it was on fails with how the process ended, e.g. "signal N (name)" from strsignal
    // or "exit code N". Its time counts from hand-out.
    if (w.item >= 0) {
        Item& item = b.items[size_t(w.item)];
        std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) + " (" +
                                                    strsignal(WTERMSIG(status)) + ")"
                                              : "exit code " + std::to_string(WEXITSTATUS(status));
        item.seconds = seconds_since(w.started);
        fail_item(item, "cannot convert '" + item.input + "': the conversion ended with " + how);
        w.item = -1;
        finish(b, item);
    }
}

// Takes the records that came in; false when the worker's pipe ended.
bool read_results(Batch& b, Worker& w) {
    // One read per call, up to 64 KiB, then as many whole records as the inbox holds. True keeps
    // the worker (interrupted read, partial record); false means end of file, a read error or a
    // garbled record.
    char chunk[65536];
    const ssize_t n = read(w.results, chunk, sizeof chunk);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    w.inbox.append(chunk, size_t(n));
    for (;;) {
        // The length prefix is read in host byte order, as put_u32 wrote it.
        if (w.inbox.size() < 4) return true;
        uint32_t size = 0;
        std::memcpy(&size, w.inbox.data(), 4);
        if (w.inbox.size() < 4 + size_t(size)) return true;
        const std::string body = w.inbox.substr(4, size);
        w.inbox.erase(0, 4 + size_t(size));
        Reader r{body};
        const uint32_t index = r.get<uint32_t>();
        const int64_t notes = r.get<int64_t>();
        const double seconds = r.get<double>();
        const std::string failure = r.text();
        std::vector<std::string> messages(r.get<uint32_t>());
        for (std::string& m : messages) m = r.text();
        // The record must be for the file this worker was given; otherwise worker_ended fails
        // w.item as if the worker had crashed.
        if (!r.ok || index >= b.items.size() || int(index) != w.item) return false;  // garbled: treated as a crash
        Item& item = b.items[index];
        item.seconds = seconds;
        item.notes = long(notes);
        item.messages = messages;
        if (failure.empty()) item.status = Status::converted;
        else fail_item(item, failure);
        finish(b, item);
        // Each result hands out the next file; after the last one, this closes the task pipe
        // instead.
        hand_out(b, w);
    }
}

// Starts min(queue size, jobs) workers, e.g. 3 files with 8 jobs gives 3. A failed start stops
// further starts, and the run goes on with fewer workers.
void run_workers(Batch& b, int jobs) {
    const size_t count = std::min(b.queue.size(), size_t(jobs));
    b.workers.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Worker w;
        if (!start_worker(b, w)) break;
        b.workers.push_back(w);
        hand_out(b, b.workers.back());
    }
    // Only when no worker could be started at all.
    if (b.workers.empty() && !b.queue.empty()) {
        // No process to be had: converted here, one after another.
        defer_durable_commits(true);
        for (; b.next < b.queue.size(); ++b.next) {
            Item& item = b.items[b.queue[b.next]];
            const Clock::time_point start = Clock::now();
            const Conversion r = convert_file(item.input, item.output, b.c.export_kind);
            item.seconds = seconds_since(start);
            item.notes = r.notes;
            item.messages = r.messages;
            if (r.ok()) item.status = Status::converted;
            else fail_item(item, r.failure);
            finish(b, item);
        }
        return;
    }
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<size_t> who;
        for (size_t i = 0; i < b.workers.size(); ++i)
            if (b.workers[i].results >= 0) {
                fds.push_back({b.workers[i].results, POLLIN, 0});
                who.push_back(i);
            }
        if (fds.empty()) break;
        // On a terminal, a 250 ms timeout keeps the bar's time left moving while no worker
        // reports; otherwise poll waits indefinitely.
        const int ready = poll(fds.data(), fds.size(), b.progress.terminal ? 250 : -1);
        if (ready < 0 && errno != EINTR) break;
        for (size_t k = 0; ready > 0 && k < fds.size(); ++k) {
            // POLLHUP and POLLERR also lead to a read, which then returns 0 or an error and ends
            // the worker.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = b.workers[who[k]];
            if (read_results(b, w)) continue;
            worker_ended(b, w);
            // Files left: a new worker in its place.
            if (b.next < b.queue.size() && start_worker(b, w)) hand_out(b, w);
        }
        draw_bar(b.progress, false);
    }
    // Anything a lost worker could not be replaced for.
    for (; b.next < b.queue.size(); ++b.next) {
        Item& item = b.items[b.queue[b.next]];
        fail_item(item, "cannot convert '" + item.input + "': no worker process could be started");
        finish(b, item);
    }
}

}  // namespace

// Removes the first listed extension that matches, and only when the name is longer than it.
// "song.mxl" to mod gives "song.mod", "mod.title" gives "title.mod", and "a.txt" gives
// "a.txt.mod".
std::string batch_output_name(const std::string& input, const std::string& extension) {
    const std::string name = file_name_of(input);
    std::string stem = name;
    bool cut = false;
    for (const char* ext : {".mod", ".musicxml", ".xml", ".mxl", ".mid", ".midi"})
        if (!cut && has_extension(name, ext) && name.size() > std::strlen(ext)) {
            stem = name.substr(0, name.size() - std::strlen(ext));
            cut = true;
        }
    // Amiga disks name modules "mod.title".
    if (!cut && name.size() > 4 && has_extension(name.substr(0, 4), "mod.")) stem = name.substr(4);
    return stem + "." + extension;
}

// Walks the bytes one UTF-8 character at a time, using the length from utf8_char_bytes.
std::string json_string(const std::string& bytes) {
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        const int n = utf8_char_bytes(bytes, i);
        char escaped[8];
        if (b == '"' || b == '\\') {
            out += '\\';
            out += char(b);
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b < 0x20 || b == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
            out += escaped;
        } else if (b < 0x80 || n > 1) {
            out.append(bytes, i, size_t(n));
        } else {
            std::snprintf(escaped, sizeof escaped, "\\udc%02x", b);
            out += escaped;
        }
        // Advancing by at least 1 keeps the loop moving when no valid length comes back.
        i += size_t(n > 0 ? n : 1);
    }
    return out + "\"";
}

// Order matters. The output folder comes first; the report is checked against inputs and outputs
// before fopen truncates it; pre-decided items are reported; then the files are converted, synced
// and summed up. The exit status is 0 only when nothing failed, syncing succeeded and the report
// was written; skipped files do not count as failures.
int convert_batch(const CommandLine& c) {
    std::error_code ec;
    std::filesystem::create_directories(c.outdir, ec);
    // An error from create_directories is ignored when the folder exists anyway; only
    // directory_exists decides.
    if (!directory_exists(c.outdir)) {
        std::fprintf(stderr, "davadez: cannot make the folder '%s': %s\n", c.outdir.c_str(),
                     ec ? ec.message().c_str() : "Not a folder");
        return COMMAND_LINE_ERROR_EXIT;
    }
    std::set<FileId> inputs;
    Batch b(c, plan(c, inputs));
    if (!c.report_path.empty()) {
        struct stat st {};
        // inputs holds only the first-seen inputs that stat could read.
        if (stat(c.report_path.c_str(), &st) == 0 && inputs.count({st.st_dev, st.st_ino})) {
            std::fprintf(stderr, "davadez: --report '%s' is one of the inputs\n", c.report_path.c_str());
            return COMMAND_LINE_ERROR_EXIT;
        }
        // Nor one of the outputs: each would overwrite the other.
        const std::filesystem::path report = std::filesystem::weakly_canonical(c.report_path, ec);
        for (const Item& item : b.items)
            if (!item.output.empty() && !ec && std::filesystem::weakly_canonical(item.output, ec) == report) {
                std::fprintf(stderr, "davadez: --report '%s' is the output of '%s'\n", c.report_path.c_str(),
                             item.input.c_str());
                return COMMAND_LINE_ERROR_EXIT;
            }
        // The "e" flag (glibc) opens with close-on-exec.
        b.report = std::fopen(c.report_path.c_str(), "we");
        if (!b.report) {
            std::fprintf(stderr, "davadez: cannot write '%s': %s\n", c.report_path.c_str(), std::strerror(errno));
            return COMMAND_LINE_ERROR_EXIT;
        }
    }
    b.progress.total = b.items.size();
    const char* term = std::getenv("TERM");
    // The bar is drawn only when stderr is a terminal and TERM is not "dumb".
    b.progress.terminal = isatty(STDERR_FILENO) && !(term && std::strcmp(term, "dumb") == 0);
    // A worker that died leaves a closed pipe; writing to it must not end the batch.
    signal(SIGPIPE, SIG_IGN);
    // Failures and skips decided by plan are reported before any conversion starts; the queue
    // keeps item order.
    for (uint32_t i = 0; i < b.items.size(); ++i) {
        if (b.items[i].status == Status::pending) b.queue.push_back(i);
        else finish(b, b.items[i]);
    }
    // jobs is 0 when --jobs was not given.
    run_workers(b, c.jobs > 0 ? c.jobs : cores());
    // Every output on the disk before the batch says it is done: one wait
    // for all of them, not one for each.
    bool durable = true;
    for (const Item& item : b.items)
        if (item.status == Status::converted && !make_durable(item.output)) durable = false;
    // Synced only when something was converted, so the new folder entries reach the disk.
    if (b.progress.converted > 0 && !make_durable(c.outdir)) durable = false;
    if (b.report) {
        // The report is flushed from stdio first, then its data synced, then closed; any failing
        // step marks it failed.
        if (std::fflush(b.report) != 0 || fdatasync(fileno(b.report)) != 0) b.report_failed = true;
        if (std::fclose(b.report) != 0) b.report_failed = true;
    }
    clear_bar(b.progress);
    const double elapsed = seconds_since(b.progress.start);
    std::fprintf(stderr, "davadez: %zu converted, %zu failed, %zu skipped in %.2f s (%.1f files/s)\n",
                 b.progress.converted, b.progress.failed, b.progress.skipped, elapsed,
                 elapsed > 0 ? double(b.progress.done) / elapsed : 0.0);
    if (!durable) std::fprintf(stderr, "davadez: the outputs could not all be synced to the disk\n");
    // EIO stands in when errno is 0.
    if (b.report_failed) std::fprintf(stderr, "davadez: cannot write '%s': %s\n", c.report_path.c_str(), std::strerror(errno ? errno : EIO));
    return b.progress.failed == 0 && durable && !b.report_failed ? 0 : COMMAND_LINE_ERROR_EXIT;
}
