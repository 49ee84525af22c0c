// The program started in this process, headless, in a fresh working directory of its own, for
// the tests of the task file commands and the file-name dialog.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "files/taskcommands.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_harness.h"
#include "view/listview.h"

class FileCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillon-files-XXXXXX";
        root_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        files::fileOps() = files::systemFileOps();
        files::setBufferSize(0);
        std::filesystem::current_path(old_);
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(root_);
    }

    // Starts the program on a script, with one task described "Plan" as the list.
    void start(const std::string& script) {
        runState = RunState{};
        startProgram(script);
        files::setCurrentFileName("JOBS.QLN");
        core::setDescription(taskList.head, "Plan");
        view::redrawFrom(1);
    }

    // Runs f until it returns or the script runs out; the screen as it is then.
    template <class F>
    ScreenDump run(F&& f) {
        [[maybe_unused]] LeftOpen leftOpen;
        runUntilIdle(f);
        return currentScreen();
    }

    static std::string read(const std::string& path) { return readFile(path); }
    static void write(const std::string& path, const std::string& bytes) { writeFile(path, bytes); }
    // The names in the working directory, hidden ones included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool holds(const ScreenDump& screen, const std::string& text) {
        return screen.text().find(text) != std::string::npos;
    }
    static std::string statusLine(const ScreenDump& screen) {
        return screen.row(screen.rowCount() - 1);
    }

    std::filesystem::path root_, old_;
};
