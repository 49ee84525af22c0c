// Tests of the field editor: the character helpers, and editing on the screen through key
// scripts.
#include "app/app.h"
#include "dialog/editfld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/screen_harness.h"
#include "view/layout.h"
#include "vocabulary/commands.h"

namespace {

// Buffers are exactly maxLen + 1 bytes, so that a write past the end is caught.
std::vector<char> bufferFor(const char* text, int maxLen) {
    std::vector<char> buffer(size_t(maxLen) + 1, '\0');
    std::memcpy(buffer.data(), text, std::min(std::strlen(text), size_t(maxLen)));
    return buffer;
}

struct InsertCase {
    const char* text;
    int pos;
    int maxLen;
    const char* expected;
};

TEST(InsertChar, ShiftsRightAndDropsTheLastCharacterOfAFullText) {
    // clang-format off
    //  text      pos  max  expected
    const InsertCase cases[] = {
        {"abc",    1,   5,   "aXbc"},
        {"abc",    3,   5,   "abcX"},
        {"",       0,   1,   "X"},
        {"abcde",  2,   5,   "abXcd"},
        {"abcde",  4,   5,   "abcdX"},
        {"abcde",  0,   5,   "Xabcd"},
        {"abcde",  5,   5,   "abcde"},
    };
    // clang-format on
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        std::vector<char> buffer = bufferFor(c.text, c.maxLen);
        dialog::insertChar(buffer.data(), c.pos, 'X', c.maxLen);
        EXPECT_STREQ(buffer.data(), c.expected);
    }
}

struct DeleteCase {
    const char* text;
    int pos;
    const char* expected;
};

TEST(DeleteChar, ClosesTheGapAndLeavesTheTextAloneAfterItsEnd) {
    // clang-format off
    //  text    pos  expected
    const DeleteCase cases[] = {
        {"abc",  0,   "bc"},
        {"abc",  1,   "ac"},
        {"abc",  2,   "ab"},
        {"abc",  3,   "abc"},
        {"",     0,   ""},
    };
    // clang-format on
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        std::vector<char> buffer = bufferFor(c.text, 5);
        dialog::deleteChar(buffer.data(), c.pos);
        EXPECT_STREQ(buffer.data(), c.expected);
    }
}

struct Edit {
    bool finished = false;
    Command result = 0;
    std::string text;
    int cursorCol = 0;
};

// A field at row 5, column 10, eight columns wide, on a row in the Normal colour.
class EditField : public ::testing::Test {
  protected:
    static constexpr int row = 5, col = 10, width = 8;
    static constexpr uint8_t normal = 0x17, highlight = 0x71;

    void start(const std::string& script) {
        startHeadless(script);
        app::installHooks();
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        screen::scrollArea(0, 0, 0, screen::lastRow, screen::screenWidth - 1, normal, 6);
        screen::scrollArea(0, screen::lastRow, 0, screen::lastRow, screen::screenWidth - 1,
                           settings.colours.editLine, 6);
        runState.insertOn = true;
        screen::showInsertState(true);
    }

    // Edits on the running script; the cursor starts `index` characters into the field.
    Edit edit(const char* text, int index = 0, int maxLen = 20, int fieldWidth = width,
              const char* label = nullptr) {
        std::vector<char> buffer = bufferFor(text, maxLen);
        int16_t cursorCol = int16_t(col + index);
        Edit e;
        e.finished = runUntilIdle([&] {
            e.result =
                dialog::editField(buffer.data(), row, col, cursorCol, fieldWidth, maxLen, label);
        });
        e.text = buffer.data();
        e.cursorCol = cursorCol;
        return e;
    }

    std::string field(const ScreenDump& shown, int count = width) {
        return shown.row(row).substr(col, size_t(count));
    }
};

struct KeyCase {
    const char* script;
    Command expected;
};

