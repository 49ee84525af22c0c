// The outline commands of the list: the outline operations of the task model, with the questions
// asked about the tasks they touch, shown highlighted, and the rows redrawn as the list changed.
#include "core/listviewstate.h"
#include "view/outlinecmds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/outline.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/dialog.h"
#include "dialog/editfld.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/listparts.h"
#include "view/listview.h"

namespace view {

namespace {

// Questions and messages end with the layout byte that centres them.
constexpr const char* noRoomText = "No room to insert task.\xa0";
constexpr const char* subtasksProceedQuestion = "This task has subtasks, proceed?\xa0";
constexpr const char* deleteItemQuestion = "Delete this item?\xa0";
constexpr const char* deleteSubtasksQuestion = "Delete subtasks (Y)? (or N to promote them)\xa0";
constexpr const char* subtaskElsewhereQuestion = "Subtask on another screen?\xa0";
constexpr const char* subtaskQuestion = "This task is subordinate?\xa0";
constexpr const char* masterElsewhereQuestion = "Master on another screen?\xa0";
constexpr const char* masterQuestion = "This task is Master?\xa0";
constexpr const char* markDoneQuestion = "Mark all sub-tasks as done?\xa0";
constexpr const char* copyNothingText =
    "Please mark task to be copied, move cursor to the destination, then reenter the move "
    "command.\xa0";
constexpr const char* moveNothingText =
    "Please mark task to be moved, move cursor to the destination, then reenter the move "
    "command.\xa0";

// Geometry of the list.

int listTop() {
    return viewState.firstListRow;
}
int listBottom() {
    return screen::lastRow - 1;
}
bool shownAtLevel(const Task* task) {
    return task->level <= settings.displayLevel;
}

// A task with its number.
struct Known {
    Task* task = nullptr;
    int number = 0;
};

// The task the list was last drawn from by these commands, while the list keeps its shape: the
// loops over the marks bring one task after another onto the screen, and finding a task by its
// number is a walk through the list.
Known screenAnchor;

Task* taskNumbered(int n) {
    if (screenAnchor.task != nullptr && screenAnchor.number == n) return screenAnchor.task;
    return core::taskAt(n);
}

void redrawFromTask(Task* task, int n) {
    redrawFrom(task, n);
    screenAnchor = viewState.rowTask[listTop()] == n ? Known{task, n} : Known{};
}

// The number of a task, 0 when it is not in the list. The walk goes from both ends at once: the
// tasks these commands look up are mostly near one end or the other.
int numberOf(const Task* task) {
    const Task* forward = taskList.head;
    const Task* backward = taskList.tail;
    for (int n = 1, m = taskList.count; forward != nullptr && n <= m;
         ++n, --m, forward = forward->next, backward = backward->prev) {
        if (forward == task) return n;
        if (backward == task) return m;
    }
    return 0;
}

int firstShownNumber() {
    const int first = viewState.rowTask[listTop()];
    return first != 0 ? first : 1;
}

// Walks the rows of the list with the task each shows, by the numbers of the row table (the
// numbers the tasks had when they were drawn); stops when visit returns true. Returns that row,
// or -1.
template <class Visit>
int walkShownRows(Visit visit) {
    Task* shown = nullptr;
    int n = 0;
    for (int row = listTop(); row <= listBottom(); ++row) {
        const int wanted = viewState.rowTask[row];
        if (wanted <= 0 || wanted > taskList.count) continue;
        if (shown == nullptr || wanted < n) {
            n = wanted;
            shown = taskNumbered(n);
        }
        for (; shown != nullptr && n < wanted; ++n)
            shown = shown->next;
        if (shown != nullptr && visit(row, shown)) return row;
    }
    return -1;
}

// The row that shows a task, -1 when none does.
int rowShowing(const Task* task) {
    if (task == nullptr) return -1;
    return walkShownRows([task](int, Task* shown) { return shown == task; });
}

void redrawTask(Task* task) {
    const int row = rowShowing(task);
    if (row >= 0) drawRow(row, task);
}

// Every row on the screen again, for a change that left the tasks in their places.
void redrawShownRows() {
    walkShownRows([](int row, Task* shown) {
        drawRow(row, shown);
        return false;
    });
}

// The list again from a task in it, or from the first task when that one is gone.
void redrawFromTask(Task* task) {
    const int n = task != nullptr ? numberOf(task) : 0;
    if (n > 0) {
        redrawFrom(task, n);
    } else {
        redrawFrom(1);
    }
}

// The list again from the task on its first row, with the cursor on the given task.
void redrawKeepingCursorOn(Task* first, Task* cursorTask) {
    if (cursorTask != nullptr) taskList.current = int16_t(numberOf(cursorTask));
    redrawFromTask(first);
}

Task* firstShownTask() {
    return taskNumbered(firstShownNumber());
}

void followMarks() {
    parts::setMarkItemsEnabled(core::anyMarked());
}

void noRoom() {
    if (taskList.count >= maxTasks) {
        dialog::msgBox(listFullText);
    } else {
        dialog::msgBox(noRoomText);
    }
}

// A task asked about: its row in the inverse colour, its description on the edit line.
void highlight(int row) {
    if (row >= 0)
        screen::setAttrs(row, 0, screen::screenWidth, screen::reverseAttr(settings.colours.normal));
}

void showAboutTask(const Task* task) {
    std::string text = "This Task is: ";
    text += task->description != nullptr ? task->description : "";
    screen::putField(text.c_str(), screen::screenWidth, dialog::editLineRow, 0,
                     settings.colours.normal);
}

void clearAboutTask() {
    screen::putField("", screen::screenWidth, dialog::editLineRow, 0, settings.colours.normal);
}

void redrawTaskRow(Task* task) {
    if (runState.diagramShown) {
        redrawDiagram();
    } else {
        redrawTask(task);
    }
}

// The deepest level in a task's group.
int deepestInGroup(const Task* task) {
    int deepest = task->level;
    for (const Task* p = task->next; p != nullptr && p->level > task->level; p = p->next)
        deepest = std::max<int>(deepest, p->level);
    return deepest;
}

// The list's side of the outline operations.
class ListHost : public core::OutlineHost {
  public:
    explicit ListHost(Task* cursorTask) : cursorTask_(cursorTask) { screenAnchor = Known{}; }
    ~ListHost() override { screenAnchor = Known{}; }
    ListHost(const ListHost&) = delete;
    ListHost& operator=(const ListHost&) = delete;

