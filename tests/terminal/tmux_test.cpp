// The built program in a real terminal: a detached tmux session of 80 x 25 running a shell,
// keys typed with send-keys, the screen read with capture-pane. After the program ends (its
// Exit command, SIGTERM, a crash) the shell's screen, the terminal's modes and the tty
// settings are as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/signal_name.h"
#include "support/tmux_session.h"

namespace {

// A shell of its own in a session of 80 x 25.
class Tmux : public TmuxServer {
  public:
    Tmux() { start("main", 25, "env PS1='$ ' sh"); }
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
    t.typeLine(TmuxServer::programWritingPid() + "; echo STATUS-$?");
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
    ASSERT_TRUE(t.waitForText("Quillon needs a window of at least 80 x 24.")) << t.screen();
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

// In a window too small for any screen the note says how to quit, and Ctrl+C does, through the
// program's own way out: the shell gets its screen back as after an interrupt.
TEST(ProgramInTmux, ATooSmallWindowSaysHowToQuitAndCtrlCQuits) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_NO_FATAL_FAILURE(prepareShell(t));
    ASSERT_NO_FATAL_FAILURE(startProgram(t));
    t.tmux({"resize-window", "-t", "main", "-x", "70", "-y", "30"});
    ASSERT_TRUE(t.waitForText("press Ctrl+C to quit.")) << t.screen();
    t.keys({"x", "Enter"});  // keys nobody can see the effect of are not taken
    t.keys({"C-c"});
    expectShellBack(t, 128 + SIGINT);
}

class EndingSignal : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Terminal, EndingSignal, ::testing::Values(SIGTERM, SIGSEGV),
                         signalTestName);

TEST_P(EndingSignal, LeavesTheShellAsItWas) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_NO_FATAL_FAILURE(prepareShell(t));
    ASSERT_NO_FATAL_FAILURE(startProgram(t));
    ASSERT_TRUE(t.signalProgram(GetParam()));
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
