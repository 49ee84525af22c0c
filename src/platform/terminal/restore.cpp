// The restore of the terminal: a precomputed exit string and the saved tty settings, used by
// the normal shutdown and by handlers that may only make async-signal-safe calls; and the
// resume string that takes the terminal again after a stop.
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

// Every signal whose default action ends the process, but for the real-time ones, which are
// counted from SIGRTMIN (not a constant) when the handlers are installed.
const int restoreSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGBUS,
                              SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,   SIGSYS,  SIGUSR1,
                              SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,   SIGXFSZ, SIGVTALRM,
                              SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT, 0};

namespace {

// Everything a signal handler needs, prepared before the first mode is turned on; room for the
// 16 palette slots given back as the terminal told them.
char exitBytes[4096];
size_t exitLength = 0;
int restoreFd = -1;
int ttyFd = -1;
termios savedTty;
bool restoreTty = false;
std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the restore flag must be signal-safe");

// How to take the terminal again after a stop; written by armResume with the stop and continue
// signals blocked, so that a handler never reads half of it.
char resumeBytes[1024];
size_t resumeLength = 0;
termios rawTty;
int notifyFd = -1;
bool resumeArmed = false;
// Set while the stop handler waits to be continued: the terminal is taken again there.
volatile sig_atomic_t stopping = 0;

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

// Gives the terminal back as at the end, but stays armed: the process goes on later.
void leaveTerminal() {
    writeAll(restoreFd, exitBytes, exitLength);
    // Mouse reports still on their way would reach the shell: they are dropped.
    if (restoreTty) tcsetattr(ttyFd, TCSAFLUSH, &savedTty);
}

void takeTerminal() {
    if (!armed || !resumeArmed) return;
    tcsetattr(ttyFd, TCSADRAIN, &rawTty);
    writeAll(restoreFd, resumeBytes, resumeLength);
    char c = 'c';
    [[maybe_unused]] ssize_t n = write(notifyFd, &c, 1);
}

void onStop(int sig) {
    int savedErrno = errno;
    bool ours = armed;
    if (ours) {
        stopping = 1;
        leaveTerminal();
    }
    // Stop the way the signal would have stopped us (a process group without a shell ignores
    // it), then take the terminal again, as a shell's fg expects.
    struct sigaction standard {};
    struct sigaction mine {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(sig, &standard, &mine);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    sigaction(sig, &mine, nullptr);
    if (ours) {
        stopping = 0;
        takeTerminal();
    }
    errno = savedErrno;
}

// A stop that could not be caught (SIGSTOP) left the terminal to whoever ran meanwhile.
void onContinue(int) {
    int savedErrno = errno;
    if (!stopping) takeTerminal();
    errno = savedErrno;
}

void onTerminate() {
    restoreTerminal();
    if (previousTerminate) previousTerminate();
    std::abort();
}

// A signal the process was started with ignored (nohup, a parent's choice) stays ignored:
// it does not end the process, so there is nothing to restore.
void catchUnlessIgnored(int sig, const struct sigaction& action) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    sigaction(sig, &action, nullptr);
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
        catchUnlessIgnored(*s, action);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        catchUnlessIgnored(s, action);
    // The continue handler runs inside the stop handler, which takes the terminal itself.
    struct sigaction pause {};
    pause.sa_handler = onStop;
    sigemptyset(&pause.sa_mask);
    pause.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &pause, nullptr);
    pause.sa_handler = onContinue;
    sigaddset(&pause.sa_mask, SIGTSTP);
    sigaction(SIGCONT, &pause, nullptr);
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

void armResume(const termios& raw, const std::string& resumeString, int notify) {
    sigset_t both, previous;
    sigemptyset(&both);
    sigaddset(&both, SIGTSTP);
    sigaddset(&both, SIGCONT);
    sigprocmask(SIG_BLOCK, &both, &previous);
    resumeLength = std::min(resumeString.size(), sizeof resumeBytes);
    std::memcpy(resumeBytes, resumeString.data(), resumeLength);
    rawTty = raw;
    notifyFd = notify;
    resumeArmed = true;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void restoreTerminal() {
    if (!armed.exchange(false)) return;
    writeAll(restoreFd, exitBytes, exitLength);
    // TCSAFLUSH also drops input not yet read, so no key or mouse report reaches the shell.
    if (restoreTty) tcsetattr(ttyFd, TCSAFLUSH, &savedTty);
}

}  // namespace platform
