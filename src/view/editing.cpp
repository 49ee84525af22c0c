// Editing every field of a task in place on its row, with its label on the edit line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/history.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/dateentry.h"
#include "dialog/editfld.h"
#include "dialog/message.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listparts.h"
#include "view/listview.h"
#include "view/outlinecmds.h"
#include "view/timecheck.h"

namespace view::parts {

namespace {

// The most characters each in-place text may hold.
constexpr int timeLength = 6;
constexpr int priorityLength = 3;

constexpr const char* abcWarning =
    "WARNING:\rABC priority may be overidden by the master with auto or manual calculation.";

// Editing in place. Every editor returns the code that ended the edit.

struct Cell {
    Task* task;
    int field;
    int start;  // first screen column of the field on this row
    int width;  // columns of it that show
};

// The steps every in-place editor shares: the cell's text is copied, cut to what the field
// takes, edited on the task's row with the column's label on the edit line, and compared with
// what it was.
class CellEdit {
  public:
    CellEdit(const Cell& cell, const char* shown, int maxLength)
        : cell_(cell), maxLength_(maxLength) {
        if (shown == nullptr) shown = "";
        const size_t length = std::min(std::strlen(shown), size_t(maxLength));
        std::memcpy(text_, shown, length);
        text_[length] = '\0';
        std::strcpy(before_, text_);
    }

    // The label is the format with the column's heading in it. A placeholder text is replaced
    // by the first character typed.
    Command run(const char* labelFormat, bool placeholder = false) {
        char label[32];
        std::snprintf(label, sizeof label, labelFormat, slotHeading(column));
        auto edit = placeholder ? dialog::editFieldReplacing : dialog::editField;
        code_ = edit(text_, viewState.cursorRow, cell_.start, viewState.cursorCol, cell_.width,
                     maxLength_, label);
        return code_;
    }

    const char* text() const { return text_; }
    // The edit was kept (not left with Esc) and the text differs from the cell's.
    bool changed() const { return code_ != CMD_DONE && differs(); }
    // The text differs from the cell's, however the edit ends.
    bool differs() const { return std::strcmp(text_, before_) != 0; }

