// The program asked to end from outside while it waits for the user: SIGTERM, SIGHUP and SIGINT
// sent to it, and the terminal hanging up. It leaves through its own way out: the forced-end
// hook runs in the program's normal flow with the task list intact, then the terminal is given
// back and the status is the one a shell reports for that signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/cmdline.h"
#include "core/task.h"
#include "platform/platform.h"
#include "terminal/terminal_rig.h"

namespace {

int hookReport = -1;  // the pipe the child's hook writes to

// What the hook finds: the signal, the first task's text, and whether the program's waits and
// key reads still return at once on the way out.
void reportingHook(int signal) {
    std::string report = std::to_string(signal) + ":";
    if (taskList.head && taskList.head->description) {
        std::string text = taskList.head->description;
        report += text.substr(0, text.find_last_not_of(' ') + 1);
    }
    report += platform::waitInput(0) ? ":wait-returned" : ":wait-timed-out";
    report += platform::biosReadKey() == 0x011B ? ":esc" : ":other-key";
    report += "\n";
    [[maybe_unused]] ssize_t n = write(hookReport, report.data(), report.size());
}

[[noreturn]] void program(int report) {
    hookReport = report;
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    platform::StartOptions options;
    options.quiet = true;
    platform::start(options);
    app::setForcedEndHook(reportingHook);
    _exit(app::run(""));
}

struct Session {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;
    int report = -1;
    std::string output;
    rig::VirtualTerminal vt{25, 80};

    Session() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            close(pipeFds[0]);
            program(pipeFds[1]);
        }
        close(pipeFds[1]);
        report = pipeFds[0];
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~Session() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {master, slave, report})
            if (fd >= 0) close(fd);
    }

    // Reads the terminal until `text` shows on its screen.
    bool showsText(const std::string& text) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            for (int r = 0; r < 25; ++r)
                if (vt.text(r).find(text) != std::string::npos) return true;
            readSome(50);
        }
        return false;
    }
    void readSome(int millis) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, millis) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                output.append(buf, static_cast<size_t>(n));
                vt.feed(std::string(buf, static_cast<size_t>(n)));
                if (!vt.replies.empty()) {
                    // The terminal's answers to the program's questions.
                    [[maybe_unused]] ssize_t w =
                        write(master, vt.replies.data(), vt.replies.size());
                    vt.replies.clear();
                }
            }
        }
    }
    void type(const std::string& keys) {
        [[maybe_unused]] ssize_t n = write(master, keys.data(), keys.size());
    }
    // Reads on until the program has ended; its wait status.
    int ended(bool readTerminal) {
        int status = -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                if (readTerminal) {
                    for (int i = 0; i < 5; ++i)
                        readSome(20);
                }
                return status;
            }
            if (readTerminal) {
                readSome(20);
            } else {
                poll(nullptr, 0, 20);
            }
        }
        return status;
    }
    std::string hookSaid() {
        std::string text;
        char buf[256];
        pollfd p{report, POLLIN, 0};
        while (poll(&p, 1, 2000) > 0) {
            ssize_t n = read(report, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        return text;
    }
};

// The program with a task typed in, waiting for the next key.
void typeATask(Session& s) {
    ASSERT_GT(s.pid, 0);
    ASSERT_TRUE(s.showsText("Description")) << "the program never drew";
    s.type("Keep me\r");
    ASSERT_TRUE(s.showsText("Keep me"));
}

struct Asking {
    const char* name;
    int signal;
};

void PrintTo(const Asking& a, std::ostream* os) {
    *os << a.name;
}

class AskedToEnd : public ::testing::TestWithParam<Asking> {};

INSTANTIATE_TEST_SUITE_P(Terminal, AskedToEnd,
                         ::testing::Values(Asking{"sigterm", SIGTERM}, Asking{"sighup", SIGHUP},
                                           Asking{"sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<Asking>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(AskedToEnd, RunsTheHookThenGivesTheTerminalBack) {
    Session s;
    ASSERT_NO_FATAL_FAILURE(typeATask(s));
    ASSERT_EQ(kill(s.pid, GetParam().signal), 0);
    int status = s.ended(true);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
    EXPECT_EQ(s.hookSaid(), std::to_string(GetParam().signal) + ":Keep me:wait-returned:esc\n");
    // The tty is back in the line mode a new pseudo-terminal starts in.
    termios after{};
    tcgetattr(s.slave, &after);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), ICANON | ECHO | ISIG | IEXTEN);
    EXPECT_EQ(after.c_iflag & (IXON | ICRNL), static_cast<tcflag_t>(IXON | ICRNL));
    EXPECT_FALSE(s.vt.altScreen);
    EXPECT_TRUE(s.vt.cursorVisible);
    EXPECT_EQ(s.vt.mouseMode, 0);
}

TEST(ForcedEnd, AHangUpOfTheTerminalEndsTheProgramThroughItsHook) {
    Session s;
    ASSERT_NO_FATAL_FAILURE(typeATask(s));
    close(s.slave);
    s.slave = -1;
    close(s.master);  // the terminal goes away
    s.master = -1;
    int status = s.ended(false);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
    EXPECT_EQ(s.hookSaid(), std::to_string(SIGHUP) + ":Keep me:wait-returned:esc\n");
}

}  // namespace
