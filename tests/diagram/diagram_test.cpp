// The timeline diagram read back from the framebuffer: the layout of the time axis, each kind of
// bar at the pixels its dates and load give, the critical-path joints, the scale, and entering and
// leaving graphics mode with the diagram layout.
#include "diagram/diagram.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/menus.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/modes.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/redraw.h"
#include "vocabulary/dates.h"

namespace {

constexpr int none = INT_MIN;  // no date
constexpr int yellow = 14, red = 4, blue = 1;
// The default diagram layout on VGA: the column spans text columns 50 to 79.
constexpr int columnX = 400, columnWidth = 240;
constexpr int ch = 16;

const Date baseDay{6, 1, 126};  // 1 June 2026, "today" in these tests

Date dayAt(int offset) {
    Date date = baseDay;
    if (offset >= 0) {
        dates::addDays(date, offset);
    } else {
        dates::subtractDays(date, -offset);
    }
    return date;
}

struct Plan {
    int level = 1;
    int start = none, due = none;  // days from baseDay
    float allow = 0, completed = 0;
    int critPath = 0;
    bool done = false;
};

class Diagram : public ::testing::Test {
  protected:
    void start(platform::Adapter adapter = platform::Adapter::vga, bool twoLines = false,
               const std::string& script = "") {
        if (taskList.count > 0) core::releaseAll();
        settings = Settings{};
        settings.twoLineHeader = twoLines;
        view::viewState.firstListRow = uint8_t(twoLines ? 4 : 3);
        startHeadless(script, adapter);
        app::installHooks();
        app::startUp();
        dates::setToday(baseDay);
    }

    // Replaces the start-up task with the plan; masters follow from the levels.
    void build(const std::vector<Plan>& plan) {
        while (taskList.count < int(plan.size())) {
            ASSERT_TRUE(core::appendTask());
            core::initTask(taskList.tail);
        }
        std::vector<Task*> masters(16, nullptr);
        Task* task = taskList.head;
        for (const Plan& p : plan) {
            task->level = uint8_t(p.level);
            task->master = p.level > 1 ? masters[size_t(p.level - 1)] : nullptr;
            if (task->master != nullptr) task->master->setHasSubtasks(true);
            masters[size_t(p.level)] = task;
            task->start = p.start == none ? Date{} : dayAt(p.start);
            task->due = p.due == none ? Date{} : dayAt(p.due);
            task->allow = p.allow;
            task->completed = p.completed;
            task->setCritPath(p.critPath);
            task->setDone(p.done);
            task = task->next;
        }
        taskList.current = 1;
    }

    void enter() {
        ASSERT_EQ(diagram::enterDiagram(), CMD_DONE);
        view::presentRedraws();
        ASSERT_TRUE(runState.diagramShown);
        ASSERT_EQ(screen::graphicsText, 1);
    }

    static int pixel(int x, int y) {
        return platform::framebuffer()[y * (platform::getmaxx() + 1) + x];
    }
    // Top pixel row of the n-th list row (from 0).
    static int rowTop(int listRow) {
        return (listView.firstListRow + listRow) * screen::charHeight;
    }
    static int middle(int listRow) { return rowTop(listRow) + screen::charHeight / 2; }

    // How many pixels of the list row's strip of the diagram column have the colour.
    static int countInStrip(int listRow, int colour) {
        int n = 0;
        for (int y = rowTop(listRow); y < rowTop(listRow) + screen::charHeight; ++y)
            for (int x = columnX; x < columnX + columnWidth; ++x)
                n += pixel(x, y) == colour;
        return n;
    }
};

// The layout.

TEST_F(Diagram, AListWithoutDatesCollapsesTheScaleToTodayAndDrawsNoBars) {
    start();
    build({{1}, {2}, {1, none, none, 5, 1}});
    enter();
    const diagram::DiagramState& s = diagram::state();
    EXPECT_EQ(s.firstDay, dates::toDayNumber(baseDay));
    EXPECT_EQ(s.lastDay, s.firstDay);
    EXPECT_EQ(s.firstDate, baseDay);
    EXPECT_EQ(diagram::drawTimeScale(), 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(countInStrip(row, blue), columnWidth * ch) << "row " << row;
    }
}

struct ScaleCase {
    const char* name;
    int lastDue;  // the range runs from day 0 to this day
    int mode;
    double dayScale;
    int markDay;  // a start mark on this day stands at markX
    int markX;
};

class DiagramScale : public Diagram, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DiagramScale, TheRangeOfDatesFillsTheColumn) {
    const ScaleCase& c = GetParam();
    start();
    build({{1, 0, c.lastDue}, {1, c.markDay, none}});
    enter();
    const diagram::DiagramState& s = diagram::state();
    EXPECT_EQ(s.scaleMode, c.mode);
    EXPECT_NEAR(s.dayScale, c.dayScale, 1e-4);
    EXPECT_EQ(s.diagramX, columnX);
    EXPECT_EQ(diagram::dayX(s.firstDay + c.markDay), c.markX);
    for (int y = rowTop(1); y < rowTop(1) + ch; ++y)
        EXPECT_EQ(pixel(c.markX, y), yellow) << "y " << y;
    EXPECT_EQ(pixel(c.markX + 1, middle(1)), blue);
}

