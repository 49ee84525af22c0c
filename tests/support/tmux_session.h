// The built program in a real terminal: a tmux server of its own, with sessions 80 columns wide
// in one fresh working directory; keys typed with send-keys, screens read with capture-pane.
#pragma once

#include <functional>
#include <string>
#include <vector>

// False where tmux is not installed: the tests that need it skip.
bool haveTmux();

class TmuxServer {
  public:
    TmuxServer();
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // A new detached session of 80 x rows running command (through the shell) in dir(). A lone
    // Esc then reaches the program after 10 ms; tmux's own default is half a second.
    void start(const std::string& session, int rows, const std::string& command);

    // Runs tmux on this server without a shell and gives what it wrote on standard output.
    std::string tmux(std::vector<std::string> args);

    std::string screen(const std::string& session = "main");
    std::vector<std::string> lines(const std::string& session = "main");
    // The value of a tmux format variable of the session, as "1" for a flag that is on.
    std::string flag(const std::string& name, const std::string& session = "main");
    void keys(const std::vector<std::string>& names, const std::string& session = "main");
    // The text typed literally, then Enter.
    void typeLine(const std::string& text, const std::string& session = "main");

    // Polls until done, for up to `seconds`; whether it came true.
    bool waitFor(const std::function<bool()>& done, int seconds = 15);
    bool waitForText(const std::string& text) { return waitForText("main", text); }
    bool waitForText(const std::string& session, const std::string& text);

    // A shell command that runs the built program with `redirect` (" 2> err", or nothing) after
    // its process id is written into the file "pid" of dir(); for signalProgram.
    static std::string programWritingPid(const std::string& redirect = "");
    // Sends the signal to the process whose id is in the file "pid"; false when the file holds
    // no id or the signal could not be sent.
    bool signalProgram(int signal) const;

    const std::string& dir() const { return dir_; }
    // The contents of a file in dir(), empty when there is none.
    std::string file(const std::string& name) const;

  private:
    std::string socket_, dir_, control_;
};
