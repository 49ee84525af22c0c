// Screen tests of the dialog engine on a small form of its own: drawing, keys, links, buttons,
// the mouse, the item kinds and the callbacks.
#include "dialog/dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "help/viewer.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"
#include "view/layout.h"
#include "vocabulary/commands.h"
#include "vocabulary/contexts.h"

namespace {

// The variables the form edits.
char name[21];
uint8_t urgent;
int16_t count;
uint8_t level;
Date due;
float hours;

int acceptCalls;
dialog::DateEntry testDateEntry = nullptr;
int helpWhileOpen;
bool statusOnOpen;

Command acceptOnSecondTry(Command result, DialogItem**) {
    ++acceptCalls;
    return acceptCalls == 1 ? Command(result & ~CMD_END_FLAG) : result;
}

// Stands for a choice list offered on Shift+F1: the key is taken and the dialog goes on.
Command takeChoices(Command result, DialogItem**) {
    if (result == CMD_CHOICES) {
        count = 42;
        return 0;
    }
    return result;
}

void noteOpening(const DialogSpec&) {
    helpWhileOpen = help::currentHelp();
    if (statusOnOpen) screen::showStatus("Saved.");
}

// The form: the box spans rows 4 to 15 and columns 15 to 64; the buttons are on row 14.
// clang-format off
//  row col  prev next up down  kind        edit max var      callback help                 label
DialogItem formItems[] = {
    {6,  30, 6, 1, 6, 1, ITEM_TEXT,    20, 20, name,    nullptr, "Type a name.",       "Name: "},
    {8,  30, 0, 2, 0, 2, ITEM_MARK,    1,  1,  &urgent, nullptr, "Urgent or not.",     "Urgent"},
    {9,  30, 1, 3, 1, 4, ITEM_INT,     3,  3,  &count,  nullptr, "How many.",          "Count: "},
    {9,  50, 2, 4, 1, 5, ITEM_BYTE,    3,  3,  &level,  nullptr, "Which level.",       "Level: "},
    {12, 30, 3, 5, 2, 6, ITEM_DATE,    8,  8,  &due,    nullptr, "When it is due.",    "Due: "},
    {12, 50, 4, 6, 3, 6, ITEM_FLOAT,   4,  4,  &hours,  nullptr, "How long it takes.", "Hours: "},
    {14, 0,  5, 0, 5, 0, ITEM_BUTTONS, 0,  0,  nullptr, nullptr, nullptr,              ""},
};
// clang-format on

const DialogSpec form = {4, 15, 15, formItems, noteOpening, " Test "};

constexpr int buttonRow = 14;
constexpr int acceptCol = 20, cancelCol = 35, helpCol = 53;
constexpr uint8_t dialogAttr = 0x70, highlightAttr = 0x07, blinkingAttr = 0x87;

struct Outcome {
    bool finished;  // false: the script ran out with the dialog still open
    Command result;
    ScreenDump screen;
};

// [ Help ] then finds no help file, whatever the directory the test runs in.
std::FILE* noHelpFiles(const char*) { return nullptr; }

class Dialog : public ::testing::Test {
  protected:
    void SetUp() override {
        std::strcpy(name, "Report");
        urgent = 0;
        count = 5;
        level = 2;
        due = Date{3, 15, 126};
        hours = 2.5f;
        acceptCalls = 0;
        helpWhileOpen = -1;
        statusOnOpen = false;
        formItems[2].onEdit = nullptr;
        formItems[6].onEdit = nullptr;
    }

    static Outcome run(const std::string& script, const DialogSpec& table = form) {
        startHeadless(script);
        help::setFileOpener(noHelpFiles);
        app::installHooks();
        // The engine is tested with the date entry a test installs, none by default: date
        // items are then passed over.
        dialog::setDateEntry(testDateEntry);
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        // Dots under the box show that closing gives back what was there.
        const std::string dots(80, '.');
        for (int row = 1; row < screen::lastRow; ++row)
            screen::putText(row, 0, 0x17, dots.c_str());
        Outcome outcome{false, 0, {}};
        outcome.finished = runUntilIdle([&] { outcome.result = dialog::runDialog(table); });
        outcome.screen = currentScreen();
        return outcome;
    }

    // A run that the test leaves with the dialog still open.
    static Outcome runOpen(const std::string& script) {
        [[maybe_unused]] LeftOpen leftOpen;
        return run(script);
    }

