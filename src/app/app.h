// Start-up, the list loop and the dispatcher: the spine of the program.
#pragma once

#include <string>

#include "vocabulary/commands.h"

namespace app {

// Gives the lower modules their ways up to the program: the message box, the key map, the
// dispatcher and the menu bar. Runs before start-up; tests that run modules alone call it too.
void installHooks();
void startUp();
// The start-up once more, for New List: the help contexts pushed by the first one stay, so that
// the list loop's own context is still on top.
void startAgain();
Command listLoop(Command code);
Command dispatch(Command code);

// Called, in the program's normal flow and never in a signal handler, when the program is asked
// to end from outside (the terminal hung up, SIGTERM, SIGHUP, SIGINT), before it ends the usual
// way with the terminal given back; `signal` is the signal that asked (SIGHUP for a hang-up).
// The program's waits return at once meanwhile (a key read gets Esc). Null: no hook.
void setForcedEndHook(void (*hook)(int signal));

// Back to the state the program starts in, for a run that starts again in the same process.
void resetStartUp();

}  // namespace app
