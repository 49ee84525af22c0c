// The terminal back end: the terminal's modes, one write per frame, the blocking wait on the
// tty and a self-pipe (resizes, continues after a stop), software blink, the bell, and the way
// back out.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/input_parser.h"
#include "platform/terminal/pixels.h"
#include "platform/terminal/restore.h"
#include "platform/terminal/terminfo.h"

namespace platform {

namespace {

// Flags pushed when the terminal speaks the kitty keyboard protocol: disambiguate, report
// event types, alternate keys, all keys as escapes, associated text.
const char kittyPush[] = "\x1b[>31u";

// The private modes the program changes, asked about at the start (DECRQM) so that the way out
// puts each back as the user had it; a mode the terminal does not report is turned off. 66 is
// the keypad (application or numeric).
const int askedModes[] = {2004, 1016, 1006, 1003, 1002, 1000, 1036, 66, 0};

// What the terminal reported of each asked mode: 1 set (3 set for good), 2 reset, else unknown;
// of the cursor, its shape and blinking (DECSCUSR's number, -1 unknown); and of the 16 palette
// slots, each colour as the terminal wrote it (empty: not told).
struct UserModes {
    int value[sizeof askedModes / sizeof askedModes[0]] = {};
    int cursorStyle = -1;
    std::string palette[16];
    bool set(int mode) const {
        for (int i = 0; askedModes[i]; ++i)
            if (askedModes[i] == mode) return value[i] == 1 || value[i] == 3;
        return false;
    }
    bool note(int mode, int reported) {
        for (int i = 0; askedModes[i]; ++i) {
            if (askedModes[i] == mode) {
                value[i] = reported;
                return true;
            }
        }
        return false;
    }
};

std::string modeQuestions() {
    std::string out;
    for (int i = 0; askedModes[i]; ++i)
        out += "\x1b[?" + std::to_string(askedModes[i]) + "$p";
    return out;
}

// A 16-colour terminal shows its own palette (xterm's dark yellow, a theme's teal): its slots
// are set to the PC's colours while the program runs, where the terminal takes palette
// changes, and put back on every way out. The Linux console has sequences of its own.
std::string paletteModes(const TerminalConfig& config) {
    if (config.colours != ColourMode::ansi16) return "";
    std::string out = config.linuxConsole ? "" : "\x1b]4";
    for (int slot = 0; slot < 16; ++slot) {
        int pc = (slot & 0xA) | ((slot & 1) << 2) | ((slot & 4) >> 2);  // ANSI is red-first
        uint32_t rgb = pcPalette[pc];
        char entry[32];
        if (config.linuxConsole) {
            std::snprintf(entry, sizeof entry, "\x1b]P%X%06X", slot, rgb);
        } else {
            std::snprintf(entry, sizeof entry, ";%d;rgb:%02X/%02X/%02X", slot, rgb >> 16,
                          (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
        out += entry;
    }
    if (!config.linuxConsole) out += "\x1b\\";
    return out;
}

// The 16 slots as the user had them, asked before they are changed (OSC 4 ? each); the Linux
// console cannot be asked.
std::string paletteQuestions(const TerminalConfig& config) {
    if (config.colours != ColourMode::ansi16 || config.linuxConsole) return "";
    std::string out;
    for (int slot = 0; slot < 16; ++slot)
        out += "\x1b]4;" + std::to_string(slot) + ";?\x1b\\";
    return out;
}

// The slots the terminal told are given back as they were; OSC 104 resets to the terminal's
// defaults, which are not the user's colours, so it is only for slots nobody told.
std::string paletteReset(const TerminalConfig& config, const UserModes& user) {
    if (config.colours != ColourMode::ansi16) return "";
    if (config.linuxConsole) return "\x1b]R";
    std::string out;
    bool anyTold = false;
    for (const std::string& colour : user.palette)
        anyTold |= !colour.empty();
    if (!anyTold) return "\x1b]104\x1b\\";
    for (int slot = 0; slot < 16; ++slot) {
        const std::string& colour = user.palette[slot];
        out += colour.empty() ? "\x1b]104;" + std::to_string(slot)
                              : "\x1b]4;" + std::to_string(slot) + ";" + colour;
        out += "\x1b\\";
    }
    return out;
}

// The cursor's shape and blinking as the user had them (DECRQSS of DECSCUSR); the Linux console
// would show the question as text.
std::string cursorQuestion(const TerminalConfig& config) {
    return config.linuxConsole ? "" : "\x1bP$q q\x1b\\";
}

// DECSCUSR 0 is the terminal's default shape, which is not always the one the user had (xterm:
// a blinking block): it stands in only where the terminal did not tell.
std::string cursorRestore(const UserModes& user) {
    return "\x1b[" + std::to_string(std::max(user.cursorStyle, 0)) + " q";
}

// Turned on at start, in this order: the alternate screen, the PC palette (16-colour terminals,
// once the user's colours were asked), the questions (kitty keyboard protocol, the modes the user
// had (DECRQM), the cursor's style (DECRQSS), then primary device attributes, whose answer ends
// the list), application keypad (Ctrl with keypad plus and minus), Alt as an
// ESC prefix, xterm's modifyOtherKeys level 1, mouse button-event tracking in SGR form and
// bracketed paste; the cursor stays hidden until a frame shows it.
std::string enterModes(const TerminalConfig& config) {
    std::string modes = "\x1b[?1049h" + paletteQuestions(config) + paletteModes(config) + "\x1b[?u";
    // The modes as the user had them, before any is changed; 1016's answer also tells whether
    // pixel mouse reports can be had.
    modes += modeQuestions() + cursorQuestion(config);
    modes += "\x1b[c\x1b=\x1b[?1036h";
    if (config.modifyOtherKeys) modes += "\x1b[>4;1m";
    if (config.mouse) modes += "\x1b[?1002h\x1b[?1006h";
    modes += "\x1b[?2004h\x1b[?25l";
    return modes;
}

// The modes again after the process was stopped and continued, without the questions: the
// answers are known, and the kitty flags and pixel mouse reports they led to are set again (the
// exit string turned them off).
std::string resumeModes(const TerminalConfig& config, bool kitty, bool pixelMouse) {
    std::string modes = "\x1b[?1049h" + paletteModes(config);
    if (kitty) modes += kittyPush;
    modes += "\x1b=\x1b[?1036h";
    if (config.modifyOtherKeys) modes += "\x1b[>4;1m";
    if (config.mouse) modes += "\x1b[?1002h\x1b[?1006h";
    if (config.mouse && pixelMouse) modes += "\x1b[?1016h";
    modes += "\x1b[?2004h\x1b[?25l";
    return modes;
}

// Everything above turned off again, or back on where the user had it on. CAN first ends any
// sequence a signal cut short; the kitty flags are popped while the alternate screen that
// holds them is still active.
std::string exitModes(const TerminalConfig& config, const UserModes& user = {}) {
    std::string modes = "\x18\x1b[<u";
    if (config.modifyOtherKeys) modes += "\x1b[>4m";
    for (int i = 0; askedModes[i] && askedModes[i] != 66; ++i)
        modes += "\x1b[?" + std::to_string(askedModes[i]) + (user.set(askedModes[i]) ? "h" : "l");
    modes += user.set(66) ? "\x1b=" : "\x1b>";
    modes += "\x1b[r" + cursorRestore(user) +
             "\x1b[m"
             "\x1b[?25h"
             "\x1b[?1049l";
    return modes + paletteReset(config, user);
}

constexpr int64_t blinkHalfPeriod = 267'000;  // the PC's text blink: about 1.9 times a second
constexpr int64_t bellInterval = 250'000;     // at most four rings a second

int winchPipe = -1;  // the write end of the self-pipe, for the SIGWINCH handler
int consoleFd = -1;  // the Linux console whose shift state the keypad keys take

// The virtual console's modifier state (Shift 1, AltGr 2, Ctrl 4, Alt 8); 0 where the terminal
// is not a virtual console (over ssh, in a terminal window).
uint8_t consoleShiftState() {
    char request = 6;  // TIOCLINUX subcode 6: the shift state
    if (consoleFd < 0 || ioctl(consoleFd, TIOCLINUX, &request) != 0) return 0;
    return static_cast<uint8_t>(request);
}

void onWinch(int) {
    int savedErrno = errno;
    if (winchPipe >= 0) {
        char c = 'w';
        [[maybe_unused]] ssize_t n = write(winchPipe, &c, 1);
    }
    errno = savedErrno;
}

int64_t monotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone; nothing more can be shown
        }
    }
}

int pollMillis(int64_t wake, int64_t now) {
    if (wake < 0) return -1;
    int64_t micros = wake - now;
    if (micros <= 0) return 0;
    return static_cast<int>(std::min<int64_t>((micros + 999) / 1000, 24 * 3600 * 1000));
}

}  // namespace

struct TerminalBackend::State {
    int inFd, outFd;
    TerminalConfig config;
    Painter painter;
    PixelCells pixels;
    ImageArea images;
    InputParser parser;
    int selfPipe[2] = {-1, -1};
    termios savedTty{};
    bool shutDown = false;
    bool inputClosed = false;

