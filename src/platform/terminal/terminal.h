// The terminal back end: shows the stand-in PC's screen in a terminal and reads its keyboard
// and mouse. Nothing else in the program knows that terminals exist.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/terminal/images.h"
#include "platform/terminal/painter.h"

namespace platform {

// The back end on the process's terminal (standard input and output). Throws
// std::runtime_error when they are not a terminal.
std::unique_ptr<Backend> makeTerminalBackend(const StartOptions& options);

struct TerminalConfig {
    ColourMode colours = ColourMode::ansi16;
    bool quiet = false;  // no bell
    bool mouse = true;   // report the mouse (off: the terminal keeps it for selecting text)
    bool modifyOtherKeys = true;  // ask xterm (and tmux) for keys like Ctrl+Tab told apart
    // F11 and F12 are Shift with F1 and F2 (rxvt, the Linux console).
    bool shiftedFunctionKeys = false;
    // The Linux console: its own application keypad codes, and its shift state read from the
    // console (on a virtual console) for the keypad keys.
    bool linuxConsole = false;
    // The input is the process's tty: put it in raw mode, follow SIGWINCH, and restore the
    // terminal on every way out. Off for tests that drive the back end through pipes.
    bool ownTty = false;
    // The size of the terminal, and of a cell in pixels (0: not known), when the output is not
    // a tty.
    int columns = 80, rows = 25;
    int cellWidth = 0, cellHeight = 0;
    // Pictures the environment suggests the terminal shows; used once its answers confirm it.
    ImageProtocol images = ImageProtocol::none;
};

// Mouse events carry the cell; px and py are set only in graphics mode, when the terminal
// reports the pointer in pixels, and then count pixels of the frame (widthPx x heightPx).
// A modifiers event carries the Shift, Ctrl and Alt state when the terminal reports modifier
// keys pressed and released alone (the kitty keyboard protocol).
class TerminalBackend final : public Backend {
  public:
    // Reads the terminal on inFd and writes it on outFd; turns on the terminal's modes at once.
    TerminalBackend(int inFd, int outFd, const TerminalConfig& config);
    ~TerminalBackend() override;

    void present(const Frame& frame) override;
    bool wait(int64_t timeoutMicros, InputEvent& event) override;
    int64_t nowMicros() override;
    void sleep(int64_t micros) override;
    void bell() override;
    int displayRows() override;
    size_t keyBufferSize() override;
    bool inputWaiting() override;
    bool displaySize(int& columns, int& rows) override;
    bool shutdown(int status) override;

    // The terminal has a new size, as SIGWINCH reports for a tty (the size is then asked of the
    // tty; the given one is used where the output is not a tty).
    void resized(int columns, int rows);
    void setEscTimeout(int64_t micros);

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace platform
