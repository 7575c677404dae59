// What model and file-format code hands back instead of showing anything:
// whether the work was done, what kind of failure stopped it (for a caller
// that acts on it), and what the user is to be told, in the order it arose.
// app/ shows the messages; the headless paths print or keep them.
#pragma once
#include <cerrno>
#include <string>
#include <vector>

using Messages = std::vector<std::string>;

// The kind of a failure: what a caller may do differently. The words for
// the user are in the messages.
enum class OutcomeCode {
    Ok,
    Failed,       // of no kind a caller acts on
    CannotOpen,   // missing, unreadable, or not a plain file
    ReadFailed,   // a read failed or the file ended too soon
    BadData,      // the bytes are there but are not what they claim to be
    WriteFailed,  // writing, syncing or putting the file in place failed
    DiskFull,     // no room left (ENOSPC, EDQUOT, EFBIG), as "Disk full" tells it
    Exists,       // a file that was to be made new is there already
    NoMemory,
    Lost,         // failed halfway: what the work had already changed is gone
};

struct Outcome {
    bool ok = true;
    Messages messages;
    OutcomeCode code = OutcomeCode::Ok;
    int error_number = 0;  // the errno behind a file failure, when one is known

    explicit operator bool() const { return ok; }
    // Failed, with the message that says why.
    static Outcome failed(std::string message) { return failed(OutcomeCode::Failed, std::move(message)); }
    static Outcome failed(OutcomeCode code, std::string message, int error_number = 0) {
        return Outcome{false, {std::move(message)}, code, error_number};
    }
};

// The kind of a failed write from its errno.
inline OutcomeCode write_failure_code(int error_number) {
    switch (error_number) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return OutcomeCode::DiskFull;
        case EEXIST: return OutcomeCode::Exists;
        case ENOMEM: return OutcomeCode::NoMemory;
        default: return OutcomeCode::WriteFailed;
    }
}

// Appends `from`'s messages to `to` and passes on whether `from` succeeded.
inline bool take_messages(Messages& to, const Outcome& from) {
    to.insert(to.end(), from.messages.begin(), from.messages.end());
    return from.ok;
}
