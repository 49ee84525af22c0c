// The timeline diagram: entering and leaving graphics mode with the diagram layout, laying the
// time axis out over every task's dates, the bars with their critical-path joints, and the scale.
#include "diagram/diagram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace diagram {

namespace {

DiagramMenuHooks menuHooks;

// The View item, through the hook.
void setDiagramItem(bool shown) {
    if (menuHooks.setDiagramItem) menuHooks.setDiagramItem(shown);
}

constexpr const char* noGraphicsText =
    "Sorry, this program does not support graphics display on this computer system.";
constexpr const char* tooSmallText = "Diagram area is too small.\xa0";

constexpr const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr int criticalColour = 4;  // red
constexpr int plainColour = 14;    // yellow
constexpr int strikeColour = 4;
constexpr int lineColour = 0;  // the black lines that frame the scale

// A label of the compact scale needs this many pixels per month, by heading lines.
constexpr int monthRoomOneLine = 18, monthRoomTwoLines = 26;
constexpr int dayLabelSpacing = 19;
constexpr int monthNameLead = 13;  // a month name starts this far left of its part's middle

DiagramState st;
std::vector<double> load;    // per list index: the load, then the thickness in pixels
std::vector<int> shownUpTo;  // per position: the shown tasks among positions 1 to it
std::vector<CriticalLink> links;
bool redrawing = false;  // a full redraw is drawing the rows
uint64_t laidOutFor = 0;  // the key of what the last layout was made from
// The task last drawn on each screen row, with its list index, and the records made and freed
// by then: once a task was freed or made since, the row's task may be gone and its index off.
struct DrawnRow {
    const Task* task = nullptr;
    int index = -1;
    uint64_t changes = 0;
};

bool stillKnown(const DrawnRow& drawn) {
    return drawn.task != nullptr && drawn.changes == core::taskChanges();
}
DrawnRow drawnRows[maxScreenRows];

int ch() {
    return screen::charHeight;
}
int cw() {
    return screen::cellWidth;
}

int diagramSlot() {
    return view::fieldSlot(FID_DIAGRAM);
}
bool columnHidden() {
    return diagramSlot() >= view::shownCount();
}
int columnLeft() {
    return view::slotStart(diagramSlot()) * cw();
}
// The first pixel right of the diagram column.
int columnRight() {
    return view::slotStart(diagramSlot() + 1) * cw();
}
int columnPixels() {
    return columnRight() - columnLeft();
}

int background(uint8_t attr) {
    return (attr >> 4) & 7;
}

bool hasDate(const Date& date) {
    return date.day != 0;
}

DayNumber dayOf(const Date& date) {
    return dates::toDayNumber(date);
}

bool shown(const Task* task) {
    return task->level <= settings.displayLevel;
}

// The pixel x of an offset in days from firstDay, by the same scale as dayX.
int offsetX(double days) {
    const double px =
        st.scaleMode == SCALE_PIXELS_PER_DAY ? days * st.dayScale : days / st.dayScale;
    return int(st.diagramX + px);
}

int dayOffset(const Date& date) {
    return hasDate(date) ? int(dayOf(date) - st.firstDay) : -1;
}

void widenRange(const Date& date, bool& found) {
    if (!hasDate(date)) return;
    const DayNumber n = dayOf(date);
    if (!found || n < st.firstDay) {
        st.firstDay = n;
        st.firstDate = date;
    }
    if (!found || n > st.lastDay) {
        st.lastDay = n;
        st.lastDate = date;
    }
    found = true;
}

void mix(uint64_t& key, uint64_t value) {
    key = (key ^ value) * 0x9E3779B97F4A7C15u;
    key ^= key >> 29;
}

uint64_t dateKey(const Date& date) {
    return uint64_t(date.month) | uint64_t(date.day) << 16 | uint64_t(date.year) << 32;
}

// Everything a layout is made from: each task in its place with its dates, times, level, master
// and critical-path mark, and the day, the level shown and the column's geometry. Equal keys
// give equal layouts; walking the list for it costs a small part of laying it out.
uint64_t layoutKey() {
    uint64_t key = uint64_t(std::max<int>(taskList.count, 0));
    mix(key, dateKey(dates::today()));
    mix(key, uint64_t(settings.displayLevel) | uint64_t(ch()) << 16);
    mix(key, uint64_t(uint32_t(columnLeft())) | uint64_t(uint32_t(columnPixels())) << 32);
    for (const Task* task = taskList.head; task != nullptr; task = task->next) {
        mix(key, reinterpret_cast<uintptr_t>(task));
        mix(key, reinterpret_cast<uintptr_t>(task->master));
        mix(key, uint64_t(task->level) | uint64_t(task->critPath()) << 8);
        mix(key, dateKey(task->start));
        mix(key, dateKey(task->due));
        mix(key, uint64_t(std::bit_cast<uint32_t>(task->allow)) |
                     uint64_t(std::bit_cast<uint32_t>(task->completed)) << 32);
    }
    return key;
}

// Step 3 of the layout: the loads and the range of dates, from the last task to the first.
void measureTasks(DayNumber today) {
    bool found = false;
    double busiest = 0;
    int index = taskList.count - 1;
    for (const Task* task = taskList.tail; task != nullptr; task = task->prev, --index) {
        const int remaining = int(task->allow - task->completed);
        double value = 0;
        if (hasDate(task->due) && remaining != 0) {
            const DayNumber days = dayOf(task->due) - today;
            if (days > 0) {
                value = double(remaining) / double(days);
                busiest = std::max(busiest, value);
            } else {
                value = -1;  // due today or overdue
            }
        }
        if (index >= 0) load[size_t(index)] = value;
        widenRange(task->start, found);
        widenRange(task->due, found);
    }
    if (!found) {
        st.firstDate = st.lastDate = dates::today();
        st.firstDay = st.lastDay = today;
    }
    st.busiest = busiest == 0 ? 1 : busiest;
}

void setScale() {
    const int span = st.lastDay - st.firstDay + 1;
    const int pixels = columnPixels();
    if (pixels > span) {
        st.scaleMode = SCALE_PIXELS_PER_DAY;
        st.dayScale = double(pixels) / span;
    } else {
        st.scaleMode = SCALE_DAYS_PER_PIXEL;
        st.dayScale = pixels > 0 ? double(span) / pixels : double(span);
    }
    st.diagramX = columnLeft();
}

double thicknessOf(double value) {
    const double full = ch() - 2;
    if (value < 0) return full;
    if (value == 0) return 0;
    return full * value / st.busiest;
}

bool addJoint(const Task* master, int masterPos, const Task* sub, int subPos) {
    try {
        links.push_back({master, sub, masterPos, subPos, dayOffset(master->start),
                         dayOffset(sub->start), dayOffset(master->due), dayOffset(sub->due),
                         shownUpTo[size_t(subPos)] - shownUpTo[size_t(masterPos)]});
        return true;
    } catch (const std::bad_alloc&) {
        screen::showMessageBox("Out of Memory");
        return false;
    }
}

// Step 6: the joints and the thicknesses, from the first task to the last. A master comes before
// its sub-tasks, so the last task seen at each level finds every master's position.
void linkAndThicken() {
    std::vector<std::pair<const Task*, int>> lastAtLevel(256, {nullptr, 0});
    int position = 1;
    for (const Task* task = taskList.head; task != nullptr; task = task->next, ++position) {
        shownUpTo[size_t(position)] = shownUpTo[size_t(position - 1)] + (shown(task) ? 1 : 0);
        lastAtLevel[task->level] = {task, position};
        const Task* master = task->master;
        if (task->critPath() != 0 && master != nullptr) {
            int masterPos = lastAtLevel[master->level].first == master
                                ? lastAtLevel[master->level].second
                                : core::indexOf(master);
            if (masterPos > 0) addJoint(master, masterPos, task, position);
        }
        double& value = load[size_t(position - 1)];
        value = thicknessOf(value);
    }
}

// The part of the line from (x0, y0) to (x1, y1) that falls on the row whose top is y. A row
// draws only inside its own strip, so that drawing it again, with other rows drawn meanwhile,
// gives what its first drawing gave.
void lineInRow(int x0, int y0, int x1, int y1, int y) {
    const int top = y, bottom = y + ch() - 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y1 < top || y0 > bottom) return;
    if (y0 == y1) {
        platform::line(x0, y0, x1, y1);
        return;
    }
    // A flat line crosses the edge between two rows in a run of pixels: each row takes its
    // half of the run.
    auto xAt = [&](double at) {
        const double t = std::clamp((at - y0) / double(y1 - y0), 0.0, 1.0);
        return x0 + int(std::lround((x1 - x0) * t));
    };
    const int from = std::max(y0, top), to = std::min(y1, bottom);
    platform::line(from == y0 ? x0 : xAt(from - 0.5), from, to == y1 ? x1 : xAt(to + 0.5), to);
}