    int confirmDelete(Task* task) override {
        asked_.number = numberOf(task);
        asked_.row = rowShowing(task);
        asked_.first = firstShownNumber();
        highlight(asked_.row);
        showAboutTask(task);
        const int answer = dialog::askYesNo(
            core::groupEnd(task) != task->next ? subtasksProceedQuestion : deleteItemQuestion);
        if (answer != core::ANSWER_YES) {
            if (asked_.row >= 0) drawRow(asked_.row, task);
            clearAboutTask();
        }
        return answer;
    }

    int deleteSubtasks(Task* task) override {
        const int answer = dialog::askYesNo(deleteSubtasksQuestion);
        if (answer == core::ANSWER_CANCEL) {
            if (asked_.row >= 0) drawRow(asked_.row, task);
            clearAboutTask();
        }
        return answer;
    }

    void deleted(const core::Deletion& deletion) override {
        screenAnchor = Known{};
        clearAboutTask();
        const bool full = deletion.hadSubtasks || deletion.following == nullptr ||
                          deletion.masterLostLast || !deletion.taskRemoved || asked_.row < 0;
        if (full) {
            redrawFrom(firstAfterRemoval(deletion.removed));
        } else {
            closeRow(asked_.row);
        }
        taskList.current = viewState.rowTask[viewState.cursorRow];
        if (taskList.current == 0) taskList.current = int16_t(std::max<int>(1, firstShownNumber()));
    }