TEST_F(EditField, KeysThatEndEditingGiveTheirCodes) {
    // clang-format off
    //  script        result
    const KeyCase cases[] = {
        {"Tab",        CMD_NEXT_FIELD},
        {"S-Tab",      CMD_PREV_FIELD},
        {"Enter",      CMD_ENTER},
        {"Esc",        CMD_DONE},
        {"Up",         CMD_UP},
        {"Down",       CMD_DOWN},
        {"C-Down",     CMD_INSERT_UNDER},
        {"PgUp",       CMD_PAGE_UP},
        {"PgDn",       CMD_PAGE_DOWN},
        {"C-Home",     CMD_FIRST},
        {"C-End",      CMD_LAST},
        {"S-F1",       CMD_CHOICES},
        {"C-KP+",      CMD_CTRL_PLUS},
        {"C-KP-",      CMD_CTRL_MINUS},
        {"M-S-Right",  CMD_MAKE_SUB},
        {"M-S-Left",   CMD_PROMOTE},
        {"M-Right",    CMD_MAKE_SUB},
        {"M-Left",     CMD_PROMOTE},
        {"C-a",        CMD_ADD_SUB},
        {"C-d",        CMD_MARK_SUBS_DONE},
        {"C-o",        CMD_REARRANGE},
        {"Alt",        CMD_MENU_BAR},
        {"F1",         CMD_HELP},
        {"C-F1",       CMD_CALENDAR},
        {"F8",         CMD_SAVE},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        Edit e = edit("abc", 1);
        EXPECT_TRUE(e.finished);
        EXPECT_EQ(e.result, c.expected);
        EXPECT_EQ(e.text, "abc");
        EXPECT_EQ(e.cursorCol, col + 1);
    }
}

TEST_F(EditField, AltWithALetterEndsEditingAndLeavesTheKeyForTheMenu) {
    start("M-f");
    Edit e = edit("abc");
    EXPECT_EQ(e.result, CMD_MENU_BAR);
    EXPECT_EQ(screen::keyWaiting(), 1);
}

struct EditCase {
    const char* text;
    int maxLen;
    int index;
    const char* script;
    Command result;
    const char* expected;
    int cursor;  // the cursor column at the end, from the field's first column
};

TEST_F(EditField, EditingKeysChangeTheTextAndTheCursor) {
    // clang-format off
    //  text      max  index  script                           result          expected  cursor
    const EditCase cases[] = {
        // The last allowed position takes the character and leaves the field.
        {"",       1,   0,     "\"x\"",                          CMD_RIGHT_OUT,  "x",      0},
        {"a",      1,   0,     "\"x\"",                          CMD_RIGHT_OUT,  "x",      0},
        {"abc",    5,   3,     "\"de\"",                         CMD_RIGHT_OUT,  "abcde",  4},
        // A full text: inserting drops the last character, overwriting replaces one.
        {"abcdef", 6,   2,     "\"X\" Enter",                    CMD_ENTER,      "abXcde", 3},
        {"abcdef", 6,   2,     "Ins \"X\" Enter",                CMD_ENTER,      "abXdef", 3},
        // After the end of a full text nothing more fits.
        {"abcdef", 6,   0,     "End \"x\"",                      CMD_RIGHT_OUT,  "abcdef", 5},
        {"abcdef", 6,   0,     "Ins End \"x\"",                  CMD_RIGHT_OUT,  "abcdef", 5},
        // Leaving at either end.
        {"abc",    20,  0,     "Left",                           CMD_LEFT_OUT,   "abc",    -1},
        {"abc",    20,  0,     "BSpace",                         CMD_LEFT_OUT,   "abc",    0},
        {"abc",    20,  3,     "Right",                          CMD_RIGHT_OUT,  "abc",    3},
        {"abcde",  5,   4,     "Right",                          CMD_RIGHT_OUT,  "abcde",  4},
        // Deleting.
        {"abcd",   20,  2,     "BSpace Enter",                   CMD_ENTER,      "acd",    1},
        {"abcd",   20,  2,     "Del Enter",                      CMD_ENTER,      "abd",    2},
        {"abcd",   20,  4,     "Del Enter",                      CMD_ENTER,      "abcd",   4},
        // Keys without a meaning here change nothing.
        {"abcd",   20,  1,     "S-F2 F11 C-b Enter",             CMD_ENTER,      "abcd",   1},
        // Letters of code page 437 beyond ASCII are typed like any other.
        {"Caf",    20,  3,     "\"\xC3\xA9 \xC2\xA3\xC3\xB1\" Enter", CMD_ENTER, "Caf\x82 \x9C\xA4", 7},
        // Esc puts back the text of entry.
        {"Report", 20,  6,     "\"xyz\" BSpace Home Del \"q\" Esc", CMD_DONE,    "Report", 1},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.script);
        start(c.script);
        Edit e = edit(c.text, c.index, c.maxLen);
        EXPECT_TRUE(e.finished);
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.text, c.expected);
        EXPECT_EQ(e.cursorCol, col + c.cursor);
    }
}

struct PlaceholderCase {
    const char* script;
    const char* expected;
};

