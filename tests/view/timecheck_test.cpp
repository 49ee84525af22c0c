// Screen tests of the check that completed time does not exceed allowed time, and of its
// " Complete greater than Allow " dialog.
#include "view/timecheck.h"

#include <gtest/gtest.h>

#include <string>

#include "core/task.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"
#include "vocabulary/commands.h"

namespace {

struct Outcome {
    bool finished;
    Command result;
    ScreenDump screen;
};

// The dialog spans rows 8 to 14 and columns 20 to 59: the marks at column 30 on rows 10
// ("Change Complete.") and 11 ("Change Allow."), the buttons on row 13.
class TimeCheck : public ::testing::Test {
  protected:
    Task task;

    Outcome run(float allow, float completed, int which, const std::string& script) {
        task.allow = allow;
        task.completed = completed;
        startHeadless(script);
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        Outcome o{false, 0, {}};
        o.finished = runUntilIdle([&] { o.result = view::checkCompletedVsAllow(task, which); });
        o.screen = currentScreen();
        return o;
    }

    // A run that the test leaves with the dialog still open.
    Outcome runOpen(float allow, float completed, int which, const std::string& script) {
        [[maybe_unused]] LeftOpen leftOpen;
        return run(allow, completed, which, script);
    }
};

TEST_F(TimeCheck, NothingIsAskedWhileAllowCoversCompleted) {
    for (float completed : {0.0f, 2.9f, 3.0f}) {
        SCOPED_TRACE(completed);
        Outcome o = run(3.0f, completed, view::TIME_COMPLETED, "");
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.result, 0);
        EXPECT_FLOAT_EQ(task.allow, 3.0f);
        EXPECT_FLOAT_EQ(task.completed, completed);
    }
}

TEST_F(TimeCheck, TheDialogOffersToReviseTheTimeJustEditedFirst) {
    Outcome o = runOpen(3.0f, 5.0f, view::TIME_COMPLETED, "");
    ASSERT_FALSE(o.finished);
    const ScreenDump& s = o.screen;
    EXPECT_EQ(s.row(8).substr(25, 29), " Complete greater than Allow ");
    EXPECT_EQ(s.row(10).substr(29, 20), "(\x07) Change Complete.");
    EXPECT_EQ(s.row(11).substr(29, 17), "( ) Change Allow.");
    EXPECT_EQ(s.row(13).substr(25, 8), "[Accept]");
    EXPECT_EQ(s.row(24).substr(0, 44), "Revise Complete so that it is equal to Allow");

    // The first item is being edited: a clear mark shows the editor's "_".
    o = runOpen(2.0f, 3.0f, view::TIME_ALLOW, "");
    EXPECT_EQ(o.screen.row(10)[30], '_');
    EXPECT_EQ(o.screen.row(11)[30], '\x07');
}

TEST_F(TimeCheck, ChoosingOneMarkClearsTheOther) {
    Outcome o = runOpen(3.0f, 5.0f, view::TIME_COMPLETED, "Down \"x\"");
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(o.screen.row(10)[30], ' ');
    EXPECT_EQ(o.screen.row(11)[30], '\x07');
}

TEST_F(TimeCheck, TheChoiceMakesTheTimesEqualAndCancelLeavesThem) {
    struct Case {
        float allow, completed;
        int which;
        const char* script;
        Command result;
        float allowAfter, completedAfter;
    };
    const int allowEdited = view::TIME_ALLOW, completedEdited = view::TIME_COMPLETED;
    // clang-format off
    //  allow completed which            script                 result    allow completed
    const Case cases[] = {
        {3.0f, 5.0f,    completedEdited, "Enter",               0,        3.0f, 3.0f},
        {2.0f, 3.0f,    allowEdited,     "Enter",               0,        3.0f, 3.0f},
        {3.0f, 5.0f,    completedEdited, "Down \"x\" Enter",    0,        5.0f, 5.0f},
        {2.0f, 3.0f,    allowEdited,     "\"x\" Enter",         0,        2.0f, 2.0f},
        {3.0f, 5.0f,    completedEdited, "Esc",                 CMD_DONE, 3.0f, 5.0f},
        {3.0f, 5.0f,    completedEdited, "Tab Tab Tab Enter",   CMD_DONE, 3.0f, 5.0f},
        {3.0f, 5.0f,    completedEdited, "click:13,37",         CMD_DONE, 3.0f, 5.0f},
        {3.0f, 5.0f,    completedEdited, "click:13,27",         0,        3.0f, 3.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Outcome o = run(c.allow, c.completed, c.which, c.script);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.result, c.result);
        EXPECT_FLOAT_EQ(task.allow, c.allowAfter);
        EXPECT_FLOAT_EQ(task.completed, c.completedAfter);
    }
}

}  // namespace
