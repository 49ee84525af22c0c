// Screen tests of the message box, the yes/no prompt and the text layout they share.
#include "dialog/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/screen_harness.h"

namespace {

// Drives the message box, the yes/no prompt and their text layout on a headless screen, with keys
// and clicks taken from a script, and compares screen dumps or returned answers. In the fixture's
// tests start() has to come first, since it sets the script, the cursor row and the blank
// background. A test then opens a box directly to read it, or runs the waiting call through
// runUntilIdle and compares the screen before and after. The last two tests do without the
// fixture: one runs the whole program, the other catches the exception that ends it.
constexpr char twoLines[] = "Disk drive not ready.\xa0\rPlease check and try again.\xa0";

class Messages : public ::testing::Test {
  protected:
    // Cursor row 3 is in the upper half, so boxes open mid-screen unless a test sets another row.
    // The scrollArea call spans the whole screen in the normal colour, so what a test reads around
    // a box is blank.
    void start(const std::string& script) {
        startHeadless(script);
        app::installHooks();
        view::viewState.cursorRow = 3;
        view::viewState.firstListRow = 3;
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        screen::scrollArea(0, 0, 0, screen::lastRow, screen::screenWidth - 1,
                           settings.colours.normal, 6);
    }

    // Fills the list area with a pattern, so that a restored screen can be told from a cleared
    // one.
    void fillPattern() {
        for (int row = 1; row < screen::lastRow; ++row) {
            // Row 1 is filled with B, row 25 with Z and row 26 with A. Neighbouring rows differ,
            // so a screen put back one row off would show as well.
            std::string text(80, char('A' + row % 26));
            screen::putText(row, 0, settings.colours.normal, text.c_str());
        }
    }

    // Opens the box as the message box would, reads the screen and closes it again.
    ScreenDump boxScreen(const char* text) {
        // Opening the window does not wait for a key as msgBox does, so the screen can be read
        // while the box is up.
        screen::Window window = dialog::openMessageWindow(text);
        EXPECT_NE(window, nullptr);
        ScreenDump shown = currentScreen();
        // EXPECT_NE does not stop the test, so a null window still gets here and must not be
        // closed.
        if (window) screen::closeWindow(window);
        return shown;
    }
};

// The cursor row and text that go in, and the row of the top border and number of text lines
// expected. The bottom border follows as top + lines + 1.
struct Placement {
    int cursorRow;
    const char* text;
    int top;
    int lines;
};

// Row 12 still counts as the upper half and row 13 does not. Mid-screen boxes end at row 14 and
// grow upwards, with top 12 for one line and 11 for two. With the cursor low, the top stays at row
// 3 and the box grows downwards.
TEST_F(Messages, BoxSitsMidScreenUnlessTheCursorRowIsInTheLowerHalf) {
    // clang-format off
    //  cursor  text                   top  lines
    const Placement cases[] = {
        {3,     "Out of memory.\xa0",  12,  1},
        {12,    "Out of memory.\xa0",  12,  1},
        {13,    "Out of memory.\xa0",  3,   1},
        {3,     twoLines,              11,  2},
        {20,    twoLines,              3,   2},
    };
    // clang-format on
    start("");
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.cursorRow);
        // Must come after start(), which puts the cursor row back to 3.
        view::viewState.cursorRow = int16_t(c.cursorRow);
        ScreenDump shown = boxScreen(c.text);
        const int bottom = c.top + c.lines + 1;
        // The four corners in the screen's own character codes. Columns 18 and 62 make the box 45
        // columns wide whatever the text.
        EXPECT_EQ(shown.row(c.top)[18], '\xDA');
        EXPECT_EQ(shown.row(c.top)[62], '\xBF');
        EXPECT_EQ(shown.row(bottom)[18], '\xC0');
        EXPECT_EQ(shown.row(bottom)[62], '\xD9');
        EXPECT_EQ(shown.row(c.top - 1)[18], ' ');
        EXPECT_EQ(shown.attr(c.top + 1, 40), settings.colours.messages);
    }
}

