// The list loop and the dispatcher: every command code goes to the one function that carries it
// out, found in one table.
#include <optional>
#include <string>

#include "app/app.h"
#include "app/menus.h"
#include "core/history.h"
#include "core/listviewstate.h"
#include "core/outline.h"
#include "core/settings.h"
#include "core/task.h"
#include "diagram/diagram.h"
#include "dialog/message.h"
#include "files/taskcommands.h"
#include "filter/archive.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "help/viewer.h"
#include "options/options.h"
#include "platform/platform.h"
#include "print/print.h"
#include "print/printdialog.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "sort/sort.h"
#include "view/calendarview.h"
#include "view/detail.h"
#include "view/listview.h"
#include "view/outlinecmds.h"
#include "view/rearrange.h"
#include "view/redraw.h"
#include "vocabulary/contexts.h"

namespace app {

namespace {

using CommandFunction = Command (*)(Command code);

// Questions end with the layout byte that centres them in the prompt.
constexpr const char* quitQuestion = "Quit without saving?\xa0";
constexpr const char* clearQuestion = "Clear without saving?\xa0";
constexpr const char* loseQuestion = "Lose current changes?\xa0";

// Leaves graphics mode when the diagram is on screen, before the screen is given up; the list
// that follows is drawn in text mode, without the diagram.
void leaveDiagram() {
    if (screen::graphicsText) screen::setGraphicsMode(3);
    runState.diagramShown = false;
}

Command exitCommand(Command) {
    if (runState.modified && dialog::askYesNo(quitQuestion) != ANSWER_YES) return CMD_DONE;
    // What the list held is saved or given up: nothing is left to recover.
    files::dropKeptRecovery();
    leaveDiagram();
    // The screen is left in the colours it had before the program started.
    settings.colours.normal = screen::restoreVideoState();
    screen::setCursor(3, 2);
    screen::scrollArea(0, 0, 0, screen::lastRow, screen::screenWidth - 1, settings.colours.normal,
                       6);
    screen::mousePointer(2);
    screen::quitNow();
}

Command newListCommand(Command) {
    if (runState.modified && dialog::askYesNo(clearQuestion) != ANSWER_YES) return CMD_DONE;
    files::dropKeptRecovery();
    leaveDiagram();
    core::releaseAll();
    // Tasks still filtered out belong to the list being cleared: they are not carried into the
    // new list, where a save would keep them unseen.
    filter::clearFiltered();
    menus::setFilterItemsEnabled(false);
    runState.modified = false;
    startAgain();
    return CMD_DONE;
}

Command saveCommand(Command) {
    return files::saveTaskFile();
}

Command saveAsCommand(Command) {
    return files::saveTaskFileAs();
}

Command getFileCommand(Command) {
    const bool ask = runState.modified && settings.verifyFileActions;
    if (ask && dialog::askYesNo(loseQuestion) != ANSWER_YES) return CMD_DONE;
    return files::retrieveTaskFile();
}

// A pull-down returns the chosen item's code, which is carried out in turn.
Command pullDownCommand(Command code) {
    Command chosen = menus::runPullDown(code);
    menus::drawTitleLine();
    return dispatch(chosen);
}

Command menuBarCommand(Command) {
    Command chosen = menus::runMenuBar();
    menus::drawTitleLine();
    return dispatch(chosen);
}

// Mouse codes belong to the list, which acts on them in the next cycle; they keep their flag
// bit, which is part of the code.
Command listCodeCommand(Command code) {
    return code;
}

Command toggleLevelsCommand(Command) {
    const int oldLevel = settings.displayLevel;
    menus::toggleLevels();
    options::applyDisplayLevel(oldLevel);
    return CMD_DONE;
}

Command helpCommand(Command) {
    help::showContextHelp();
    return CMD_DONE;
}

Command helpIndexCommand(Command) {
    const int topic = help::helpIndex();
    if (topic > 0) help::showHelp(topic);
    return CMD_DONE;
}

// The screen after an undo or a redo: everything the step may have changed is drawn again, with
// the cursor on the first task it touched.
void showHistoryMove(const core::HistoryMove& move) {
    if (move.moved) {
        if (move.firstTask > 0) taskList.current = int16_t(move.firstTask);
        menus::setFilterItemsEnabled(filter::filteredCount() > 0);
        menus::setMarkItemsEnabled(core::anyMarked());
        menus::setLevelsItem();
        view::requestTitleLine();
        view::requestHeadings();
        // The list keeps its first row where it can, so that the rows the user saw stay put.
        const int top = listView.rowTask[listView.firstListRow];
        if (top > 0 && top <= taskList.count && top <= taskList.current) {
            view::requestListFrom(top);
            const int row = view::rowOf(taskList.current);
            if (row >= 0) {
                view::setCursorRow(row);
            } else {
                view::requestShowFrom(taskList.current);
            }
        } else {
            view::requestShowFrom(taskList.current);
        }
        // The diagram is drawn over the rows it stands beside, so the list goes first.
        if (runState.diagramShown) {
            view::presentRedraws();
            diagram::redrawDiagram();
        }
    }
    screen::showStatus(move.text.c_str());
}

Command undoCommand(Command) {
    showHistoryMove(core::undoStep());
    return CMD_DONE;
}

Command redoCommand(Command) {
    showHistoryMove(core::redoStep());
    return CMD_DONE;
}

// The commands that change the plan, each one step of the history, with what the status line
// calls it when it is undone or redone. A counted step names its tasks ("delete of 3 tasks").
struct StepName {
    const char* what;
    bool counted;
};

// clang-format off
//  code                 what                      counted
const CommandBinding<StepName> stepNames[] = {
    {CMD_INSERT_ABOVE,   {"insert",               true}},
    {CMD_INSERT_UNDER,   {"insert",               true}},
    {CMD_ADD_SUB,        {"add",                  true}},
    {CMD_MARK,           {"mark",                 true}},
    {CMD_UNMARK_ALL,     {"unmark",               true}},
    {CMD_DELETE,         {"delete",               true}},
    {CMD_MAKE_SUB,       {"make subordinate",     true}},
    {CMD_PROMOTE,        {"promote",              true}},
    {CMD_COPY_MARKED,    {"copy marked",          true}},
    {CMD_MOVE_MARKED,    {"move marked",          true}},
    {CMD_CALCULATE,      {"calculate",            true}},
    {CMD_MARK_SUBS_DONE, {"mark done",            true}},
    {CMD_ZOOM,           {"edit",                 true}},
    {CMD_CALENDAR,       {"edit",                 true}},
    {CMD_SORT,           {"sort",                 true}},
    {CMD_SORT_ORDER,     {"sort",                 true}},
    {CMD_FILTER,         {"filter",               true}},
    {CMD_FILTER_OFF,     {"filter off",           true}},
    {CMD_FILTER_MARKED,  {"filter marked",        true}},
    {CMD_DELETE_FILTERED, {"delete filtered",     true}},
    {CMD_RETRIEVE_ARCHIVE, {"retrieve archived",  true}},
    {CMD_REARRANGE,      {"rearrange fields",     false}},
    {CMD_RENAME,         {"rename",               false}},
    {CMD_GENERAL_OPTIONS, {"general options",     false}},
    {CMD_TOGGLE_LEVELS,  {"level",                false}},
    {0,                  {nullptr,                false}},
};
// clang-format on

// clang-format off
//  code                 function
const CommandBinding<CommandFunction> commandTable[] = {
    {CMD_EXIT,           exitCommand},
    {CMD_NEW_LIST,       newListCommand},
    {CMD_SAVE,           saveCommand},
    {CMD_SAVE_AS,        saveAsCommand},
    {CMD_GET_FILE,       getFileCommand},
    {CMD_MENU_BAR,       menuBarCommand},
    {CMD_MENU_FILE,      pullDownCommand},
    {CMD_MENU_VIEW,      pullDownCommand},
    {CMD_MENU_TASKS,     pullDownCommand},
    {CMD_MENU_PRINT,     pullDownCommand},
    {CMD_MENU_SORT,      pullDownCommand},
    {CMD_MENU_OPTIONS,   pullDownCommand},
    {CMD_MENU_HELP,      pullDownCommand},
    {CMD_TOGGLE_LEVELS,  toggleLevelsCommand},
    {CMD_PRINT_ALL,      print::printAllCommand},
    {CMD_PRINT_LEVELS,   print::printLevelsCommand},
    {CMD_PRINT_MARKED,   print::printMarkedCommand},
    {CMD_PAGE_OPTIONS,   print::setPageOptions},
    {CMD_INSTALL_PRINTER, print::installPrinter},
    {CMD_COLOURS,        options::setColours},
    {CMD_GENERAL_OPTIONS, options::setGeneralOptions},
    {CMD_ZOOM,           view::zoomCommand},
    {CMD_CALENDAR,       view::calendarCommand},
    {CMD_INSERT_ABOVE,   view::insertAbove},
    {CMD_INSERT_UNDER,   view::insertUnder},
    {CMD_ADD_SUB,        view::addSubtask},
    {CMD_MARK,           view::markCommand},
    {CMD_UNMARK_ALL,     view::unmarkAll},
    {CMD_DELETE,         view::deleteCommand},
    {CMD_MAKE_SUB,       view::makeSubordinateCommand},
    {CMD_PROMOTE,        view::promote},
    {CMD_COPY_MARKED,    view::copyMarked},
    {CMD_MOVE_MARKED,    view::moveMarked},
    {CMD_CALCULATE,      view::calculateAll},
    {CMD_MARK_SUBS_DONE, view::toggleDoneWithSubtasks},
    {CMD_HELP,           helpCommand},
    {CMD_HELP_INDEX,     helpIndexCommand},
    {CMD_DIAGRAM,        diagram::diagramCommand},
    {CMD_REARRANGE,      view::rearrangeFields},
    {CMD_RENAME,         view::renameField},
    {CMD_SORT,           sort::sortCommand},
    {CMD_SORT_ORDER,     sort::setSortOrder},
    {CMD_FILTER,         filter::filterCommand},
    {CMD_FILTER_OFF,     filter::filterOffCommand},
    {CMD_FILTER_MARKED,  filter::filterMarkedCommand},
    {CMD_FIND,           filter::findCommand},
    {CMD_DELETE_FILTERED, filter::deleteFilteredCommand},
    {CMD_FILTER_LOGIC,   filter::editFilterCriteria},
    {CMD_SAVE_LOGIC,     filter::saveLogic},
    {CMD_LOAD_LOGIC,     filter::retrieveLogic},
    {CMD_ARCHIVE,        filter::archiveFiltered},
    {CMD_RETRIEVE_ARCHIVE, filter::retrieveArchive},
    {CMD_UNDO,           undoCommand},
    {CMD_REDO,           redoCommand},
    {CMD_MOUSE_CLICK,    listCodeCommand},
    {CMD_MOUSE_DOWN,     listCodeCommand},
    {CMD_MOUSE_DOUBLE,   listCodeCommand},
    {0,                  nullptr},
};
// clang-format on

bool opensPullDown(Command code) {
    for (const menus::PullDown* p = menus::pullDowns(); p->menu; ++p) {
        if (p->code == code) return true;
    }
    return false;
}

}  // namespace

Command dispatch(Command code) {
    const CommandFunction run = lookUpCommand(commandTable, code);
    // Codes nobody handles act as "stay", less the flag that menus add.
    if (run == nullptr) return withoutEnd(code);
    const StepName name = lookUpCommand(stepNames, code);
    std::optional<core::Step> step;
    if (name.what) step.emplace(name.what, name.counted);
    const Command next = run(code);
    step.reset();
    // What the command asked to be drawn again is drawn once, now that it is done.
    view::presentRedraws();
    // A command may go on with a pull-down, as the accepted filter criteria reopen the
    // Sort/Filter menu; the list would take the code for a key.
    return opensPullDown(next) ? dispatch(next) : next;
}

Command listLoop(Command code) {
    help::pushHelp(help::HELP_LIST);
    view::startListColumn();
    for (;;) {
        view::presentRedraws();
        code = view::editFields(code);
        code = view::navigate(code);
        if (code != CMD_MOUSE_DOWN) view::endDrag();
        code = dispatch(code);
        if (code == 0) {
            help::popHelp(help::HELP_LIST);
            return 0;
        }
    }
}

}  // namespace app
