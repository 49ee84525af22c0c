// Start-up, the list loop and the dispatcher: the spine of the program.
#pragma once

#include "app/commands.h"

namespace app {

void startUp();
Command listLoop(Command code);
Command dispatch(Command code);


}  // namespace app
