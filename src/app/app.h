// Start-up, the list loop and the dispatcher: the spine of the program.
#pragma once

#include <string>

#include "app/commands.h"

namespace app {

void startUp();
// The start-up once more, for New List: the help contexts pushed by the first one stay, so that
// the list loop's own context is still on top.
void startAgain();
Command listLoop(Command code);
Command dispatch(Command code);
// Retrieves the task file named on the command line.
void retrieveNamedFile(const std::string& name);

}  // namespace app
