// The rows of the task list: each built from its task's fields, drawn, scrolled and redrawn;
// the list's geometry and the marks as the rows show them.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listparts.h"
#include "view/listview.h"
#include "vocabulary/dates.h"

namespace view {

// Rows are kept as they were drawn until the layout changes (below).
void followLayout(const RowPlan& plan, int edge);

namespace parts {

namespace {

constexpr uint8_t doneColour = 0x08;  // dark grey on black

// The layout of the rows walkRows is drawing, while it draws them.
const RowPlan* walkPlan = nullptr;

struct WalkPlan {
    explicit WalkPlan(const RowPlan* plan) { walkPlan = plan; }
    ~WalkPlan() { walkPlan = nullptr; }
    WalkPlan(const WalkPlan&) = delete;
    WalkPlan& operator=(const WalkPlan&) = delete;
};

// A layout read from a file may place a column anywhere; only the row's own cells are written.
void putCell(char* line, int pos, int width, const char* text, int length, int edge) {
    const int end = std::min(pos + width, edge);
    const int from = std::max(0, -pos);
    const int to = std::min(length, end - pos);
    // Most cells of one character are a letter or a mark: no call to copy them.
    if (to - from == 1) {
        line[pos + from] = text[from];
    } else if (to > from) {
        std::memcpy(line + pos + from, text + from, size_t(to - from));
    }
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

}  // namespace

uint8_t rowColour(const Task* task) {
    if (task->marked()) return screen::reverseAttr(settings.colours.normal);
    if (task->done() && !runState.diagramShown) return doneColour;
    return settings.colours.normal;
}

Date* columnDate(Task* task, int field, bool& withYear) {
    const DateColumn* date = dateColumn(field);
    if (date == nullptr) return nullptr;
    withYear = (settings.yearFlags >> date->yearShift) & 3;
    return &(task->*date->date);
}

int listTop() {
    return viewState.firstListRow;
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

int shownOrZero() {
    return std::max(shownCount(), 0);
}

// The text of one field as its column shows it; returns its length.
int cellText(char* out, const Task* task, int field, int width) {
    switch (field) {
        case FID_ABC:
            out[0] = task->master == nullptr ? core::abcLetter(task->abc()) : ' ';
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
            return int(std::to_chars(out, out + 8, int(task->number)).ptr - out);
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

void scrollList(int top, int direction, int opened) {
    screen::scrollArea(1, top, 0, listBottom(), screen::screenWidth - 1, settings.colours.normal,
                       direction);
    int16_t* rows = viewState.rowTask;
    if (direction == 6) {
        std::memmove(rows + top, rows + top + 1, size_t(listBottom() - top) * sizeof *rows);
    } else {
        std::memmove(rows + top + 1, rows + top, size_t(listBottom() - top) * sizeof *rows);
        // The diagram is drawn from the task on the first list row: the one scrolled in.
        if (opened > 0) rows[top] = int16_t(opened);
    }
    // The bars moved with the rows; they are drawn again, laid out anew only when a task changed.
    if (runState.diagramShown) redrawDiagramBars();
}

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

void clearListRows() {
    const int right = screen::screenWidth - 1;
    screen::scrollArea(0, listTop(), 0, listBottom(), right, settings.colours.normal, 6);
}

void clearStatusLine() {
    screen::clearStatus();
    const int last = screen::lastRow;
    screen::scrollArea(0, last, 0, last, screen::screenWidth - 1, settings.colours.editLine, 6);
    screen::showInsertState(runState.insertOn);
    screen::showAutoMode(settings.autoCalc);
}

void raiseLevelFor(const Task* task) {
    if (task->level > settings.displayLevel) {
        settings.displayLevel = task->level;
        setLevelsItem();
    }
}

int walkRows(Task* task, int n, void (*draw)(int row, Task* task)) {
    // The rows share one layout, worked out once for all of them.
    const RowPlan plan = draw != nullptr ? planRows() : RowPlan{};
    if (draw != nullptr) followLayout(plan, screenEdge());
    const WalkPlan walk(draw != nullptr ? &plan : nullptr);
    int currentRow = -1;
    for (int row = listTop(); row <= listBottom(); ++row) {
        if (task == nullptr) {
            viewState.rowTask[row] = 0;
            continue;
        }
        // The row names its task before it is drawn: the diagram finds the task's place there.
        viewState.rowTask[row] = int16_t(n);
        if (draw != nullptr) draw(row, task);
        if (n == taskList.current) currentRow = row;
        do {
            task = task->next;
            ++n;
        } while (task != nullptr && !shownAtLevel(task));
    }
    return currentRow;
}

void placeCursor(int currentRow) {
    if (currentRow < 0) {
        viewState.cursorRow = int16_t(listTop());
        taskList.current = viewState.rowTask[listTop()];
    } else {
        viewState.cursorRow = int16_t(currentRow);
    }
}

}  // namespace parts

using namespace parts;

void formatRow(char* line, const Task* task) {
    formatRow(line, task, planRows());
}

RowPlan planRows() {
    static_assert(sizeof RowPlan::cells / sizeof RowPlan::cells[0] == savedSlots);
    RowPlan plan;
    plan.edge = rowEdge();
    // The field of each shown slot (the last field that names a slot holds it, as fieldAtSlot
    // has it).
    const int shown = shownOrZero();
    int fieldOf[savedSlots] = {};
    for (int field = 1; field < fieldCount; ++field) {
        const int slot = fieldSlot(FieldId(field));
        if (slot >= 0 && slot < shown) fieldOf[slot] = field;
    }
    for (int slot = 0; slot < shown; ++slot) {
        // A layout from a file may make a slot wider than the row: no cell is built past it.
        const int width = std::min(slotWidth(slot), rowLength);
        if (width <= 0) continue;
        const DateColumn* date = dateColumn(fieldOf[slot]);
        const bool withYear = date != nullptr && ((settings.yearFlags >> date->yearShift) & 3);
        plan.cells[plan.cellCount++] = {int16_t(fieldOf[slot]), int16_t(slotStart(slot)),
                                        int16_t(width), withYear};
    }
    return plan;
}

namespace {

const Date& dateOf(const Task* task, int field) {
    switch (field) {
        case FID_START:
            return task->start;
        case FID_DUE:
            return task->due;
        case FID_CREATED:
            return task->created;
        default:
            return task->doneDate;
    }
}

float numberOf(const Task* task, int field) {
    if (field == FID_ALLOW) return task->allow;
    if (field == FID_COMPLETED) return task->completed;
    return task->allow - task->completed;
}

// One cell of a row: the common ones built straight from the task, the rest as the list
// builds them.
void putPlannedCell(char* line, const Task* task, const RowPlan::Cell& cell, int pos, int edge) {
    char text[rowLength + 8];
    int length = 0;
    const char* from = text;
    switch (cell.field) {
        case FID_DESCRIPTION:
        case FID_ASSIGNED:
            from = cell.field == FID_DESCRIPTION ? task->description : task->assignedTo;
            if (from == nullptr) return;
            length = int(strnlen(from, rowLength));
            break;
        case FID_START:
        case FID_DUE:
        case FID_CREATED:
        case FID_DONEDATE:
            std::memset(text, ' ', 8);
            dates::formatDate(text, dateOf(task, cell.field), cell.withYear);
            length = cell.withYear ? 8 : 5;
            break;
        case FID_ALLOW:
        case FID_COMPLETED:
        case FID_REMAINING:
            // A number of nothing shows as blanks, which the line already holds.
            if (numberOf(task, cell.field) == 0) return;
            length = cellText(text, task, cell.field, cell.width);
            break;
        default:
            length = cellText(text, task, cell.field, cell.width);
    }
    putCell(line, pos, cell.width, from, length, edge);
}

}  // namespace

int formatRow(char* line, const Task* task, const RowPlan& plan) {
    const int edge = plan.edge;
    std::memset(line, ' ', size_t(edge));
    line[edge] = '\0';
    // A deeper task's whole row moves right, but never so far that the row leaves the line.
    const int indent = std::clamp((task->level - 1) * settings.indentPerLevel, 0, rowLength - edge);
    for (int i = 0; i < plan.cellCount; ++i) {
        const RowPlan::Cell& cell = plan.cells[i];
        putPlannedCell(line, task, cell, cell.start + indent, edge);
    }
    return edge;
}

namespace {

// Rows drawn lately, each with what its text was made from: a command that asks about one task
// after another draws the list again and again from nearby tasks, and most rows show what they
// showed before. The rows are kept by task and found by what the task holds now, so a task
// changed in any way is formatted anew.
struct RowSource {
    uint8_t flags = 0, state = 0, level = 0, number = 0;
    bool topLevel = false;
    Date start{}, created{}, due{}, doneDate{};
    uint32_t allow = 0, completed = 0;  // the bits of the floats
    bool operator==(const RowSource&) const = default;
};

RowSource sourceOf(const Task* task) {
    RowSource source;
    source.flags = task->flags;
    source.state = task->state;
    source.level = task->level;
    source.number = task->number;
    source.topLevel = task->master == nullptr;
    source.start = task->start;
    source.created = task->created;
    source.due = task->due;
    source.doneDate = task->doneDate;
    std::memcpy(&source.allow, &task->allow, sizeof source.allow);
    std::memcpy(&source.completed, &task->completed, sizeof source.completed);
    return source;
}

// A text as a row can show it: its first rowLength characters.
struct ShownText {
    bool present = false;
    char text[rowLength + 1] = {};
    void keep(const char* from) {
        present = from != nullptr;
        if (present) {
            const size_t length = strnlen(from, rowLength);
            std::memcpy(text, from, length);
            text[length] = '\0';
        }
    }
    bool same(const char* from) const {
        if (from == nullptr || !present) return (from == nullptr) == !present;
        return std::strncmp(text, from, rowLength) == 0;
    }
};

struct DrawnRow {
    const Task* task = nullptr;
    unsigned generation = 0;
    RowSource source;
    ShownText description, assigned;
    char line[rowLength + 1] = {};
};

constexpr int drawnRowCount = 128;
DrawnRow drawnRows[drawnRowCount];
// The rows kept were made with this layout; another one starts a new generation.
RowPlan drawnPlan;
int drawnIndent = -1;
int drawnEdge = -1;
unsigned drawnGeneration = 1;

bool samePlan(const RowPlan& a, const RowPlan& b) {
    if (a.edge != b.edge || a.cellCount != b.cellCount) return false;
    for (int i = 0; i < a.cellCount; ++i) {
        const RowPlan::Cell &x = a.cells[i], &y = b.cells[i];
        if (x.field != y.field || x.start != y.start || x.width != y.width ||
            x.withYear != y.withYear)
            return false;
    }
    return true;
}

}  // namespace

// The rows kept were made with another layout: they are made anew.
void followLayout(const RowPlan& plan, int edge) {
    if (!samePlan(plan, drawnPlan) || settings.indentPerLevel != drawnIndent || edge != drawnEdge) {
        drawnPlan = plan;
        drawnIndent = settings.indentPerLevel;
        drawnEdge = edge;
        ++drawnGeneration;
    }
}

namespace {

// The row kept for a task, made anew when anything it shows differs; the layout is the one
// followLayout was last given.
const char* rowLine(const Task* task, const RowPlan& plan, int edge) {
    DrawnRow& drawn = drawnRows[(reinterpret_cast<uintptr_t>(task) / sizeof(Task)) % drawnRowCount];
    const RowSource source = sourceOf(task);
    if (drawn.task == task && drawn.generation == drawnGeneration && drawn.source == source &&
        drawn.description.same(task->description) && drawn.assigned.same(task->assignedTo))
        return drawn.line;
    formatRow(drawn.line, task, plan);
    // A row wider than the screen would run on into the next screen row.
    drawn.line[edge] = '\0';
    drawn.task = task;
    drawn.generation = drawnGeneration;
    drawn.source = source;
    drawn.description.keep(task->description);
    drawn.assigned.keep(task->assignedTo);
    return drawn.line;
}

}  // namespace

void drawRow(int row, Task* task) {
    if (row < 0 || row >= maxScreenRows) return;
    if (task == nullptr) {
        char line[rowLength + 1];
        std::memset(line, ' ', size_t(rowEdge()));
        line[screenEdge()] = '\0';
        screen::putText(row, 0, settings.colours.normal, line);
        return;
    }
    const int edge = screenEdge();
    if (walkPlan != nullptr) {
        screen::putText(row, 0, rowColour(task), rowLine(task, *walkPlan, edge));
    } else {
        const RowPlan plan = planRows();
        followLayout(plan, edge);
        screen::putText(row, 0, rowColour(task), rowLine(task, plan, edge));
    }
    if (runState.diagramShown) drawDiagramRow(row, task);
}

void drawHeadings() {
    // The screen may have changed its width since the layout was made (a terminal resized, the
    // diagram's graphics screen, a file from a wider screen).
    fitColumnsToScreen();
    drawHeader();
    if (runState.diagramShown) drawDiagramScale();
}

void redrawFrom(int n) {
    if (taskList.count <= 0) return;
    n = std::clamp<int>(n, 1, taskList.count);
    redrawFrom(core::taskAt(n), n);
}

void redrawFrom(Task* task, int n) {
    if (task == nullptr || taskList.count <= 0) return;
    raiseLevelFor(task);
    if (runState.diagramShown) layoutDiagram();
    clearListRows();
    clearStatusLine();
    screen::mousePointer(2);
    placeCursor(walkRows(task, n, drawRow));
    screen::mousePointer(1);
}

void redrawAtLevel() {
    if (taskList.count <= 0) return;
    int first = std::clamp<int>(viewState.rowTask[listTop()], 1, taskList.count);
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
        if (viewState.rowTask[r] == 0 || viewState.rowTask[r] >= n) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        scrollList(listTop(), 6);
        row = listBottom();
    } else if (viewState.rowTask[row] != 0) {
        // The tasks from this row down moved one place on in the list and one row down.
        scrollList(row, 7);
        for (int r = row + 1; r <= listBottom(); ++r) {
            if (viewState.rowTask[r] != 0) ++viewState.rowTask[r];
        }
    }
    viewState.rowTask[row] = int16_t(n);
    drawRow(row, core::taskAt(n));
    return row;
}

int rowOf(int n) {
    const int bottom = std::min(parts::listBottom(), maxScreenRows - 1);
    for (int row = parts::listTop(); row <= bottom; ++row) {
        if (viewState.rowTask[row] == n) return row;
    }
    return -1;
}

void setCursorRow(int row) {
    viewState.cursorRow = int16_t(row);
}

void resetRows(int firstTask) {
    for (int16_t& row : viewState.rowTask)
        row = 0;
    viewState.cursorRow = viewState.firstListRow;
    viewState.rowTask[viewState.firstListRow] = int16_t(firstTask);
}

void showFrom(int n) {
    taskList.current = int16_t(n);
    viewState.cursorRow = viewState.firstListRow;
    redrawFrom(n);
}

void fitRows() {
    for (int row = screen::lastRow; row < maxScreenRows; ++row)
        viewState.rowTask[row] = 0;
    if (viewState.cursorRow > screen::lastRow - 1) viewState.cursorRow = viewState.firstListRow;
}

void setHeadingLines(int lines) {
    const int first = 2 + lines;
    viewState.cursorRow = int16_t(viewState.cursorRow + first - viewState.firstListRow);
    viewState.firstListRow = uint8_t(first);
    if (viewState.cursorRow > screen::lastRow - 1) viewState.cursorRow = int16_t(screen::lastRow - 1);
}

}  // namespace view
