// The recovery file in a real terminal: the program in a tmux session is ended by a hang-up
// (the session killed) or by SIGTERM after a task was typed; it leaves the list beside its task
// file, says where on standard error, and the next start offers it back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs tmux without a shell; what it wrote on standard output.
std::string runTmux(const std::vector<std::string>& args) {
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
        text.append(buf, size_t(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return text;
}

// A tmux server of its own with sessions of 80 x 25 in one fresh directory.
class Sessions {
  public:
    Sessions() {
        socket_ = "quillon-recovery-" + std::to_string(getpid());
        char pattern[] = "/tmp/quillon-recovery-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~Sessions() {
        tmux({"kill-server"});
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
        return runTmux(args);
    }
    // Starts the program in a new session; its process id goes to the file "pid", what it
    // writes on standard error to "err".
    void startProgram(const std::string& name) {
        tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", name, "-c", dir_,
              std::string("sh -c 'echo $$ > pid; exec ") + QUILLON_BINARY + " 2> err'; sleep 60"});
        tmux({"set", "-s", "escape-time", "10"});
    }
    std::string screen(const std::string& name) { return tmux({"capture-pane", "-p", "-t", name}); }
    bool waitFor(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool waitForText(const std::string& name, const std::string& text) {
        return waitFor([&] { return screen(name).find(text) != std::string::npos; });
    }
    std::string file(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string& dir() const { return dir_; }

  private:
    std::string socket_, dir_;
};

bool haveTmux() {
    return std::system("tmux -V > /dev/null 2>&1") == 0;
}

class EndedFromOutside : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Recovery, EndedFromOutside, ::testing::Values(SIGHUP, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGHUP ? "hangup" : "sigterm");
                         });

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
        pid_t pid = 0;
        std::ifstream(s.dir() + "/pid") >> pid;
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, SIGTERM), 0);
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