    // Each script ends the dialog with its result.
    template <class Cases>
    static void expectEnds(const Cases& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script);
            Outcome o = run(c.script);
            ASSERT_TRUE(o.finished);
            EXPECT_EQ(o.result, c.result);
        }
    }

    // A field being edited shows in the highlight colour; the marker on the cursor cell may
    // add the blink bit.
    static bool fieldHighlighted(const ScreenDump& s, int row, int col) {
        return (s.attr(row, col) & 0x7F) == highlightAttr;
    }
};

TEST_F(Dialog, DrawsACentredFramedBoxWithTitleItemsAndButtons) {
    Outcome o = runOpen("");
    ASSERT_FALSE(o.finished);
    const ScreenDump& s = o.screen;
    // Labels end two columns before their fields; the shadow falls two columns right of the
    // frame and one row below it, on what was there.
    EXPECT_EQ(s.picture(4, 15, 13, 52), picture(R"(
┌──────────────────── Test ──────────────────────┐..
│                                                │..
│       Name:  Report                            │..
│                                                │..
│             ( ) Urgent                         │..
│      Count:  5           Level:  2             │..
│                                                │..
├────────────────────────────────────────────────┤..
│        Due:   3-15-26    Hours:  2.5           │..
├────────────────────────────────────────────────┤..
│    [Accept]       [Cancel]          [ Help ]   │..
└────────────────────────────────────────────────┘..
....................................................)"));
    // [Accept] carries the highlight, and so does the first field, which is being edited (b the
    // cursor cell); the rest is in the Dialog colour, the shadow (s) in dark grey.
    const ScreenDump::Legend legend = {
        {'d', dialogAttr}, {'h', highlightAttr}, {'b', blinkingAttr}, {'s', 0x08}, {'.', 0x17}};
    EXPECT_EQ(s.attrPicture(4, 15, 13, 52, legend), picture(R"(
dddddddddddddddddddddddddddddddddddddddddddddddddd..
ddddddddddddddddddddddddddddddddddddddddddddddddddss
dddddddddddddddbhhhhhhhhhhhhhhhhhhhdddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
dddddhhhhhhhhdddddddddddddddddddddddddddddddddddddss
ddddddddddddddddddddddddddddddddddddddddddddddddddss
..ssssssssssssssssssssssssssssssssssssssssssssssssss)"));
}

TEST_F(Dialog, DividesItemsWithTwoFreeRowsBetweenThemAndAboveTheButtons) {
    const ScreenDump s = runOpen("").screen;
    // Rows 9 and 12 have two free rows between them: a line on row 11. Rows 6 and 8 have one.
    EXPECT_EQ(uint8_t(s.row(11)[15]), 0xC3);
    EXPECT_EQ(uint8_t(s.row(11)[40]), 0xC4);
    EXPECT_EQ(uint8_t(s.row(11)[64]), 0xB4);
    EXPECT_EQ(uint8_t(s.row(7)[15]), 0xB3);
    EXPECT_EQ(s.row(7)[40], ' ');
    EXPECT_EQ(uint8_t(s.row(10)[15]), 0xB3);
    EXPECT_EQ(uint8_t(s.row(13)[15]), 0xC3);
    EXPECT_EQ(uint8_t(s.row(13)[64]), 0xB4);
}

TEST_F(Dialog, TheFirstItemIsEditedWithItsLabelOnTheEditLineAndItsHelpOnTheStatusLine) {
    const ScreenDump s = runOpen("").screen;
    EXPECT_TRUE(fieldHighlighted(s, 6, 30));
    EXPECT_TRUE(fieldHighlighted(s, 6, 49));
    EXPECT_EQ(s.row(1).substr(0, 6), "Name: ");
    EXPECT_EQ(s.row(1).substr(7, 6), "Report");
    EXPECT_EQ(s.row(24).substr(0, 14), "Type a name.  ");
    EXPECT_EQ(s.attr(24, 0), 0x3F);
    EXPECT_EQ(helpWhileOpen, 3);
}

TEST_F(Dialog, ATimedStatusMessageKeepsTheHelpLineAway) {
    statusOnOpen = true;
    const ScreenDump s = runOpen("").screen;
    EXPECT_EQ(s.row(24).substr(0, 8), "Saved.  ");
}

struct EndCase {
    const char* script;
    Command result;
};

TEST_F(Dialog, EscCancelsAndEnterAndThePageKeysAcceptFromAnyItem) {
    // clang-format off
    //  script                       result
    const EndCase cases[] = {
        {"Esc",                      CMD_DONE},
        {"Tab Esc",                  CMD_DONE},
        {"Tab Tab Tab Esc",          CMD_DONE},
        {"S-Tab S-Tab Esc",          CMD_DONE},
        {"Enter",                    CMD_ACCEPT},
        {"Tab Tab Enter",            CMD_ACCEPT},
        {"S-Tab S-Tab Enter",        CMD_ACCEPT},
        {"PgUp",                     withEnd(CMD_PAGE_UP)},
        {"Tab PgDn",                 withEnd(CMD_PAGE_DOWN)},
        {"S-F1",                     withEnd(CMD_CHOICES)},
        {"Tab Tab Tab Tab Tab Tab Tab Esc", CMD_DONE},
    };
    // clang-format on
    expectEnds(cases);
}

TEST_F(Dialog, ClosingRestoresTheScreenClearsTheStatusLineAndPopsTheHelpContext) {
    Outcome o = run("Esc");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.screen.row(6).substr(15, 50), std::string(50, '.'));
    EXPECT_EQ(o.screen.attr(10, 65), 0x17);
    EXPECT_EQ(o.screen.row(24).substr(0, 66), std::string(66, ' '));
    EXPECT_EQ(help::currentHelp(), 0);
}

TEST_F(Dialog, FieldsAreStoredAsTheyAreLeftEvenWhenTheDialogIsThenCancelled) {
    Outcome o = run("\"New \" Tab Tab \"1\" Esc");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_DONE);
    EXPECT_STREQ(name, "New Report");
    // Esc in the field being edited puts its text back.
    EXPECT_EQ(count, 5);
}

