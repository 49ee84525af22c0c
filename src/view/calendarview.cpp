// The pop-up calendar over the list: its frame from the column layout and the cursor, and
// CMD_CALENDAR on the current task.
#include "view/calendarview.h"

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/outlinecmds.h"

namespace view {

namespace {

bool withinSlot(int col, FieldId field) {
    const int slot = fieldSlot(field);
    return slot < shownCount() && col >= slotStart(slot) && col < slotStart(slot + 1);
}

// The date the calendar is for: that of the column under the cursor, else the start date once
// the task has a due date.
int activeButton(int col, const Task* task) {
    if (withinSlot(col, FID_DUE)) return CALENDAR_DUE;
    if (withinSlot(col, FID_START)) return CALENDAR_START;
    return task->due.day != 0 ? CALENDAR_START : CALENDAR_DUE;
}

}  // namespace

CalendarFrame calendarFrame() {
    return CalendarFrame{slotHeading(fieldSlot(FID_START)),
                         slotHeading(fieldSlot(FID_DUE)),
                         slotHeading(fieldSlot(FID_DONEDATE)),
                         slotStart(fieldSlot(FID_DUE) + 1) + 3,
                         viewState.cursorRow,
                         viewState.firstListRow};
}

Command calendarCommand(Command) {
    Task* task = core::taskAt(taskList.current);
    if (task == nullptr) return CMD_DONE;
    const Task before = *task;
    dates::popCalendar(task->start, task->due, task->doneDate,
                       activeButton(viewState.cursorCol, task), task->description, calendarFrame());
    if (task->doneDate.day != 0) task->setDone(true);
    const bool timeline = task->start != before.start || task->due != before.due;
    if (timeline || task->doneDate != before.doneDate || task->done() != before.done())
        runState.modified = true;
    if (timeline) {
        if (runState.diagramShown) redrawDiagram();
        if (settings.autoCalc && task->master != nullptr) rollUpWithRedraw(task->master);
    }
    drawRow(viewState.cursorRow, task);
    // Whatever ended the calendar, the list goes on editing: a double click in the calendar is
    // not a double click on the row under it.
    return CMD_DONE;
}

}  // namespace view
