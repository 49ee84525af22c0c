// The terminal comes back on every way out of the process: a shutdown, exit without one, an
// uncaught exception, the ending signals and crashes, a stack overflow among them; and while
// the process is stopped under a shell's job control.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "terminal/terminal_rig.h"

namespace {

using platform::TerminalBackend;

enum class WayOut {
    shutdown,
    exitCall,
    uncaughtException,
    sigterm,
    sighup,
    sigint,
    segv,
    overflow,
    raised,  // the signal of the table row
    ignored  // the signal of the row, ignored from before the start as nohup does
};

volatile bool stopDeepening = false;  // never set: the recursion runs until the stack is gone

int deepen(volatile char* previous) {
    if (stopDeepening) return 0;
    volatile char block[4096];
    block[0] = previous ? previous[0] : 1;
    return deepen(block) + block[0];  // not a tail call: every level keeps its block
}

[[noreturn]] void leave(WayOut way, int signal, TerminalBackend& backend) {
    switch (way) {
        case WayOut::shutdown:
            backend.shutdown(0);
            _exit(0);
        case WayOut::exitCall:
            std::exit(3);
        case WayOut::uncaughtException:
            // Thrown on a thread of its own: nothing there catches it, not even the test runner.
            std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
            break;
        case WayOut::sigterm:
            raise(SIGTERM);
            break;
        case WayOut::sighup:
            raise(SIGHUP);
            break;
        case WayOut::sigint:
            raise(SIGINT);
            break;
        case WayOut::segv:
            raise(SIGSEGV);
            break;
        case WayOut::overflow:
            std::exit(deepen(nullptr));
        case WayOut::raised:
            raise(signal);
            break;
        case WayOut::ignored:
            raise(signal);
            backend.shutdown(0);
            _exit(100);  // still running: the signal stayed ignored
    }
    _exit(100);  // the signal did not end the process
}

// The child: waits for the parent's go, starts the back end on its terminal, draws, leaves.
[[noreturn]] void child(WayOut way, int signal) {
    char go;
    if (read(STDIN_FILENO, &go, 1) != 1) _exit(101);
    rlimit noCore{0, 0};  // the signals that dump core leave no file behind
    setrlimit(RLIMIT_CORE, &noCore);
    if (way == WayOut::ignored) ::signal(signal, SIG_IGN);
    platform::TerminalConfig config;
    config.ownTty = true;
    auto* backend = new TerminalBackend(STDIN_FILENO, STDOUT_FILENO, config);
    rig::Screen s(25, 0x1F);
    s.put(3, 3, "DRAWN BY THE PROGRAM", 0x1F);
    s.cursorVisible = true;
    backend->present(s.frame());
    leave(way, signal, *backend);
}

struct Outcome {
    int status = -1;
    std::string output;
    termios before{}, after{};
};

Outcome runChild(WayOut way, int signal = 0) {
    Outcome o;
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) child(way, signal);
    EXPECT_GT(pid, 0);
    if (pid < 0) return o;
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    tcgetattr(slave, &o.before);
    EXPECT_EQ(write(master, "g\n", 2), 2);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool exited = false;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, exited ? 100 : 20) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                o.output.append(buf, n);
                continue;
            }
        }
        if (exited) break;  // gone, and nothing more to read
        exited = waitpid(pid, &o.status, WNOHANG) == pid;
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &o.status, 0);
        ADD_FAILURE() << "the child did not end";
    }
    tcgetattr(slave, &o.after);
    close(slave);
    close(master);
    return o;
}

void expectRestored(const Outcome& o) {
    EXPECT_EQ(o.before.c_lflag, o.after.c_lflag);
    EXPECT_EQ(o.before.c_iflag, o.after.c_iflag);
    EXPECT_EQ(o.before.c_oflag, o.after.c_oflag);
    EXPECT_EQ(o.before.c_cc[VMIN], o.after.c_cc[VMIN]);
    EXPECT_EQ(o.before.c_cc[VTIME], o.after.c_cc[VTIME]);
    rig::VirtualTerminal vt(25, 80);
    vt.feed(o.output);
    EXPECT_NE(o.output.find("\x1b[?1049h"), std::string::npos) << "the child never started";
    EXPECT_FALSE(vt.altScreen);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.mouseMode, 0);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(vt.text(r).find("DRAWN"), std::string::npos);
}

