// Start-up, the list loop and the dispatcher: the spine of the program.
#pragma once

#include <string>

#include "app/commands.h"

namespace app {

void startUp();
Command listLoop(Command code);
Command dispatch(Command code);
// Retrieves the task file named on the command line.
void retrieveNamedFile(const std::string& name);

}  // namespace app