    std::vector<uint16_t> cells;  // the last frame's cells, for blinking and resizes
    Frame last;
    bool haveFrame = false;
    int heldButtons = 0;         // the buttons of the last mouse report
    bool droppingMouse = false;  // a press came beyond the screen: dropped until its release
    bool anyBlink = false;
    bool blinkOn = true;
    int64_t nextBlink = -1;

    int64_t lastBell = -bellInterval;
    int columns = 80, rows = 25;
    int cellWidth = 0, cellHeight = 0;  // pixels, when the tty reports them
    bool pixelMouse = false;
    bool askedPixelMouse = false;  // the tty told the cell size when the modes were turned on
    UserModes userModes;
    bool kittyPushed = false;
    termios rawTty{};
    std::deque<InputEvent> pending;  // resize events

    State(int in, int out, const TerminalConfig& c)
        : inFd(in), outFd(out), config(c), painter(c.colours) {
        parser.setShiftedFunctionKeys(c.shiftedFunctionKeys);
        if (c.linuxConsole) {
            if (c.ownTty) consoleFd = in;
            parser.setLinuxConsole(true, c.ownTty ? consoleShiftState : nullptr);
        }
    }

    void querySize(int givenColumns, int givenRows) {
        winsize ws{};
        if (config.ownTty && ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            columns = ws.ws_col;
            rows = ws.ws_row;
            cellWidth = ws.ws_xpixel / ws.ws_col;
            cellHeight = ws.ws_ypixel / ws.ws_row;
        } else {
            columns = givenColumns;
            rows = givenRows;
            cellWidth = config.cellWidth;
            cellHeight = config.cellHeight;
        }
        painter.setTerminalSize(columns, rows);
        if (pixelMouse) parser.setMousePixels(cellWidth, cellHeight);
    }

