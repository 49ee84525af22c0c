// The headless back end: the script's events are delivered whenever the program looks for
// input, its waits move a virtual clock, and the end of the script ends the run.
#include "platform/headless/headless.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/machine.h"

namespace platform {

namespace {

int64_t startOfRun(const StartOptions& options) {
    if (options.startMicros >= 0) return options.startMicros;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000;
}

}  // namespace

HeadlessBackend::HeadlessBackend(const StartOptions& options, std::vector<ScriptStep> steps)
    : options_(options), steps_(std::move(steps)), clock_(startOfRun(options)) {}

void HeadlessBackend::present(const Frame&) {
    ++frames_;
}

int64_t HeadlessBackend::passTime(int64_t micros) {
    ScriptStep& step = steps_[next_];
    int64_t used = std::min(micros, step.micros);
    clock_ += used;
    step.micros -= used;
    if (step.micros == 0) ++next_;
    return micros - used;
}

bool HeadlessBackend::wait(int64_t timeoutMicros, InputEvent& event) {
    while (next_ < steps_.size()) {
        ScriptStep& step = steps_[next_];
        if (step.kind != ScriptStep::wait) {
            // Input is delivered the moment the program looks; no time passes.
            event = step.input();
            ++next_;
            return true;
        }
        if (timeoutMicros == 0) return false;
        if (timeoutMicros < 0) {
            clock_ += step.micros;
            ++next_;
            continue;
        }
        timeoutMicros = passTime(timeoutMicros);
        if (timeoutMicros == 0) return false;
    }
    // A look without waiting finds nothing; a real wait with nothing left ends the run.
    if (timeoutMicros == 0) return false;
    bool written = writeOutputs();
    if (options_.inProcess) throw ScriptExhausted();
    endProcess(written ? 0 : 1);
}

void HeadlessBackend::sleep(int64_t micros) {
    if (micros <= 0) return;
    // The program's own delays count towards the time the script lets pass before its next
    // input, as they would for a user waiting in front of the screen.
    if (next_ < steps_.size() && steps_[next_].kind == ScriptStep::wait) micros = passTime(micros);
    clock_ += micros;
}

bool HeadlessBackend::shutdown(int) {
    return writeOutputs();
}

bool HeadlessBackend::writeOutputs() {
    if (finished_) return outputsWritten_;
    finished_ = true;
    auto failed = [this](const char* what, const std::string& path, const std::string& why) {
        std::fprintf(stderr, "quillon: cannot write the %s %s: %s\n", what,
                     printable(path).c_str(), why.c_str());
        outputsWritten_ = false;
    };
    std::string dump = dumpScreen();
    if (!options_.dumpPath.empty()) {
        std::string why = writeWholeFile(options_.dumpPath, dump);
        if (!why.empty()) failed("dump", options_.dumpPath, why);
    } else if (!options_.inProcess) {
        std::fwrite(dump.data(), 1, dump.size(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            failed("dump", "to standard output", std::strerror(errno));
    }
    if (!options_.screenshotPath.empty()) {
        std::string why;
        try {
            why = writeWholeFile(options_.screenshotPath, screenshotPng(currentFrame()));
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!why.empty()) failed("screenshot", options_.screenshotPath, why);
    }
    return outputsWritten_;
}

}  // namespace platform
