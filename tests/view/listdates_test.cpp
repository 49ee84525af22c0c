// Screen tests of dates in the task list: the date columns typed in place, and the pop-up
// calendar opened from the list for the date under the cursor.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/calendar.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/layout.h"
#include "view/listview.h"

namespace {

constexpr int firstRow = 3;
constexpr int startCol = 4, dueCol = 13;  // the default Start and Due columns
const Date today{3, 15, 126};

class ListDates : public ::testing::Test {
  protected:
    void start(const std::string& script) {
        startProgram(script);
        dates::setToday(today);
        dates::resetCalendar();
        core::setDescription(taskList.head, "Report");
        view::redrawFrom(1);
        runState.modified = false;
    }

    ScreenDump run() { return runListLoop(); }
    ScreenDump runLeavingOpen() { return runListLoopOpen(); }
};

// From the Description, Shift+Tab goes back over Priority, the three times and Due to Start.
constexpr const char* toDue = "S-Tab S-Tab S-Tab S-Tab S-Tab ";
constexpr const char* toStart = "S-Tab S-Tab S-Tab S-Tab S-Tab S-Tab ";

TEST_F(ListDates, TheDateColumnsAreTypedInPlace) {
    start(std::string(toStart) + "\"4\" Enter Del Del \"2\" Enter Del Del \"27\" Enter");
    const ScreenDump s = run();
    const Task* task = taskList.head;
    EXPECT_EQ(task->start, (Date{4, 2, 127}));
    EXPECT_TRUE(runState.modified);
    EXPECT_EQ(s.row(firstRow).substr(startCol, 8), " 4- 2-27");
}

TEST_F(ListDates, TheDueColumnWithoutItsYearEndsAtTheDay) {
    // Enter after the day leaves the Due column for the next one, Allow.
    start(std::string(toDue) + "\"5\" Enter Del Del \"9\" Enter");
    const ScreenDump s = runLeavingOpen();
    EXPECT_EQ(taskList.head->due, (Date{5, 9, 126}));
    EXPECT_EQ(s.row(firstRow).substr(dueCol, 5), " 5- 9");
    EXPECT_EQ(listView.cursorCol, 19);
}

TEST_F(ListDates, TabFromTheAbcColumnReachesTheStartDate) {
    // The Has-sub column between them is passed over; the dates are not any more.
    start("Tab Tab Tab");
    const ScreenDump s = runLeavingOpen();
    EXPECT_EQ(listView.cursorCol, startCol);
    EXPECT_EQ(s.row(1).substr(0, 6), "Month:");
}

TEST_F(ListDates, EscInADateGivesItBack) {
    start(std::string(toStart) + "\"4\" Enter Del Del \"2\" Esc");
    run();
    EXPECT_EQ(taskList.head->start, Date{});
    EXPECT_FALSE(runState.modified);
}

struct ButtonCase {
    const char* name;
    const char* keys;
    bool startActive;  // else the Due button is the active one
    bool hasDue = false;
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.name;
}

class ListCalendar : public ListDates, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ListCalendar, OpensForTheDateUnderTheCursor) {
    const ButtonCase& c = GetParam();
    [[maybe_unused]] LeftOpen leftOpen;
    start(c.keys);
    if (c.hasDue) taskList.head->due = Date{4, 1, 126};
    const ScreenDump s = run();
    const uint8_t plain = 0x1E, inverse = screen::reverseAttr(plain);
    // The cursor is on the first list row: the calendar opens below the middle. The letter
    // after each button's hot letter shows whether it is the active button.
    EXPECT_EQ(s.row(21).substr(22, 28), "Start   Due    Accept Done  ");
    EXPECT_EQ(s.attr(21, 23), c.startActive ? inverse : plain);
    EXPECT_EQ(s.attr(21, 31), c.startActive ? plain : inverse);
    EXPECT_EQ(s.row(1).substr(0, 24), "This date is for: Report");
}

// clang-format off
//  name                       keys                                                    Start active
INSTANTIATE_TEST_SUITE_P(Columns, ListCalendar, ::testing::Values(
    ButtonCase{"FromTheStart",     "S-Tab S-Tab S-Tab S-Tab S-Tab S-Tab C-F1",         true},
    ButtonCase{"FromTheDue",       "S-Tab S-Tab S-Tab S-Tab S-Tab C-F1",               false},
    ButtonCase{"WithoutADueDate",  "C-F1",                                             false},
    ButtonCase{"WithADueDate",     "C-F1",                                             true,  true},
    ButtonCase{"ShiftF1InADate",   "S-Tab S-Tab S-Tab S-Tab S-Tab S-Tab S-F1",         true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ListDates, TheCalendarsButtonsFollowTheColumnHeadings) {
    [[maybe_unused]] LeftOpen leftOpen;
    start("C-F1");
    view::setSlotHeading(view::fieldSlot(FID_START), "Begin");
    view::setSlotHeading(view::fieldSlot(FID_DUE), "Deadline");
    const ScreenDump s = run();
    EXPECT_EQ(s.row(21).substr(22, 28), "Begin   Deadli Accept Done  ");
}

TEST_F(ListDates, TheCalendarSetsTheTasksDatesAndItsDoneMark) {
    // Due (the active button) today, then Start, then the Done button a day later, and Accept.
    start("C-F1 \"d\" \"s\" Right \"n\" Enter");
    const ScreenDump s = run();
    const Task* task = taskList.head;
    EXPECT_EQ(task->due, today);
    EXPECT_EQ(task->start, today);
    EXPECT_EQ(task->doneDate, (Date{3, 16, 126}));
    EXPECT_TRUE(task->done());
    EXPECT_TRUE(runState.modified);
    EXPECT_EQ(s.row(firstRow).substr(startCol, 8), " 3-15-26");
}

TEST_F(ListDates, F2OpensTheDetailDialog) {
    [[maybe_unused]] LeftOpen leftOpen;
    start("F2");
    const ScreenDump s = run();
    EXPECT_EQ(s.row(4).substr(26, 27), " Complete Task Information ");
    EXPECT_EQ(s.row(8).substr(21, 6), "Report");
}

}  // namespace
