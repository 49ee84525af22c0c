// Screen tests of dates typed the way people write them, one table of cases run through each
// place a date is typed: a Start cell of the list, a date item of a dialog and the Start Date of
// the task detail dialog.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "app/app.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/calendar.h"
#include "dialog/dialog.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "view/detail.h"

namespace {

// A day of two digits, so that a one-digit day typed over it shows whether it replaced it.
const Date today{3, 14, 126};

struct TypingCase {
    const char* name;
    const char* keys;     // typed into an empty date, from its month
    Date stored;          // the date once the entry is left; empty when a message is expected
    const char* message;  // the start of the message the keys bring up, or null
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
//  name                      keys                              stored           message
const TypingCase typingCases[] = {
    {"Dashes",                "\"3-15-27\"",                    {3, 15, 127},    nullptr},
    {"SlashesAndFourDigits",  "\"3/15/2027\"",                  {3, 15, 127},    nullptr},
    {"PointsAndLeadingZero",  "\"03.15.27\"",                   {3, 15, 127},    nullptr},
    {"Blanks",                "\"3 15 27\"",                    {3, 15, 127},    nullptr},
    {"Tabs",                  "\"3\" Tab \"15\" Tab \"27\"",    {3, 15, 127},    nullptr},
    {"Enters",                "\"3\" Enter \"15\" Enter \"27\"", {3, 15, 127},   nullptr},
    {"OneDigitDayOverToday",  "\"3\" Enter \"5\"",              {3, 5, 126},     nullptr},
    {"YearLeftFromToday",     "\"12-1\"",                       {12, 1, 126},    nullptr},
    {"YearOfTheLastCentury",  "\"12-1-80\"",                    {12, 1, 80},     nullptr},
    {"Month13IsNextJanuary",  "\"13\" Tab",                     {1, 14, 127},    nullptr},
    {"Month14",               "\"14-\"",                        {},              "Invalid month.  Please enter a number,"},
    {"February30",            "\"2-30-\"",                      {},              "Invalid Day.  Please enter a day less"},
    {"Year2080",              "\"3-15-2080\"",                  {},              "Invalid Year.  Please enter a 2-digit"},
};
// clang-format on

enum Place { LIST_CELL, DIALOG_ITEM, DETAIL_DIALOG };
const char* const placeNames[] = {"ListCell", "DialogItem", "DetailDialog"};

struct Typed {
    Date date;
    ScreenDump screen;
};

// The program at start, with today fixed and one task without dates.
void startWith(const std::string& script) {
    startProgram(script);
    dates::setToday(today);
    dates::resetCalendar();
    core::setDescription(taskList.head, "Report");
    view::redrawFrom(1);
}

// From the Description, Shift+Tab goes back over Priority, the three times and Due to Start.
// Ctrl+End leaves the date and moves to the last task.
Typed inListCell(const std::string& keys, bool leave) {
    startWith("S-Tab S-Tab S-Tab S-Tab S-Tab S-Tab " + keys + (leave ? " C-End" : ""));
    [[maybe_unused]] LeftOpen leftOpen;
    ScreenDump screen = runListLoop();
    return {taskList.head->start, screen};
}

Date when;

// clang-format off
//  row col  prev next up down kind          edit max var    callback help             label
DialogItem whenItems[] = {
    {8,  30, 0,   0,   0,  0,  ITEM_DATE,    8,   8,  &when, nullptr, "When it starts.", "When: "},
    {10, 0,  0,   0,   0,  0,  ITEM_BUTTONS, 0,   0,  nullptr, nullptr, nullptr,       ""},
};
// clang-format on
const DialogSpec whenForm = {6, 20, 11, whenItems, nullptr, " When "};

// Ctrl+End leaves the date for the buttons, where Enter accepts.
Typed inDialogItem(const std::string& keys, bool leave) {
    startWith(keys + (leave ? " C-End Enter" : ""));
    when = Date{};
    [[maybe_unused]] LeftOpen leftOpen;
    runUntilIdle([] { dialog::runDialog(whenForm); });
    return {when, currentScreen()};
}

// Down twice reaches the Start Date.
Typed inDetailDialog(const std::string& keys, bool leave) {
    startWith("Down Down " + keys + (leave ? " C-End Enter" : ""));
    [[maybe_unused]] LeftOpen leftOpen;
    runUntilIdle([] { view::zoomTask(taskList.head); });
    return {taskList.head->start, currentScreen()};
}

Typed typeIn(Place place, const std::string& keys, bool leave) {
    switch (place) {
        case LIST_CELL:
            return inListCell(keys, leave);
        case DIALOG_ITEM:
            return inDialogItem(keys, leave);
        default:
            return inDetailDialog(keys, leave);
    }
}

class DateTyping : public ::testing::TestWithParam<std::tuple<TypingCase, Place>> {};

TEST_P(DateTyping, StoresTheDateOrShowsTheMessage) {
    const auto& [c, place] = GetParam();
    const bool expectsMessage = c.message != nullptr;
    const Typed typed = typeIn(place, c.keys, !expectsMessage);
    if (expectsMessage) {
        EXPECT_NE(typed.screen.text().find(c.message), std::string::npos) << typed.screen.text();
    } else {
        EXPECT_EQ(typed.date, c.stored)
            << typed.date.month << "-" << typed.date.day << "-" << typed.date.year;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DateTyping,
                         ::testing::Combine(::testing::ValuesIn(typingCases),
                                            ::testing::Values(LIST_CELL, DIALOG_ITEM,
                                                              DETAIL_DIALOG)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "In" +
                                    placeNames[std::get<1>(info.param)];
                         });

TEST(DateTypingDue, AYearTypedIntoADueCellWithoutItsYearStaysInTheCell) {
    // Shift+Tab five times from the Description reaches the Due column, shown without its year.
    startWith("S-Tab S-Tab S-Tab S-Tab S-Tab \"3-15-27\" Enter");
    [[maybe_unused]] LeftOpen leftOpen;
    const ScreenDump screen = runListLoop();
    EXPECT_EQ(taskList.head->due, (Date{3, 15, 127}));
    EXPECT_EQ(taskList.head->allow, 0.0f);
    EXPECT_EQ(screen.row(3).substr(13, 5), " 3-15");
}

}  // namespace