// The lines that tie a critical sub-task's bar to its master's, where they cross the row whose
// top is y: drawn while both bars are on the screen and the master has a start date.
void drawTies(const CriticalLink& link, int y) {
    if (link.masterStart < 0) return;
    // The rows below may not be drawn yet: the sub-task's row follows from the master's, since
    // the list shows the shown tasks one to a row.
    const int row = y / ch();
    const int masterRow = view::rowOf(link.masterPos);
    if (masterRow < 0 || masterRow > row) return;
    const int subRow = masterRow + link.rows;
    if (subRow >= screen::lastRow) return;
    const int half = ch() / 2;
    const int mx = offsetX(link.masterStart), my = masterRow * ch() + half;
    const int ym = subRow * ch() + half;
    if (link.subStart >= 0) {
        lineInRow(mx, my, offsetX(link.subStart), ym, y);
    } else if (link.subDue >= 0) {
        lineInRow(mx, my, offsetX(link.subDue), ym, y);
    }
    if (link.subDue >= 0 && link.masterDue >= 0)
        lineInRow(offsetX(link.subDue), ym, offsetX(link.masterDue), my, y);
}

// The joints of the critical path that cross the row of the task at position p.
void drawJoints(int p, int y) {
    const int half = ch() / 2;
    platform::setcolor(criticalColour);
    for (const CriticalLink& link : links) {
        if (p < link.masterPos || p > link.subPos) continue;
        drawTies(link, y);
        const double n = std::max(link.rows, 1);
        const int subStart = link.subStart >= 0 ? link.subStart : link.subDue;
        const bool starts = link.masterStart >= 0 && subStart >= 0;
        const bool dues = link.masterDue >= 0 && link.subDue >= 0;
        const double u = (subStart - link.masterStart) / n;
        const double v = (link.masterDue - link.subDue) / n;
        if (p == link.masterPos) {
            if (starts)
                lineInRow(offsetX(link.masterStart), y + half, offsetX(link.masterStart + u / 2),
                          y + ch(), y);
            if (dues)
                lineInRow(offsetX(link.masterDue), y + half, offsetX(link.masterDue - v / 2),
                          y + ch(), y);
        } else if (p == link.subPos) {
            if (starts) lineInRow(offsetX(subStart - u / 2), y, offsetX(subStart), y + half, y);
            if (dues) lineInRow(offsetX(link.subDue + v / 2), y, offsetX(link.subDue), y + half, y);
        } else {
            const double i = shownUpTo[size_t(p)] - shownUpTo[size_t(link.masterPos)];
            if (starts)
                lineInRow(offsetX(link.masterStart + u * (i - 0.5)), y,
                          offsetX(link.masterStart + u * (i + 0.5)), y + ch(), y);
            if (dues)
                lineInRow(offsetX(link.masterDue - v * (i - 0.5)), y,
                          offsetX(link.masterDue - v * (i + 0.5)), y + ch(), y);
        }
    }
}