// A new task's texts hold one blank until something is typed. Whatever keys come first, the
// text stored is the text typed, without that blank before or after it, in either mode.
TEST_F(EditField, TheFirstCharacterTypedReplacesAOneBlankText) {
    // clang-format off
    //  script                                expected
    const PlaceholderCase cases[] = {
        {"\"Keep me\" Enter",                   "Keep me"},
        {"Ins Ins \"Keep me\" Enter",           "Keep me"},
        {"Home \"Keep me\" Enter",              "Keep me"},
        {"End \"Keep me\" Enter",               "Keep me"},
        {"Right Left \"Keep me\" Enter",        "Keep me"},
        // A blank typed first is the text's own.
        {"\" x\" Enter",                        " x"},
        // Once deleted, the blank is not there to replace.
        {"Del \"ab\" Enter",                    "ab"},
        {"End BSpace \"ab\" Enter",             "ab"},
        // Untouched, or given back by Esc, the blank stays.
        {"Home End Enter",                      " "},
        {"\"Keep\" Esc",                        " "},
    };
    // clang-format on
    for (bool insert : {true, false}) {
        for (const PlaceholderCase& c : cases) {
            SCOPED_TRACE(std::string(insert ? "insert: " : "overwrite: ") + c.script);
            start(c.script);
            runState.insertOn = insert;
            Edit e = edit(" ");
            EXPECT_TRUE(e.finished);
            EXPECT_EQ(e.text, c.expected);
        }
    }
}

TEST_F(EditField, ExitShowsTheRestoredTextInTheFieldsOwnColour) {
    start("\"xyz\" Esc");
    Edit e = edit("Report", 6);
    ASSERT_TRUE(e.finished);
    ScreenDump shown = currentScreen();
    EXPECT_EQ(field(shown), "Report  ");
    EXPECT_EQ(shown.attrPicture(row, col, 1, width, {{'n', normal}}), picture("nnnnnnnn"));
}

struct WordCase {
    int index;
    const char* script;
    Command result;
    int cursor;
};

TEST_F(EditField, CtrlArrowsMoveByWords) {
    // clang-format off
    //  index  script                result              cursor
    const WordCase cases[] = {
        {13,    "C-Left Enter",        CMD_ENTER,          11},
        {11,    "C-Left Enter",        CMD_ENTER,          6},
        {6,     "C-Left Enter",        CMD_ENTER,          0},
        {1,     "C-Left",              CMD_WORD_LEFT_OUT,  1},
        {0,     "C-Left Enter",        CMD_ENTER,          0},
        {0,     "C-Right Enter",       CMD_ENTER,          6},
        {6,     "C-Right Enter",       CMD_ENTER,          11},
        {11,    "C-Right Enter",       CMD_ENTER,          16},
        {16,    "C-Right",             CMD_RIGHT_OUT,      16},
    };
    // clang-format on
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + ": " + c.script);
        start(c.script);
        Edit e = edit("alpha beta gamma", c.index, 20, 20);
        EXPECT_TRUE(e.finished);
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.cursorCol, col + c.cursor);
    }
}

TEST_F(EditField, FieldHighlightsAndMarksTheCursorCell) {
    start("");
    edit("ab", 2);
    // h the highlight, b with the blink bit: the cell under the cursor.
    const ScreenDump::Legend legend = {{'h', highlight}, {'b', highlight | 0x80}};
    ScreenDump shown = currentScreen();
    EXPECT_EQ(field(shown), "ab_     ");
    EXPECT_EQ(shown.attrPicture(row, col, 1, width, legend), picture("hhbhhhhh"));

    start("Left");
    edit("ab", 2);
    shown = currentScreen();
    EXPECT_EQ(field(shown), "ab      ");
    EXPECT_EQ(shown.attrPicture(row, col, 1, width, legend), picture("hbhhhhhh"));
}

TEST_F(EditField, LongTextScrollsInTheFieldAndShowsItsHeadAgainOnExit) {
    const char* text = "abcdefghijklmno";
    struct {
        const char* script;
        const char* shown;
        int cursor;
    } const cases[] = {
        {"End", "ijklmno_", 7},
        {"End Home", "abcdefgh", 0},
        {"Right Right Right Right Right Right Right Right Right", "cdefghij", 7},
        {"End Left Left Left Left Left Left Left Left", "hijklmno", 0},
        {"End Left Left Left Left Left Left Left Left Left", "ghijklmn", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        Edit e = edit(text);
        EXPECT_FALSE(e.finished);
        EXPECT_EQ(field(currentScreen()), c.shown);
        EXPECT_EQ(e.cursorCol, col + c.cursor);
    }
    start("End Enter");
    Edit e = edit(text);
    EXPECT_EQ(field(currentScreen()), "abcdefgh");
    EXPECT_EQ(e.cursorCol, col + 7);
}

TEST_F(EditField, TypingPastTheFieldWidthScrolls) {
    start("\"abcdefghij\"");
    Edit e = edit("");
    EXPECT_EQ(e.text, "abcdefghij");
    EXPECT_EQ(field(currentScreen()), "defghij_");
    EXPECT_EQ(e.cursorCol, col + 7);
}

TEST_F(EditField, InsTogglesTheModeItsIndicatorAndTheCursorShape) {
    uint8_t startLine = 0, endLine = 0;
    start("Ins");
    edit("abc");
    EXPECT_FALSE(runState.insertOn);
    EXPECT_EQ(currentScreen().row(screen::lastRow).substr(68, 5), "Ovrw ");
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, 1);

    start("Ins Ins");
    edit("abc");
    EXPECT_TRUE(runState.insertOn);
    EXPECT_EQ(currentScreen().row(screen::lastRow).substr(68, 5), "Insrt");
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, endLine - 1);
}

