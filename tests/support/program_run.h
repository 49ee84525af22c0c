// Runs one command of the program in this process on a key script, from the program's first
// state, and reads back the screen: for the screen tests of the modules' commands.
#pragma once

#include <string>

#include "app/app.h"
#include "core/commands.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"

struct CommandRun {
    bool finished = false;  // false: the script ran out while the command waited for input
    Command result = 0;
    ScreenDump screen;
};

// The program as start-up leaves it, with the script as its input.
inline void startProgram(const std::string& script) {
    if (taskList.count > 0) core::releaseAll();
    settings = Settings{};
    startHeadless(script);
    app::installHooks();
    app::startUp();
    screen::doubleClick(MouseState{-1, -1, 0});
}

// Runs f (which gives a Command) until it returns or the script is used up.
template <class F>
CommandRun runCommand(F&& f) {
    CommandRun run;
    run.finished = runUntilIdle([&] { run.result = f(); });
    run.screen = currentScreen();
    return run;
}

// The same for a run that the test leaves with a dialog open, to read it.
template <class F>
CommandRun runCommandOpen(F&& f) {
    [[maybe_unused]] LeftOpen leftOpen;
    return runCommand(f);
}