// Hides the mouse pointer while a row is drawn when it stands on the row or the one above.
class PointerAside {
  public:
    explicit PointerAside(int row) {
        const int at = screen::mouseRow();
        hidden_ = at >= 0 && (at == row || at == row - 1);
        if (hidden_) screen::mousePointer(2);
    }
    ~PointerAside() {
        if (hidden_) screen::mousePointer(1);
    }
    PointerAside(const PointerAside&) = delete;
    PointerAside& operator=(const PointerAside&) = delete;

  private:
    bool hidden_ = false;
};

// A date outside the laid-out range was set since the layout: lay out and draw everything again,
// and the bar that found it is drawn by that. A full redraw already under way draws nothing more.
void clearColumn();
void drawEveryBar();

bool outOfRange(DayNumber day) {
    if (day >= st.firstDay && day <= st.lastDay) return false;
    if (!redrawing) redrawDiagram();
    return true;
}

int monthsBetween(const Date& from, const Date& to) {
    return (int(to.year) * 12 + int(to.month)) - (int(from.year) * 12 + int(from.month)) + 1;
}

const char* monthName(const Date& first, int k) {
    const int month = (int(first.month) - 1 + k) % 12;
    return monthNames[std::clamp(month, 0, 11)];
}

void drawTick(int x, int top, int bottom, int width) {
    for (int i = 0; i < width; ++i)
        platform::line(x + i, top, x + i, bottom);
}

void drawLabel(int row, int x, const char* text) {
    screen::gfxDrawTextAt(row * ch(), x, settings.colours.mainMenu, text);
}