TEST_F(EditField, LabelledTextIsEchoedOnTheEditLineWithTheCursorThere) {
    uint8_t cursorRow = 0, cursorCol = 0;
    start("End");
    edit("Report", 0, 20, width, "Desc:");
    ScreenDump shown = currentScreen();
    EXPECT_EQ(shown.row(1).substr(0, 13), "Desc: Report ");
    EXPECT_EQ(shown.attr(1, 0), settings.colours.normal);
    EXPECT_EQ(shown.attr(1, 6), settings.colours.editLine);
    platform::biosGetCursorPos(0, cursorRow, cursorCol);
    EXPECT_EQ(cursorRow, 1);
    EXPECT_EQ(cursorCol, 12);

    start("Enter");
    edit("Report", 0, 20, width, "Desc:");
    shown = currentScreen();
    EXPECT_EQ(shown.row(1).substr(0, 13), std::string(13, ' '));
    EXPECT_EQ(shown.attr(1, 6), settings.colours.normal);
}

TEST_F(EditField, EditLineScrollsOnItsOwnWhenTheFieldIsNotShown) {
    std::string text;
    for (int i = 0; i < 90; ++i)
        text += char('a' + i % 26);
    start("End");
    Edit e = edit(text.c_str(), 0, 100, 0, "Desc:");
    ScreenDump shown = currentScreen();
    // 74 columns after the label: the last 73 characters and the cursor after them.
    EXPECT_EQ(shown.row(1).substr(6, 73), text.substr(17));
    EXPECT_EQ(field(shown), std::string(width, ' '));
    uint8_t cursorRow = 0, cursorCol = 0;
    platform::biosGetCursorPos(0, cursorRow, cursorCol);
    EXPECT_EQ(cursorCol, 79);
    EXPECT_EQ(e.cursorCol, col);
}

TEST_F(EditField, MouseChangesEndEditingWithTheirCodes) {
    struct {
        const char* script;
        std::vector<Command> results;
    } const cases[] = {
        // Moves with the button held merge with the press until the program looks, so a key
        // comes between the press and the drag.
        {"click:5,12", {CMD_MOUSE_DOWN, CMD_MOUSE_CLICK}},
        {"dclick:5,13", {CMD_MOUSE_DOWN, CMD_MOUSE_CLICK, CMD_MOUSE_DOWN, CMD_MOUSE_DOUBLE}},
        {"click:5,14 click:6,14",
         {CMD_MOUSE_DOWN, CMD_MOUSE_CLICK, CMD_MOUSE_DOWN, CMD_MOUSE_CLICK}},
        {"down:5,15 \"x\" move:5,16 up:5,16", {CMD_MOUSE_DOWN, CMD_MOUSE_DOWN, CMD_MOUSE_CLICK}},
        {"move:7,7 Enter", {CMD_ENTER}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        for (Command expected : c.results) {
            Edit e = edit("abc");
            EXPECT_TRUE(e.finished);
            EXPECT_EQ(e.result, expected);
        }
    }
}

TEST_F(EditField, ShiftUpAndDownMarkTheCurrentTaskBeforeMoving) {
    const KeyCase cases[] = {{"S-Up", CMD_UP}, {"S-Down", CMD_DOWN}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        core::releaseAll();
        ASSERT_TRUE(core::appendTask());
        core::initTask(taskList.tail);
        taskList.current = 1;
        // The task is shown on the field's row, so marking redraws that row.
        view::initColumnLayout();
        for (int16_t& task : view::viewState.rowTask)
            task = 0;
        view::viewState.rowTask[row] = 1;
        Edit e = edit("abc");
        EXPECT_EQ(e.result, c.expected);
        EXPECT_TRUE(core::taskAt(1)->marked());
        // The field is left in the marked row's colour, not in the colour it had at entry.
        const uint8_t marked = screen::reverseAttr(settings.colours.normal);
        EXPECT_EQ(currentScreen().attr(row, col), marked);
    }
}

}  // namespace