struct Way {
    const char* name;
    WayOut way;
    int signal;  // the signal that ends the child, or 0
    int status;  // else its exit status
};

void PrintTo(const Way& w, std::ostream* os) {
    *os << w.name;
}

class EveryWayOut : public ::testing::TestWithParam<Way> {};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, EveryWayOut, ::testing::Values(
    Way{"shutdown",           WayOut::shutdown,          0,       0},
    Way{"exit",               WayOut::exitCall,          0,       3},
    Way{"uncaughtException",  WayOut::uncaughtException, SIGABRT, 0},
    Way{"sigterm",            WayOut::sigterm,           SIGTERM, 0},
    Way{"sighup",             WayOut::sighup,            SIGHUP,  0},
    Way{"sigint",             WayOut::sigint,            SIGINT,  0},
    Way{"segv",               WayOut::segv,              SIGSEGV, 0},
    Way{"stackOverflow",      WayOut::overflow,          SIGSEGV, 0},
    Way{"sigquit",            WayOut::raised,            SIGQUIT, 0},
    Way{"sigusr1",            WayOut::raised,            SIGUSR1, 0},
    Way{"sigusr2",            WayOut::raised,            SIGUSR2, 0},
    Way{"sigalrm",            WayOut::raised,            SIGALRM, 0},
    Way{"sigpipe",            WayOut::raised,            SIGPIPE, 0},
    Way{"sigxcpu",            WayOut::raised,            SIGXCPU, 0},
    Way{"sigxfsz",            WayOut::raised,            SIGXFSZ, 0},
    Way{"sigvtalrm",          WayOut::raised,            SIGVTALRM, 0},
    Way{"sigprof",            WayOut::raised,            SIGPROF, 0},
    Way{"sigsys",             WayOut::raised,            SIGSYS,  0},
    Way{"sigtrap",            WayOut::raised,            SIGTRAP, 0},
    Way{"sigstkflt",          WayOut::raised,            SIGSTKFLT, 0},
    Way{"sigpwr",             WayOut::raised,            SIGPWR,  0},
    Way{"sigpoll",            WayOut::raised,            SIGPOLL, 0},
    Way{"sigrtmin",           WayOut::raised,            -1,      0},
    Way{"sigrtmax",           WayOut::raised,            -2,      0},
    Way{"ignoredSighup",      WayOut::ignored,           SIGHUP,  100}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });
// clang-format on

TEST_P(EveryWayOut, RestoresTheTerminal) {
    const Way& w = GetParam();
    // The real-time signals are numbered at run time.
    int signal = w.signal == -1 ? SIGRTMIN : w.signal == -2 ? SIGRTMAX : w.signal;
    Outcome o = runChild(w.way, signal);
    if (signal && w.way != WayOut::ignored) {
        ASSERT_TRUE(WIFSIGNALED(o.status)) << "status " << o.status;
        EXPECT_EQ(WTERMSIG(o.status), signal);
    } else {
        ASSERT_TRUE(WIFEXITED(o.status)) << "status " << o.status;
        EXPECT_EQ(WEXITSTATUS(o.status), w.status);
    }
    expectRestored(o);
}

TEST(TerminalRestore, ACrashMessageIsLeftOnTheShellsScreen) {
    Outcome o = runChild(WayOut::uncaughtException);
    rig::VirtualTerminal vt(25, 80);
    vt.feed(o.output);
    std::string screen;
    for (int r = 0; r < 25; ++r)
        screen += vt.text(r);
    EXPECT_NE(screen.find("nobody catches this"), std::string::npos) << screen;
}