// Too little room for every month's name: a tick per month, a name every few months.
int compactScale(int left, int pixels, int months, int room) {
    const int labels = (pixels + room - 1) / room;
    if (labels < 2) {
        screen::showStatus(tooSmallText);
        return 0;
    }
    const int every = std::max(1, months / labels);
    const int spacing = pixels / months;
    const int tickTop = listView.firstListRow * ch() - 4;
    const bool twoLines = view::headerLines() == 2;
    int labelRow = 2 + (twoLines ? diagramSlot() % 2 : 0);
    for (int k = 0; k < months; ++k) {
        const int x = left + k * spacing;
        if (x > left + pixels - monthRoomOneLine) break;
        if (k % every == 0) {
            drawLabel(labelRow, x, monthName(st.firstDate, k));
            if (twoLines) labelRow = labelRow == 2 ? 3 : 2;
        }
        drawTick(x, tickTop, tickTop + 2, 1);
    }
    return 1;
}

// Room for every month: each month's part of the band with its name and its day numbers.
int detailedScale(int left, int pixels, int months) {
    const bool twoLines = view::headerLines() == 2;
    const int days = st.lastDay - st.firstDay;
    const double perDay = double(pixels) / (days + 1);
    const int spacing = days < pixels / dayLabelSpacing ? pixels / days : dayLabelSpacing;
    const double step = double(days) / std::max(1, pixels / spacing);
    const int tickTop = listView.firstListRow * ch() - 4, tickBottom = tickTop + 3;
    const int dayRow = listView.firstListRow - 1;
    const int nameRow = twoLines ? dayRow - 1 : dayRow;

    const int firstLength = dates::monthLength(st.firstDate.month, st.firstDate.year);
    const int firstDays =
        months == 1 ? st.lastDate.day - st.firstDate.day + 1 : firstLength - st.firstDate.day + 1;
    const int firstWidth = months == 1 ? pixels : int(firstDays * perDay);
    const int lastWidth = months == 1   ? 0
                          : months == 2 ? pixels - firstWidth
                                        : int(st.lastDate.day * perDay);
    const int middleWidth = months > 2 ? (pixels - firstWidth - lastWidth) / (months - 2) : 0;

    Date month = st.firstDate;
    int x0 = left;
    for (int k = 0; k < months; ++k) {
        const bool first = k == 0, last = k == months - 1 && months > 1;
        const int width = first ? firstWidth : last ? lastWidth : middleWidth;
        const int firstDay = first ? st.firstDate.day : 1;
        const int length = dates::monthLength(month.month, month.year);
        platform::setcolor(settings.colours.dialog & 15);
        drawTick(x0, tickTop, tickBottom, 2);
        const bool nameShown = !last || (twoLines && width > monthRoomTwoLines);
        const int nameX = std::clamp(x0 + width / 2 - monthNameLead, left, left + pixels - 24);
        if (nameShown) drawLabel(nameRow, nameX, monthNames[(month.month + 11) % 12]);
        const bool daysShown = first  ? width > (twoLines ? 26 : 27)
                               : last ? twoLines && width > 26
                                      : twoLines;
        for (int j = 0; daysShown && x0 + j * spacing + dayLabelSpacing <= x0 + width; ++j) {
            const int x = x0 + j * spacing;
            const int day = firstDay + int(j * step);
            if (day > length) break;
            // On a single heading line the month's name keeps its place among the day numbers.
            if (nameShown && nameRow == dayRow && x + 2 < nameX + 24 && x + 18 > nameX) continue;
            char text[8];
            std::snprintf(text, sizeof text, "%-2u", unsigned(day));
            drawLabel(dayRow, x + 2, text);
            drawTick(x, tickTop, tickBottom, 1);
        }
        x0 += width;
        month.day = 1;
        month.month = uint16_t(month.month % 12 + 1);
        if (month.month == 1) ++month.year;
    }
    return 1;
}

// Graphics mode by the adapter: the 640 by 480 mode on VGA, 640 by 200 on EGA. MCGA's colour
// graphics mode is 320 pixels wide, too narrow for 80 columns of text, and its wide modes have
// two colours, in which the list's colours would vanish: it gets the message of the adapters
// without graphics.
bool startGraphics() {
    int mode;
    switch (screen::screenInfo.adapter) {
        case screen::ADAPTER_VGA:
            mode = platform::VGAHI;
            break;
        case screen::ADAPTER_EGA:
            mode = platform::EGALO;
            break;
        default:
            screen::showMessageBox(noGraphicsText);
            return false;
    }
    return screen::setGraphicsMode(int16_t(mode)) == 1;
}

