// Bringing the terminal back on every way out: a shutdown, the end of the process, an uncaught
// exception, a signal that ends the process or a crash; and while the process is stopped.
#pragma once

#include <termios.h>

#include <string>

namespace platform {

// Remembers how to undo what the back end did to the terminal: write `exitString` to outFd, then
// put back the tty settings `saved` of inFd (when saved is not null). Installs, once per process,
// the handlers of the ending and crash signals (on an alternate stack), an atexit hook and a
// terminate handler, all of which restore the terminal before the process ends.
void armRestore(int outFd, const std::string& exitString, int inFd, const termios* saved);

// Undoes what armRestore recorded, once: later calls do nothing until armRestore is called
// again. Safe to call from a signal handler.
void restoreTerminal();

// Remembers how to take the terminal again after the process was stopped (SIGTSTP gives the
// terminal back before it stops) and continued: put inFd into `raw`, write `resumeString`, then
// write one byte to notifyFd so that the back end repaints the screen. Called again whenever
// the modes to turn on change.
void armResume(const termios& raw, const std::string& resumeString, int notifyFd);

// The signals whose arrival restores the terminal and then ends the process as the signal
// would have (with the real-time signals, SIGRTMIN to SIGRTMAX, besides); the list ends with 0.
extern const int restoreSignals[];

}  // namespace platform
