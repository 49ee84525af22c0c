// Starting and ending the stand-in PC: the choice of back end, the reset of every topic, the
// DOS terminate call, the screen dump and the small system services.
#include "platform/system.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

StartOptions options;
std::unique_ptr<Backend> active;
bool shutDown = false;
bool exitHookSet = false;

void shutdownOnce(int status) {
    if (shutDown || !active) return;
    shutDown = true;
    active->shutdown(status);
}

// A program that returns from main instead of terminating still gets its dump written and its
// terminal restored.
void atExit() {
    shutdownOnce(0);
}

void resetAll(const StartOptions& o) {
    resetVideo();
    resetGraphics();
    resetKeyboard();
    resetMouse(o.mouse);
    resetClock();
    setAdapter(o.adapter);
}

}  // namespace

Backend& backend() {
    // Services used before start (unit tests of one topic) run on an empty headless script.
    if (!active) {
        options = StartOptions{};
        options.headless = options.inProcess = true;
        active = std::make_unique<HeadlessBackend>(options, std::vector<ScriptStep>{});
    }
    return *active;
}

const StartOptions& startOptions() {
    return options;
}

void installBackend(std::unique_ptr<Backend> backend) {
    active = std::move(backend);
    shutDown = false;
}

void checkScript(const std::string& name, const std::string& text) {
    parseScript(name, text);
}

void start(const StartOptions& o) {
    std::vector<ScriptStep> steps;
    if (o.headless) steps = parseScript(o.scriptName, o.scriptText);
    std::unique_ptr<Backend> chosen = o.headless
                                          ? std::make_unique<HeadlessBackend>(o, std::move(steps))
                                          : makeTerminalBackend(o);
    options = o;
    active = std::move(chosen);
    shutDown = false;
    resetAll(o);
    if (!o.inProcess && !exitHookSet) {
        exitHookSet = true;
        std::atexit(atExit);
    }
}

void terminate(int status) {
    terminate(status, nullptr);
}

void terminate(int status, const char* message) {
    shutdownOnce(status);
    // The message goes out after the back end gave the terminal back, so it stays on the
    // user's screen instead of vanishing with the program's.
    if (message != nullptr) std::fputs(message, stderr);
    if (options.inProcess) throw ProgramEnded(status);
    std::fflush(nullptr);
    _exit(status);
}

std::string dumpScreen() {
    Frame f = currentFrame();
    std::string out;
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c)
            out += cp437Utf8(f.cells[r * f.columns + c] & 0xFF);
        out += '\n';
    }
    out += "--\n";
    static const char hex[] = "0123456789ABCDEF";
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            uint8_t attr = f.cells[r * f.columns + c] >> 8;
            out += hex[attr >> 4];
            out += hex[attr & 15];
        }
        out += '\n';
    }
    return out;
}

int driveReady(int /*drive*/) {
    // Every drive letter names the one file tree; only a current directory that has gone away
    // makes it unreachable (80h: the drive timed out).
    return access(".", X_OK) == 0 ? 0 : 0x80;
}

}  // namespace platform
