// The restore of the terminal: a precomputed exit string and the saved tty settings, used by
// the normal shutdown and by handlers that may only make async-signal-safe calls.
#include "platform/terminal/restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace platform {

const int restoreSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                              SIGBUS,  SIGFPE, SIGILL, SIGABRT, 0};

namespace {

// Everything a signal handler needs, prepared before the first mode is turned on.
char exitBytes[512];
size_t exitLength = 0;
int restoreFd = -1;
int ttyFd = -1;
termios savedTty;
bool restoreTty = false;
std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the restore flag must be signal-safe");

// Big enough for the handler even when the crash was a stack overflow.
alignas(16) char alternateStack[64 * 1024];
bool installed = false;
std::terminate_handler previousTerminate = nullptr;

void writeAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void onEndingSignal(int sig) {
    int savedErrno = errno;
    restoreTerminal();
    // SA_RESETHAND has put the default action back: raising the signal again ends the process
    // the way it would have ended without us (a core dump for a crash).
    raise(sig);
    errno = savedErrno;
}

void onTerminate() {
    restoreTerminal();
    if (previousTerminate) previousTerminate();
    std::abort();
}

void installHandlers() {
    if (installed) return;
    installed = true;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    for (const int* s = restoreSignals; *s; ++s)
        sigaction(*s, &action, nullptr);
    std::atexit(restoreTerminal);
    previousTerminate = std::set_terminate(onTerminate);
}

}  // namespace

void armRestore(int outFd, const std::string& exitString, int inFd, const termios* saved) {
    armed = false;
    exitLength = std::min(exitString.size(), sizeof exitBytes);
    std::memcpy(exitBytes, exitString.data(), exitLength);
    restoreFd = outFd;
    ttyFd = inFd;
    restoreTty = saved != nullptr;
    if (saved) savedTty = *saved;
    installHandlers();
    armed = true;
}

void restoreTerminal() {
    if (!armed.exchange(false)) return;
    writeAll(restoreFd, exitBytes, exitLength);
    // TCSAFLUSH also drops input not yet read, so no key or mouse report reaches the shell.
    if (restoreTty) tcsetattr(ttyFd, TCSAFLUSH, &savedTty);
}

}  // namespace platform