    // A library for pictures that could not be loaded is named once the terminal is the
    // user's again, where the message stays.
    void tellMissingLibraries() {
        std::string told;
        for (const std::string* why : {&pixels.missingLibrary(), &images.missingLibrary()}) {
            if (why->empty() || *why == told) continue;
            told = *why;
            const std::string line = "quillon: " + *why + "\n";
            writeAll(STDERR_FILENO, line);
        }
    }

    void repaint() {
        if (!haveFrame) return;
        std::string out;
        painter.paint(last, blinkOn, out);
        writeAll(outFd, out);
    }

    // The modes a stop and continue must turn on again, as they are now.
    void armResumeNow() {
        if (config.ownTty)
            armResume(rawTty, resumeModes(config, kittyPushed, pixelMouse), selfPipe[1]);
    }

    // A resize, or the process was continued after a stop ('c'): what ran meanwhile may have
    // drawn anything, so the screen is drawn again in full.
    void handleResize() {
        char buf[64];
        bool continued = false;
        ssize_t n;
        while ((n = read(selfPipe[0], buf, sizeof buf)) > 0)
            continued |= std::memchr(buf, 'c', static_cast<size_t>(n)) != nullptr;
        int oldColumns = columns, oldRows = rows;
        images.forget();
        if (continued) painter.invalidate();
        querySize(config.columns, config.rows);
        if (columns == oldColumns && rows == oldRows) {
            if (continued) repaint();
            return;
        }
        repaint();
        InputEvent e;
        e.kind = InputEvent::resize;
        pending.push_back(e);
    }

    // A mode, the cursor's style or a palette slot as the user had it; true when noted.
    bool noteUserSetting(const TerminalReply& reply) {
        switch (reply.kind) {
            case TerminalReply::modeReport:
                return userModes.note(reply.mode, reply.value);
            case TerminalReply::cursorStyle:
                userModes.cursorStyle = reply.value;
                return true;
            case TerminalReply::paletteColour:
                if (reply.mode >= 16) return false;
                userModes.palette[reply.mode] = reply.colour;
                return true;
            default:
                return false;
        }
    }

