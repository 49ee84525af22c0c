// The task list view: rows built from tasks, drawing and scrolling the list, moving between
// tasks and columns by key and mouse, the drag marking, and editing every field in place.
#include "view/listview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/menus.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/timecheck.h"
#include "dates/dates.h"
#include "dialog/editfld.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"

namespace view {

namespace {

constexpr uint8_t doneColour = 0x08;  // dark grey on black
constexpr char checkMark = char(251);

// The most characters each in-place text may hold.
constexpr int descriptionLength = 83;
constexpr int assignedLength = 40;
constexpr int timeLength = 6;
constexpr int priorityLength = 3;

constexpr const char* abcWarning =
    "WARNING:\rABC priority may be overidden by the master with auto or manual calculation.";

int column = 0;              // the slot being edited
bool keepCursorCol = false;  // the last move came from the mouse: the cursor stays where it is
int16_t dragAnchor = 0;      // task where the left button went down, 0 when none
int16_t dragRow = 0;         // row the button was last seen on during a drag
bool dragging = false;       // the button moved on to another task: tasks are being marked

// Geometry of the list: the screen rows it takes and the right edge of its columns.

int listTop() {
    return settings.firstListRow;
}
int listBottom() {
    return screen::lastRow - 1;
}
int listRows() {
    return listBottom() - listTop() + 1;
}
bool onList(int row) {
    return row >= listTop() && row <= listBottom();
}

// The right edge of the columns, W, kept within the line buffer.
int rowEdge() {
    return std::clamp(rightEdge(), 0, rowLength);
}

// Where the row leaves the screen: a layout from a file may be wider than the screen.
int screenEdge() {
    return std::min<int>(rowEdge(), screen::screenWidth);
}

// A deeper task's whole row moves right, but never so far that the row leaves the line buffer.
int indentOf(const Task* task) {
    int indent = (task->level - 1) * settings.indentPerLevel;
    return std::clamp(indent, 0, rowLength - rowEdge());
}

bool shownAtLevel(const Task* task) {
    return task->level <= settings.displayLevel;
}

int rowOf(int n) {
    for (int row = listTop(); row <= listBottom(); ++row) {
        if (settings.rowTask[row] == n) return row;
    }
    return -1;
}

// Building a row.

// A layout read from a file may place a column anywhere; only the row's own cells are written.
void putCell(char* line, int pos, int width, const char* text, int length) {
    const int end = std::min(pos + width, rowEdge());
    for (int i = std::max(0, -pos); i < length && pos + i < end; ++i)
        line[pos + i] = text[i];
}

// The date columns: where each takes its date from, and its two bits of yearFlags.
struct DateColumn {
    int16_t field;
    int yearShift;
    Date Task::*date;
};

// clang-format off
//  field          year bits  date
const DateColumn dateColumns[] = {
    {FID_START,     0,        &Task::start},
    {FID_DUE,       2,        &Task::due},
    {FID_CREATED,   4,        &Task::created},
    {FID_DONEDATE,  6,        &Task::doneDate},
    {FID_LAST,      0,        nullptr},
};
// clang-format on

const DateColumn* dateColumn(int field) {
    const DateColumn* entry = dateColumns;
    while (entry->date != nullptr && entry->field != field)
        ++entry;
    return entry->date != nullptr ? entry : nullptr;
}

// The text of one field as its column shows it; returns its length.
int cellText(char* out, const Task* task, int field, int width) {
    switch (field) {
        case FID_ABC:
            out[0] =
                task->master == nullptr && task->abc() != 0 ? char('A' + task->abc() - 1) : ' ';
            return 1;
        case FID_DONE:
            out[0] = task->done() ? checkMark : ' ';
            return 1;
        case FID_CRITPATH:
            out[0] = task->critPath() != 0 ? char('0' + task->critPath()) : ' ';
            return 1;
        case FID_START:
        case FID_DUE:
        case FID_CREATED:
        case FID_DONEDATE: {
            const DateColumn* date = dateColumn(field);
            const bool withYear = (settings.yearFlags >> date->yearShift) & 3;
            std::memset(out, ' ', 8);
            dates::formatDate(out, task->*date->date, withYear);
            return withYear ? 8 : 5;
        }
        case FID_ALLOW:
        case FID_COMPLETED:
        case FID_REMAINING: {
            if (width < 2) return 0;
            float value = field == FID_ALLOW       ? task->allow
                          : field == FID_COMPLETED ? task->completed
                                                   : task->allow - task->completed;
            if (screen::formatNumber(out, value, width - 1, 1) == nullptr) return 0;
            return int(std::strlen(out));
        }
        case FID_PRIORITY:
            return std::snprintf(out, 8, "%d", task->number);
        case FID_DESCRIPTION:
        case FID_ASSIGNED: {
            const char* text = field == FID_DESCRIPTION ? task->description : task->assignedTo;
            if (text == nullptr) return 0;
            int length = int(std::strlen(text));
            std::memcpy(out, text, size_t(std::min(length, rowLength)));
            return std::min(length, rowLength);
        }
        case FID_HASSUB:
            out[0] = task->hasSubtasks() ? '+' : ' ';
            return 1;
        default:
            return 0;
    }
}

uint8_t rowColour(const Task* task) {
    if (task->marked()) return screen::reverseAttr(settings.colours.normal);
    if (task->done() && !settings.diagramShown) return doneColour;
    return settings.colours.normal;
}

// Scrolling the list area by one line: direction 6 up, 7 down.
void scrollList(int top, int direction) {
    screen::scrollArea(1, top, 0, listBottom(), screen::screenWidth - 1, settings.colours.normal,
                       direction);
    int16_t* rows = settings.rowTask;
    if (direction == 6) {
        std::memmove(rows + top, rows + top + 1, size_t(listBottom() - top) * sizeof *rows);
    } else {
        std::memmove(rows + top + 1, rows + top, size_t(listBottom() - top) * sizeof *rows);
    }
    if (settings.diagramShown) redrawDiagram();
}

void clearListAndStatus() {
    const int right = screen::screenWidth - 1;
    screen::scrollArea(0, listTop(), 0, listBottom(), right, settings.colours.normal, 6);
    screen::clearStatus();
    screen::scrollArea(0, screen::lastRow, 0, screen::lastRow, right, settings.colours.editLine, 6);
    screen::showInsertState(settings.insertOn);
    screen::showAutoMode();
}

// Marks.

void setMark(Task* task, int n, bool on) {
    task->setMarked(on);
    int row = rowOf(n);
    if (row >= 0) drawRow(row, task);
}

bool anyMarked() {
    for (Task* task = taskList.head; task != nullptr; task = task->next) {
        if (task->marked()) return true;
    }
    return false;
}

// Moving between tasks.

void moveUp() {
    int n = taskList.current;
    if (n <= 1) return;
    Task* task = core::taskAt(n);
    const int oldLevel = task->level;
    do {
        task = task->prev;
        --n;
    } while (task != nullptr && !shownAtLevel(task));
    if (task == nullptr) return;
    taskList.current = int16_t(n);
    // The text cursor keeps its place in the column unless the row's indentation changed.
    if (task->level != oldLevel) settings.cursorCol = int16_t(slotStart(column) + indentOf(task));
    if (settings.cursorRow > listTop()) {
        --settings.cursorRow;
    } else {
        scrollList(listTop(), 7);
        drawRow(listTop(), task);
    }
    settings.rowTask[settings.cursorRow] = int16_t(n);
}

// False when the list is at its end and no task could be added (the task list said why).
bool moveDown() {
    int n = taskList.current;
    Task* task = core::taskAt(n);
    do {
        task = task->next;
        ++n;
    } while (task != nullptr && !shownAtLevel(task));
    if (task == nullptr) {
        if (!core::appendTask()) return false;
        task = taskList.tail;
        core::initTask(task);
        n = taskList.count;
    }
    taskList.current = int16_t(n);
    if (settings.cursorRow < listBottom()) {
        ++settings.cursorRow;
        settings.rowTask[settings.cursorRow] = int16_t(n);
        drawRow(settings.cursorRow, task);
    } else {
        scrollList(listTop(), 6);
        settings.rowTask[listBottom()] = int16_t(n);
        drawRow(listBottom(), task);
    }
    return true;
}

// Steps back over `shown` tasks that the display level shows, stopping at the head.
int backShown(int n, int shown) {
    Task* task = core::taskAt(n);
    for (int passed = 0; passed < shown && task->prev != nullptr;) {
        task = task->prev;
        --n;
        if (shownAtLevel(task)) ++passed;
    }
    return n;
}

// The task that starts the last page: a screenful of shown tasks before the end of the list.
int lastPageStart() {
    Task* task = taskList.tail;
    int n = taskList.count;
    while (task->prev != nullptr && !shownAtLevel(task)) {
        task = task->prev;
        --n;
    }
    return backShown(n, listRows() - 1);
}

void cursorToLastFilledRow() {
    int row = listBottom();
    while (row > listTop() && settings.rowTask[row] == 0)
        --row;
    settings.cursorRow = int16_t(row);
    taskList.current = settings.rowTask[row];
}

void pageUp() {
    int first = settings.rowTask[listTop()];
    if (first == 0) first = taskList.current;
    taskList.current = int16_t(backShown(first, listRows() - 1));
    redrawFrom(taskList.current);
    settings.cursorRow = int16_t(listTop());
}

// Page down moves on by at most the rows on the screen; the last page shows the end of the
// list. Both count shown tasks, so that a list showing masters only pages as evenly as a full one.
void pageDown(bool toEnd) {
    int target = lastPageStart();
    int lastOnScreen = settings.rowTask[listBottom()];
    if (!toEnd && lastOnScreen != 0) target = std::min(target, lastOnScreen);
    redrawFrom(target);
    cursorToLastFilledRow();
}

void firstPage() {
    taskList.current = 1;
    redrawFrom(1);
    settings.cursorRow = int16_t(listTop());
}

// Moving between columns.

int shownOrZero() {
    return std::max(shownCount(), 0);
}

int columnDirection(Command code) {
    if (code == CMD_PREV_FIELD || (code & 0xFF) == CMD_LEFT_OUT) return -1;
    if (code == CMD_NEXT_FIELD || code == CMD_ENTER || (code & 0xFF) == CMD_RIGHT_OUT) return 1;
    return 0;
}

int stepSlot(int slot, int direction) {
    const int shown = shownOrZero();
    slot += direction;
    if (slot < 0) return shown - 1;
    if (slot >= shown) return 0;
    return slot;
}

// Columns that cannot be typed into; dates wait for the date entry and are shown only.
bool passedOver(int slot, const Task* task) {
    switch (fieldAtSlot(slot)) {
        case FID_CREATED:
        case FID_HASSUB:
        case FID_DIAGRAM:
        case FID_START:
        case FID_DUE:
        case FID_DONEDATE:
            return true;
        case FID_CRITPATH:
            return task->master == nullptr;
        default:
            return false;
    }
}

// Chooses the column the code leads to on this task; false when none of the shown columns can
// be edited on it.
bool chooseColumn(Command code, const Task* task) {
    const int shown = shownOrZero();
    if (shown == 0) return false;
    const int direction = columnDirection(code);
    const int travel = direction == 0 ? 1 : direction;
    const int indent = indentOf(task);
    int slot = std::clamp(column, 0, shown - 1);
    if (direction != 0) slot = stepSlot(slot, direction);
    for (int tries = 0; tries <= 2 * shown; ++tries) {
        if (passedOver(slot, task)) {
            slot = stepSlot(slot, travel);
        } else if (slotStart(slot) + indent >= screenEdge() || slotStart(slot) < 0) {
            // Columns pushed off the screen by the indentation are left for the next one.
            slot = slot + 1 < shown ? slot + 1 : std::min(1, shown - 1);
        } else {
            column = slot;
            return true;
        }
    }
    return false;
}

// How many columns of the field show: its slot, cut at the right edge and, with the diagram
// on screen, where the diagram begins.
int visibleWidth(int slot, int start) {
    int width = std::min(slotWidth(slot), screenEdge() - start);
    const int diagramSlot = fieldSlot(FID_DIAGRAM);
    if (settings.diagramShown && diagramSlot < shownOrZero()) {
        const int diagramStart = slotStart(diagramSlot);
        if (start < diagramStart) width = std::min(width, diagramStart - start);
    }
    return std::max(width, 0);
}

// The last shown slot that starts at or left of a screen column on a task's row.
int slotUnder(int col, const Task* task) {
    const int indent = indentOf(task);
    int found = 0;
    for (int slot = 0; slot < shownOrZero(); ++slot) {
        if (slotStart(slot) + indent <= col) found = slot;
    }
    return found;
}

// Editing in place. Every editor returns the code that ended the edit.

struct Cell {
    Task* task;
    int field;
    int start;  // first screen column of the field on this row
    int width;  // columns of it that show
};

void makeLabel(char* label, size_t size, const char* format) {
    std::snprintf(label, size, format, slotHeading(column));
}

Command editText(const Cell& cell, Command entry) {
    const bool isDescription = cell.field == FID_DESCRIPTION;
    const int maxLength = isDescription ? descriptionLength : assignedLength;
    const char* stored = isDescription ? cell.task->description : cell.task->assignedTo;
    char text[descriptionLength + 1] = "";
    std::snprintf(text, size_t(maxLength) + 1, "%s", stored != nullptr ? stored : "");
    char before[descriptionLength + 1];
    std::strcpy(before, text);
    if ((entry & 0xFF) == CMD_LEFT_OUT) {
        // Coming back from the column to the right, the cursor goes to the end of the text.
        const int nextStart = slotStart(column + 1) + indentOf(cell.task);
        const int end = cell.start + int(std::strlen(text));
        settings.cursorCol = int16_t(std::max(cell.start, std::min(end, nextStart - 2)));
    }
    char label[32];
    makeLabel(label, sizeof label, "%s:");
    Command code = dialog::editField(text, settings.cursorRow, cell.start, settings.cursorCol,
                                     cell.width, maxLength, label);
    if (code != CMD_DONE && std::strcmp(text, before) != 0) {
        settings.modified = true;
        if (isDescription) {
            core::setDescription(cell.task, text);
        } else {
            core::setAssignedTo(cell.task, text);
        }
    }
    return code;
}

// One character, typed over what is there; the insert mode is given back afterwards.
Command editOneChar(const Cell& cell, char& ch, const char* label) {
    char text[2] = {ch, '\0'};
    const bool insert = settings.insertOn;
    settings.insertOn = false;
    Command code = dialog::editField(text, settings.cursorRow, cell.start, settings.cursorCol,
                                     cell.width, 1, label);
    const bool toggled = settings.insertOn;
    settings.insertOn = insert;
    if (toggled) screen::showInsertState(insert);
    ch = text[0] != '\0' ? text[0] : ' ';
    return code;
}

Command editAbc(const Cell& cell) {
    Task* task = cell.task;
    char shown = ' ';
    cellText(&shown, task, FID_ABC, cell.width);
    char ch = shown;
    char label[32];
    makeLabel(label, sizeof label, "%s Priority:");
    Command code = editOneChar(cell, ch, label);
    if (ch == shown) return code;
    if (ch >= 'a' && ch <= 'c') ch = char(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'C') ch = ' ';
    task->setAbc(ch & TASK_ABC_MASK);
    settings.modified = true;
    drawRow(settings.cursorRow, task);
    if (settings.autoCalc) {
        if (task->hasSubtasks()) passDownAbc(task);
        if (task->level > 1) dialog::msgBox(abcWarning);
    }
    return code;
}

Command editDone(const Cell& cell) {
    Task* task = cell.task;
    const char shown = task->done() ? checkMark : ' ';
    char ch = shown;
    char label[32];
    makeLabel(label, sizeof label, "%s");
    Command code = editOneChar(cell, ch, label);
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
    if (now && !was && task->doneDate.day == 0) task->doneDate = settings.today;
    if (!now) task->doneDate = Date{};
    settings.modified = true;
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
    settings.modified = true;
    return code;
}

// Reads a typed time, rounded to tenths; false for a text that is no time (negative, or not
// a finite number), which is refused.
bool readTime(const char* text, float& value) {
    char* end = nullptr;
    double typed = std::strtod(text, &end);
    if (end == text) typed = 0.0;
    if (!std::isfinite(typed) || typed < 0.0) return false;
    // The small margin keeps binary fractions such as 0.15 from rounding the wrong way.
    value = float(std::floor((typed + 0.05) * 10.0 + 1e-6) / 10.0);
    return true;
}

float tenths(double value) {
    return float(std::round(value * 10.0) / 10.0);
}

// After a change of times: the master is recomputed and the diagram follows.
void timesChanged(Task* task) {
    settings.modified = true;
    if (settings.autoCalc && task->master != nullptr) rollUpFrom(task->master);
    if (settings.diagramShown) redrawDiagram();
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
        core::checkCompletedVsAllow(*task,
                                    field == FID_ALLOW ? core::TIME_ALLOW : core::TIME_COMPLETED);
    }
    timesChanged(task);
}

Command editTime(const Cell& cell) {
    Task* task = cell.task;
    const float value = cell.field == FID_ALLOW       ? task->allow
                        : cell.field == FID_COMPLETED ? task->completed
                                                      : task->allow - task->completed;
    const bool blank =
        cell.field == FID_REMAINING ? task->allow == 0 && task->completed == 0 : value == 0;
    char text[timeLength + 1] = "";
    if (!blank) std::snprintf(text, sizeof text, "%.1f", double(value));
    char before[timeLength + 1];
    std::strcpy(before, text);
    char label[32];
    makeLabel(label, sizeof label, "Time, %s:");
    Command code = dialog::editField(text, settings.cursorRow, cell.start, settings.cursorCol,
                                     cell.width, timeLength, label);
    if (code != CMD_DONE && std::strcmp(text, before) != 0) {
        float typed = 0;
        if (readTime(text, typed)) {
            storeTime(task, cell.field, typed);
        } else {
            screen::beep(800, 3);
        }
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
           (code & 0xFF) == CMD_LEFT_OUT || (code & 0xFF) == CMD_RIGHT_OUT;
}

Command editPriority(const Cell& cell) {
    Task* task = cell.task;
    char text[priorityLength + 1];
    std::snprintf(text, sizeof text, "%d", task->number);
    char before[priorityLength + 1];
    std::strcpy(before, text);
    char label[32];
    makeLabel(label, sizeof label, "%s (1,2...):");
    Command code = dialog::editField(text, settings.cursorRow, cell.start, settings.cursorCol,
                                     cell.width, priorityLength, label);
    if (code == CMD_DONE || std::strcmp(text, before) == 0) return code;
    int value = 0;
    if (!readPriority(text, value)) {
        // The cell keeps its number and the cursor stays in it, so the user sees what happened.
        screen::beep(800, 3);
        return movesBetweenColumns(code) ? CMD_DONE : code;
    }
    if (value != task->number) {
        task->number = uint8_t(value);
        settings.modified = true;
    }
    return code;
}

// Nothing on this row can be typed into: the editor still waits for the next key, with the
// cursor hidden.
Command editNothing() {
    char text[1] = "";
    return dialog::editField(text, settings.cursorRow, 0, settings.cursorCol, 0, 0, nullptr);
}

Command editCell(Command code) {
    Task* task = core::taskAt(taskList.current);
    const bool fromMouse = keepCursorCol;
    keepCursorCol = false;
    const int before = column;
    if (task == nullptr || !chooseColumn(code, task)) return editNothing();
    Cell cell{task, fieldAtSlot(column), slotStart(column) + indentOf(task), 0};
    cell.width = visibleWidth(column, cell.start);
    // Entering a column starts at its beginning; staying in it (after a move to another task,
    // Esc or a command) keeps the cursor where it was, and so does a click.
    const bool entered = column != before || (!fromMouse && columnDirection(code) != 0);
    if (entered) settings.cursorCol = int16_t(cell.start);
    settings.cursorCol = int16_t(
        std::clamp<int>(settings.cursorCol, cell.start, cell.start + std::max(cell.width, 1) - 1));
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
        default:
            return editNothing();
    }
    // The row shows what was stored, whatever was typed.
    drawRow(settings.cursorRow, task);
    return result;
}

// The mouse.

void mouseClick(const MouseState& mouse, bool isDouble) {
    keepCursorCol = true;
    if (!onList(mouse.row)) return;
    const int n = settings.rowTask[mouse.row];
    if (n == 0) return;
    Task* task = core::taskAt(n);
    settings.cursorRow = mouse.row;
    settings.cursorCol = mouse.col;
    taskList.current = int16_t(n);
    column = slotUnder(mouse.col, task);
    if (isDouble) toggleMark(n);
}

void markPassed(int fromRow, int toRow) {
    const int step = toRow > fromRow ? 1 : -1;
    for (int row = fromRow + step; row != toRow + step; row += step) {
        const int n = settings.rowTask[row];
        if (n == 0 || n == dragAnchor) continue;
        Task* task = core::taskAt(n);
        if (!task->marked()) setMark(task, n, true);
    }
    menus::setMarkItemsEnabled(anyMarked());
}

// The button is held on a task's row: the cursor follows, and moving on to other tasks marks them.
void followMouse(const MouseState& mouse) {
    const int n = settings.rowTask[mouse.row];
    if (dragAnchor == 0) {
        dragAnchor = int16_t(n);
    } else if (dragging || n != dragAnchor) {
        if (!dragging) {
            dragging = true;
            toggleMark(dragAnchor);
        }
        markPassed(dragRow, mouse.row);
    }
    dragRow = mouse.row;
    settings.cursorRow = mouse.row;
    settings.cursorCol = mouse.col;
    taskList.current = int16_t(n);
    keepCursorCol = true;
}

// The bar worked by the mouse gives a command, or a press outside it that the list takes.
Command menuBarByMouse(int col) {
    Command chosen = menus::runMenuBarByMouse(col);
    menus::drawTitleLine();
    return chosen == CMD_MENU_BAR ? CMD_DONE : chosen;
}

Command mouseDown(MouseState mouse) {
    bool menuRun = false;
    for (;;) {
        if (mouse.row == 0) {
            // A press outside the menus comes back as a press again, to be handled here once.
            if (menuRun) break;
            menuRun = true;
            Command chosen = menuBarByMouse(mouse.col);
            if (chosen != CMD_MOUSE_DOWN) return chosen;
        } else if ((mouse.buttons & 1) == 0 || screen::keyWaiting()) {
            break;
        } else if (onList(mouse.row) && settings.rowTask[mouse.row] != 0) {
            followMouse(mouse);
            return CMD_MOUSE_DOWN;
        } else {
            screen::idleWait();
        }
        screen::mouseRead(mouse);
    }
    keepCursorCol = true;
    return CMD_START;
}

// Reading where the mouse is can take the driver's next change with it, such as the release
// that follows a press; the state read decides, as the editor would have decided on it. A
// press on the title line stays a press: the menu bar takes a click there as its own.
Command mouseCommand(Command code) {
    MouseState mouse;
    screen::mouseRead(mouse);
    if (code == CMD_MOUSE_DOWN && mouse.row != 0 && (mouse.buttons & 1) == 0) {
        code = screen::doubleClick(mouse) ? CMD_MOUSE_DOUBLE : CMD_MOUSE_CLICK;
    }
    if (code == CMD_MOUSE_DOWN) return mouseDown(mouse);
    mouseClick(mouse, code == CMD_MOUSE_DOUBLE);
    return CMD_START;
}

// Codes that a command hands back for the list to act on before any field is edited: moves
// between tasks, and a mouse press that a menu saw outside its box.
bool movesBetweenTasks(Command code) {
    switch (code) {
        case CMD_UP:
        case CMD_DOWN:
        case CMD_PAGE_UP:
        case CMD_PAGE_DOWN:
        case CMD_FIRST:
        case CMD_LAST:
        case CMD_MOUSE_CLICK:
        case CMD_MOUSE_DOUBLE:
        case CMD_MOUSE_DOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace

void formatRow(char* line, const Task* task) {
    const int edge = rowEdge();
    std::memset(line, ' ', size_t(edge));
    line[edge] = '\0';
    const int indent = indentOf(task);
    char text[rowLength + 8];
    for (int slot = 0; slot < shownOrZero(); ++slot) {
        // A layout from a file may make a slot wider than the row: no cell is built past it.
        const int width = std::min(slotWidth(slot), rowLength);
        if (width <= 0) continue;
        const int field = fieldAtSlot(slot);
        const int length = cellText(text, task, field, width);
        putCell(line, slotStart(slot) + indent, width, text, length);
    }
}

void drawRow(int row, Task* task) {
    if (row < 0 || row >= maxScreenRows) return;
    char line[rowLength + 1];
    if (task != nullptr) {
        formatRow(line, task);
    } else {
        std::memset(line, ' ', size_t(rowEdge()));
    }
    // A row wider than the screen would run on into the next screen row.
    line[screenEdge()] = '\0';
    if (task == nullptr) {
        screen::putText(row, 0, settings.colours.normal, line);
        return;
    }
    screen::putText(row, 0, rowColour(task), line);
    if (settings.diagramShown) drawDiagramRow(row, task);
}

void drawHeadings() {
    drawHeader();
    if (settings.diagramShown) drawDiagramScale();
}

void redrawFrom(int n) {
    if (taskList.count <= 0) return;
    n = std::clamp<int>(n, 1, taskList.count);
    Task* task = core::taskAt(n);
    if (task->level > settings.displayLevel) {
        settings.displayLevel = task->level;
        menus::setLevelsItem();
    }
    if (settings.diagramShown) layoutDiagram();
    clearListAndStatus();
    screen::mousePointer(2);
    int currentRow = -1;
    for (int row = listTop(); row <= listBottom(); ++row) {
        if (task == nullptr) {
            settings.rowTask[row] = 0;
            continue;
        }
        drawRow(row, task);
        settings.rowTask[row] = int16_t(n);
        if (n == taskList.current) currentRow = row;
        do {
            task = task->next;
            ++n;
        } while (task != nullptr && !shownAtLevel(task));
    }
    if (currentRow < 0) {
        settings.cursorRow = int16_t(listTop());
        taskList.current = settings.rowTask[listTop()];
    } else {
        settings.cursorRow = int16_t(currentRow);
    }
    screen::mousePointer(1);
}

void redrawAtLevel() {
    if (taskList.count <= 0) return;
    int first = std::clamp<int>(settings.rowTask[listTop()], 1, taskList.count);
    int n = std::clamp<int>(taskList.current, 1, taskList.count);
    // A task that the level now hides gives its place to the nearest shown task above it.
    for (int* number : {&first, &n}) {
        Task* task = core::taskAt(*number);
        while (task->prev != nullptr && !shownAtLevel(task)) {
            task = task->prev;
            --*number;
        }
    }
    taskList.current = int16_t(n);
    redrawFrom(first);
}

int showTask(int n) {
    int row = -1;
    for (int r = listTop(); r <= listBottom(); ++r) {
        if (settings.rowTask[r] == 0 || settings.rowTask[r] >= n) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        scrollList(listTop(), 6);
        row = listBottom();
    } else if (settings.rowTask[row] != 0) {
        // The tasks from this row down moved one place on in the list and one row down.
        scrollList(row, 7);
        for (int r = row + 1; r <= listBottom(); ++r) {
            if (settings.rowTask[r] != 0) ++settings.rowTask[r];
        }
    }
    settings.rowTask[row] = int16_t(n);
    drawRow(row, core::taskAt(n));
    return row;
}

void startListColumn() {
    const int description = fieldSlot(FID_DESCRIPTION);
    column = description < shownOrZero() ? description : 1;
    keepCursorCol = false;
    endDrag();
    if (onList(settings.cursorRow) && settings.rowTask[settings.cursorRow] == 0) {
        settings.rowTask[settings.cursorRow] = taskList.current;
    }
}

Command editFields(Command code) {
    if (movesBetweenTasks(code)) return code;
    do {
        code = editCell(code);
    } while (code == CMD_ENTER || (code & 0xFF) <= CMD_RIGHT_OUT);
    return code;
}

Command navigate(Command code) {
    for (;;) {
        switch (code) {
            case CMD_UP:
                moveUp();
                return CMD_START;
            case CMD_DOWN:
                return moveDown() ? CMD_START : CMD_DONE;
            case CMD_PAGE_UP:
                pageUp();
                return CMD_START;
            case CMD_PAGE_DOWN:
                pageDown(false);
                return CMD_START;
            case CMD_LAST:
                pageDown(true);
                return CMD_START;
            case CMD_FIRST:
                firstPage();
                return CMD_START;
            case CMD_MOUSE_CLICK:
            case CMD_MOUSE_DOUBLE:
            case CMD_MOUSE_DOWN:
                return mouseCommand(code);
            case CMD_MENU_BAR:
                code = menus::runMenuBar();
                menus::drawTitleLine();
                // The bar closed by the Alt key again opens nothing more.
                if (code == CMD_MENU_BAR) return CMD_DONE;
                // A press outside the bar is a press on the list.
                if (code != CMD_MOUSE_DOWN) return code;
                break;
            default:
                return code;
        }
    }
}

void endDrag() {
    dragging = false;
    dragAnchor = 0;
    dragRow = 0;
}

void toggleMark(int n) {
    if (n < 1 || n > taskList.count) {
        screen::showStatus("Task not found.");
        return;
    }
    Task* task = core::taskAt(n);
    if (!task->marked()) {
        setMark(task, n, true);
        menus::setMarkItemsEnabled(true);
        return;
    }
    setMark(task, n, false);
    // Unmarking inside a marked run also unmarks the rest of the run below it.
    if (task->prev != nullptr && task->prev->marked()) {
        int k = n + 1;
        for (Task* next = task->next; next != nullptr && next->marked(); next = next->next, ++k) {
            setMark(next, k, false);
        }
    }
    if (!anyMarked()) menus::setMarkItemsEnabled(false);
}

}  // namespace view
