// Start-up: brings the screen, mouse, today's date, the first task and the settings into being,
// then runs the list loop until the program ends.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/cmdline.h"
#include "app/menus.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "files/filename.h"
#include "help/help.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/layout.h"
#include "view/listview.h"

namespace app {

namespace {

void (*forcedEndHook)(int) = nullptr;

void readToday() {
    platform::LocalTime now = platform::localTime();
    settings.today.month = uint16_t(now.month + 1);
    settings.today.day = uint16_t(now.day);
    settings.today.year = uint16_t(now.year);
}

void createFirstTask() {
    if (!core::appendTask()) {
        dialog::msgBox("Not enough memory.  Program terminated");
        platform::terminate(1);
    }
    core::initTask(taskList.tail);
    taskList.current = 1;
}

// An installed program finds its help files in share/quillon beside its bin directory.
void setHelpDataDirectory() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    std::string exe(self, size_t(n));
    files::setDataDirectory(exe.substr(0, exe.rfind('/')) + "/../share/quillon");
}

void drawStartScreen() {
    const int last = screen::lastRow;
    screen::scrollArea(0, 0, 0, last, screen::screenWidth - 1, settings.colours.normal, 6);
    screen::scrollArea(0, last, 0, last, screen::screenWidth - 1, settings.colours.editLine, 6);
    menus::drawTitleLine();
    screen::mousePointer(1);
    screen::mouseMoveTo(0, 0);
    screen::showInsertState(true);
    screen::showAutoMode();
    view::drawHeadings();
}

}  // namespace

// Everything of the start-up but the help contexts, which stay on the stack for the whole run.
void startAgain() {
    taskList.head = taskList.tail = nullptr;
    taskList.count = 0;
    screen::videoStartUp();
    readToday();
    screen::mouseInit(screen::screenInfo);
    view::initColumnLayout();
    for (int16_t& row : settings.rowTask)
        row = 0;
    createFirstTask();
    drawStartScreen();
    settings.cursorRow = settings.firstListRow;
    settings.rowTask[settings.firstListRow] = 1;
    screen::showStatus("\"Quillon\" 1.0");
}

void startUp() {
    startAgain();
    help::pushHelp(1);
    help::pushHelp(14);
    help::pushHelp(15);
}

void setForcedEndHook(void (*hook)(int signal)) {
    forcedEndHook = hook;
}

int run(const std::string& taskFile) {
    try {
        dialog::installMessageHooks();
        setHelpDataDirectory();
        startUp();
        if (!taskFile.empty()) retrieveNamedFile(taskFile);
        Command code = CMD_START;
        while ((code = listLoop(code)) != 0) {
        }
    } catch (const platform::EndRequested& end) {
        // Asked to end from outside: the hook keeps what must not be lost, then the program
        // ends as a shell reports a process ended by that signal.
        if (forcedEndHook) forcedEndHook(end.signal);
        platform::terminate(128 + end.signal);
    }
    return 0;
}

}  // namespace app
