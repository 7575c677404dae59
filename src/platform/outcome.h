// What model and file-format code hands back instead of showing anything:
// whether the work was done, and what the user is to be told, in the order
// it arose. app/ shows the messages; the headless paths print or keep them.
#pragma once
#include <string>
#include <vector>

using Messages = std::vector<std::string>;

struct Outcome {
    bool ok = true;
    Messages messages;

    explicit operator bool() const { return ok; }
    // Failed, with the message that says why.
    static Outcome failed(std::string message) { return Outcome{false, {std::move(message)}}; }
};

// Appends `from`'s messages to `to` and passes on whether `from` succeeded.
inline bool take_messages(Messages& to, const Outcome& from) {
    to.insert(to.end(), from.messages.begin(), from.messages.end());
    return from.ok;
}