// 100 days over 240 pixels: 2.4 pixels a day. 400 days: 1.6667 days a pixel.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DiagramScale,
    ::testing::Values(ScaleCase{"HundredDays", 99, 0x10, 2.4, 50, 520},
                      ScaleCase{"FourHundredDays", 399, 0x20, 400.0 / 240, 50, 430},
                      ScaleCase{"OneDayIsTheWholeColumn", 0, 0x10, 240, 0, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Diagram, TheRangeRunsAcrossTheTurnOfTheCentury) {
    start(platform::Adapter::vga, true);
    Date december{12, 15, 99}, january{1, 20, 100};
    build({{1}, {1}});
    taskList.head->start = december;
    taskList.tail->due = january;
    enter();
    const diagram::DiagramState& s = diagram::state();
    EXPECT_EQ(s.lastDay - s.firstDay, 36);
    EXPECT_EQ(s.firstDate, december);
    EXPECT_EQ(s.lastDate, january);
    // The last day stands at the right end of the column, not back in 1900.
    EXPECT_EQ(diagram::dayX(s.lastDay), columnX + int(36 * 240.0 / 37));
}

// The bars.

TEST_F(Diagram, AStartWithoutADueDateShowsOnlyTheStartMark) {
    start();
    build({{1, 0, 99}, {1, 50, none, 3}});
    enter();
    const int x = 520;
    for (int y = rowTop(1); y < rowTop(1) + ch; ++y)
        EXPECT_EQ(pixel(x, y), yellow);
    // Nothing else of the row is drawn.
    EXPECT_EQ(countInStrip(1, yellow), ch);
}

TEST_F(Diagram, ADueWithoutAStartDateShowsOnlyTheArrowhead) {
    start();
    build({{1, 0, 99}, {1, none, 20, 3}});
    enter();
    const int xe = 400 + 48, ym = middle(1);
    EXPECT_EQ(diagram::drawTaskBar(taskList.tail, listView.firstListRow + 1, 1), xe);
    EXPECT_EQ(pixel(xe, ym), yellow);
    EXPECT_EQ(pixel(xe - 4, ym - 4), yellow);
    EXPECT_EQ(pixel(xe - 4, ym + 4), yellow);
    EXPECT_EQ(pixel(xe, rowTop(1)), blue);  // no start mark
    EXPECT_EQ(pixel(xe - 10, ym), blue);    // no bar
    EXPECT_EQ(pixel(xe - 2, ym), blue);     // the head is not filled without a bar
}

TEST_F(Diagram, AnOverdueTaskWithTimeLeftGetsTheFullThickness) {
    start();
    // Due five days ago with three hours left; another task has a small load.
    build({{1, -10, -5, 4, 1}, {1, 0, 90, 1}});
    enter();
    EXPECT_EQ(diagram::thickness(0), ch - 2);
    EXPECT_EQ(diagram::thickness(1), ch - 2);  // the only positive load is the busiest
    const diagram::DiagramState& s = diagram::state();
    const int xs = diagram::dayX(s.firstDay), xe = diagram::dayX(s.firstDay + 5);
    const int ym = middle(0), h = (ch - 2) / 2;
    for (int x = xs + 1; x < xe - 4; ++x) {
        EXPECT_EQ(pixel(x, ym - h), yellow) << "x " << x;
        EXPECT_EQ(pixel(x, ym + h), yellow) << "x " << x;
        EXPECT_EQ(pixel(x, ym - h - 1), blue) << "x " << x;
    }
    // The arrowhead is filled.
    EXPECT_EQ(pixel(xe - 2, ym), yellow);
}

TEST_F(Diagram, ThicknessFollowsTheLoadComparedWithTheBusiest) {
    start();
    // Four hours over 10 days is the busiest; one hour over 10 days a quarter of it.
    build({{1, 0, 10, 4}, {1, 0, 10, 1}, {1, 0, 10, 1.9f, 0.8f}});
    enter();
    EXPECT_DOUBLE_EQ(diagram::thickness(0), 14.0);
    EXPECT_DOUBLE_EQ(diagram::thickness(1), 3.5);
    // 1.1 hours left truncate to one.
    EXPECT_DOUBLE_EQ(diagram::thickness(2), 3.5);
    const int ym = middle(1), x = diagram::dayX(diagram::state().firstDay + 5);
    EXPECT_EQ(pixel(x, ym - 1), yellow);
    EXPECT_EQ(pixel(x, ym + 1), yellow);
    EXPECT_EQ(pixel(x, ym - 2), blue);
}

TEST_F(Diagram, ATaskWithAllItsTimeDoneIsAThinLine) {
    start();
    build({{1, 0, 99, 2, 2}, {1, 0, 99, 5}});
    enter();
    EXPECT_EQ(diagram::thickness(0), 0);
    const int ym = middle(0);
    for (int x = 401; x < 400 + 99 * 24 / 10 - 4; ++x) {
        EXPECT_EQ(pixel(x, ym), yellow) << "x " << x;
        EXPECT_EQ(pixel(x, ym - 1), blue) << "x " << x;
    }
}

TEST_F(Diagram, ADateMovedOutOfTheRangeLaysTheDiagramOutAgain) {
    start();
    build({{1, 0, 99}, {1, 10, 20}});
    enter();
    const DayNumber before = diagram::state().lastDay;
    taskList.tail->due = dayAt(199);
    diagram::drawTaskBar(taskList.tail, listView.firstListRow + 1, 1);
    EXPECT_EQ(diagram::state().lastDay, before + 100);
    EXPECT_NEAR(diagram::state().dayScale, 1.2, 1e-9);
    // The first row was drawn again on the new scale: its arrowhead moved left.
    EXPECT_EQ(pixel(400 + int(99 * 1.2), middle(0)), yellow);
}

TEST_F(Diagram, ADoneTaskIsStruckThroughAcrossTheWholeRow) {
    start();
    build({{1, 0, 50}, {1, 0, 50, 0, 0, 0, true}});
    enter();
    const int ym = middle(1);
    // A dotted line: two pixels on, two off.
    for (int x : {0, 1, 4, 5, 200, 633})
        EXPECT_EQ(pixel(x, ym), red) << "x " << x;
    EXPECT_NE(pixel(2, ym), red);
    EXPECT_NE(pixel(0, middle(0)), red);
    // The text keeps the Normal colour rather than the done colour of the text mode.
    EXPECT_EQ(currentScreen().attr(listView.firstListRow + 1, 35), 0x17);
}

// The critical path.

TEST_F(Diagram, EachCriticalSubTaskIsJoinedToItsMaster) {
    start();
    build({
        {1, 0, 80},            // master
        {2, 10, 30, 0, 0, 1},  // critical
        {2, 20, 40},           // not critical
        {2, 30, 60, 0, 0, 2},  // critical
        {1, 5, 50, 0, 0, 1},   // critical, but on the top level
    });
    enter();
    ASSERT_EQ(diagram::criticalLinkCount(), 2);
    const diagram::CriticalLink& first = diagram::criticalLink(0);
    const diagram::CriticalLink& second = diagram::criticalLink(1);
    EXPECT_EQ(first.sub, taskList.head->next);
    EXPECT_EQ(first.rows, 1);
    EXPECT_EQ(second.sub, taskList.head->next->next->next);
    EXPECT_EQ(second.masterPos, 1);
    EXPECT_EQ(second.subPos, 4);
    EXPECT_EQ(second.rows, 3);
    EXPECT_EQ(second.subStart, 30);
    EXPECT_EQ(second.masterDue, 80);

    // Critical bars are red, the others yellow.
    const diagram::DiagramState& s = diagram::state();
    EXPECT_EQ(pixel(diagram::dayX(s.firstDay + 10), rowTop(1)), red);
    EXPECT_EQ(pixel(diagram::dayX(s.firstDay + 20), rowTop(2)), yellow);
    EXPECT_EQ(pixel(diagram::dayX(s.firstDay + 5), rowTop(4)), red);

    // On the master's row each joint leaves the start mark at its middle, going down.
    const int ms = diagram::dayX(s.firstDay);
    EXPECT_EQ(pixel(ms, middle(0)), red);
    EXPECT_EQ(pixel(ms, rowTop(0)), yellow);
    // On the row between, the second joint passes at the master's start plus u per row:
    // u = 30 / 3 days, so at the top of row 2 it stands 15 days on.
    EXPECT_EQ(pixel(diagram::dayX(s.firstDay + 15), rowTop(2)), red);
    // It reaches the sub-task's start mark at its middle.
    EXPECT_EQ(pixel(diagram::dayX(s.firstDay + 30), middle(3)), red);
}

TEST_F(Diagram, AJointCountsOnlyTheShownRows) {
    start();
    build({{1, 0, 60}, {2, 5, 10}, {3, 5, 10}, {3, 6, 12}, {2, 20, 40, 0, 0, 1}});
    settings.displayLevel = 2;
    enter();
    ASSERT_EQ(diagram::criticalLinkCount(), 1);
    EXPECT_EQ(diagram::criticalLink(0).rows, 2);
    EXPECT_EQ(diagram::criticalLink(0).subPos, 5);
}

// The scale.

TEST_F(Diagram, MonthsWithRoomGetTheirNamesAndDayNumbers) {
    start(platform::Adapter::vga, true);
    build({{1}, {1}});
    taskList.head->start = Date{12, 15, 99};
    taskList.tail->due = Date{1, 20, 100};
    enter();
    ASSERT_EQ(diagram::drawTimeScale(), 1);
    // 37 days over 240 pixels: December's 17 days take 110 pixels, January the other 130.
    const platform::FontInfo font = platform::biosFontInfo(1);
    auto glyphAt = [&](int x, int y, char c) {
        // The band's black frame lines cross the first and the last scan line.
        for (int line = 1; line < ch - 1; ++line) {
            const uint8_t bits = font.glyphs[uint8_t(c) * ch + line];
            for (int bit = 0; bit < 8; ++bit) {
                const int want = (bits & (0x80 >> bit)) ? 0 : 7;  // the Main menu colour
                if (pixel(x + bit, y + line) != want) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(glyphAt(400 + 55 - 13, 2 * ch, 'D'));
    EXPECT_TRUE(glyphAt(400 + 110 + 65 - 13, 2 * ch, 'J'));
    EXPECT_TRUE(glyphAt(400 + 110 + 65 - 13 + 8, 2 * ch, 'a'));
    // The day numbers on the heading row above the list, 19 pixels apart: 15, 16, ...
    EXPECT_TRUE(glyphAt(402, 3 * ch, '1'));
    EXPECT_TRUE(glyphAt(410, 3 * ch, '5'));
    // The band is framed by two black lines across the screen.
    EXPECT_EQ(pixel(10, 2 * ch), 0);
    EXPECT_EQ(pixel(630, 4 * ch - 1), 0);
}

TEST_F(Diagram, AColumnTooNarrowForTwoMonthNamesSaysSo) {
    start();
    build({{1, 0, 800}});
    // Two text columns: 16 pixels for more than two years.
    AsideLayout& aside = view::asideLayout();
    aside.slotStart[7] = 52;
    enter();
    EXPECT_EQ(diagram::drawTimeScale(), 0);
    EXPECT_NE(currentScreen().row(screen::lastRow).find("Diagram area is too small."),
              std::string::npos);
    // The bars are drawn all the same.
    EXPECT_EQ(pixel(400, rowTop(0)), yellow);
}

TEST_F(Diagram, AHiddenDiagramColumnIsNotLaidOut) {
    start();
    build({{1, 0, 10}});
    enter();
    view::swapSlots(view::fieldSlot(FID_DIAGRAM), view::shownCount() + 1);
    EXPECT_EQ(diagram::layoutDiagram(), 1);
    EXPECT_EQ(diagram::drawTimeScale(), 0);
}

// Entering and leaving.

TEST_F(Diagram, EnteringExchangesTheLayoutsAndLeavingGivesThemBack) {
    start();
    build({{1, 0, 10}, {1, 2, 12}, {1, 4, 14}});
    taskList.current = 3;
    enter();
    EXPECT_EQ(view::fieldSlot(FID_DIAGRAM), 6);
    EXPECT_EQ(view::slotStart(6), 50);
    EXPECT_STREQ(view::slotHeading(6), "Diagram");
    EXPECT_EQ(view::shownCount(), 7);
    EXPECT_EQ(screen::screenInfo.rows, 30);
    ASSERT_EQ(diagram::leaveDiagram(), CMD_DONE);
    view::presentRedraws();
    EXPECT_FALSE(runState.diagramShown);
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_EQ(view::fieldSlot(FID_DESCRIPTION), 8);
    EXPECT_EQ(view::slotStart(8), 35);
    EXPECT_STREQ(view::slotHeading(8), "Description");
    EXPECT_EQ(view::shownCount(), 11);
    EXPECT_EQ(taskList.current, 1);
    const ScreenDump screen = currentScreen();
    EXPECT_EQ(screen.row(2).substr(35, 11), "Description");
}

TEST_F(Diagram, EgaUsesItsSixHundredAndFortyByTwoHundredMode) {
    start(platform::Adapter::ega);
    build({{1, 0, 10, 2}, {1, -3, -1, 2}});
    enter();
    EXPECT_EQ(platform::getmaxx(), 639);
    EXPECT_EQ(platform::getmaxy(), 199);
    EXPECT_EQ(screen::charHeight, 8);
    EXPECT_EQ(diagram::thickness(1), 6);
}

std::string diagramItemName() {
    for (const menus::PullDown* p = menus::pullDowns(); p->menu != nullptr; ++p) {
        for (int i = 0; i < dialog::menuItemCount(*p->menu); ++i) {
            if (p->menu->items[i].code == CMD_DIAGRAM) return p->menu->items[i].name;
        }
    }
    return "";
}

TEST_F(Diagram, TheCommandTogglesAndTheMenuItemFollows) {
    start();
    build({{1, 0, 10}});
    EXPECT_EQ(diagramItemName(), "Diagram timeline");
    diagram::diagramCommand(CMD_DIAGRAM);
    view::presentRedraws();
    EXPECT_TRUE(runState.diagramShown);
    EXPECT_EQ(diagramItemName(), "Restore maximum text");
    diagram::diagramCommand(CMD_DIAGRAM);
    view::presentRedraws();
    EXPECT_FALSE(runState.diagramShown);
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_EQ(diagramItemName(), "Diagram timeline");
}

// A task file read in brings its layouts; only the screen's mode follows it.
TEST_F(Diagram, AFileSwitchesOnlyTheScreenMode) {
    start();
    build({{1, 0, 10}});
    diagram::screenForFile(true);
    view::presentRedraws();
    EXPECT_EQ(screen::graphicsText, 1);
    EXPECT_EQ(diagramItemName(), "Restore maximum text");
    EXPECT_EQ(currentScreen().row(0).substr(1, 4), "File");
    EXPECT_EQ(view::fieldSlot(FID_DESCRIPTION), 8);  // the file's layout comes in afterwards
    diagram::screenForFile(false);
    view::presentRedraws();
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_EQ(diagramItemName(), "Diagram timeline");
}

// A file that asks for the diagram on a screen without graphics leaves the diagram layout in
// text mode; the command still takes the list back to its text layout.
TEST_F(Diagram, LeavingWithoutGraphicsStillGivesTheTextLayoutBack) {
    start();
    build({{1, 0, 10}});
    view::exchangeLayouts();
    runState.diagramShown = true;
    ASSERT_EQ(screen::graphicsText, 0);
    diagram::leaveDiagram();
    view::presentRedraws();
    EXPECT_FALSE(runState.diagramShown);
    EXPECT_EQ(view::fieldSlot(FID_DESCRIPTION), 8);
    EXPECT_EQ(view::shownCount(), 11);
}

// Scrolling and paging: every bar stays with its task.
TEST_F(Diagram, BarsFollowTheirTasksWhenTheListScrollsAndPages) {
    start();
    std::vector<Plan> plan;
    for (int i = 0; i < 60; ++i)
        plan.push_back({1, i, none});  // task i + 1 starts on day i
    plan.push_back({1, none, 99});
    build(plan);
    enter();
    const int bottom = screen::lastRow - 1;
    auto barsMatchRows = [&] {
        for (int row = listView.firstListRow; row <= bottom; ++row) {
            const int n = listView.rowTask[row];
            if (n == 0 || n > 60) continue;
            const int x = diagram::dayX(diagram::state().firstDay + n - 1);
            if (pixel(x, row * ch + 1) != yellow)
                return ::testing::AssertionFailure() << "row " << row << " task " << n;
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(barsMatchRows());
    taskList.current = listView.rowTask[bottom];
    view::viewState.cursorRow = int16_t(bottom);
    view::navigate(CMD_DOWN);
    EXPECT_EQ(listView.rowTask[listView.firstListRow], 2);
    EXPECT_TRUE(barsMatchRows());
    view::navigate(CMD_PAGE_DOWN);
    EXPECT_GT(listView.rowTask[listView.firstListRow], 2);
    EXPECT_TRUE(barsMatchRows());
    // Up from the first row scrolls the other way: the task scrolled in starts the bars.
    taskList.current = listView.rowTask[listView.firstListRow];
    view::viewState.cursorRow = view::viewState.firstListRow;
    const int first = taskList.current;
    view::navigate(CMD_UP);
    EXPECT_EQ(listView.rowTask[listView.firstListRow], first - 1);
    EXPECT_TRUE(barsMatchRows());
}

// A scroll moves the rows' pixels and draws the bars again, laid out anew only when a task
// changed: the rows' text must be what drawing them afresh gives, and the diagram column what a
// new layout gives.
TEST_F(Diagram, AScrolledFrameIsTheFrameOfAFreshDrawing) {
    start();
    std::vector<Plan> plan;
    for (int i = 0; i < 40; ++i) {
        // Critical sub-tasks tied to masters above the screen, and done tasks struck through.
        const bool master = i % 4 == 0;
        const int start = i * 7 % 13;
        plan.push_back({master ? 1 : 2, start, start + 9, 3, 1, !master && i % 2 == 1, i % 5 == 0});
    }
    build(plan);
    enter();
    const int top = listView.firstListRow, bottom = screen::lastRow - 1;
    const int width = platform::getmaxx() + 1;
    auto frame = [&] {
        const uint8_t* pixels = platform::framebuffer();
        return std::vector<uint8_t>(pixels, pixels + size_t(width) * (platform::getmaxy() + 1));
    };
    // Pixels of the list rows that differ, left of the diagram column or inside it.
    auto differing = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool text) {
        int n = 0;
        for (int y = top * ch; y < (bottom + 1) * ch; ++y)
            for (int x = text ? 0 : columnX; x < (text ? columnX : width); ++x)
                n += a[size_t(y) * width + x] != b[size_t(y) * width + x];
        return n;
    };
    int step = 0;
    for (Command move : {CMD_DOWN, CMD_DOWN, CMD_UP}) {
        // The Crit. Path cell changes a task and draws only its cell: the next scroll lays out.
        if (step++ == 1) core::taskAt(listView.rowTask[top + 5])->setCritPath(1);
        const int row = move == CMD_DOWN ? bottom : top;
        taskList.current = listView.rowTask[row];
        view::viewState.cursorRow = int16_t(row);
        view::navigate(move);
        const std::vector<uint8_t> scrolled = frame();
        diagram::redrawDiagram();
        EXPECT_EQ(differing(scrolled, frame(), false), 0) << "diagram column after " << move;
        const int current = taskList.current, cursorRow = listView.cursorRow;
        view::redrawFrom(listView.rowTask[top]);
        EXPECT_EQ(differing(scrolled, frame(), true), 0) << "text after " << move;
        taskList.current = int16_t(current);
        view::viewState.cursorRow = int16_t(cursorRow);
    }
    EXPECT_EQ(listView.rowTask[top], 2);
}

// A delete closes the task's row and draws the row that comes up from below the screen: the row
// table must not lead the drawing through the freed task, and every bar keeps its thickness.
class DiagramDelete : public Diagram, public ::testing::WithParamInterface<platform::Adapter> {};

TEST_P(DiagramDelete, KeepsEveryOtherBarAsAFreshDrawingHasIt) {
    std::string script;
    const int downs = GetParam() == platform::Adapter::vga ? 24 : 19;
    for (int i = 0; i < downs; ++i)
        script += "Down ";
    script += "C-Del Y Up";
    start(GetParam(), false, script);
    std::vector<Plan> plan;
    for (int i = 0; i < 40; ++i)
        plan.push_back({1, 0, 10 + i, float(1 + (i * 7) % 11)});  // each its own thickness
    build(plan);
    enter();
    const int width = platform::getmaxx() + 1, height = platform::getmaxy() + 1;
    runListLoop();
    ASSERT_EQ(taskList.count, 39);
    const std::vector<uint8_t> drawn(platform::framebuffer(),
                                     platform::framebuffer() + size_t(width) * height);
    diagram::redrawDiagram();
    int differing = 0;
    for (int y = listView.firstListRow * screen::charHeight;
         y < screen::lastRow * screen::charHeight; ++y)
        for (int x = columnX; x < width; ++x)
            differing += drawn[size_t(y) * width + x] != platform::framebuffer()[y * width + x];
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, DiagramDelete,
                         ::testing::Values(platform::Adapter::vga, platform::Adapter::ega),
                         [](const auto& info) {
                             return info.param == platform::Adapter::vga ? "Vga" : "Ega";
                         });

// A row drawn again, as when the cursor passes over it, is drawn as the first drawing drew it:
// the lines that tie critical sub-tasks to their master cross the rows between, and what those
// rows show must not depend on which of them was drawn last.
TEST_F(Diagram, ARowDrawnAgainIsTheRowOfTheFirstDrawing) {
    start();
    build({
        {1, 0, 80},   // master
        {2, 10, 30},  // rows the joints cross
        {2, 20, 40},
        {2, 30, 60, 0, 0, 1},    // critical, three rows down
        {2, 5, 70, 0, 0, 2},     // critical, four rows down
        {2, none, 50, 0, 0, 3},  // critical, without a start
        {1, 40, 50},
    });
    enter();
    const int width = platform::getmaxx() + 1, height = platform::getmaxy() + 1;
    auto frame = [&] {
        return std::vector<uint8_t>(platform::framebuffer(),
                                    platform::framebuffer() + size_t(width) * height);
    };
    const std::vector<uint8_t> first = frame();
    EXPECT_GT(countInStrip(2, red), 0);  // the ties cross the rows between
    for (int n = 1; n <= 7; ++n) {
        const int row = view::rowOf(n);
        ASSERT_GE(row, 0);
        view::drawRow(row, core::taskAt(n));
        const std::vector<uint8_t> again = frame();
        int differing = 0;
        for (size_t i = 0; i < again.size(); ++i)
            differing += again[i] != first[i];
        EXPECT_EQ(differing, 0) << "task " << n;
    }
}

struct NoGraphicsCase {
    const char* name;
    platform::Adapter adapter;
};

class DiagramWithoutGraphics : public Diagram,
                               public ::testing::WithParamInterface<NoGraphicsCase> {};

TEST_P(DiagramWithoutGraphics, TheAdapterGetsTheMessageAndStaysInText) {
    start(GetParam().adapter);
    [[maybe_unused]] LeftOpen leftOpen;
    runUntilIdle([] { diagram::enterDiagram(); });
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_FALSE(runState.diagramShown);
    EXPECT_NE(currentScreen().text().find("Sorry, this program does not support"),
              std::string::npos);
    EXPECT_EQ(view::fieldSlot(FID_DESCRIPTION), 8);
}

INSTANTIATE_TEST_SUITE_P(Adapters, DiagramWithoutGraphics,
                         ::testing::Values(NoGraphicsCase{"Cga", platform::Adapter::cga},
                                           NoGraphicsCase{"Mcga", platform::Adapter::mcga},
                                           NoGraphicsCase{"Mono", platform::Adapter::mono},
                                           NoGraphicsCase{"Hercules", platform::Adapter::hercules}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Sixty graphics rows: the list fills every one of them and its table of rows holds them all.
TEST_F(Diagram, SixtyRowsOfTheSmallFontAreAllListRows) {
    start();
    settings.rowsWanted = 60;
    std::vector<Plan> plan;
    for (int i = 0; i < 80; ++i)
        plan.push_back({1, i, none});
    build(plan);
    enter();
    ASSERT_EQ(screen::lastRow, 59);
    view::redrawFrom(1);
    EXPECT_EQ(listView.rowTask[58], 58 - listView.firstListRow + 1);
}

}  // namespace