    void handleReplies() {
        TerminalReply reply;
        while (parser.nextReply(reply)) {
            // Only kitty answers the kitty keyboard question where the environment names it.
            if (reply.kind == TerminalReply::kittyFlags && config.images == ImageProtocol::kitty)
                images.setProtocol(ImageProtocol::kitty);
            // A terminal named by the environment that also says it draws sixels.
            if (reply.kind == TerminalReply::deviceAttributes && reply.value == 1 &&
                config.images == ImageProtocol::sixel)
                images.setProtocol(ImageProtocol::sixel);
            if (reply.kind == TerminalReply::kittyFlags && !kittyPushed) {
                // Pushed once: the exit string pops once.
                writeAll(outFd, kittyPush);
                parser.setKittyKeyboard(true);
                kittyPushed = true;
                armResumeNow();
            } else if (noteUserSetting(reply) && config.ownTty) {
                // The way out now gives this back as the user had it.
                armRestore(outFd, exitModes(config, userModes), inFd, &savedTty);
            }
            if (reply.kind == TerminalReply::modeReport && reply.mode == 1016 && config.mouse &&
                askedPixelMouse && !pixelMouse && reply.value >= 1 && reply.value <= 3 &&
                cellWidth > 0 && cellHeight > 0) {
                // The terminal knows pixel mouse reports: ask for them now that it is safe.
                if (reply.value == 2) writeAll(outFd, "\x1b[?1016h");
                pixelMouse = true;
                parser.setMousePixels(cellWidth, cellHeight);
                armResumeNow();
            }
        }
    }

    void ringBell() {
        if (config.quiet || shutDown) return;
        int64_t now = monotonicMicros();
        if (now - lastBell < bellInterval) return;
        lastBell = now;
        writeAll(outFd, "\a");
    }

    void blinkIfDue(int64_t now) {
        if (!anyBlink || now < nextBlink) return;
        blinkOn = !blinkOn;
        nextBlink = now + blinkHalfPeriod;
        repaint();
    }

    // A press in the blank beyond the program's screen (a terminal wider or taller than it) is
    // nobody's: it and what follows up to its release are dropped. Kept inside the screen, it
    // would act on the edge (a click right of the menu bar opened Help). A drag that began on
    // the screen stays on its edge instead.
    bool beyondTheScreen(const InputEvent& event) {
        const bool outside = event.row >= last.rows || event.col >= last.columns;
        if (event.buttons != 0 && heldButtons == 0 && outside) droppingMouse = true;
        heldButtons = event.buttons;
        if (!droppingMouse) return false;
        if (event.buttons == 0) droppingMouse = false;
        return true;
    }

    // The next event the program may see: mouse positions are kept inside its screen, and
    // nothing of the mouse counts while the screen cannot be shown.
    bool popEvent(InputEvent& event) {
        if (!pending.empty()) {
            event = pending.front();
            pending.pop_front();
            return true;
        }
        while (parser.nextEvent(event)) {
            if (painter.showingNote() && event.kind == InputEvent::key) {
                // Nobody sees what a key would do to a screen that cannot be shown; Ctrl+C
                // ends the program through its own way out, which keeps unsaved changes.
                if ((event.keyCode & 0xFF) == 0x03) requestEnd(SIGINT);
                continue;
            }
            if (event.kind != InputEvent::mouse) return true;
            if (!haveFrame || painter.showingNote()) continue;
            if (beyondTheScreen(event)) continue;
            event.row = std::clamp(event.row, 0, last.rows - 1);
            event.col = std::clamp(event.col, 0, last.columns - 1);
            if (last.graphics && event.px >= 0 && cellWidth > 0 && cellHeight > 0 &&
                last.widthPx > 0 && last.heightPx > 0) {
                event.px = std::clamp(event.px * last.widthPx / (last.columns * cellWidth), 0,
                                      last.widthPx - 1);
                event.py = std::clamp(event.py * last.heightPx / (last.rows * cellHeight), 0,
                                      last.heightPx - 1);
            } else {
                event.px = event.py = -1;
            }
            return true;
        }
        return false;
    }

    bool inputWaiting() const { return !pending.empty() || parser.hasEvents(); }

    void readInput() {
        unsigned char buf[4096];
        ssize_t n = read(inFd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            inputClosed = true;
            return;
        }
        int64_t now = monotonicMicros();
        for (ssize_t i = 0; i < n; ++i)
            parser.feed(buf[i], now);
        handleReplies();
        if (parser.takeRefused() > 0) ringBell();
    }

