// Screen tests of the "Set Sort Priority" dialog: its items under the columns' headings, the
// renumbering as values are typed, and the sort that follows when it is accepted.
#include <gtest/gtest.h>

#include <string>

#include "sort/sort.h"
#include "support/outline.h"
#include "support/program_run.h"
#include "view/layout.h"
#include "view/listview.h"

namespace {

// Runs the sort order command under a key script and checks the captured screen, the priority
// table and the task list. `runCommandOpen` captures the dialog while it waits for input, so
// `finished` is false there; `runCommand` lets it end. The priority table outlives a test, so
// `SetUp` puts the defaults back, and `TearDown` releases what the program run has built.
class SortOrderDialog : public ::testing::Test {
  protected:
    void SetUp() override { sort::resetSortPriority(); }
    void TearDown() override { core::releaseAll(); }

    static std::string at(const ScreenDump& s, int row, int col, int width) {
        return s.row(row).substr(size_t(col), size_t(width));
    }
};

TEST_F(SortOrderDialog, ShowsEveryKeyUnderItsHeadingWithItsPriority) {
    startProgram("");
    // The heading is changed before the command runs, so the dialog must take its label from the
    // column and not from a fixed text.
    view::setSlotHeading(view::fieldSlot(FID_CREATED), "Opened");
    CommandRun run = runCommandOpen([] { return sort::setSortOrder(CMD_SORT_ORDER); });
    ASSERT_FALSE(run.finished);
    const ScreenDump& s = run.screen;
    EXPECT_NE(s.row(6).find("Set Sort Priority"), std::string::npos);
    struct {
        int row, col;
        const char* value;
    } values[] = {{8, 35, "2 "}, {9, 35, "0 "},  {10, 35, "4 "}, {13, 35, "5 "},
                  {8, 53, "3 "}, {10, 53, "1 "}, {14, 53, "0 "}};
    for (const auto& v : values)
        EXPECT_EQ(at(s, v.row, v.col, 2), v.value) << v.row << "," << v.col;
    EXPECT_EQ(at(s, 11, 46, 6), "Opened");
    EXPECT_EQ(s.row(screen::lastRow).substr(0, 46),
              "Enter the sort priority.  Zero if not ordered.");
    // First and last match agree when the word stands there once, but also when it is missing, so
    // the next line rules that out.
    EXPECT_EQ(s.row(screen::lastRow).find("Ovrw"), s.row(screen::lastRow).rfind("Ovrw"));
    EXPECT_NE(s.row(screen::lastRow).find("Ovrw"), std::string::npos);
}

TEST_F(SortOrderDialog, ATypedValueRenumbersTheOthersOnTheScreen) {
    // Due (the third item) becomes the first key.
    startProgram("Tab Tab \"1\" Tab");
    CommandRun run = runCommandOpen([] { return sort::setSortOrder(CMD_SORT_ORDER); });
    ASSERT_FALSE(run.finished);
    const ScreenDump& s = run.screen;
    EXPECT_EQ(at(s, 10, 35, 2), "1 ");  // due
    EXPECT_EQ(at(s, 10, 53, 2), "2 ");  // assigned to
    EXPECT_EQ(at(s, 8, 35, 2), "3 ");   // ABC
    EXPECT_EQ(at(s, 8, 53, 2), "4 ");   // priority
    EXPECT_EQ(at(s, 13, 35, 2), "5 ");  // remaining
    // The shared table already holds the new value while the dialog is still open.
    EXPECT_EQ(sort::sortPriority()[FID_DUE], 1);
}

TEST_F(SortOrderDialog, AcceptingSortsAndCancellingDoesNot) {
    for (bool accept : {false, true}) {
        startProgram(accept ? "Enter" : "Esc");
        outline::build({{1, "b"}, {1, "a"}});
        // The head is "b". Assigned to is the first default key, so "zed" puts it behind "a" once
        // the sort runs.
        core::setAssignedTo(taskList.head, "zed");
        // Draws the new list before the command, so that after Esc the screen can be checked for
        // the old order.
        view::redrawFrom(1);
        CommandRun run = runCommand([] { return sort::setSortOrder(CMD_SORT_ORDER); });
        ASSERT_TRUE(run.finished);
        // Both ways out return the same code, so only the order of the list and the screen tell
        // them apart.
        EXPECT_EQ(run.result, CMD_DONE);
        EXPECT_EQ(outline::descriptions(taskList.head), accept ? "a b" : "b a");
        EXPECT_EQ(run.screen.row(3).substr(35, 1), accept ? "a" : "b");
        EXPECT_NE(run.screen.row(screen::lastRow).find("Insrt"), std::string::npos);
    }
}

}  // namespace
