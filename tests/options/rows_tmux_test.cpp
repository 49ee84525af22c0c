// The built program in a tmux window of 80 x 50: General Options switches it to 50 rows, which
// the window then shows from the title line down to the status line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs a program without a shell and gives what it wrote on standard output.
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
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

class Window {
  public:
    explicit Window(int rows) {
        socket_ = "quillon-rows-" + std::to_string(getpid());
        char pattern[] = "/tmp/quillon-rows-XXXXXX";
        dir_ = mkdtemp(pattern);
        tmux({"-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", std::to_string(rows), "-s",
              "main", "-c", dir_,
              std::string("env XDG_CONFIG_HOME=") + dir_ + " " + QUILLON_BINARY});
        tmux({"set", "-s", "escape-time", "10"});
    }
    ~Window() {
        tmux({"kill-server"});
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_});
        return run(args);
    }
    std::vector<std::string> lines() {
        std::string text = tmux({"capture-pane", "-p", "-t", "main"});
        std::vector<std::string> rows;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            rows.push_back(text.substr(start, end - start));
        return rows;
    }
    std::string screen() { return tmux({"capture-pane", "-p", "-t", "main"}); }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"send-keys", "-t", "main"};
        args.insert(args.end(), names.begin(), names.end());
        tmux(args);
    }
    // Polls the pane until done, for up to 15 seconds.
    bool waitFor(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    bool waitForText(const std::string& text) {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    }

  private:
    std::string socket_, dir_;
};

bool haveTmux() {
    return std::system("tmux -V > /dev/null 2>&1") == 0;
}

TEST(RowsInTmux, FiftyRowsFillAFiftyRowWindow) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Window w(50);
    ASSERT_TRUE(w.waitForText("Description")) << w.screen();
    w.keys({"M-o"});
    ASSERT_TRUE(w.waitForText("General Options")) << w.screen();
    w.keys({"g"});
    ASSERT_TRUE(w.waitForText("Set General Options")) << w.screen();
    // To the rows item, and 50 in place of 25.
    for (int i = 0; i < 10; ++i)
        w.keys({"Tab"});
    w.keys({"DC", "DC", "5", "0", "Enter"});
    ASSERT_TRUE(w.waitFor([&] {
        std::vector<std::string> rows = w.lines();
        return rows.size() == 50 && rows[49].find("Insrt") != std::string::npos &&
               rows[24].find("Insrt") == std::string::npos;
    })) << w.screen();
    std::vector<std::string> rows = w.lines();
    EXPECT_NE(rows[0].find("QUILLON"), std::string::npos);
    EXPECT_NE(rows[2].find("Description"), std::string::npos);
}

TEST(RowsInTmux, AWindowOfFortyRowsKeepsTwentyFive) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Window w(40);
    ASSERT_TRUE(w.waitForText("Description")) << w.screen();
    w.keys({"M-o"});
    ASSERT_TRUE(w.waitForText("General Options")) << w.screen();
    w.keys({"g"});
    ASSERT_TRUE(w.waitForText("Set General Options")) << w.screen();
    for (int i = 0; i < 10; ++i)
        w.keys({"Tab"});
    w.keys({"DC", "DC", "5", "0", "Enter"});
    ASSERT_TRUE(w.waitForText("This system does not support 50 row")) << w.screen();
}

}  // namespace