struct PlaceCase {
    const char* script;
    int row, col;  // a cell of the field that must be highlighted
    int button;    // -1: no button waits; else the button that blinks
};

TEST_F(Dialog, TabAndShiftTabFollowTheLinksThroughTheButtonsAndAround) {
    // The date item is passed over while no date entry is installed.
    // clang-format off
    //  script                                 row  col  button
    const PlaceCase cases[] = {
        {"Tab",                                8,   30,  -1},
        {"Tab Tab",                            9,   30,  -1},
        {"Tab Tab Tab",                        9,   50,  -1},
        {"Tab Tab Tab Tab",                    12,  50,  -1},
        {"Tab Tab Tab Tab Tab",                -1,  -1,  acceptCol},
        {"Tab Tab Tab Tab Tab Tab",            -1,  -1,  cancelCol},
        {"Tab Tab Tab Tab Tab Tab Tab",        -1,  -1,  helpCol},
        {"Tab Tab Tab Tab Tab Tab Tab Tab",    6,   30,  -1},
        {"S-Tab",                              -1,  -1,  acceptCol},
        {"S-Tab S-Tab",                        12,  50,  -1},
        {"S-Tab S-Tab S-Tab",                  9,   50,  -1},
        {"Down Down",                          9,   30,  -1},
        {"Down Down Down",                     -1,  -1,  acceptCol},
        {"Tab Tab Tab Up",                     8,   30,  -1},
        {"Tab Tab Tab Tab Tab Tab Up",         12,  50,  -1},
        {"Tab Tab C-End",                      -1,  -1,  acceptCol},
        {"S-Tab C-End",                        -1,  -1,  helpCol},
        {"S-Tab C-Home",                       6,   30,  -1},
    };
    // clang-format on
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.script);
        Outcome o = runOpen(c.script);
        ASSERT_FALSE(o.finished);
        if (c.row >= 0) {
            EXPECT_TRUE(fieldHighlighted(o.screen, c.row, c.col));
        }
        for (int b : {acceptCol, cancelCol, helpCol}) {
            uint8_t want = b == c.button ? blinkingAttr : dialogAttr;
            // A field being edited keeps [Accept] steadily highlighted.
            if (c.button < 0 && b == acceptCol) want = highlightAttr;
            EXPECT_EQ(o.screen.attr(buttonRow, b), want) << "button at " << b;
        }
    }
}

TEST_F(Dialog, DownOrEnterOnAButtonPressesIt) {
    // clang-format off
    //  script                                  result
    const EndCase cases[] = {
        {"S-Tab Down",                          CMD_ACCEPT},
        {"S-Tab Tab Down",                      CMD_DONE},
        {"S-Tab Tab Enter",                     CMD_DONE},
        {"S-Tab Right Right Down wait:11 Esc",  CMD_DONE},   // [ Help ] shows help and stays
        {"S-Tab Left Left Enter",               CMD_ACCEPT},  // from [Accept] back into the form
    };
    // clang-format on
    expectEnds(cases);
}