    int confirmSubtask(Task* task) override {
        task_ = Known{task, numberOf(task)};
        taskSize_ = 1;
        for (const Task* p = task->next; p != nullptr && p->level > task->level; p = p->next)
            ++taskSize_;
        return confirm(task_, subtaskElsewhereQuestion, subtaskQuestion);
    }
    int confirmMaster(Task* master) override {
        // The master stays put while the loop over the marks moves tasks to it; its number is
        // kept rather than looked up again each time.
        if (master_.task != master) master_ = Known{master, numberOf(master)};
        return confirm(master_, masterElsewhereQuestion, masterQuestion);
    }

    void subordinated(Task* master, Task* task, bool moved) override {
        // The list changed its shape: the numbers of the rows may have moved.
        Task* first = firstTask_ != nullptr ? firstTask_ : firstShownTask();
        screenAnchor = Known{};
        if (moved && task_.task == task && task_.number < master_.number && master_.task == master)
            master_.number -= taskSize_;
        // Rows stay where they are only when the task did not move and no task of its group is
        // now hidden by the display level.
        if (!moved && master->next == task && task->level < settings.displayLevel &&
            deepestInGroup(task) <= settings.displayLevel) {
            const int row = rowShowing(master);
            if (row >= 0) {
                drawRow(row, master);
                redrawTask(task);
            } else {
                taskList.current = int16_t(numberOf(cursorTask_));
                redrawFromTask(master);
            }
            return;
        }
        taskList.current = int16_t(known(cursorTask_));
        redrawFromTask(first, known(first));
        firstTask_ = nullptr;
    }

    void refused() override { screen::beep(1000, 2); }
    void rowChanged(Task* task) override {
        // Rows change while the list keeps its shape, often many at once: the task on the first
        // row is looked up once.
        const int first = viewState.rowTask[listTop()];
        if (screenAnchor.task == nullptr && first > 0 && first <= taskList.count)
            screenAnchor = Known{core::taskAt(first), first};
        redrawTask(task);
    }

  private:
    // Where the list stood when a delete was asked about.
    struct Asked {
        int number = 0;
        int row = -1;
        int first = 1;
    };
    int known(Task* task) const {
        if (task == nullptr) return 1;
        return task == master_.task ? master_.number : numberOf(task);
    }

    int confirm(const Known& asked, const char* elsewhere, const char* question) {
        Task* task = asked.task;
        int row = rowShowing(task);
        if (row < 0) {
            const int answer = dialog::askYesNo(elsewhere);
            if (answer != core::ANSWER_YES) return answer;
            redrawFromTask(task, asked.number);
            row = rowShowing(task);
        }
        // The list may be redrawn from here on after the task moves.
        firstTask_ = firstShownTask();
        highlight(row);
        showAboutTask(task);
        const int answer = dialog::askYesNo(question);
        if (row >= 0) drawRow(row, task);
        clearAboutTask();
        return answer;
    }

    // The number of the task that now stands first on the screen: tasks before it keep their
    // numbers, the removed ones give their place to what followed them.
    int firstAfterRemoval(int removed) const {
        int first = asked_.first;
        if (first >= asked_.number + removed) {
            first -= removed;
        } else if (first > asked_.number) {
            first = asked_.number;
        }
        return std::clamp<int>(first, 1, std::max<int>(1, taskList.count));
    }

    // The removed task's row closes: the rows below move up one line, their numbers one down, and
    // the last row takes the next shown task if there is one.
    void closeRow(int row) {
        const int bottom = listBottom();
        screen::scrollArea(1, row, 0, bottom, screen::screenWidth - 1, settings.colours.normal, 6);
        int16_t* rows = viewState.rowTask;
        std::memmove(rows + row, rows + row + 1, size_t(bottom - row) * sizeof *rows);
        rows[bottom] = 0;
        for (int r = row; r < bottom; ++r) {
            if (rows[r] != 0) --rows[r];
        }
        if (viewState.cursorRow >= row && viewState.cursorRow > listTop()) --viewState.cursorRow;
        const int above = bottom > listTop() ? rows[bottom - 1] : 0;
        if (above != 0) {
            Task* task = core::taskAt(above);
            int n = above;
            do {
                task = task->next;
                ++n;
            } while (task != nullptr && !shownAtLevel(task));
            if (task != nullptr) {
                rows[bottom] = int16_t(n);
                drawRow(bottom, task);
            }
        }
        if (runState.diagramShown) redrawDiagram();
    }

