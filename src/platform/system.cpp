// Starting and ending the stand-in PC: the choice of back end, the reset of every topic, the
// DOS terminate call, the screen dump and the small system services.
#include "platform/system.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "platform/terminal/restore.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

StartOptions options;
std::unique_ptr<Backend> active;
bool shutDown = false;
bool exitHookSet = false;

// The signals that ask the program to end rather than end it at once: it leaves from its main
// loop, so that what the user has not saved can still be kept.
const int endSignals[] = {SIGTERM, SIGHUP, SIGINT, 0};
volatile sig_atomic_t endSignal = 0;
int endWake = -1;  // written when a request comes, so that a blocked wait ends
bool endHandlersSet = false;

void onEndRequest(int sig) {
    int savedErrno = errno;
    // A hang-up comes more than once (the tty's end of input, the kernel's signal, the shell's
    // forward of it): only another kind of request counts as asking again.
    if (endSignal != 0 && sig != SIGHUP) {
        // Asked again: the program did not reach a wait (or its way out hangs). End now, the
        // way the signal would have ended it.
        restoreTerminal();
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(sig, &standard, nullptr);
        raise(sig);
    }
    requestEnd(sig);
    errno = savedErrno;
}

void catchEndRequests() {
    if (endHandlersSet) return;
    endHandlersSet = true;
    struct sigaction action {};
    action.sa_handler = onEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NODEFER;
    for (const int* s = endSignals; *s; ++s) {
        // A signal the program was started with ignored (nohup) stays ignored.
        struct sigaction current {};
        if (sigaction(*s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(*s, &action, nullptr);
    }
}

// False when the back end could not write what the run had to leave behind.
bool shutdownOnce(int status) {
    if (shutDown || !active) return true;
    shutDown = true;
    return active->shutdown(status);
}

// A program that returns from main instead of terminating still gets its dump written and its
// terminal restored.
void atExit() {
    if (!shutdownOnce(0)) _exit(1);
}

void resetAll(const StartOptions& o) {
    resetVideo();
    resetGraphics();
    resetKeyboard();
    resetMouse(o.mouse);
    resetClock();
    setAdapter(o.adapter);
}

}  // namespace

int endRequested() {
    return endSignal;
}

void requestEnd(int sig) {
    if (endSignal != 0 || sig <= 0) return;
    endSignal = sig;
    if (endWake >= 0) {
        char c = 'e';
        [[maybe_unused]] ssize_t n = write(endWake, &c, 1);
    }
}

void setEndWake(int fd) {
    endWake = fd;
}

Backend& backend() {
    // Services used before start (unit tests of one topic) run on an empty headless script.
    if (!active) {
        options = StartOptions{};
        options.headless = options.inProcess = true;
        active = std::make_unique<HeadlessBackend>(options, std::vector<ScriptStep>{});
    }
    return *active;
}

const StartOptions& startOptions() {
    return options;
}

void installBackend(std::unique_ptr<Backend> backend) {
    active = std::move(backend);
    shutDown = false;
}

void checkScript(const std::string& name, const std::string& text) {
    parseScript(name, text);
}

void start(const StartOptions& o) {
    std::vector<ScriptStep> steps;
    if (o.headless) steps = parseScript(o.scriptName, o.scriptText);
    std::unique_ptr<Backend> chosen = o.headless
                                          ? std::make_unique<HeadlessBackend>(o, std::move(steps))
                                          : makeTerminalBackend(o);
    options = o;
    active = std::move(chosen);
    shutDown = false;
    resetAll(o);
    if (!o.inProcess && !exitHookSet) {
        exitHookSet = true;
        std::atexit(atExit);
    }
    // After the back end, whose terminal handlers these replace for the ending requests.
    if (!o.inProcess) catchEndRequests();
    // A write past the file-size limit then fails with EFBIG as any write error does, and the
    // save says so, instead of the signal ending the program with the unsaved list.
    if (!o.inProcess) signal(SIGXFSZ, SIG_IGN);
}

void terminate(int status) {
    terminate(status, nullptr);
}

void terminate(int status, const char* message) {
    if (!shutdownOnce(status) && status == 0) status = 1;
    // The message goes out after the back end gave the terminal back, so it stays on the
    // user's screen instead of vanishing with the program's.
    if (message != nullptr) std::fputs(message, stderr);
    if (options.inProcess) throw ProgramEnded(status);
    endProcess(status);
}

void endProcess(int status) {
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _exit skips the leak check that the sanitizer build runs at exit: run it here, while
    // everything the program still holds is reachable. Not on a run ended from outside: a
    // hang-up's process group may be sent SIGCONT at any moment, which undoes the stop the
    // checker puts the program in, and the checker then spins for ever.
    if (endRequested() == 0) __lsan_do_leak_check();
#endif
    _exit(status);
}

std::string dumpScreen() {
    Frame f = currentFrame();
    std::string out;
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c)
            out += cp437Utf8(f.cells[r * f.columns + c] & 0xFF);
        out += '\n';
    }
    out += "--\n";
    static const char hex[] = "0123456789ABCDEF";
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            uint8_t attr = f.cells[r * f.columns + c] >> 8;
            out += hex[attr >> 4];
            out += hex[attr & 15];
        }
        out += '\n';
    }
    return out;
}

int driveReady(int drive) {
    // The one file tree is drive C; no other drive answers (80h: the drive timed out), and
    // neither does C when the current directory has gone away.
    if (drive != driveC) return 0x80;
    return access(".", X_OK) == 0 ? 0 : 0x80;
}

}  // namespace platform