TEST_F(Dialog, LeavingTheButtonRowForAFieldSelectsAcceptAgain) {
    // From [ Help ], Tab goes to the first field; Enter there is an Accept that the accept
    // callback gets to see.
    formItems[6].onEdit = acceptOnSecondTry;
    Outcome o = run("S-Tab Tab Tab Tab Enter Enter");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_ACCEPT);
    EXPECT_EQ(acceptCalls, 2);
}

TEST_F(Dialog, TheMarkTogglesWithXBlankAndDotAndIgnoresOtherLetters) {
    struct MarkCase {
        const char* script;
        uint8_t urgent;
        char mark;
    };
    // clang-format off
    //  script                              urgent  mark
    const MarkCase cases[] = {
        {"Tab \"x\"",                       1,      '\x07'},
        {"Tab \"x\" S-Tab \"x\"",           0,      ' '},
        {"Tab \"X\"",                       1,      '\x07'},
        {"Tab Space",                       1,      '\x07'},
        {"Tab \".\"",                       1,      '\x07'},
        {"Tab \"q\"",                       0,      ' '},
        {"Tab \"_\"",                       0,      ' '},
        {"Tab Tab",                         0,      ' '},
    };
    // clang-format on
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.script);
        urgent = 0;
        Outcome o = runOpen(c.script);
        ASSERT_FALSE(o.finished);
        EXPECT_EQ(urgent, c.urgent);
        EXPECT_EQ(o.screen.row(8)[30], c.mark);
    }
}

TEST_F(Dialog, NumbersAreStoredBackInTheirTypes) {
    struct NumberCase {
        const char* script;
        int16_t count;
        uint8_t level;
        float hours;
    };
    // clang-format off
    //  script                                          count  level  hours
    const NumberCase cases[] = {
        {"Tab Tab \"1\" Enter",                         15,    2,     2.5f},
        {"Tab Tab Del \"ab\" Enter",                    0,     2,     2.5f},
        {"Tab Tab Del \"-7\" Enter",                    -7,    2,     2.5f},
        {"Tab Tab Tab Del \"300\" Enter",               5,     255,   2.5f},
        {"Tab Tab Tab Tab End \"5\" Enter",             5,     2,     2.55f},
        {"Tab Tab Tab Tab Del Del Del \"7\" Enter",     5,     2,     7.0f},
    };
    // clang-format on
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.script);
        SetUp();
        Outcome o = run(c.script);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(level, c.level);
        EXPECT_FLOAT_EQ(hours, c.hours);
    }
}

TEST_F(Dialog, PassingThroughANumberThatCannotBeShownKeepsIt) {
    hours = 12345.0f;
    Outcome o = run("Tab Tab Tab Tab Tab Enter");
    ASSERT_TRUE(o.finished);
    EXPECT_FLOAT_EQ(hours, 12345.0f);
    // Shown as 2.3, but not typed in: it stays 2.34.
    hours = 2.34f;
    o = run("Tab Tab Tab Tab Tab Enter");
    EXPECT_FLOAT_EQ(hours, 2.34f);
}

TEST_F(Dialog, AClickOutsideTheBoxCancelsAndAClickOnAButtonPressesIt) {
    // clang-format off
    //  script                     result
    const EndCase cases[] = {
        {"click:2,5",              CMD_DONE},
        {"click:10,70",            CMD_DONE},
        {"click:14,22",            CMD_ACCEPT},
        {"click:14,36",            CMD_DONE},
        {"click:14,55 wait:11 Esc", CMD_DONE},  // help (here: no help file) and the dialog stays
    };
    // clang-format on
    expectEnds(cases);
}