    // Waits until wake (-1: for ever) for a resize or input, and takes what came. False when the
    // terminal hung up: nobody can use the program any more, so it is asked to end as the
    // hang-up signal asks it, through its own way out.
    bool pollInput(int64_t wake, int64_t now) {
        pollfd fds[2] = {{selfPipe[0], POLLIN, 0}, {inFd, POLLIN, 0}};
        int n = poll(fds, inputClosed ? 1 : 2, pollMillis(wake, now));
        if (n > 0) {
            if (fds[0].revents & POLLIN) handleResize();
            if (!inputClosed && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) readInput();
        }
        if (inputClosed && config.ownTty) {
            requestEnd(SIGHUP);
            return false;
        }
        return true;
    }
};

TerminalBackend::TerminalBackend(int inFd, int outFd, const TerminalConfig& config)
    : s_(std::make_unique<State>(inFd, outFd, config)) {
    State& s = *s_;
    if (pipe(s.selfPipe) != 0) throw std::runtime_error("cannot make a pipe for the terminal");
    for (int fd : s.selfPipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (config.ownTty) {
        if (tcgetattr(inFd, &s.savedTty) != 0)
            throw std::runtime_error("cannot read the terminal's settings");
        // The restore is ready before the first mode is turned on.
        armRestore(outFd, exitModes(config), inFd, &s.savedTty);
        termios& raw = s.rawTty;
        raw = s.savedTty;
        // Every key reaches the program: no line editing, echo, signals (Ctrl+C, Ctrl+Z),
        // flow control (Ctrl+S, Ctrl+Q) or CR to LF translation.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(inFd, TCSAFLUSH, &raw);
        s.armResumeNow();
        winchPipe = s.selfPipe[1];
        setEndWake(s.selfPipe[1]);
        struct sigaction action {};
        action.sa_handler = onWinch;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &action, nullptr);
    }
    s.querySize(config.columns, config.rows);
    // Pixel mouse reports are asked for only where the tty tells the cell size in pixels.
    s.askedPixelMouse = s.cellWidth > 0 && s.cellHeight > 0;
    writeAll(outFd, enterModes(config));
}

TerminalBackend::~TerminalBackend() {
    shutdown(0);
    if (winchPipe == s_->selfPipe[1]) {
        winchPipe = -1;
        setEndWake(-1);
    }
    for (int fd : s_->selfPipe)
        close(fd);
}

void TerminalBackend::present(const Frame& given) {
    State& s = *s_;
    // In graphics mode the pixels decide which cells show text and which show block symbols.
    const Frame& frame = s.pixels.frameFor(given);
    if (s.shutDown || !frame.cells) return;
    size_t count = static_cast<size_t>(frame.columns) * frame.rows;
    s.cells.assign(frame.cells, frame.cells + count);
    s.last = frame;
    s.last.cells = s.cells.data();
    s.last.scrolls.clear();
    s.haveFrame = true;
    bool blink = false;
    for (uint16_t v : s.cells)
        blink |= (v & 0x8000) != 0;
    if (blink && !s.anyBlink) {
        s.blinkOn = true;
        s.nextBlink = monotonicMicros() + blinkHalfPeriod;
    }
    s.anyBlink = blink;
    std::string out;
    s.painter.paint(frame, s.blinkOn, out);
    if (!s.painter.showingNote()) {
        s.images.setCellSize(s.cellWidth, s.cellHeight);
        std::string picture;
        if (s.images.paint(given, s.pixels.symbolArea(), picture)) {
            // The old sixels lie in the cells: everything is written again under the new ones.
            s.painter.invalidate();
            s.painter.paint(frame, s.blinkOn, out);
        }
        out += picture;
        if (!picture.empty()) {
            // The picture moved the cursor: it is placed again where the frame wants it.
            s.painter.forgetCursor();
            s.painter.paint(frame, s.blinkOn, out);
        }
    }
    if (!out.empty()) writeAll(s.outFd, out);
}

bool TerminalBackend::wait(int64_t timeoutMicros, InputEvent& event) {
    State& s = *s_;
    int64_t start = monotonicMicros();
    int64_t deadline = timeoutMicros < 0 ? -1 : start + timeoutMicros;
    while (true) {
        if (s.popEvent(event)) return true;
        int64_t now = monotonicMicros();
        s.parser.expire(now);
        if (s.popEvent(event)) return true;
        if (s.shutDown || endRequested()) return false;
        s.blinkIfDue(now);

        int64_t wake = deadline;
        auto earliest = [&wake](int64_t t) {
            if (t >= 0 && (wake < 0 || t < wake)) wake = t;
        };
        earliest(s.parser.deadline());
        if (s.anyBlink) earliest(s.nextBlink);
        if (s.inputClosed && wake < 0) return false;  // nothing can come any more

        // Even with the time up, what is waiting on the tty is looked at once.
        if (!s.pollInput(wake, now)) return false;
        if (s.popEvent(event)) return true;
        if (deadline >= 0 && monotonicMicros() >= deadline) return false;
    }
}

int64_t TerminalBackend::nowMicros() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void TerminalBackend::sleep(int64_t micros) {
    State& s = *s_;
    int64_t deadline = monotonicMicros() + std::max<int64_t>(micros, 0);
    while (true) {
        // The only delay is a beep's length, which the terminal's bell does not have: input
        // waiting ends it, so that keys that beep (a burst of text into a date) are taken as
        // fast as they come.
        if (s.inputWaiting()) return;
        int64_t now = monotonicMicros();
        if (now >= deadline || endRequested()) return;
        s.blinkIfDue(now);
        int64_t wake = deadline;
        if (s.anyBlink && s.nextBlink < wake) wake = s.nextBlink;
        if (!s.pollInput(wake, now)) return;
    }
}

void TerminalBackend::bell() {
    s_->ringBell();
}

bool TerminalBackend::shutdown(int) {
    State& s = *s_;
    if (s.shutDown) return true;
    s.shutDown = true;
    if (s.config.ownTty) {
        restoreTerminal();
    } else {
        writeAll(s.outFd, exitModes(s.config, s.userModes));
    }
    s.tellMissingLibraries();
    return true;
}

bool TerminalBackend::inputWaiting() {
    State& s = *s_;
    if (s.inputWaiting()) return true;
    if (s.inputClosed) return false;
    pollfd p{s.inFd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

size_t TerminalBackend::keyBufferSize() {
    return 0;  // every key that reaches the program is kept
}

int TerminalBackend::displayRows() {
    return s_->rows;
}

bool TerminalBackend::displaySize(int& columns, int& rows) {
    columns = s_->columns;
    rows = s_->rows;
    return true;
}

void TerminalBackend::resized(int columns, int rows) {
    s_->config.columns = columns;
    s_->config.rows = rows;
    char c = 'r';
    [[maybe_unused]] ssize_t n = write(s_->selfPipe[1], &c, 1);
}

void TerminalBackend::setEscTimeout(int64_t micros) {
    s_->parser.setEscTimeout(micros);
}

std::unique_ptr<Backend> makeTerminalBackend(const StartOptions& options) {
    // A terminal that cannot place the cursor would show the escape sequences as text.
    const char* type = std::getenv("TERM");
    if (!type || !*type || !std::strcmp(type, "dumb")) {
        throw std::runtime_error(
            std::string(!type   ? "TERM is not set"
                        : *type ? "the terminal (TERM=dumb) cannot show a full screen"
                                : "TERM is empty") +
            ": run Quillon in a terminal such as xterm, or set TERM to the terminal's type "
            "(use --script to run without one)");
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw std::runtime_error(
            "standard input and output must be a terminal (use --script to run without one)");
    }
    TerminalConfig config;
    const char* term = std::getenv("TERM");
    config.colours = colourModeFor(term, std::getenv("COLORTERM"), options.forceTrueColour,
                                   terminfoDirectColour(term));
    config.quiet = options.quiet;
    config.mouse = options.mouse;
    // The Linux console reads CSI > 4 ; 1 m as a colour for its mouse pointer.
    bool linuxConsole = term && std::strncmp(term, "linux", 5) == 0;
    config.modifyOtherKeys = !linuxConsole;
    config.shiftedFunctionKeys = linuxConsole || (term && std::strncmp(term, "rxvt", 4) == 0);
    config.linuxConsole = linuxConsole;
    config.ownTty = true;
    config.images = imageProtocolFor(term, std::getenv("KITTY_WINDOW_ID"), std::getenv("TMUX"),
                                     std::getenv("TERM_PROGRAM"), std::getenv("XTERM_VERSION"));
    return std::make_unique<TerminalBackend>(STDIN_FILENO, STDOUT_FILENO, config);
}

}  // namespace platform
