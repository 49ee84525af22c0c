// Starting and ending the stand-in PC, the back ends, and the small system services.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace platform {

struct StartOptions {
    Adapter adapter = Adapter::vga;
    bool headless = false;       // no terminal: play scriptText and write the dump at the end
    std::string scriptName;      // named in error messages
    std::string scriptText;      // the key script of a headless run
    std::string dumpPath;        // --dump
    std::string screenshotPath;  // --screenshot
    bool inProcess = false;      // tests: a used-up script throws ScriptExhausted instead of ending
    bool quiet = false;          // --quiet: no bell
    bool forceTrueColour = false;
    bool mouse = true;  // false: no mouse driver is installed
    int displayRows = 0;  // headless: the rows its pretend display shows at once; 0 for any
    // Headless (--size): the columns and rows of a pretend display that decides the text
    // screen's size, as a terminal window does; 0 keeps the PC's 80 x 25.
    int displayColumns = 0, displayHeight = 0;
    // Headless: the clock's start in microseconds since the Unix epoch (--clock); -1 starts it
    // at the system time, on its whole second, so that a run's timings never depend on when
    // in a second it began.
    int64_t startMicros = -1;
};

// Thrown by a wait of an in-process headless run when its script is used up.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script used up") {}
};

// Thrown by terminate in an in-process run in place of ending the process.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
    int status;
};

// A key script that cannot be parsed: the message names the script, position and token.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by the first wait after the program was asked to end from outside (the terminal hung
// up, or SIGTERM, SIGHUP or SIGINT was sent to it), so that the program leaves from its main
// loop. Not a std::exception: nothing on the way catches it by mistake.
struct EndRequested {
    int signal;  // SIGHUP for a hang-up
};

// The signal that asked the program to end, or 0. Once it is set, every wait returns at once:
// the first one throws EndRequested, later ones (the program's own way out) find input at
// once, and a key read then gets Esc.
int endRequested();

// Asks for a secret (a password) on the controlling terminal with its echo off; false when the
// process has no terminal or the answer was not ended by Enter.
bool askSecret(const std::string& prompt, std::string& secret);
// Records that the program is asked to end (what the signal handlers do; a second signal while
// the first request is still on its way ends the process at once, terminal restored).
void requestEnd(int signal);

// Reads the key script file `name`: a regular file or a pipe of at most 4 MB. Throws ScriptError
// with a message naming the file when it cannot be read, is something else (a directory, a
// device) or is too big.
std::string readScriptFile(const std::string& name);

// A text for a message on standard error, control bytes, C1 controls and bytes that are not
// UTF-8 shown as \x1B: a file name must not act on the user's terminal.
std::string printable(std::string_view text);

// Checks a key script without starting anything; throws ScriptError.
void checkScript(const std::string& name, const std::string& text);

// Starts the stand-in PC with the chosen back end. Throws ScriptError for a bad script and
// std::runtime_error when the terminal cannot be used.
void start(const StartOptions& options);

// The DOS terminate call: the back end restores what it changed (a headless run writes its
// dump), then the process ends with `status`; an in-process run throws ProgramEnded.
[[noreturn]] void terminate(int status);
// The same, writing `message` to standard error once the back end has restored the terminal.
[[noreturn]] void terminate(int status, const char* message);

// The screen as the dump shows it: one UTF-8 line per row, "--", then the attribute rows.
std::string dumpScreen();

// 0 when the drive (1 = A, 2 = B, 3 = C, ...) is ready. The one file tree is drive C: every
// other drive is not ready, and neither is C when the current directory cannot be reached.
constexpr int driveC = 3;
int driveReady(int drive);

}  // namespace platform
