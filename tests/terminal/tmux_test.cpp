// The built program in a real terminal: a detached tmux session of 80 x 25 running a shell,
// keys typed with send-keys, the screen read with capture-pane. After the program ends (its
// Exit command, SIGTERM, a crash) the shell's screen, the terminal's modes and the tty
// settings are as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs a program without a shell and returns what it wrote on standard output.
std::string run(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

bool haveTmux() {
    return std::system("tmux -V > /dev/null 2>&1") == 0;
}

class Tmux {
  public:
    Tmux() {
        socket_ = "quillon-test-" + std::to_string(getpid());
        char pattern[] = "/tmp/quillon-tmux-XXXXXX";
        dir_ = mkdtemp(pattern);
        tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "main", "-c",
              dir_, "env PS1='$ ' sh"});
        // A lone Esc reaches the program after this long; tmux's own default is half a second.
        tmux({"set", "-s", "escape-time", "10"});
    }
    ~Tmux() {
        tmux({"kill-server"});
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_});
        return run(args);
    }
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "main"}); }
    std::string flag(const std::string& name) {
        std::string v = tmux({"display", "-p", "-t", "main", "#{" + name + "}"});
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
            v.pop_back();
        return v;
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"send-keys", "-t", "main"};
        args.insert(args.end(), names.begin(), names.end());
        tmux(args);
    }
    void typeLine(const std::string& text) {
        tmux({"send-keys", "-t", "main", "-l", text});
        keys({"Enter"});
    }
    bool waitFor(const std::function<bool()>& done, int seconds = 15) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool waitForText(const std::string& text) {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    }
    const std::string& dir() const { return dir_; }

  private:
    std::string socket_, dir_;
};

// The shell's side of a run: the tty settings saved, a line of its own output on the screen.
void prepareShell(Tmux& t) {
    ASSERT_TRUE(t.waitForText("$")) << t.screen();  // the prompt (capture-pane drops its blank)
    // The marker is computed so that only the shell's output shows it, not the typed line.
    t.typeLine("stty -g > before; echo BEFORE-$((40+2))");
    ASSERT_TRUE(t.waitForText("BEFORE-42")) << t.screen();
}

// The program started from the shell; its process id lands in the file "pid".
void startProgram(Tmux& t) {
    t.typeLine(std::string("sh -c 'echo $$ > pid; exec ") + QUILLON_BINARY + "'; echo STATUS-$?");
    ASSERT_TRUE(t.waitFor([&] {
        return t.flag("alternate_on") == "1" && t.screen().find("Description") != std::string::npos;
    })) << t.screen();
    // Its modes are on: SGR mouse reports with button-event tracking, application keypad.
    EXPECT_EQ(t.flag("mouse_sgr_flag"), "1");
    EXPECT_EQ(t.flag("mouse_button_flag"), "1");
    EXPECT_EQ(t.flag("keypad_flag"), "1");
}

void expectShellBack(Tmux& t, int status) {
    std::string marker = "STATUS-" + std::to_string(status);
    ASSERT_TRUE(t.waitForText(marker)) << t.screen();
    EXPECT_EQ(t.flag("alternate_on"), "0");
    EXPECT_EQ(t.flag("mouse_any_flag"), "0");
    EXPECT_EQ(t.flag("mouse_sgr_flag"), "0");
    EXPECT_EQ(t.flag("keypad_flag"), "0");
    EXPECT_EQ(t.flag("cursor_flag"), "1");
    std::string screen = t.screen();
    EXPECT_NE(screen.find("BEFORE-42"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Description"), std::string::npos) << screen;
    t.typeLine("stty -g > after; cmp -s before after && echo SAME-$((40+2))");
    EXPECT_TRUE(t.waitForText("SAME-42")) << "tty settings differ\n" << t.screen();
}

TEST(ProgramInTmux, TypingAndTheExitCommandLeaveTheShellAsItWas) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_NO_FATAL_FAILURE(prepareShell(t));
    ASSERT_NO_FATAL_FAILURE(startProgram(t));
    t.tmux({"send-keys", "-t", "main", "-l", "Report"});
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitForText("Report")) << t.screen();
    // Too small a terminal shows a note; the screen comes back whole when there is room again.
    t.tmux({"resize-window", "-t", "main", "-x", "60", "-y", "20"});
    ASSERT_TRUE(t.waitForText("Quillon needs a terminal of 80 x 25.")) << t.screen();
    EXPECT_NE(t.screen().find("This one is 60 x 20."), std::string::npos);
    t.tmux({"resize-window", "-t", "main", "-x", "80", "-y", "25"});
    ASSERT_TRUE(t.waitForText("Report")) << t.screen();
    t.keys({"M-f"});  // Alt+F: the File menu
    ASSERT_TRUE(t.waitForText("Exit")) << t.screen();
    t.keys({"x"});
    ASSERT_TRUE(t.waitForText("Quit without saving?")) << t.screen();
    t.keys({"y"});
    expectShellBack(t, 0);
}

class EndingSignal : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Terminal, EndingSignal, ::testing::Values(SIGTERM, SIGSEGV),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "sigterm" : "sigsegv");
                         });

TEST_P(EndingSignal, LeavesTheShellAsItWas) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_NO_FATAL_FAILURE(prepareShell(t));
    ASSERT_NO_FATAL_FAILURE(startProgram(t));
    pid_t pid = 0;
    std::ifstream(t.dir() + "/pid") >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, GetParam()), 0);
    // The shell reports a process ended by signal n as status 128 + n.
    expectShellBack(t, 128 + GetParam());
}

}  // namespace

#include "support/screen_harness.h"

namespace {

std::vector<std::string> trimmedLines(const std::string& text, size_t count) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < count && start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The terminal shows exactly what the headless run dumps: title line, headings, the first task,
// the status line with its title and indicators.
TEST(ProgramInTmux, TheStartScreenIsTheOneTheHeadlessRunShows) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    RunResult headless = runQuillon("");
    ASSERT_EQ(headless.status, 0) << headless.stderrText;
    Tmux t;
    ASSERT_NO_FATAL_FAILURE(prepareShell(t));
    ASSERT_NO_FATAL_FAILURE(startProgram(t));
    ASSERT_TRUE(t.waitForText("Auto")) << t.screen();
    EXPECT_EQ(trimmedLines(t.screen(), 25), trimmedLines(headless.dumpText, 25));
    t.tmux({"kill-session", "-t", "main"});
}

}  // namespace