// The button row is split into three parts: up to the middle of the gap after [Accept], from
// there to the middle of [Cancel] and [ Help ]'s columns, and the rest; the frame and the blanks
// beside the buttons belong to the nearest part. Outside the box the dialog is cancelled.
TEST_F(Dialog, AClickOnTheButtonRowPressesTheButtonOfItsPart) {
    enum Pressed { OUTSIDE, ACCEPT, CANCEL, HELP };
    struct ButtonClick {
        int col;
        Pressed pressed;
    };
    // clang-format off
    const ButtonClick cases[] = {
        {14, OUTSIDE}, {15, ACCEPT}, {19, ACCEPT},                 // outside, frame, before
        {20, ACCEPT},  {27, ACCEPT},                               // [Accept]
        {28, ACCEPT},  {31, ACCEPT}, {32, CANCEL}, {34, CANCEL},   // the first gap
        {35, CANCEL},  {42, CANCEL},                               // [Cancel]
        {43, CANCEL},  {44, CANCEL}, {45, HELP},   {52, HELP},     // the second gap
        {53, HELP},    {60, HELP},                                 // [ Help ]
        {61, HELP},    {64, HELP},   {65, OUTSIDE},                // after, frame, outside
    };
    // The row inside the frame: d the Dialog colour, h the steady highlight, b blinking.
    const ScreenDump::Legend legend = {
        {'d', dialogAttr}, {'h', highlightAttr}, {'b', blinkingAttr}};
    const char* const held[] = {
        "dddddhhhhhhhhddddddddddddddddddddddddddddddddddddd",  // outside
        "dddddbbbbbbbbddddddddddddddddddddddddddddddddddddd",  // [Accept]
        "ddddddddddddddddddddbbbbbbbbdddddddddddddddddddddd",  // [Cancel]
        "ddddddddddddddddddddddddddddddddddddddbbbbbbbbdddd",  // [ Help ]
    };
    // clang-format on
    for (const ButtonClick& c : cases) {
        const std::string at = std::to_string(buttonRow) + "," + std::to_string(c.col);
        SCOPED_TRACE(at);
        // Held down, the button of the part blinks; outside, [Accept] keeps its steady highlight.
        Outcome o = runOpen("down:" + at);
        ASSERT_FALSE(o.finished);
        EXPECT_EQ(o.screen.attrPicture(buttonRow, 15, 1, 50, legend), picture(held[c.pressed]));
        // Released, it is pressed.
        const std::string click = "down:" + at + " up:" + at;
        if (c.pressed == HELP) {
            o = runOpen(click);
            ASSERT_FALSE(o.finished);
            EXPECT_NE(o.screen.text().find("Couldn't find the help file."), std::string::npos);
        } else {
            o = run(click);
            ASSERT_TRUE(o.finished);
            EXPECT_EQ(o.result, c.pressed == ACCEPT ? CMD_ACCEPT : CMD_DONE);
        }
    }
}

TEST_F(Dialog, TheReleaseOfAClickOutsideDoesNotReachTheScreenBelow) {
    Outcome o = run("click:20,5");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_DONE);
    MouseState m;
    EXPECT_EQ(screen::mousePoll(m) & 2, 0);
}

TEST_F(Dialog, ADoubleClickOnAFieldAccepts) {
    Outcome o = run("dclick:9,31");
    ASSERT_TRUE(o.finished);
    EXPECT_NE(o.result, CMD_DONE);
    EXPECT_TRUE(o.result & CMD_END_FLAG);
}

TEST_F(Dialog, AClickChoosesTheItemUnderThePointerOrTheNearestOne) {
    // clang-format off
    //  script                 row  col  (the field then edited)
    const PlaceCase cases[] = {
        {"click:9,31",         9,   30,  -1},   // on the Count field
        {"click:9,25",         9,   30,  -1},   // on its label
        {"click:9,45",         9,   50,  -1},   // on the Level label
        {"click:10,33",        9,   30,  -1},   // below Count: the nearest row, then column
        {"click:12,62",        12,  50,  -1},   // right of the Hours field
        {"click:5,30",         6,   30,  -1},   // above the Name field
    };
    // clang-format on
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.script);
        Outcome o = runOpen(c.script);
        ASSERT_FALSE(o.finished);
        EXPECT_TRUE(fieldHighlighted(o.screen, c.row, c.col));
    }
}

TEST_F(Dialog, AClickOnTheMarkTogglesItAndTypingGoesWhereTheTextWasClicked) {
    Outcome o = runOpen("click:8,34");
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(urgent, 1);
    EXPECT_EQ(o.screen.row(8)[30], '\x07');

    o = run("click:6,33 \"X\" Enter");
    ASSERT_TRUE(o.finished);
    EXPECT_STREQ(name, "RepXort");
}

TEST_F(Dialog, DraggingMovesTheChoiceUntilTheButtonIsReleased) {
    Outcome o = runOpen("down:6,31 move:9,51 up:9,51");
    ASSERT_FALSE(o.finished);
    EXPECT_TRUE(fieldHighlighted(o.screen, 9, 50));
    o = run("down:9,31 move:14,37 up:14,37");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_DONE);
}