  private:
    const Cell& cell_;
    int maxLength_;
    char text_[core::descriptionLength + 1] = "";
    char before_[core::descriptionLength + 1] = "";
    Command code_ = CMD_DONE;
};

const TextBeingEdited* openTextEdit = nullptr;

// Names the text edit open while it lasts.
class OpenTextEdit {
  public:
    explicit OpenTextEdit(const TextBeingEdited& edit) { openTextEdit = &edit; }
    ~OpenTextEdit() { openTextEdit = nullptr; }
    OpenTextEdit(const OpenTextEdit&) = delete;
    OpenTextEdit& operator=(const OpenTextEdit&) = delete;
};

void keepText(const Cell& cell, bool isDescription, const char* text) {
    runState.modified = true;
    if (isDescription) {
        core::setDescription(cell.task, text);
    } else {
        core::setAssignedTo(cell.task, text);
    }
}

// The text as typed so far; the program is asked to end from outside while it is edited, and
// the recovery file written on the way out must hold it.
Command runTextEdit(CellEdit& edit, const Cell& cell, bool isDescription) {
    const TextBeingEdited open{cell.task, isDescription, edit.text()};
    OpenTextEdit named(open);
    try {
        return edit.run("%s:");
    } catch (const platform::EndRequested&) {
        if (edit.differs()) keepText(cell, isDescription, edit.text());
        throw;
    }
}

Command editText(const Cell& cell, Command entry) {
    const bool isDescription = cell.field == FID_DESCRIPTION;
    CellEdit edit(cell, isDescription ? cell.task->description : cell.task->assignedTo,
                  isDescription ? core::descriptionLength : core::assignedToLength);
    if (moveByte(entry) == CMD_LEFT_OUT) {
        // Coming back from the column to the right, the cursor goes to the end of the text.
        const int nextStart = slotStart(column + 1) + indentOf(cell.task);
        const int end = cell.start + int(std::strlen(edit.text()));
        viewState.cursorCol = int16_t(std::max(cell.start, std::min(end, nextStart - 2)));
    }
    const Command code = runTextEdit(edit, cell, isDescription);
    if (edit.changed()) keepText(cell, isDescription, edit.text());
    return code;
}

// One character, typed over what is there; the insert mode is given back afterwards.
Command editOneChar(const Cell& cell, char& ch, const char* labelFormat) {
    const char shown[2] = {ch, '\0'};
    CellEdit edit(cell, shown, 1);
    const bool insert = runState.insertOn;
    runState.insertOn = false;
    const Command code = edit.run(labelFormat);
    const bool toggled = runState.insertOn;
    runState.insertOn = insert;
    if (toggled) screen::showInsertState(insert);
    ch = edit.text()[0] != '\0' ? edit.text()[0] : ' ';
    return code;
}

Command editAbc(const Cell& cell) {
    Task* task = cell.task;
    char shown = ' ';
    cellText(&shown, task, FID_ABC, cell.width);
    char ch = shown;
    Command code = editOneChar(cell, ch, "%s Priority:");
    if (ch == shown) return code;
    task->setAbc(core::abcOfLetter(ch));
    runState.modified = true;
    drawRow(viewState.cursorRow, task);
    if (settings.autoCalc) {
        if (task->hasSubtasks()) pushDownWithRedraw(task);
        if (task->level > 1) dialog::msgBox(abcWarning);
    }
    return code;
}

Command editDone(const Cell& cell) {
    Task* task = cell.task;
    const char shown = task->done() ? checkMark : ' ';
    char ch = shown;
    Command code = editOneChar(cell, ch, "%s");
    if (ch == shown) return code;
    const bool was = task->done();
    bool now = was;
    if (ch == ' ') {
        now = !was;
    } else if (std::strchr(".DdXxYy", ch) != nullptr) {
        now = true;
    } else if (ch == 'N' || ch == 'n') {
        now = false;
    } else {
        return code;
    }
    task->setDone(now);
    if (now && !was && task->doneDate.day == 0) task->doneDate = dates::today();
    if (!now) task->doneDate = Date{};
    runState.modified = true;
    return code;
}

Command editCritPath(const Cell& cell) {
    Task* task = cell.task;
    char shown = ' ';
    cellText(&shown, task, FID_CRITPATH, cell.width);
    char ch = shown;
    Command code = editOneChar(cell, ch, "On Critical path? ");
    if (ch == shown) return code;
    task->setCritPath(ch >= '0' && ch <= '9' ? ch - '0' : 0);
    runState.modified = true;
    return code;
}

// Reads a typed time, rounded to tenths; false for a text that is no time, which is refused:
// a negative number, or one that is not written in plain decimals (an exponent, hexadecimal,
// "inf"), since such a time can grow past what a float holds and then never reads back.
bool readTime(const char* text, float& value) {
    char* end = nullptr;
    double typed = std::strtod(text, &end);
    if (end == text) typed = 0.0;
    for (const char* p = text; p != end; ++p)
        if (std::strchr(" .0123456789", *p) == nullptr) return false;
    if (typed < 0.0) return false;
    // The small margin keeps binary fractions such as 0.15 from rounding the wrong way.
    value = float(std::floor((typed + 0.05) * 10.0 + 1e-6) / 10.0);
    return true;
}

float tenths(double value) {
    return float(std::round(value * 10.0) / 10.0);
}

// After a change of times: the master is recomputed and the diagram follows.
void timesChanged(Task* task) {
    runState.modified = true;
    if (settings.autoCalc && task->master != nullptr) rollUpWithRedraw(task->master);
    if (runState.diagramShown) redrawDiagram();
}

void storeTime(Task* task, int field, float value) {
    if (field == FID_REMAINING) {
        if (value == task->allow - task->completed) return;
        if (task->allow >= value) {
            task->completed = tenths(double(task->allow) - value);
        } else {
            task->allow = tenths(double(value) + task->completed);
        }
    } else {
        float& stored = field == FID_ALLOW ? task->allow : task->completed;
        if (value == stored) return;
        stored = value;
        view::checkCompletedVsAllow(*task,
                                    field == FID_ALLOW ? view::TIME_ALLOW : view::TIME_COMPLETED);
    }
    timesChanged(task);
}

bool isTimeField(int field) {
    return field == FID_ALLOW || field == FID_COMPLETED || field == FID_REMAINING;
}

// A time shows in its slot less the last column, which keeps it apart from the next one; it is
// edited in the same cells and scrolls within them.
int timeEditWidth(int visible) {
    return std::min(visible, std::max(slotWidth(column) - 1, 1));
}

Command editTime(const Cell& cell) {
    Task* task = cell.task;
    const float value = cell.field == FID_ALLOW       ? task->allow
                        : cell.field == FID_COMPLETED ? task->completed
                                                      : task->allow - task->completed;
    const bool blank =
        cell.field == FID_REMAINING ? task->allow == 0 && task->completed == 0 : value == 0;
    char shown[32] = "";
    if (!blank) std::snprintf(shown, sizeof shown, "%.1f", double(value));
    CellEdit edit(cell, shown, timeLength);
    const Command code = edit.run("Time, %s:");
    if (edit.changed()) {
        float typed = 0;
        if (readTime(edit.text(), typed)) {
            storeTime(task, cell.field, typed);
        } else {
            screen::beep(800, 3);
        }
    }
    return code;
}

// A date is typed in place with the column's year form; a new start or due date moves the
// master's dates and the diagram's bar. A done date changes nothing else.
Command editDateCell(const Cell& cell) {
    bool withYear = false;
    Date* date = columnDate(cell.task, cell.field, withYear);
    const Date before = *date;
    const Command code = dates::editDate(*date, viewState.cursorRow, viewState.cursorCol, cell.start,
                                         withYear, rowColour(cell.task), cell.width);
    if (*date != before && cell.field != FID_DONEDATE) {
        if (runState.diagramShown) redrawDiagram();
        if (settings.autoCalc && cell.task->master != nullptr) rollUpWithRedraw(cell.task->master);
    }
    return code;
}

// A numbered priority: 0 to 255; a bigger or negative number is refused.
bool readPriority(const char* text, int& value) {
    char* end = nullptr;
    long typed = std::strtol(text, &end, 10);
    if (end == text) typed = 0;
    if (typed < 0 || typed > 255) return false;
    value = int(typed);
    return true;
}

bool movesBetweenColumns(Command code) {
    return code == CMD_ENTER || code == CMD_NEXT_FIELD || code == CMD_PREV_FIELD ||
           moveByte(code) == CMD_LEFT_OUT || moveByte(code) == CMD_RIGHT_OUT;
}

Command editPriority(const Cell& cell) {
    Task* task = cell.task;
    char shown[8];
    std::snprintf(shown, sizeof shown, "%d", task->number);
    CellEdit edit(cell, shown, priorityLength);
    // A priority of 0 is no priority yet: the first digit typed replaces the "0".
    const Command code = edit.run("%s (1,2...):", task->number == 0);
    if (!edit.changed()) return code;
    int value = 0;
    if (!readPriority(edit.text(), value)) {
        // The cell keeps its number and the cursor stays in it, so the user sees what happened.
        screen::beep(800, 3);
        return movesBetweenColumns(code) ? CMD_DONE : code;
    }
    if (value != task->number) {
        task->number = uint8_t(value);
        runState.modified = true;
    }
    return code;
}

// Nothing on this row can be typed into: the editor still waits for the next key, with the
// cursor hidden.
Command editNothing() {
    char text[1] = "";
    return dialog::editField(text, viewState.cursorRow, 0, viewState.cursorCol, 0, 0, nullptr);
}

}  // namespace

Command editCell(Command code) {
    Task* task = core::taskAt(taskList.current);
    const bool fromMouse = keepCursorCol;
    keepCursorCol = false;
    const int before = column;
    if (task == nullptr || !chooseColumn(code, task)) return editNothing();
    // One step for each field left; the roll-up it sets off belongs to it.
    const core::Step step("edit", true, task);
    Cell cell{task, fieldAtSlot(column), slotStart(column) + indentOf(task), 0};
    cell.width = visibleWidth(column, cell.start);
    if (isTimeField(cell.field)) cell.width = timeEditWidth(cell.width);
    // Entering a column starts at its beginning; staying in it (after a move to another task,
    // Esc or a command) keeps the cursor where it was, and so does a click.
    const bool entered = column != before || (!fromMouse && columnDirection(code) != 0);
    if (entered) viewState.cursorCol = int16_t(cell.start);
    viewState.cursorCol = int16_t(
        std::clamp<int>(viewState.cursorCol, cell.start, cell.start + std::max(cell.width, 1) - 1));
    Command result = CMD_DONE;
    switch (cell.field) {
        case FID_DESCRIPTION:
        case FID_ASSIGNED:
            result = editText(cell, code);
            break;
        case FID_ABC:
            result = editAbc(cell);
            break;
        case FID_DONE:
            result = editDone(cell);
            break;
        case FID_CRITPATH:
            result = editCritPath(cell);
            break;
        case FID_ALLOW:
        case FID_COMPLETED:
        case FID_REMAINING:
            result = editTime(cell);
            break;
        case FID_PRIORITY:
            result = editPriority(cell);
            break;
        case FID_START:
        case FID_DUE:
        case FID_DONEDATE:
            result = editDateCell(cell);
            break;
        default:
            return editNothing();
    }
    // The row shows what was stored, whatever was typed.
    drawRow(viewState.cursorRow, task);
    return result;
}

}  // namespace view::parts

namespace view {

const TextBeingEdited* textBeingEdited() {
    return parts::openTextEdit;
}

}  // namespace view
