// Showing what the model and file code had to say: one message box after
// another, in the order the messages arose.
#pragma once
#include "platform/outcome.h"

void show_messages(const Messages& messages);
// Shows the outcome's messages and passes on whether it succeeded.
bool show_outcome(const Outcome& outcome);
