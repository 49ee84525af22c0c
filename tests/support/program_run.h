// Runs one command of the program in this process on a key script, from the program's first
// state, and reads back the screen: for the screen tests of the modules' commands.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "support/dialog_left_open.h"
#include "support/outline.h"
#include "support/screen_harness.h"
#include "view/listview.h"
#include "view/redraw.h"
#include "vocabulary/commands.h"

struct CommandRun {
    bool finished = false;  // false: the script ran out while the command waited for input
    Command result = 0;
    ScreenDump screen;
};

// The program as start-up leaves it, with the script as its input; displayRows are the rows the
// pretend display shows at once (0 for any).
inline void startProgram(const std::string& script,
                         platform::Adapter adapter = platform::Adapter::vga, int displayRows = 0) {
    if (taskList.count > 0) core::releaseAll();
    settings = Settings{};
    startHeadless(script, adapter, displayRows);
    app::installHooks();
    app::startUp();
    // A click off the screen: no click of an earlier run pairs with one of this run into a
    // double click.
    screen::doubleClick(MouseState{-1, -1, 0});
}

// Replaces the start-up task with an outline (masters follow from the levels), puts the cursor
// on task `current` and draws the list again.
inline void showOutline(const std::vector<outline::Row>& rows, int current = 1) {
    outline::build(rows);
    taskList.current = int16_t(current);
    view::redrawFrom(1);
}

// Plays the rest of the script into the list loop; the screen once it is used up.
inline ScreenDump runListLoop() {
    runUntilIdle([] { app::listLoop(CMD_START); });
    return currentScreen();
}

// The same for a script that ends while a message or dialog is open, to read it.
inline ScreenDump runListLoopOpen() {
    [[maybe_unused]] LeftOpen leftOpen;
    return runListLoop();
}

// Runs f (which gives a Command) until it returns or the script is used up; what the command
// asked to be drawn again is drawn after it, as the list loop does.
template <class F>
CommandRun runCommand(F&& f) {
    CommandRun run;
    run.finished = runUntilIdle([&] {
        run.result = f();
        view::presentRedraws();
    });
    run.screen = currentScreen();
    return run;
}

// The same for a run that the test leaves with a dialog open, to read it.
template <class F>
CommandRun runCommandOpen(F&& f) {
    [[maybe_unused]] LeftOpen leftOpen;
    return runCommand(f);
}
