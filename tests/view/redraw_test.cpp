// The redraws a command asks for: the rows are laid out at once and drawn once, when presented.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings.h"
#include "core/task.h"
#include "screen/output.h"
#include "support/outline.h"
#include "support/program_run.h"
#include "view/listview.h"
#include "core/listviewstate.h"
#include "view/redraw.h"

namespace {

constexpr int firstRow = 3;
constexpr int descriptionCol = 35;

class Redraws : public ::testing::Test {
  protected:
    void SetUp() override {
        startProgram("");
        showOutline({{1, "one"}, {1, "two"}, {1, "three"}, {1, "four"}, {1, "five"}});
    }
    void TearDown() override { core::releaseAll(); }
    // The first word from the description column on, which a deeper task's indent moves right.
    static std::string shownAt(int row) {
        const std::string text = currentScreen().row(row);
        const size_t from = text.find_first_not_of(' ', descriptionCol);
        return from == std::string::npos ? "" : text.substr(from, text.find(' ', from) - from);
    }
};

TEST_F(Redraws, TheRowsAreLaidOutAtOnceAndDrawnWhenPresented) {
    view::requestListFrom(3);
    // The command that asked already finds the tasks where they will be drawn.
    EXPECT_EQ(view::rowOf(3), firstRow);
    EXPECT_EQ(view::rowOf(1), -1);
    EXPECT_EQ(shownAt(firstRow), "one");
    view::presentRedraws();
    EXPECT_EQ(shownAt(firstRow), "three");
    EXPECT_EQ(shownAt(firstRow + 1), "four");
    EXPECT_EQ(shownAt(firstRow + 2), "five");
    EXPECT_EQ(shownAt(firstRow + 3), "");
}

TEST_F(Redraws, TheLastRequestForTheListIsTheOneDrawn) {
    view::requestListFrom(4);
    view::requestShowFrom(2);
    EXPECT_EQ(taskList.current, 2);
    EXPECT_EQ(listView.cursorRow, firstRow);
    view::presentRedraws();
    EXPECT_EQ(shownAt(firstRow), "two");
    EXPECT_EQ(shownAt(firstRow + 3), "five");
    // Presented once: nothing is drawn again over what came after.
    screen::putText(firstRow, descriptionCol, settings.colours.normal, "drawn");
    view::presentRedraws();
    EXPECT_EQ(shownAt(firstRow), "drawn");
}

// A message shown after the request stays: the status line is cleared when the list is asked
// for, as a redraw at that moment would have cleared it.
TEST_F(Redraws, AStatusShownAfterTheRequestStays) {
    screen::showStatus("before");
    view::requestListFrom(2);
    EXPECT_EQ(currentScreen().row(screen::lastRow).substr(0, 6), "      ");
    screen::showStatus("after");
    view::presentRedraws();
    EXPECT_EQ(currentScreen().row(screen::lastRow).substr(0, 5), "after");
    EXPECT_EQ(shownAt(firstRow), "two");
}

// A hidden task asked for raises the display level at once, as the drawn list will need it.
TEST_F(Redraws, AHiddenTaskRaisesTheLevelWhenAskedFor) {
    showOutline({{1, "one"}, {2, "two"}});
    settings.displayLevel = 1;
    view::requestListFrom(2);
    EXPECT_EQ(settings.displayLevel, 2);
    view::presentRedraws();
    EXPECT_EQ(shownAt(firstRow), "two");
}

}  // namespace

namespace {

// A row drawn again shows what its task holds now, however the task changed since it was last
// drawn: in place, through a text of the same length at the same address, or by its layout.
TEST_F(Redraws, ARowDrawnAgainShowsWhatItsTaskHoldsNow) {
    Task* two = core::taskAt(2);
    struct Change {
        const char* name;
        void (*change)(Task*);
        const char* shown;
    };
    const Change changes[] = {
        {"text written over in place", [](Task* t) { std::strcpy(t->description, "TWO"); }, "TWO"},
        {"text replaced", [](Task* t) { core::setDescription(t, "second"); }, "second"},
        {"level", [](Task* t) { t->level = 2, t->master = core::taskAt(1); }, "second"},
        {"indent per level", [](Task*) { settings.indentPerLevel = 4; }, "second"},
    };
    size_t shownBefore = descriptionCol;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        view::redrawFrom(1);
        const std::string before = currentScreen().row(firstRow + 1);
        c.change(two);
        view::redrawFrom(1);
        const std::string after = currentScreen().row(firstRow + 1);
        EXPECT_NE(after, before);
        // The description, moved right by the indent where the level or the indent grew.
        const size_t shown = after.find(std::string(" ") + c.shown + " ");
        ASSERT_NE(shown, std::string::npos) << after;
        EXPECT_GE(shown + 1, shownBefore);
        shownBefore = shown + 1;
    }
    EXPECT_EQ(shownBefore, size_t(descriptionCol + 4));
    // The task above it gained its "+" with its sub-task.
    core::taskAt(1)->setHasSubtasks(true);
    view::redrawFrom(1);
    EXPECT_EQ(currentScreen().row(firstRow)[2], '+');
}

}  // namespace
