// Drawing dates on the headless screen: the text form cut to the field, in the given colour.
#include <gtest/gtest.h>

#include <string>

#include "screen/drawdate.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/screen_harness.h"
#include "vocabulary/dates.h"

namespace {

TEST(DrawDate, WritesTheDateCutToItsField) {
    startHeadless("");
    screen::videoStartUp();
    screen::mouseInit(screen::screenInfo);
    const std::string before(12, 'x');
    struct Case {
        Date date;
        bool withYear;
        int width;
        const char* shown;  // the 12 cells from the date's column afterwards
    };
    // clang-format off
    //      date               year   width  shown
    const Case cases[] = {
        { { 3, 5, 95 },        true,  10,    " 3- 5-95xxxx" },   // never more than 8 with the year
        { { 3, 5, 95 },        false, 10,    " 3- 5xxxxxxx" },   // nor more than 5 without
        { { 12, 25, 127 },     true,   6,    "12-25-xxxxxx" },
        { { 12, 25, 127 },     true,   8,    "12-25-27xxxx" },
        { { 1, 5, 100 },       false,  3,    " 1-xxxxxxxxx" },
        { {},                  true,   8,    "        xxxx" },
        { { 3, 5, 95 },        true,   0,    "xxxxxxxxxxxx" },
    };
    // clang-format on
    int row = 5;
    for (const Case& c : cases) {
        screen::putText(row, 20, 0x17, before.c_str());
        dates::drawDate(row, 20, c.date, c.withYear, 0x4E, c.width);
        ScreenDump dump = currentScreen();
        EXPECT_EQ(dump.row(row).substr(20, 12), c.shown) << "row " << row;
        const int written = int(std::string(c.shown).find('x'));
        for (int col = 20; col < 32; ++col) {
            EXPECT_EQ(dump.attr(row, col), col < 20 + written ? 0x4E : 0x17) << row << "," << col;
        }
        ++row;
    }
}

}  // namespace
