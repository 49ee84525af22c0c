// The headless back end: plays a key script on a virtual clock and writes the screen as a dump
// (and a PNG screenshot) when the script is used up or the program ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/script.h"
#include "platform/system.h"

namespace platform {

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend(const StartOptions& options, std::vector<ScriptStep> steps);

    void present(const Frame& frame) override;
    bool wait(int64_t timeoutMicros, InputEvent& event) override;
    int64_t nowMicros() override { return clock_; }
    void sleep(int64_t micros) override;
    void bell() override { ++bells_; }
    int displayRows() override {
        return options_.displayHeight > 0 ? options_.displayHeight : options_.displayRows;
    }
    bool displaySize(int& columns, int& rows) override {
        if (options_.displayColumns <= 0 || options_.displayHeight <= 0) return false;
        columns = options_.displayColumns;
        rows = options_.displayHeight;
        return true;
    }
    bool shutdown(int status) override;

    // The pretend display takes another size, as a terminal window resized (benchmarks, tests);
    // the program sees it at its next wait.
    void resizeDisplay(int columns, int rows) {
        options_.displayColumns = columns;
        options_.displayHeight = rows;
    }

    int bells() const { return bells_; }
    int frames() const { return frames_; }
    bool scriptUsedUp() const { return next_ >= steps_.size(); }

  private:
    // Lets up to `micros` of the waiting step pass; returns the time left over.
    int64_t passTime(int64_t micros);
    // False when the dump or the screenshot could not be written (the reason is on stderr).
    bool writeOutputs();

    StartOptions options_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    int64_t clock_ = 0;
    int bells_ = 0;
    int frames_ = 0;
    bool finished_ = false;
    bool outputsWritten_ = true;
};

// The frame as a PNG image: text cells drawn with the PC fonts, or the graphics pixels. Throws
// std::runtime_error when it cannot be made.
std::string screenshotPng(const Frame& frame);

// Writes the frame's PNG to `path`, whole or not at all; throws std::runtime_error naming the
// file when it cannot.
void writeScreenshot(const std::string& path, const Frame& frame);

// Writes `bytes` as the file at `path`, whole or not at all: through a temporary file in the same
// directory renamed over it (a device or a pipe is written directly). Returns an empty text, or
// why it failed.
std::string writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace platform
