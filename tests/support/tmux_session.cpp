// A tmux server for the tests that run the program in a real terminal.
#include "support/tmux_session.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/screen_harness.h"

bool haveTmux() {
    return std::system("tmux -V > /dev/null 2>&1") == 0;
}

// The tmux client runs in a directory of its own, so that what it writes never shows among the
// files of the program under test.
TmuxServer::TmuxServer() : dir_(makeTempDir()), control_(makeTempDir()) {
    socket_ = "quillon-" + std::filesystem::path(dir_).filename().string();
}

TmuxServer::~TmuxServer() {
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove_all(control_, ignored);
}

void TmuxServer::start(const std::string& session, int rows, const std::string& command) {
    tmux({"new-session", "-d", "-x", "80", "-y", std::to_string(rows), "-s", session, "-c", dir_,
          command});
    tmux({"set", "-s", "escape-time", "10"});
    // The server stays when a test kills its last session (a hang-up), so that the next session
    // never races the server's own exit.
    tmux({"set", "-s", "exit-empty", "off"});
}

std::string TmuxServer::tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return runProgram(args, control_).stdoutText;
}

std::string TmuxServer::screen(const std::string& session) {
    return tmux({"capture-pane", "-p", "-t", session});
}

std::vector<std::string> TmuxServer::lines(const std::string& session) {
    std::string text = screen(session);
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    return rows;
}

std::string TmuxServer::flag(const std::string& name, const std::string& session) {
    std::string v = tmux({"display", "-p", "-t", session, "#{" + name + "}"});
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
        v.pop_back();
    return v;
}

void TmuxServer::keys(const std::vector<std::string>& names, const std::string& session) {
    std::vector<std::string> args = {"send-keys", "-t", session};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void TmuxServer::typeLine(const std::string& text, const std::string& session) {
    tmux({"send-keys", "-t", session, "-l", text});
    keys({"Enter"}, session);
}

bool TmuxServer::waitFor(const std::function<bool()>& done, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

bool TmuxServer::waitForText(const std::string& session, const std::string& text) {
    return waitFor([&] { return screen(session).find(text) != std::string::npos; });
}

std::string TmuxServer::file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TmuxServer::programWritingPid(const std::string& redirect) {
    return std::string("sh -c 'echo $$ > pid; exec ") + QUILLON_BINARY + redirect + "'";
}

bool TmuxServer::signalProgram(int signal) const {
    pid_t pid = 0;
    std::ifstream(dir_ + "/pid") >> pid;
    return pid > 0 && kill(pid, signal) == 0;
}