TEST_F(Dialog, TheAcceptCallbackCanKeepTheDialogOpen) {
    formItems[6].onEdit = acceptOnSecondTry;
    Outcome o = runOpen("Enter");
    EXPECT_FALSE(o.finished);
    EXPECT_EQ(acceptCalls, 1);
    EXPECT_EQ(o.screen.row(buttonRow).substr(acceptCol, 8), "[Accept]");

    acceptCalls = 0;
    o = run("Enter Enter");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_ACCEPT);
    EXPECT_EQ(acceptCalls, 2);

    // Cancelling never asks the accept callback.
    acceptCalls = 0;
    o = run("Esc");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_DONE);
    EXPECT_EQ(acceptCalls, 0);
}

TEST_F(Dialog, AnItemCallbackCanTakeAKeyThatWouldEndTheDialog) {
    formItems[2].onEdit = takeChoices;
    Outcome o = runOpen("Tab Tab S-F1");
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(fieldHighlighted(o.screen, 9, 30));
}

TEST_F(Dialog, ShiftDownMovesLikeDownAndLeavesTheTaskBehindTheBoxUnmarked) {
    // The list's current task is shown on a row the box covers.
    core::releaseAll();
    ASSERT_TRUE(core::appendTask());
    core::initTask(taskList.tail);
    taskList.current = 1;
    view::initColumnLayout();
    for (int16_t& task : view::viewState.rowTask)
        task = 0;
    view::viewState.rowTask[6] = 1;
    view::viewState.cursorRow = 6;
    Outcome o = runOpen("S-Down");
    ASSERT_FALSE(o.finished);
    EXPECT_FALSE(core::taskAt(1)->marked());
    EXPECT_EQ(uint8_t(o.screen.row(6)[15]), 0xB3);
    EXPECT_EQ(o.screen.row(6).substr(23, 5), "Name:");
    EXPECT_TRUE(fieldHighlighted(o.screen, 8, 30));
}

TEST_F(Dialog, AltWithALetterIsDroppedWithoutEndingTheDialog) {
    Outcome o = run("M-f Tab Enter");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_ACCEPT);
}

// A date entry that types the day only, so that the engine's wiring of the hook shows.
Command dayEntry(Date& date, int, int16_t&, int, bool withYear, uint8_t attr, int width) {
    EXPECT_TRUE(withYear);
    EXPECT_EQ(attr, dialogAttr);
    EXPECT_EQ(width, 8);
    date.day = 20;
    return CMD_NEXT_FIELD;
}

TEST_F(Dialog, DateItemsUseTheInstalledDateEntry) {
    testDateEntry = dayEntry;
    Outcome o = runOpen("Tab Tab Tab Tab");
    testDateEntry = nullptr;
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(due.day, 20);
    EXPECT_EQ(o.screen.row(12).substr(30, 8), " 3-20-26");
    EXPECT_TRUE(fieldHighlighted(o.screen, 12, 50));
}

TEST_F(Dialog, ATableWithoutItemsStartsOnTheButtonRow) {
    DialogItem onlyButtons[] = {
        {10, 0, 0, 0, 0, 0, ITEM_BUTTONS, 0, 0, nullptr, nullptr, nullptr, ""}};
    const DialogSpec buttonsOnly = {8, 20, 11, onlyButtons, nullptr, " Empty "};
    Outcome o = run("Tab Enter", buttonsOnly);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, CMD_DONE);
}

// The link check that runs when a dialog opens: a link may name any item or the button row (the
// index of the terminating item), nothing past it.
TEST(DialogLinks, ALinkPastTheButtonRowIsFound) {
    struct LinkCase {
        uint8_t link;  // the second item's down link
        int bad;       // the item reported
    };
    const LinkCase cases[] = {{0, -1}, {1, -1}, {2, -1}, {3, 1}, {200, 1}};
    for (const LinkCase& c : cases) {
        DialogItem items[] = {
            {9, 30, 2, 1, 2, 1, ITEM_MARK, 1, 1, nullptr, nullptr, nullptr, "One"},
            {10, 30, 0, 2, 0, c.link, ITEM_MARK, 1, 0, nullptr, nullptr, nullptr, "Two"},
            {12, 0, 0, 0, 1, 0, ITEM_BUTTONS, 0, 0, nullptr, nullptr, nullptr, ""},
        };
        const DialogSpec form = {8, 20, 13, items, nullptr, nullptr};
        EXPECT_EQ(dialog::itemCount(form), 2);
        EXPECT_EQ(dialog::firstBadLink(form), c.bad) << "link " << int(c.link);
    }
}

}  // namespace