bool stopGraphics() {
    screen::setCursorShape(runState.insertOn);
    screen::setGraphicsMode(3);
    return screen::graphicsText == 0;
}

void clearScreen() {
    screen::scrollArea(0, 0, 0, screen::lastRow, screen::screenWidth - 1, settings.colours.normal,
                       6);
    view::requestTitleLine();
}

}  // namespace

void setMenuHooks(const DiagramMenuHooks& hooks) {
    menuHooks = hooks;
}

const DiagramState& state() {
    return st;
}

double thickness(int index) {
    if (index < 0 || size_t(index) >= load.size()) return 0;
    return load[size_t(index)];
}

int criticalLinkCount() {
    return int(links.size());
}

const CriticalLink& criticalLink(int i) {
    return links.at(size_t(i));
}

int dayX(DayNumber day) {
    return offsetX(double(day - st.firstDay));
}

Command diagramCommand(Command) {
    return runState.diagramShown ? leaveDiagram() : enterDiagram();
}

Command enterDiagram() {
    if (!startGraphics()) return CMD_DONE;
    view::exchangeLayouts();
    runState.diagramShown = true;
    setDiagramItem(true);
    view::requestTitleLine();
    view::requestHeadings();
    view::requestListFrom(1);
    return CMD_DONE;
}

Command leaveDiagram() {
    if (!runState.diagramShown) return CMD_DONE;
    // A file may have asked for the diagram where the screen could not show it: the layouts
    // still go back.
    if (screen::graphicsText && !stopGraphics()) return CMD_DONE;
    view::exchangeLayouts();
    runState.diagramShown = false;
    setDiagramItem(false);
    clearScreen();
    view::requestHeadings();
    view::requestShowFrom(1);
    return CMD_DONE;
}

void screenForFile(bool shown) {
    if (shown == (screen::graphicsText != 0)) return;
    if (shown ? !startGraphics() : !stopGraphics()) return;
    setDiagramItem(shown);
    // The file's list is drawn next; the title line stays the screen's own.
    clearScreen();
}

int layoutDiagram() {
    if (columnHidden()) return 1;
    const DayNumber today = dayOf(dates::today());
    st = DiagramState{};
    links.clear();
    load.clear();
    shownUpTo.clear();
    try {
        const size_t count = size_t(std::max<int>(taskList.count, 0));
        load.assign(count + 2, 0.0);
        shownUpTo.assign(count + 2, 0);
    } catch (const std::bad_alloc&) {
        load.clear();
        shownUpTo.clear();
        screen::showMessageBox("Out of memory.");
        return CMD_DONE;
    }
    measureTasks(today);
    setScale();
    linkAndThicken();
    laidOutFor = layoutKey();
    drawTimeScale();
    return 0;
}

int drawTaskBar(Task* task, int row, int index) {
    if (task == nullptr || columnHidden()) return st.diagramX;
    PointerAside pointer(row);
    const int y = row * ch(), ym = y + ch() / 2;
    const int h = int(thickness(index)) / 2;
    platform::setfillstyle(platform::SOLID_FILL, background(settings.colours.normal));
    platform::bar(st.diagramX, y, columnRight() - 1, y + ch() - 1);

    const bool critical = task->critPath() != 0;
    const int colour = critical ? criticalColour : plainColour;
    platform::setcolor(colour);
    platform::setfillstyle(platform::SOLID_FILL, colour);

    // The ties to a critical task's master are drawn with the joints, row by row.
    int result = st.diagramX;
    const bool started = hasDate(task->start);
    int xs = 0;
    if (started) {
        const DayNumber s = dayOf(task->start);
        if (outOfRange(s)) return st.diagramX;
        xs = dayX(s);
        platform::line(xs, y, xs, y + ch() - 1);
        result = xs;
    }
    if (hasDate(task->due)) {
        const DayNumber e = dayOf(task->due);
        if (outOfRange(e)) return st.diagramX;
        const int xe = dayX(e), ax = xe - cw() / 2, wing = ch() / 4;
        platform::line(ax, ym - wing, xe, ym);
        platform::line(xe, ym, ax, ym + wing);
        if (started && h != 0) {
            platform::line(ax, ym + wing, ax, ym - wing);
            platform::floodfill(xe - 1, ym, colour);
            platform::bar(xs, ym - h, ax, ym + h);
        } else if (started) {
            platform::line(xs, ym, xe, ym);
        }
        result = xe;
    }
    drawJoints(index + 1, y);
    return result;
}

