// The history beside the task file: a save is the point undo clears the modified mark at, and
// Get file starts a history of its own.
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "core/history.h"

namespace {

using History = FileCommands;

void rename(const char* text) {
    const core::Step step("edit", true, taskList.head);
    core::setDescription(taskList.head, text);
    runState.modified = true;
}

TEST_F(History, UndoToTheSavedListClearsModifiedAndPastItSetsIt) {
    start("");
    core::startHistory();
    rename("Saved");
    ASSERT_TRUE(runUntilIdle([] { files::saveTaskFile(); }));
    ASSERT_FALSE(runState.modified);
    rename("After");
    core::undoStep();
    EXPECT_STREQ(taskList.head->description, "Saved");
    EXPECT_FALSE(runState.modified);
    core::undoStep();
    EXPECT_STREQ(taskList.head->description, "Plan");
    EXPECT_TRUE(runState.modified);
    core::redoStep();
    EXPECT_FALSE(runState.modified);
}

TEST_F(History, GetFileStartsAfresh) {
    start("");
    ASSERT_TRUE(runUntilIdle([] { files::saveTaskFile(); }));
    rename("Changed");
    ASSERT_EQ(core::undoSteps(), 1);
    run([] { files::retrieveTaskFile("JOBS.QLN"); });
    EXPECT_STREQ(taskList.head->description, "Plan");
    EXPECT_EQ(core::undoSteps(), 0);
    EXPECT_EQ(core::redoSteps(), 0);
    EXPECT_FALSE(core::undoStep().moved);
    EXPECT_FALSE(runState.modified);
}

}  // namespace
