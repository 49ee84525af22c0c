// Start-up: brings the screen, mouse, today's date, the first task and the settings into being,
// then runs the list loop until the program ends.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/cmdline.h"
#include "app/menus.h"
#include "core/history.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/dateentry.h"
#include "diagram/diagram.h"
#include "dialog/dialog.h"
#include "dialog/editfld.h"
#include "dialog/menu.h"
#include "dialog/message.h"
#include "files/filename.h"
#include "files/settingsfiles.h"
#include "files/taskcommands.h"
#include "filter/filtered.h"
#include "help/viewer.h"
#include "platform/platform.h"
#include "print/print.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/outlinecmds.h"
#include "view/redraw.h"
#include "vocabulary/contexts.h"

namespace app {

namespace {

void (*forcedEndHook)(int) = nullptr;
bool coloursRead = false;

// The colours of the colour file, once a run: a new list keeps the colours of the session.
void readColourFile() {
    if (coloursRead) return;
    coloursRead = true;
    files::loadColours();
}

void readToday() {
    platform::LocalTime now = platform::localTime();
    dates::setToday(Date{uint16_t(now.month + 1), uint16_t(now.day), uint16_t(now.year)});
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

// The screen as start-up leaves it, without the list: blank, title line, status line and its
// indicators, headings.
void drawStartScreenAgain() {
    const int last = screen::lastRow;
    screen::scrollArea(0, 0, 0, last, screen::screenWidth - 1, settings.colours.normal, 6);
    screen::scrollArea(0, last, 0, last, screen::screenWidth - 1, settings.colours.editLine, 6);
    menus::drawTitleLine();
    screen::showInsertState(runState.insertOn);
    screen::showAutoMode(settings.autoCalc);
    view::requestHeadings();
}

void drawStartScreen() {
    const int last = screen::lastRow;
    screen::scrollArea(0, 0, 0, last, screen::screenWidth - 1, settings.colours.normal, 6);
    screen::scrollArea(0, last, 0, last, screen::screenWidth - 1, settings.colours.editLine, 6);
    menus::drawTitleLine();
    screen::mousePointer(1);
    screen::mouseMoveTo(0, 0);
    runState.insertOn = true;
    screen::showInsertState(true);
    screen::showAutoMode(settings.autoCalc);
    view::requestHeadings();
}

// The screen took a new size (a terminal window resized): everything is drawn again at that
// size, from the task on the first list row, unless the cursor's row is gone: then the list
// starts as much lower as it takes to keep the cursor's task on the last list row.
void redrawForNewSize() {
    const int top = listView.firstListRow;
    const int lastListRow = screen::lastRow - 1;
    int first = listView.rowTask[top];
    int cursorRow = listView.cursorRow;
    if (cursorRow > lastListRow) {
        first = listView.rowTask[std::min(top + cursorRow - lastListRow, maxScreenRows - 1)];
        cursorRow = lastListRow;
    }
    if (first <= 0) first = taskList.current;
    view::setCursorRow(std::clamp(cursorRow, top, lastListRow));
    drawStartScreenAgain();
    view::requestListFrom(first);
    // A new size may come while a dialog waits for a key: the screen is drawn at once.
    view::presentRedraws();
}

}  // namespace

void installHooks() {
    screen::setResizeHook(redrawForNewSize);
    dialog::installMessageHooks();
    dialog::setDateEntry(dates::editDate);
    dialog::setKeyMap(menus::commandForKey);
    dialog::setDispatchHook(dispatch);
    view::MenuHooks hooks;
    hooks.runMenuBar = menus::runMenuBar;
    hooks.runMenuBarByMouse = menus::runMenuBarByMouse;
    hooks.drawTitleLine = menus::drawTitleLine;
    hooks.setMarkItemsEnabled = menus::setMarkItemsEnabled;
    hooks.setLevelsItem = menus::setLevelsItem;
    view::setMenuHooks(hooks);
    view::ListHooks list;
    list.layoutDiagram = [] { diagram::layoutDiagram(); };
    list.redrawDiagram = diagram::redrawDiagram;
    list.redrawDiagramBars = diagram::redrawBars;
    list.drawDiagramRow = diagram::drawListRow;
    list.drawDiagramScale = [] { diagram::drawTimeScale(); };
    view::setListHooks(list);
    help::setHelpViewer(help::viewContextHelp);
    filter::setFilteredItemsHook(menus::setFilterItemsEnabled);
    diagram::DiagramMenuHooks diagramMenu;
    diagramMenu.setDiagramItem = menus::setDiagramItem;
    diagram::setMenuHooks(diagramMenu);
    // The file brings its own layouts: only the screen's mode follows its diagram flag.
    files::TaskFileHooks fileHooks{};
    fileHooks.diagramShown = diagram::screenForFile;
    fileHooks.filteredChanged = menus::setFilterItemsEnabled;
    fileHooks.levelChanged = menus::setLevelsItem;
    files::setTaskFileHooks(fileHooks);
    menus::setPrintAllHook(print::printAll);
}

// Everything of the start-up but the help contexts, which stay on the stack for the whole run.
void startAgain() {
    core::adoptList(nullptr, nullptr, 0);
    screen::videoStartUp();
    readToday();
    screen::mouseInit(screen::screenInfo);
    view::initColumnLayout();
    view::resetRows(0);
    createFirstTask();
    core::startHistory();
    readColourFile();
    drawStartScreen();
    view::resetRows(1);
    screen::showStatus("\"Quillon\" 1.0");
    // A recovered list may be offered next, over the start screen.
    view::presentRedraws();
}

void startUp() {
    startAgain();
    help::pushHelp(help::HELP_START);
    help::pushHelp(help::HELP_START_SECOND);
    help::pushHelp(help::HELP_START_THIRD);
}

void setForcedEndHook(void (*hook)(int signal)) {
    forcedEndHook = hook;
}

int run(const std::string& taskFile) {
    try {
        installHooks();
        setHelpDataDirectory();
        startUp();
        files::startWithTaskFile(taskFile.empty() ? nullptr : taskFile.c_str());
        Command code = CMD_START;
        while ((code = listLoop(code)) != 0) {
        }
        // A clean exit: whatever the list held is saved or given up.
        files::dropKeptRecovery();
    } catch (const platform::EndRequested& end) {
        // Asked to end from outside: the hook keeps what must not be lost, then the program
        // ends as a shell reports a process ended by that signal.
        if (forcedEndHook) forcedEndHook(end.signal);
        platform::terminate(128 + end.signal);
    }
    return 0;
}

void resetStartUp() {
    forcedEndHook = nullptr;
    coloursRead = false;
}

}  // namespace app
