// The recovery file in a real terminal: the program in a tmux session is ended by a hang-up
// (the session killed) or by SIGTERM after a task was typed; it leaves the list beside its task
// file, says where on standard error, and the next start offers it back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/signal_name.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Sessions of 80 x 25 on one tmux server, in one fresh directory.
class Sessions : public TmuxServer {
  public:
    // Starts the program in a new session; its process id goes to the file "pid", what it
    // writes on standard error to "err".
    void startProgram(const std::string& name) {
        start(name, 25, programWritingPid(" 2> err") + "; sleep 60");
    }
};

class EndedFromOutside : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Recovery, EndedFromOutside, ::testing::Values(SIGHUP, SIGTERM),
                         signalTestName);

TEST_P(EndedFromOutside, LeavesTheListBesideItsFileAndOffersItAtTheNextStart) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Sessions s;
    s.startProgram("first");
    ASSERT_TRUE(s.waitForText("first", "Description")) << s.screen("first");
    s.tmux({"send-keys", "-t", "first", "-l", "Report"});
    s.tmux({"send-keys", "-t", "first", "Enter"});
    ASSERT_TRUE(s.waitForText("first", "Report")) << s.screen("first");

    if (GetParam() == SIGHUP) {
        // The terminal goes away under the program: a hang-up.
        s.tmux({"kill-session", "-t", "first"});
    } else {
        ASSERT_TRUE(s.signalProgram(SIGTERM));
    }
    const std::string recovered = s.dir() + "/JOBS.QLN.recovered";
    ASSERT_TRUE(s.waitFor([&] { return s.file("err").find('\n') != std::string::npos; }))
        << s.file("err");
    EXPECT_TRUE(fs::exists(recovered));
    EXPECT_NE(s.file("err").find("the list was saved in " + recovered), std::string::npos)
        << s.file("err");

    s.startProgram("second");
    ASSERT_TRUE(s.waitForText("second", "Unsaved changes to JOBS.QLN were recovered"))
        << s.screen("second");
    s.tmux({"send-keys", "-t", "second", "y"});
    ASSERT_TRUE(s.waitForText("second", "Recovered list retrieved; save it to keep it."))
        << s.screen("second");
    EXPECT_NE(s.screen("second").find("Report"), std::string::npos) << s.screen("second");
}

}  // namespace
