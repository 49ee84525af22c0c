// Every test starts from the state a fresh process gives it, whatever the tests before it in
// the same process left behind: a window or menu left open, the help contexts pushed, a changed
// setting, a hook, the task list, the working directory, an environment variable. The test
// programs' main installs this before the first test; a test's own set-up comes after it.
#pragma once

// Every module back to the state it has when the program starts (each module resets its own).
void resetModuleState();

// Installs the reset of the modules, the working directory and the environment before each test.
void resetBeforeEachTest();
