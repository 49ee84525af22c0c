// The task detail dialog: the form of every field of one task, the handlers that keep the working
// copy consistent while the user types, the pop-up calendar from its date items, and paging to
// the neighbouring tasks.
#include "view/detail.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/listviewstate.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/calendar.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "screen/drawdate.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/calendarview.h"
#include "view/listview.h"
#include "view/timecheck.h"
#include "vocabulary/dates.h"

namespace view {

namespace {

constexpr int dateWidth = 8;
constexpr int timeWidth = 8;

constexpr const char* abcWarning =
    "WARNNING:\rABC priority may be overidden by the master with auto or manual calculation.";
constexpr const char* subTasksQuestion = "Mark all sub-tasks as done?\xa0";
constexpr const char* firstTaskMessage = "Already displaying the first task.";
constexpr const char* lastTaskMessage = "Already displaying the last  task.";

// The working copy and the values the form edits in its place.
Task copy;
Task* workingCopy = nullptr;  // &copy while the dialog is open
char abcText[3];              // the letter, and room for a blank typed before it
char description[core::descriptionLength + 1];
char assigned[core::assignedToLength + 1];
float remaining;
uint8_t critFlag;
uint8_t doneFlag;
bool redrawList;  // handlers changed other tasks: the list is redrawn afterwards
// The times as the handlers last saw them, so that passing through a field changes nothing.
float seenAllow, seenCompleted, seenRemaining;

enum DetailItem {
    ABC_ITEM,
    NUMBER_ITEM,
    DONE_ITEM,
    DESCRIPTION_ITEM,
    START_ITEM,
    DUE_ITEM,
    DONE_DATE_ITEM,
    ALLOW_ITEM,
    COMPLETED_ITEM,
    REMAINING_ITEM,
    ASSIGNED_ITEM,
    CRIT_ITEM,
};

Command priorityHandler(Command result, DialogItem** current);
Command doneMarkHandler(Command result, DialogItem** current);
Command doneDateHandler(Command result, DialogItem** current);
Command allowHandler(Command result, DialogItem** current);
Command completedHandler(Command result, DialogItem** current);
Command remainingHandler(Command result, DialogItem** current);
Command critHandler(Command result, DialogItem** current);
Command acceptCallback(Command result, DialogItem** current);
void drawFixedTexts(const DialogSpec& form);

// clang-format off
//  row col  prev next up  down kind         edit max                      var              handler           help                                                           label
DialogItem detailItems[] = {
    {6,  22, 12,  1,  12,  3,   ITEM_TEXT,   1,   2,                       abcText,         priorityHandler,  "A-B-C Priority.  Only A, B, or C are valid entries.",         "ABC Priority: "},
    {6,  45,  0,  2,  12,  3,   ITEM_BYTE,   3,   3,                       &copy.number,    nullptr,          "Numbered priority can be any integer up to 255.",             "Numbered Priority: "},
    {6,  50,  1,  3,  12,  3,   ITEM_MARK,   1,   1,                       &doneFlag,       doneMarkHandler,  "Indicates task is complete or not.",                          "Task done?"},
    {8,  21,  2,  4,   0,  4,   ITEM_TEXT,   52,  core::descriptionLength, description,     nullptr,          "Task description.",                                           "Description: "},
    {10, 20,  1,  5,   3,  6,   ITEM_DATE,   8,   8,                       &copy.start,     nullptr,          "Date task is to start.",                                      "Start Date: "},
    {10, 42,  4,  6,   3,  7,   ITEM_DATE,   8,   8,                       &copy.due,       nullptr,          "Date the task is due.",                                       "Due Date: "},
    {10, 65,  5,  7,   3,  9,   ITEM_DATE,   8,   8,                       &copy.doneDate,  doneDateHandler,  "Date the task was completed.",                                "Date done: "},
    {12, 20,  6,  8,   4,  9,   ITEM_FLOAT,  4,   8,                       &copy.allow,     allowHandler,     "Time to allow the task to complete.",                         "Allow: "},
    {12, 40,  7,  9,   5,  9,   ITEM_FLOAT,  4,   8,                       &copy.completed, completedHandler, "Time already done in the task.",                              "Completed: "},
    {12, 65,  8, 10,   6, 10,   ITEM_FLOAT,  4,   8,                       &remaining,      remainingHandler, "Time remaining for the task to be completed.",                "Remaining: "},
    {14, 25,  9, 11,   7, 11,   ITEM_TEXT,   20,  core::assignedToLength,  assigned,        nullptr,          "Who has been assigned to this task, or project name.",        "Assigned to: "},
    {16, 13, 10, 12,  10, 12,   ITEM_MARK,   1,   1,                       &critFlag,       critHandler,      "Select if delaying completion will delay the whole project",  "On Critical Path?"},
    {21, 0,  10,  0,  10,  0,   ITEM_BUTTONS, 0,  0,                       nullptr,         acceptCallback,   nullptr,                                                       ""},
};
// clang-format on

const DialogSpec detailForm = {
    4, 5, 22, detailItems, drawFixedTexts, " Complete Task Information "};

uint8_t dialogColour() {
    return settings.colours.dialog;
}

const DialogItem& item(DetailItem which) {
    return detailItems[which];
}

// Tenths as the list rounds them: the integer part of (v + 0.05) * 10, over 10.
float tenths(double value) {
    return float(std::floor((value + 0.05) * 10.0 + 1e-6) / 10.0);
}

void drawDateItem(DetailItem which) {
    const DialogItem& it = item(which);
    dates::drawDate(it.row, it.col, *static_cast<const Date*>(it.var), true, dialogColour(),
                    dateWidth);
}

void drawTimeItem(DetailItem which) {
    const DialogItem& it = item(which);
    char text[timeWidth + 8] = "";
    if (screen::formatNumber(text, *static_cast<const float*>(it.var), timeWidth, 1) == nullptr)
        text[0] = '\0';
    text[timeWidth] = '\0';
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
    screen::putField(text, timeWidth, it.row, it.col, dialogColour());
}

void drawTimes() {
    remaining = copy.allow - copy.completed;
    seenAllow = copy.allow;
    seenCompleted = copy.completed;
    seenRemaining = remaining;
    drawTimeItem(ALLOW_ITEM);
    drawTimeItem(COMPLETED_ITEM);
    drawTimeItem(REMAINING_ITEM);
}

void drawDoneMark() {
    const char mark[2] = {doneFlag ? char(0x07) : ' ', '\0'};
    screen::putText(item(DONE_ITEM).row, item(DONE_ITEM).col, dialogColour(), mark);
}

// The master is recomputed from the list, which still holds the task's old values; the copy's
// reach it once written back. Rows are not drawn over the dialog: the list is redrawn after it.
void rollUpMaster() {
    if (!settings.autoCalc || copy.master == nullptr) return;
    core::rollUp(copy.master, nullptr);
    redrawList = true;
}

// Ctrl+D on the working copy, with the offer to mark the group of a master done too. The copy
// still links to the task's sub-tasks in the list.
void toggleCopyDone() {
    if (!core::toggleDone(&copy)) return;
    if (dialog::askYesNo(subTasksQuestion) != ANSWER_YES) return;
    core::markGroupDone(&copy, nullptr);
    redrawList = true;
}

Command priorityHandler(Command result, DialogItem**) {
    const char* typed = abcText;
    while (*typed == ' ')
        ++typed;
    const int value = core::abcOfLetter(*typed);
    abcText[0] = core::abcLetter(value);
    abcText[1] = '\0';
    screen::putField(abcText, 1, item(ABC_ITEM).row, item(ABC_ITEM).col, dialogColour());
    if (value == copy.abc()) return result;
    runState.modified = true;
    copy.setAbc(value);
    if (settings.autoCalc && copy.hasSubtasks()) {
        core::pushDownPriority(&copy, nullptr);
        redrawList = true;
    }
    if (copy.level > 1) dialog::msgBox(abcWarning);
    return result;
}

// Only a mark that now differs from the copy's done state toggles it: passing through the item
// asks nothing.
Command doneMarkHandler(Command result, DialogItem**) {
    if ((doneFlag != 0) == copy.done()) return result;
    toggleCopyDone();
    doneFlag = copy.done() ? 1 : 0;
    drawDoneMark();
    drawDateItem(DONE_DATE_ITEM);
    return result;
}

Command doneDateHandler(Command result, DialogItem**) {
    const bool dated = copy.doneDate.day != 0;
    if (dated != copy.done()) {
        toggleCopyDone();
        doneFlag = copy.done() ? 1 : 0;
        drawDoneMark();
        drawDateItem(DONE_DATE_ITEM);
    }
    return result;
}

// A negative time is refused as the list refuses it: the item gets its time back and stays.
bool refusedNegative(float& value, float seen) {
    if (value >= 0 || value == seen) return false;
    value = seen;
    screen::beep(800, 3);
    drawTimes();
    return true;
}

// A cancelled question about completed and allowed time leaves both as typed; the dialog stays
// open on the time, with every other change still in it.
Command timeHandler(Command result, float& value, float seen, int which) {
    if (refusedNegative(value, seen)) return 0;
    value = tenths(value);
    if (value == seen) {
        drawTimes();
        return result;
    }
    const Command check = view::checkCompletedVsAllow(copy, which);
    runState.modified = true;
    rollUpMaster();
    drawTimes();
    return check == CMD_DONE ? Command(0) : result;
}

Command allowHandler(Command result, DialogItem**) {
    return timeHandler(result, copy.allow, seenAllow, view::TIME_ALLOW);
}

Command completedHandler(Command result, DialogItem**) {
    return timeHandler(result, copy.completed, seenCompleted, view::TIME_COMPLETED);
}

Command remainingHandler(Command result, DialogItem**) {
    if (refusedNegative(remaining, seenRemaining)) return 0;
    const float left = tenths(remaining);
    if (left == seenRemaining) {
        drawTimes();
        return result;
    }
    runState.modified = true;
    if (copy.allow >= left) {
        copy.completed = tenths(double(copy.allow) - left);
    } else {
        copy.allow = tenths(double(left) + copy.completed);
    }
    rollUpMaster();
    drawTimes();
    return result;
}

Command critHandler(Command result, DialogItem**) {
    copy.setCritPath(critFlag != 0 ? 1 : 0);
    return result;
}

// Ctrl+F1 in any item reaches here: the calendar on the copy's dates, for the start date from
// the Start item and for the due date from everywhere else.
Command acceptCallback(Command result, DialogItem** current) {
    if (result != CMD_CALENDAR) return result;
    const bool forStart = *current == &detailItems[START_ITEM];
    dates::popCalendar(copy.start, copy.due, copy.doneDate,
                       forStart ? CALENDAR_START : CALENDAR_DUE, description, calendarFrame());
    if (!forStart) *current = &detailItems[DUE_ITEM];
    rollUpMaster();
    drawDateItem(START_ITEM);
    drawDateItem(DUE_ITEM);
    drawDateItem(DONE_DATE_ITEM);
    doneDateHandler(0, current);
    return 0;
}

void drawFixedTexts(const DialogSpec&) {
    const uint8_t colour = dialogColour();
    screen::putText(16, 45, colour,
                    copy.hasSubtasks() ? "Has subordinate task? Yes" : "Has subordinate task? No ");
    char text[96] = "Created on: ";
    const size_t length = std::strlen(text);
    dates::formatDate(text + length, copy.created, true);
    text[length + 8] = '\0';
    screen::putText(14, 47, colour, text);
    if (copy.master == nullptr) {
        screen::putText(19, 8, colour, "This task is not subordinate.");
    } else {
        const char* master = copy.master->description ? copy.master->description : "";
        std::snprintf(text, sizeof text, "Subordinate to: %-33.33s;  At level: %2u ", master,
                      unsigned(copy.level));
        screen::putText(19, 8, colour, text);
    }
}

void fillForm(const Task* task) {
    copy = *task;
    abcText[0] = core::abcLetter(copy.abc());
    abcText[1] = '\0';
    std::snprintf(description, sizeof description, "%s",
                  task->description ? task->description : "");
    std::snprintf(assigned, sizeof assigned, "%s", task->assignedTo ? task->assignedTo : "");
    remaining = copy.allow - copy.completed;
    seenAllow = copy.allow;
    seenCompleted = copy.completed;
    seenRemaining = remaining;
    critFlag = copy.critPath() != 0 ? 1 : 0;
    doneFlag = copy.done() ? 1 : 0;
}

// The copy goes back over the task; the task keeps its place in the list and gets new texts.
void writeBack(Task* task) {
    const Task before = *task;
    core::copyFields(task, copy);
    core::setDescription(task, description);
    core::setAssignedTo(task, assigned);
    // The roll-up during the dialog saw the task's old values: the master is recomputed once
    // more from what was accepted.
    const bool timeline = task->start != before.start || task->due != before.due ||
                          task->allow != before.allow || task->completed != before.completed;
    if (timeline && settings.autoCalc && task->master != nullptr) {
        core::rollUp(task->master, nullptr);
        redrawList = true;
    }
    if (timeline && runState.diagramShown) redrawList = true;
}

int rowShowing(int n) {
    for (int row = viewState.firstListRow; row < screen::lastRow; ++row) {
        if (viewState.rowTask[row] == n) return row;
    }
    return -1;
}

void redrawAfter(const Task* task) {
    int from = viewState.rowTask[viewState.firstListRow];
    if (task->master != nullptr) {
        const int master = core::indexOf(task->master);
        if (master > 0 && (from == 0 || master < from)) from = master;
    }
    redrawFrom(from > 0 ? from : 1);
}

}  // namespace

Command zoomTask(Task* task) {
    if (task == nullptr) return 0;
    fillForm(task);
    workingCopy = &copy;
    const bool wasModified = runState.modified;
    redrawList = false;
    const Command result = dialog::runDialog(detailForm);
    if (result != CMD_DONE) {
        writeBack(task);
        runState.modified = true;
    } else {
        // Cancel throws the copy away: the list is changed only when a handler changed other
        // tasks, so that looking at a task and cancelling leaves nothing to save.
        runState.modified = wasModified || redrawList;
    }
    workingCopy = nullptr;
    if (redrawList) redrawAfter(task);
    return result;
}

Command zoomCommand(Command) {
    const int started = taskList.current;
    for (;;) {
        const Command result = zoomTask(core::taskAt(taskList.current));
        const Command page = withoutEnd(result);
        if (page == CMD_PAGE_UP) {
            if (taskList.current <= 1) {
                dialog::msgBox(firstTaskMessage);
            } else {
                --taskList.current;
            }
        } else if (page == CMD_PAGE_DOWN) {
            if (taskList.current >= taskList.count) {
                dialog::msgBox(lastTaskMessage);
            } else {
                ++taskList.current;
            }
        } else {
            break;
        }
    }
    if (taskList.current != started) {
        const int row = rowShowing(taskList.current);
        if (row >= 0) {
            viewState.cursorRow = int16_t(row);
        } else {
            redrawFrom(taskList.current);
        }
    }
    return CMD_DONE;
}

bool detailOpen() {
    return workingCopy != nullptr;
}

void resetDetail() {
    workingCopy = nullptr;
    redrawList = false;
}

}  // namespace view