void drawRowBar(Task* task, int row, int index) {
    if (row >= 0 && row < maxScreenRows) drawnRows[row] = {task, index, core::taskChanges()};
    drawTaskBar(task, row, index);
    if (task == nullptr || !task->done()) return;
    // A done task is struck through across the whole row, its text included.
    const int ym = row * ch() + ch() / 2;
    platform::setlinestyle(platform::DOTTED_LINE, 0, platform::NORM_WIDTH);
    platform::setcolor(strikeColour);
    platform::line(0, ym, screen::screenWidth * cw() - 1, ym);
    platform::setlinestyle(platform::SOLID_LINE, 0, platform::NORM_WIDTH);
}

// Rows drawn before tell the task's place in the list; the row table comes next, and the walk
// along the list is the last resort.
void drawListRow(int row, Task* task) {
    int index = knownIndex(task, row);
    if (index < 0) {
        const int number = row >= 0 && row < maxScreenRows ? listView.rowTask[row] : 0;
        const bool named = number > 0 && number <= taskList.count && core::taskAt(number) == task;
        index = (named ? number : core::indexOf(task)) - 1;
    }
    drawRowBar(task, row, index);
}

int knownIndex(const Task* task, int row) {
    if (task == nullptr || row < 0 || row >= maxScreenRows) return -1;
    if (stillKnown(drawnRows[row]) && drawnRows[row].task == task) return drawnRows[row].index;
    // Rows are drawn from the top down; hidden tasks may lie between two rows.
    if (row > 0 && stillKnown(drawnRows[row - 1])) {
        const Task* t = drawnRows[row - 1].task;
        for (int steps = 1; steps <= 64 && t != nullptr; ++steps) {
            t = t->next;
            if (t == task) return drawnRows[row - 1].index + steps;
        }
    }
    return -1;
}

void redrawDiagram() {
    if (columnHidden()) return;
    clearColumn();
    if (layoutDiagram() != 0) return;
    drawEveryBar();
}

void redrawBars() {
    if (columnHidden()) return;
    // Whatever changed since the last layout, a task, the list or the level shown, gives a new
    // layout; so does a layout that ran out of memory.
    if (load.empty() || layoutKey() != laidOutFor) {
        redrawDiagram();
        return;
    }
    clearColumn();
    drawTimeScale();
    drawEveryBar();
}

namespace {

void clearColumn() {
    platform::setfillstyle(platform::SOLID_FILL, background(settings.colours.normal));
    platform::bar(columnLeft(), listView.firstListRow * ch(), columnRight() - 1,
                  screen::lastRow * ch() - 1);
}

void drawEveryBar() {
    int n = listView.rowTask[listView.firstListRow];
    if (n <= 0 || n > taskList.count) return;
    redrawing = true;
    Task* task = core::taskAt(n);
    for (int row = listView.firstListRow; row < screen::lastRow && task != nullptr; ++row) {
        drawRowBar(task, row, n - 1);
        do {
            task = task->next;
            ++n;
        } while (task != nullptr && !shown(task));
    }
    redrawing = false;
}

}  // namespace

int drawTimeScale() {
    if (columnHidden()) return 0;
    const int left = columnLeft(), pixels = columnPixels();
    const int bottom = listView.firstListRow * ch() - 1;
    platform::setfillstyle(platform::SOLID_FILL, background(settings.colours.mainMenu));
    platform::bar(left, 2 * ch(), left + pixels - 1, bottom);
    const int months = monthsBetween(st.firstDate, st.lastDate);
    const int days = st.lastDay - st.firstDay;
    if (days == 0 || months <= 0 || pixels <= 0) return 0;
    const int room = view::headerLines() == 1 ? monthRoomOneLine : monthRoomTwoLines;
    platform::setcolor(settings.colours.dialog & 15);
    const int drawn = pixels / months < room ? compactScale(left, pixels, months, room)
                                             : detailedScale(left, pixels, months);
    if (drawn == 0) return 0;
    platform::setcolor(lineColour);
    const int right = screen::screenWidth * cw() - 1;
    platform::line(0, 2 * ch(), right, 2 * ch());
    platform::line(0, bottom, right, bottom);
    return 1;
}

void resetDiagram() {
    st = DiagramState{};
    load.clear();
    shownUpTo.clear();
    links.clear();
    redrawing = false;
    for (DrawnRow& row : drawnRows)
        row = DrawnRow{};
}

}  // namespace diagram