// The program under a job-control shell: it waits for the shell to hand it the terminal, draws
// and then keeps waiting for input, as the program does, until it is ended.
[[noreturn]] void stoppableProgram(int ready) {
    char go;
    if (read(ready, &go, 1) != 1) _exit(101);
    platform::TerminalConfig config;
    config.ownTty = true;
    TerminalBackend backend(STDIN_FILENO, STDOUT_FILENO, config);
    rig::Screen s(25, 0x1F);
    s.put(3, 3, "DRAWN BY THE PROGRAM", 0x1F);
    s.cursorVisible = true;
    backend.present(s.frame());
    platform::InputEvent e;
    while (true)
        backend.wait(50'000, e);
}

// A shell's job control in small: the program runs in a process group of its own in the
// foreground; when it stops, the shell takes the terminal, reports 'S' and waits for a line
// (the user's fg), then gives the terminal back and continues the program.
[[noreturn]] void jobControlShell(int report) {
    signal(SIGTTOU, SIG_IGN);
    int ready[2];
    if (pipe(ready) != 0) _exit(102);
    pid_t program = fork();
    if (program == 0) {
        signal(SIGTTOU, SIG_DFL);
        close(ready[1]);
        setpgid(0, 0);
        stoppableProgram(ready[0]);
    }
    setpgid(program, program);
    tcsetpgrp(STDIN_FILENO, program);
    if (write(report, &program, sizeof program) != sizeof program) _exit(103);
    if (write(ready[1], "g", 1) != 1) _exit(104);
    int status = 0;
    while (waitpid(program, &status, WUNTRACED) == program && WIFSTOPPED(status)) {
        tcsetpgrp(STDIN_FILENO, getpgrp());
        if (write(report, "S", 1) != 1) _exit(105);
        char line[16];
        if (read(STDIN_FILENO, line, sizeof line) <= 0) _exit(106);
        tcsetpgrp(STDIN_FILENO, program);
        kill(program, SIGCONT);
    }
    _exit(0);
}

// Reads the pseudo-terminal into the virtual terminal until `done` holds or time is up.
template <class Done>
bool readUntil(int master, rig::VirtualTerminal& vt, std::string& output, Done done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                output.append(buf, n);
                vt.feed(std::string(buf, n));
            }
        }
    }
    return true;
}

bool screenHas(const rig::VirtualTerminal& vt, const std::string& text) {
    for (int r = 0; r < vt.rows(); ++r)
        if (vt.text(r).find(text) != std::string::npos) return true;
    return false;
}

TEST(TerminalRestore, AStoppedProgramGivesTheTerminalBackAndTakesItAgain) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t shell = forkpty(&master, nullptr, nullptr, &ws);
    if (shell == 0) jobControlShell(report[1]);
    ASSERT_GT(shell, 0);
    close(report[1]);
    pid_t program = 0;
    ASSERT_EQ(read(report[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    rig::VirtualTerminal vt(25, 80);
    std::string output;
    termios tty{};
    auto drawn = [&] { return vt.altScreen && screenHas(vt, "DRAWN BY THE PROGRAM"); };
    EXPECT_TRUE(readUntil(master, vt, output, drawn)) << "the program never drew";

    kill(program, SIGTSTP);
    char stopped = 0;
    pollfd p{report[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10'000), 1) << "the program did not stop";
    ASSERT_EQ(read(report[0], &stopped, 1), 1);
    EXPECT_EQ(stopped, 'S');
    // The tty settings came back before the stop; the exit string may still be on its way.
    tcgetattr(slave, &tty);
    EXPECT_TRUE(tty.c_lflag & ICANON);
    EXPECT_TRUE(tty.c_lflag & ECHO);
    auto givenBack = [&] {
        return !vt.altScreen && vt.mouseMode == 0 && vt.cursorVisible && !screenHas(vt, "DRAWN");
    };
    EXPECT_TRUE(readUntil(master, vt, output, givenBack))
        << "alt screen " << vt.altScreen << ", mouse " << vt.mouseMode << ", cursor "
        << vt.cursorVisible;

    // The user's fg: the program's modes and its whole screen come back, cursor included.
    ASSERT_EQ(write(master, "fg\n", 3), 3);
    auto takenAgain = [&] {
        return drawn() && vt.mouseMode == VTERM_PROP_MOUSE_DRAG && vt.cursorVisible;
    };
    EXPECT_TRUE(readUntil(master, vt, output, takenAgain))
        << "the screen did not come back: mouse " << vt.mouseMode << ", cursor "
        << vt.cursorVisible;
    tcgetattr(slave, &tty);
    EXPECT_FALSE(tty.c_lflag & ICANON);

    kill(program, SIGTERM);
    int status = 0;
    waitpid(shell, &status, 0);
    close(slave);
    close(master);
    close(report[0]);
}

}  // namespace
