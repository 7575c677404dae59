/*
 * Shows each message in its own box, in order, and passes on an outcome's success.
 */
#include "app/messages.h"

#include "ui/boxes.h"

void show_messages(const Messages& messages) {
    for (const std::string& m : messages) message_box(m);
}

bool show_outcome(const Outcome& outcome) {
    show_messages(outcome.messages);
    return outcome.ok;
}