    Task* cursorTask_;
    Task* firstTask_ = nullptr;
    Asked asked_;
    Known task_;
    int taskSize_ = 1;
    Known master_;
};

// The five check items of " Copy Options ", bound to the copy options.

const char descriptionHelp[] = "Copy description(s) from the  selected tasks.";
const char assignedHelp[] = "Copy Assigned to field(s) from the selected tasks.";
const char datesHelp[] = "Copy all dates from the selected tasks.";
const char timesHelp[] = "Copy Allow, Complete and Remaining times.";
const char prioritiesHelp[] = "Copy prioirities from selected tasks to the destination.";

// clang-format off
//  row col  prev next up down  kind       edit val var                                   on edit  help            label
DialogItem copyItems[] = {
    {10, 28, 5, 1, 5, 1, ITEM_MARK,    1, 1, &core::copyOptions.copyDescription, nullptr, descriptionHelp, "Description(s)"},
    {11, 28, 0, 2, 0, 2, ITEM_MARK,    1, 1, &core::copyOptions.copyAssigned,    nullptr, assignedHelp,    "Assignment(s)"},
    {12, 28, 1, 3, 1, 3, ITEM_MARK,    1, 1, &core::copyOptions.copyDates,       nullptr, datesHelp,       "Copy all dates"},
    {13, 28, 2, 4, 2, 4, ITEM_MARK,    1, 1, &core::copyOptions.copyTimes,       nullptr, timesHelp,       "Time(s)"},
    {14, 28, 3, 5, 3, 5, ITEM_MARK,    1, 1, &core::copyOptions.copyPriorities,  nullptr, prioritiesHelp,  "Priorities(s)"},
    {16, 0,  0, 0, 4, 0, ITEM_BUTTONS, 0, 0, nullptr,                            nullptr, nullptr,         ""},
};
// clang-format on

constexpr int copyTop = 7;

void copyOptionsOpened(const DialogSpec&) {
    screen::putText(copyTop + 2, 20, settings.colours.dialog,
                    "WARNING: Will overwrite the target task.");
    screen::beep(950, 2);
}

// The box spans rows 7 to 17 and columns 18 to 61.
const DialogSpec copyDialog = {copyTop, 18, 17, copyItems, copyOptionsOpened, " Copy Options "};

}  // namespace

Command insertAbove(Command) {
    // The new task takes the current task's number; the current task moves down.
    if (core::insertBefore(core::currentTask()) == 0) {
        noRoom();
        return CMD_DONE;
    }
    viewState.cursorRow = int16_t(showTask(taskList.current));
    return CMD_DONE;
}

Command insertUnder(Command) {
    if (core::insertAfter(core::currentTask()) == 0) {
        noRoom();
        return CMD_DONE;
    }
    ++taskList.current;
    viewState.cursorRow = int16_t(showTask(taskList.current));
    return CMD_DONE;
}

Command addSubtask(Command) {
    Task* master = core::currentTask();
    if (taskList.count >= maxTasks) {
        noRoom();
        return CMD_DONE;
    }
    Task* added = core::addSubtask(master);
    if (added == nullptr) return CMD_DONE;
    ++taskList.current;
    viewState.cursorRow = int16_t(showTask(taskList.current));
    if (added->level > settings.displayLevel) {
        settings.displayLevel = added->level;
        setLevelsItem();
        redrawFrom(firstShownNumber());
    } else {
        redrawTask(master);
    }
    return CMD_DONE;
}

Command markCommand(Command) {
    toggleMark(taskList.current);
    return CMD_DONE;
}

void toggleMark(int n) {
    if (n < 1 || n > taskList.count) {
        screen::showStatus("Task not found.");
        return;
    }
    core::toggleMark(core::taskAt(n));
    // Unmarking inside a marked run unmarked the rest of the run below it as well.
    redrawShownRows();
    followMarks();
}

Command unmarkAll(Command) {
    core::unmarkAll();
    redrawShownRows();
    parts::setMarkItemsEnabled(false);
    return CMD_DONE;
}

Command deleteCommand(Command) {
    ListHost host(nullptr);
    core::deleteMarkedOr(core::currentTask(), host);
    followMarks();
    return CMD_DONE;
}

Command makeSubordinateCommand(Command) {
    Task* current = core::currentTask();
    ListHost host(current);
    core::makeMarkedSubordinate(current, host);
    followMarks();
    return CMD_DONE;
}

Command promote(Command) {
    Task* task = core::currentTask();
    Task* first = firstShownTask();
    const bool hadGroup = core::groupEnd(task) != task->next;
    core::Promotion promotion = core::promote(task);
    if (!promotion.changed) return CMD_DONE;
    // Tasks of the group may come into view at their new level.
    if (promotion.moved || hadGroup) {
        redrawKeepingCursorOn(first, task);
    } else {
        redrawTask(task);
        redrawTask(promotion.oldMaster);
    }
    return CMD_DONE;
}

Command copyMarked(Command) {
    if (!core::anyMarked()) {
        dialog::msgBox(copyNothingText);
        return CMD_DONE;
    }
    const core::CopyOptions before = core::copyOptions;
    if (dialog::runDialog(copyDialog) == CMD_DONE) {
        core::copyOptions = before;
        return CMD_DONE;
    }
    const int first = taskList.current;
    const int copied = core::copyMarked(core::currentTask(), core::copyOptions);
    const int last = first + copied - 1;
    // The marks are gone from every source, so the rows are drawn again in any case.
    bool targetShown = false;
    for (int row = listTop(); row <= listBottom(); ++row) {
        const int n = viewState.rowTask[row];
        if (n >= first && n <= last) targetShown = true;
    }
    if (targetShown) {
        redrawFrom(firstShownNumber());
    } else {
        redrawShownRows();
    }
    followMarks();
    return CMD_DONE;
}

Command moveMarked(Command) {
    if (!core::anyMarked()) {
        dialog::msgBox(moveNothingText);
        return CMD_DONE;
    }
    const int firstNumber = firstShownNumber();
    Task* first = firstShownTask();
    Task* current = core::currentTask();
    const std::vector<Task*> moved = core::moveMarked(current);
    if (moved.empty()) {
        // Only the marks went.
        redrawShownRows();
        followMarks();
        return CMD_DONE;
    }
    // The list is drawn again from the task that stood first, unless that task moved itself:
    // then from the same place in the list.
    const bool firstMoved = std::any_of(moved.begin(), moved.end(), [first](const Task* task) {
        return core::inGroup(first, task);
    });
    taskList.current = int16_t(numberOf(current));
    if (firstMoved) {
        redrawFrom(firstNumber);
    } else {
        redrawFromTask(first);
    }
    followMarks();
    return CMD_DONE;
}

Command calculateAll(Command) {
    core::calculateAll();
    redrawFrom(firstShownNumber());
    return CMD_DONE;
}

Command toggleDoneWithSubtasks(Command) {
    Task* task = core::currentTask();
    if (task == nullptr) return CMD_DONE;
    const bool offer = core::toggleDone(task);
    drawRow(viewState.cursorRow, task);
    if (offer && dialog::askYesNo(markDoneQuestion) == core::ANSWER_YES) {
        core::markGroupDone(task, nullptr);
        redrawShownRows();
    }
    return CMD_DONE;
}

void rollUpWithRedraw(Task* master) {
    core::rollUp(master, redrawTaskRow);
}

void pushDownWithRedraw(Task* master) {
    core::pushDownPriority(master, nullptr);
    if (runState.diagramShown) {
        redrawDiagram();
    } else {
        redrawShownRows();
    }
}

void drawCalcIndicator() {
    screen::showAutoMode(settings.autoCalc);
}

void resetOutlineCommands() {
    screenAnchor = Known{};
}

}  // namespace view
