// Marks as the whole program shows them: unmarking inside a marked run, and the menu items that
// act on marks going grey after the last one is gone.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_harness.h"

namespace {

constexpr int firstListRow = 3;
constexpr uint8_t normal = 0x17;
constexpr uint8_t marked = 0x71;  // the Normal colour reversed

// Four tasks, all marked with Shift+Down and F7, the cursor on the first.
const std::string fourMarked =
    "\"a\" Down \"b\" Down \"c\" Down \"d\" C-Home S-Down S-Down S-Down F7 C-Home ";

std::string markPicture(const ScreenDump& screen) {
    std::string picture;
    for (int row = firstListRow; row < firstListRow + 4; ++row)
        picture += screen.attr(row, 0) == marked ? 'M' : screen.attr(row, 0) == normal ? '.' : '?';
    return picture;
}

TEST(Marks, UnmarkingInsideAMarkedRunUnmarksTheRestOfItBelow) {
    struct MarkCase {
        const char* keys;  // after all four are marked, from the first task
        const char* marks;
    };
    const MarkCase cases[] = {
        {"", "MMMM"},
        {"F7", ".MMM"},       // the first of the run: only itself
        {"Down F7", "M..."},  // inside: itself and the rest below
        {"Down Down F7", "MM.."},
        {"Down Down Down F7", "MMM."},
    };
    for (const MarkCase& c : cases) {
        RunResult run = runQuillon(fourMarked + c.keys);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(markPicture(run.screen), c.marks) << c.keys;
    }
}

TEST(Marks, TheUnmarkItemsGoGreyAfterTheLastUnmark) {
    constexpr uint8_t enabled = 0x70, grey = 0x78;
    struct ItemCase {
        const char* keys;
        uint8_t attr;
    };
    const ItemCase cases[] = {
        {"M-t", grey},  // nothing marked at start
        {"F7 M-t", enabled},
        {"F7 F7 M-t", grey},  // the one mark taken away again
        {"F7 Down F7 Up F7 Down F7 M-t", grey},
    };
    for (const ItemCase& c : cases) {
        RunResult run = runQuillon(c.keys);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        // "Unmark tasks", "Copy marked ..." and "Move marked ..." in the Tasks pull-down.
        for (int row : {7, 11, 12})
            EXPECT_EQ(run.screen.attr(row, 7), c.attr) << c.keys << " row " << row;
    }
}

}  // namespace