// Text has 40 columns starting at column 20, and the \xa0 counts in the width. "Out of memory."
// with its mark is 15 wide, (40 - 15) / 2 = 12, so it starts at column 32, 14 columns into the
// picture.
TEST_F(Messages, LinesWithA0AreCentredAndOthersStartTwoColumnsIn) {
    start("");
    EXPECT_EQ(boxScreen("Out of memory.\xa0").picture(12, 18, 3, 45), picture(R"(
┌───────────────────────────────────────────┐
│             Out of memory.                │
└───────────────────────────────────────────┘)"));
    EXPECT_EQ(boxScreen("Not centred").picture(12, 18, 3, 45), picture(R"(
┌───────────────────────────────────────────┐
│ Not centred                               │
└───────────────────────────────────────────┘)"));
    // Each line is centred by itself: 22 columns leave 9 in front, 28 leave 6.
    EXPECT_EQ(boxScreen(twoLines).picture(11, 18, 4, 45), picture(R"(
┌───────────────────────────────────────────┐
│          Disk drive not ready.            │
│       Please check and try again.         │
└───────────────────────────────────────────┘)"));
}

TEST_F(Messages, LongTextWrapsAtTheLastBlankAndTheBoxGrowsByItsLength) {
    start("");
    // 64 characters: 64 / 40 + 1 = 2 lines.
    ScreenDump shown =
        boxScreen("The task list holds more tasks than the screen can show at once.");
    // The first line holds 39 characters; "screen" would pass column 40, so the break falls on the
    // blank before it, which is not drawn.
    EXPECT_EQ(shown.picture(11, 18, 4, 45), picture(R"(
┌───────────────────────────────────────────┐
│ The task list holds more tasks than the   │
│ screen can show at once.                  │
└───────────────────────────────────────────┘)"));
    // A text of exactly 40 columns is counted as two lines.
    ScreenDump forty = boxScreen("Not enough room on the disk for a file.\xa0");
    EXPECT_EQ(forty.row(14)[18], '\xC0');
}

// A file name may hold any byte: put into a message as literal text, its CR shows as its glyph
// as a newline does, and neither breaks the line nor makes the box taller.
TEST_F(Messages, ALiteralTextShowsItsCarriageReturnAsItsGlyph) {
    start("");
    const std::string text = "Can't open " + dialog::literalText(
                                                 "A\rB\nC\x1B"
                                                 "D.QLN");
    EXPECT_EQ(boxScreen(text.c_str()).picture(12, 18, 3, 45), picture(R"(
┌───────────────────────────────────────────┐
│ Can't open A♪B◙C←D.QLN                    │
└───────────────────────────────────────────┘)"));
    // Each glyph takes one column: 35 of them are one line.
    const std::string counted =
        "Error writing to " + dialog::literalText("\r\r\r\r\r") + "thirteen-char";
    EXPECT_EQ(boxScreen(counted.c_str()).picture(12, 18, 3, 45), picture(R"(
┌───────────────────────────────────────────┐
│ Error writing to ♪♪♪♪♪thirteen-char       │
└───────────────────────────────────────────┘)"));
}

TEST_F(Messages, LayoutStopsAtItsLineCountAndReturnsTheRest) {
    start("");
    const char* text = "First question\rSecond line\rThird line";
    // Row 9, left edge 10, 59 columns wide and at most two lines. The result points just past the
    // second \r, so a caller can go on with what was not drawn.
    const char* rest = dialog::layoutText(9, 10, text, 59, 2, 0x40);
    EXPECT_STREQ(rest, "Third line");
    ScreenDump shown = currentScreen();
    EXPECT_EQ(shown.row(9).substr(12, 14), "First question");
    EXPECT_EQ(shown.row(10).substr(12, 11), "Second line");
    EXPECT_EQ(shown.row(11).substr(12, 10), std::string(10, ' '));
    // Centred across the prompt's 59 columns.
    dialog::layoutText(9, 10, "Quit without saving?\xa0", 59, 2, 0x40);
    // The text with its mark is 21 wide, (59 - 21) / 2 = 19, and the text area starts at column
    // 12, so the first letter is at 31. The mark itself shows as a blank.
    EXPECT_EQ(currentScreen().row(9).substr(31, 21), "Quit without saving? ");
}

TEST_F(Messages, BoxClosesAtTheFirstKeyOrClickAndSwallowsWhatWasTypedAhead) {
    // One key, a run of keys of which the first closes the box, and a click at row 2, well outside
    // the box.
    const char* scripts[] = {"\"x\"", "\"abc\" F1 Down Enter", "click:2,2"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        start(script);
        fillPattern();
        const std::string before = currentScreen().text();
        EXPECT_TRUE(runUntilIdle([] { dialog::msgBox("Out of memory.\xa0"); }));
        EXPECT_EQ(screen::keyWaiting(), 0);
        EXPECT_EQ(currentScreen().text(), before);
    }
}

TEST_F(Messages, TheReleaseOfTheClickThatClosesTheBoxDoesNotReachTheScreenBelow) {
    // Row 14 is the bottom border of the one-line box, so this click lands on the box itself.
    start("click:14,30");
    EXPECT_TRUE(runUntilIdle([] { dialog::msgBox("Out of memory.\xa0"); }));
    MouseState m;
    EXPECT_EQ(screen::mousePoll(m) & 2, 0);
}

TEST_F(Messages, BoxClosesByItselfAfterTenSeconds) {
    std::string script;
    // Fifteen seconds of waiting outlast the eleven the box may take, so the script cannot run out
    // first. It holds no key or click that could close the box.
    for (int i = 0; i < 15; ++i)
        script += "wait:1 ";
    start(script);
    const int64_t begin = platform::calendarSeconds();
    EXPECT_TRUE(runUntilIdle([] { dialog::msgBox("Out of memory.\xa0"); }));
    // The box counts whole seconds from just after its beep, so it closes in the tenth or the
    // eleventh second of the clock.
    const int64_t passed = platform::calendarSeconds() - begin;
    EXPECT_GE(passed, 10);
    EXPECT_LE(passed, 11);
    EXPECT_EQ(currentScreen().row(12)[18], ' ');
}

struct Answer {
    const char* script;
    int expected;
};

// The bar opens on Yes, so Enter alone answers Yes, one Right moves to No and two to Cancel. The
// click at row 12, column 41 hits the second letter of No.
TEST_F(Messages, YesNoPromptAnswersOneForYesZeroForNoAnd27ForCancelOrEsc) {
    // clang-format off
    //  script               answer
    const Answer cases[] = {
        {"Esc",              ANSWER_CANCEL},
        {"\"c\"",            ANSWER_CANCEL},
        {"Right Right Enter", ANSWER_CANCEL},
        {"\"y\"",            ANSWER_YES},
        {"Enter",            ANSWER_YES},
        {"\"n\"",            ANSWER_NO},
        {"Right Enter",      ANSWER_NO},
        {"click:12,41",      ANSWER_NO},
        // Keys and clicks that end the bar without choosing an answer are no answer either.
        {"PgDn",             ANSWER_CANCEL},
        {"F8",               ANSWER_CANCEL},
        {"click:20,5",       ANSWER_CANCEL},
    };
    // clang-format on
    for (const Answer& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        fillPattern();
        const std::string before = currentScreen().text();
        // None of the three answers is -1, so a prompt that never returned cannot pass for one.
        int answer = -1;
        EXPECT_TRUE(runUntilIdle([&] { answer = dialog::askYesNo("Quit without saving?\xa0"); }));
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(currentScreen().text(), before);
    }
}

TEST(YesNoPrompt, QuittingAChangedListAsksOverTheThreeAnswers) {
    // A typed description changes the list; File, Exit then asks before it is lost.
    RunResult asked = runQuillon("\"Report\" Enter M-f \"x\"");
    ASSERT_EQ(asked.status, 0) << asked.stderrText;
    const ScreenDump& shown = asked.screen;
    // The same box askYesNo draws, here over the real list: question in row 9, answers in row 12.
    EXPECT_EQ(shown.picture(8, 9, 6, 62), picture(R"(
┌────────────────────────────────────────────────────────────┐
│                     Quit without saving?                   │
│                                                            │
├────────────────────────────────────────────────────────────┤
│              Yes             No                 Cancel     │
└────────────────────────────────────────────────────────────┘)"));
    EXPECT_EQ(shown.attr(9, 40), 0x40);

    // No keeps the session: the prompt goes and the list shows again.
    RunResult kept = runQuillon("\"Report\" Enter M-f \"x\" \"n\"");
    ASSERT_EQ(kept.status, 0) << kept.stderrText;
    EXPECT_EQ(kept.screen.row(9).substr(9, 62), std::string(62, ' '));
    EXPECT_NE(kept.screen.row(3).find("Report"), std::string::npos);
}

TEST(OutOfMemoryQuit, WritesItsLastWordsAndEndsWithStatusOne) {
    startHeadless("");
    ::testing::internal::CaptureStderr();
    int status = -1;
    // Headless, the program's end arrives as an exception, which lets the test go on. If nothing
    // is thrown, status stays -1 and the last check fails.
    try {
        dialog::outOfMemoryQuit();
    } catch (const platform::ProgramEnded& ended) {
        status = ended.status;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ran out of memory.  Had to quit.\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
