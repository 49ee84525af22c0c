// Text-mode output: fields and attributes at the right edge, saved rectangles, windows with
// their frame and shadow, separators, the timed status message and the status indicators.
#include <string>

#include "screen_fixture.h"

namespace {

using screen::lastRow;

// Draws through the `screen` functions on a headless screen, then reads characters and attributes
// back with `currentScreen()` and compares them with a dump taken earlier. `TextOutput` starts the
// screen in `SetUp`, and its tests usually call `fillScreen` first, so that a cell written outside
// the target shows up as a changed letter or an attribute other than 0x17. `StatusMessage` has no
// `SetUp`: its tests pass their own key script to `start`, mostly through `showMessageOver`,
// because the script also decides how long the wait for a key lasts.
class TextOutput : public ScreenTest {
  protected:
    void SetUp() override { start(); }
};

TEST_F(TextOutput, PutFieldPadsAndStopsAtTheRightEdge) {
    fillScreen();
    const std::string row = currentScreen().row(3);
    EXPECT_EQ(screen::putField("ab", 5, 3, 10, 0x1E), 10);
    // Reads columns 9 to 15, one cell more on either side than the field of five at column 10, so
    // a field that starts early or pads too far is caught.
    EXPECT_EQ(text(3, 9, 7), row.substr(9, 1) + "ab   " + row.substr(15, 1));
    for (int col = 10; col < 15; ++col)
        EXPECT_EQ(currentScreen().attr(3, col), 0x1E);
    EXPECT_EQ(currentScreen().attr(3, 15), 0x17);

    const std::string rowBelow = currentScreen().row(4);
    // A field of 20 at column 75 has room for five cells. The other 15 would land on row 4 if the
    // width were not cut, since rows follow each other in the cell numbering.
    screen::putField("Hello world", 20, 3, 75, 0x1E);
    EXPECT_EQ(text(3, 75, 5), "Hello");
    EXPECT_EQ(currentScreen().row(4), rowBelow);
}

TEST_F(TextOutput, SetAttrsStopsAtTheRightEdge) {
    fillScreen();
    const ScreenDump before = currentScreen();
    // Ten cells from column 76 leave four on this row. Six more would run into columns 0 to 5 of
    // row 4, which the last loop covers with two to spare.
    screen::setAttrs(3, 76, 10, 0x4F);
    const ScreenDump after = currentScreen();
    EXPECT_EQ(after.row(3), before.row(3));
    for (int col = 76; col < 80; ++col)
        EXPECT_EQ(after.attr(3, col), 0x4F);
    EXPECT_EQ(after.attr(3, 75), 0x17);
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(after.attr(4, col), 0x17);
}

TEST_F(TextOutput, SavedRectangleReachingPastTheRightEdge) {
    fillScreen();
    const ScreenDump before = currentScreen();
    // Both corners are inclusive: rows 3 to 6 make 4 rows and columns 70 to 81 make 12 columns,
    // two of them past the edge. The call also clears the area to blanks in 0x70.
    screen::RectBlock block = screen::saveRect(3, 70, 6, 81, 0x70);
    ASSERT_NE(block, nullptr);
    // The block starts with three header words: the byte offset of the first cell at two bytes a
    // cell, here (240 + 70) * 2 = 620, then the height and the width. The width stays 12 although
    // ten columns are visible.
    EXPECT_EQ(block[0], (3 * 80 + 70) * 2);
    EXPECT_EQ(block[1], 4);
    EXPECT_EQ(block[2], 12);
    // Cells follow the header, attribute in the high byte and character in the low one. Row 3,
    // column 70 holds 'A' + 91 % 26, an 'N', so the word is 0x174E.
    EXPECT_EQ(block[3], uint16_t(0x1700 | uint8_t(before.row(3)[70])));

    const ScreenDump cleared = currentScreen();
    for (int row = 3; row <= 6; ++row) {
        EXPECT_EQ(cleared.row(row).substr(70), std::string(10, ' '));
        EXPECT_EQ(cleared.attr(row, 79), 0x70);
        // The two columns past the edge are not the next row's first two.
        EXPECT_EQ(cleared.row(row + 1).substr(0, 2), before.row(row + 1).substr(0, 2));
    }
    // The clipped columns must be skipped on the way back as well, otherwise the start of the
    // following rows would differ from `before`.
    screen::restoreRect(block);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_EQ(currentScreen().attrs, before.attrs);
}

TEST_F(TextOutput, WindowFrameAndShadow) {
    fillScreen();
    screen::setAttrs(11, 10, 2, 0x1E);  // the shadow's first two cells keep their own colour
    // These two cells lie right of the window's first row, where no shadow falls, so their colour
    // must survive as the 'r' cells below.
    screen::setAttrs(5, 31, 2, 0x4E);
    const ScreenDump before = currentScreen();

    // The arguments are top, left, bottom and right, both ends inclusive, then the colour of the
    // inside and that of the frame. Rows 5 to 10 and columns 10 to 30 give a window 21 cells wide.
    screen::Window window = screen::openWindow(5, 10, 10, 30, 0x70, 0x7F);
    ASSERT_NE(window, nullptr);
    // The shadow falls on the two columns right of the window from its second row on, and on the
    // row below it from its third column on, over the letters that were there.
    const ScreenDump shown = currentScreen();
    // The dump begins one row above the window and ends one row below its shadow, so the untouched
    // surroundings are compared too.
    EXPECT_EQ(shown.picture(4, 0, 9, 80), picture(R"(
CDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCD
JKLMNOPQRS┌───────────────────┐OPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJK
QRSTUVWXYZ│                   │VWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQR
XYZABCDEFG│                   │CDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXY
EFGHIJKLMN│                   │JKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF
LMNOPQRSTU│                   │QRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM
STUVWXYZAB└───────────────────┘XYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRST
ZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZA
GHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH)"));
    // f the frame, w the inside, s the shadow; '.', y and r the colours the screen had.
    const ScreenDump::Legend legend = {{'.', 0x17}, {'f', 0x7F}, {'w', 0x70},
                                       {'s', 0x08}, {'y', 0x1E}, {'r', 0x4E}};
    // The shadow changes attributes and leaves characters alone, which is why it appears here and
    // not in the text picture. In row 11 it covers columns 12 to 32, 21 cells.
    EXPECT_EQ(shown.attrPicture(4, 0, 9, 80, legend), picture(R"(
................................................................................
..........fffffffffffffffffffffrr...............................................
..........fwwwwwwwwwwwwwwwwwwwfss...............................................
..........fwwwwwwwwwwwwwwwwwwwfss...............................................
..........fwwwwwwwwwwwwwwwwwwwfss...............................................
..........fwwwwwwwwwwwwwwwwwwwfss...............................................
..........fffffffffffffffffffffss...............................................
..........yysssssssssssssssssssss...............................................
................................................................................)"));

    // Closing has to bring back the shadow's cells as well as the window's own, including the y
    // and r colours.
    screen::closeWindow(window);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_EQ(currentScreen().attrs, before.attrs);
}

// The two windows overlap, so part of what the inner one covers belongs to the outer one. Closing
// the inner first gives that part back while the outer still stands; the outer then uncovers the
// original screen.
TEST_F(TextOutput, WindowsCloseInReverseOrder) {
    fillScreen();
    const ScreenDump before = currentScreen();
    screen::Window outer = screen::openWindow(2, 5, 15, 60, 0x70, 0x70);
    const ScreenDump withOuter = currentScreen();
    screen::Window inner = screen::openWindow(8, 40, 18, 70, 0x1E, 0x1E);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    screen::closeWindow(inner);
    EXPECT_EQ(currentScreen().text(), withOuter.text());
    EXPECT_EQ(currentScreen().attrs, withOuter.attrs);
    screen::closeWindow(outer);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_EQ(currentScreen().attrs, before.attrs);
}

TEST_F(TextOutput, WindowInTheBottomRightCornerOfA50RowScreen) {
    ASSERT_EQ(screen::setRows(50), 50);
    screen::mouseInit(screen::screenInfo);
    // `fillScreen` runs up to `screen::lastRow`, so this must be 49 before the fill or the lower
    // rows would not get their letters.
    screen::lastRow = uint8_t(screen::screenInfo.rows - 1);
    ASSERT_EQ(lastRow, 49);
    fillScreen();
    const ScreenDump before = currentScreen();

    // The shadow lies past the right edge and below the last row.
    screen::Window window = screen::openWindow(40, 60, 49, 79, 0x70, 0x70);
    ASSERT_NE(window, nullptr);
    const ScreenDump shown = currentScreen();
    // The dump holds code page 437 bytes: the two lower corners with 18 line cells between them
    // fill columns 60 to 79.
    EXPECT_EQ(shown.row(49).substr(60), "\xC0" + std::string(18, '\xC4') + "\xD9");
    EXPECT_EQ(shown.row(41)[79], '\xB3');
    // Column 80 of row 40 has the same cell number as column 0 of row 41 (40 * 80 + 80 = 41 * 80),
    // so writing past the edge would show here.
    EXPECT_EQ(shown.row(41).substr(0, 2), before.row(41).substr(0, 2));
    EXPECT_EQ(shown.attr(41, 0), before.attr(41, 0));

    screen::closeWindow(window);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_EQ(currentScreen().attrs, before.attrs);
}

TEST_F(TextOutput, SeparatorJoinsTheFrame) {
    fillScreen();
    // Takes the row, the two frame columns, the line's colour and the colour of the joins. Columns
    // 10 to 30 give 19 line cells between two joins, and the 22nd cell of the attribute picture
    // proves that column 31 is untouched.
    screen::drawSeparator(8, 10, 30, 0x70, 0x1F);
    const ScreenDump shown = currentScreen();
    EXPECT_EQ(shown.picture(8, 10, 1, 21), picture("├───────────────────┤"));
    // f the frame's colour at the joins, l the line's, '.' what was there.
    EXPECT_EQ(shown.attrPicture(8, 10, 1, 22, {{'f', 0x1F}, {'l', 0x70}, {'.', 0x17}}),
              picture("flllllllllllllllllllf."));
}

TEST_F(TextOutput, SaveLineClearsAndGivesBack) {
    fillScreen();
    const std::string row = currentScreen().row(7);
    // Both columns are inclusive, so ten cells are returned while the line is blanked in 0x3F. The
    // caller owns the array and frees it with `delete[]`.
    uint16_t* saved = screen::saveLine(7, 20, 29, 0x3F);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(text(7, 20, 10), std::string(10, ' '));
    EXPECT_EQ(currentScreen().attr(7, 29), 0x3F);
    // `putCells` is given no count, so the zero word behind the ten cells has to mark the end.
    EXPECT_EQ(saved[10], 0);
    screen::putCells(7, 20, saved);
    delete[] saved;
    EXPECT_EQ(currentScreen().row(7), row);
    EXPECT_EQ(currentScreen().attr(7, 25), 0x17);
}

// Each indicator has a field of five cells, at columns 68 and 74. The shorter words are padded, so
// "Ovrw " leaves no 't' of "Insrt" behind.
TEST_F(TextOutput, IndicatorsStandAtTheirColumns) {
    const uint8_t edit = settings.colours.editLine;
    screen::showInsertState(true);
    screen::showAutoMode(true);
    EXPECT_EQ(text(lastRow, 68, 5), "Insrt");
    EXPECT_EQ(text(lastRow, 74, 5), "Auto ");
    EXPECT_EQ(currentScreen().attr(lastRow, 68), edit);
    EXPECT_EQ(currentScreen().attr(lastRow, 78), edit);

    screen::showInsertState(false);
    screen::showAutoMode(false);
    EXPECT_EQ(text(lastRow, 68, 5), "Ovrw ");
    EXPECT_EQ(text(lastRow, 74, 5), "Manul");
    uint8_t startLine = 0, endLine = 0;
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, 1);  // overwrite is a block
}

// Puts a known line on the status row, lays a message over it and lets the tests check when the
// old line returns. The message may go by time, by a key or by another use of the line.
class StatusMessage : public ScreenTest {
  protected:
    // The status line before the message: an older text and the indicators.
    void showMessageOver(const std::string& script) {
        start(script);
        screen::putField("Old text", 66, lastRow, 0, 0x3F);
        screen::showInsertState(true);
        screen::showAutoMode(settings.autoCalc);
        // Must be taken after the indicators are drawn and before the message, because
        // `lineRestored` compares the last row with this dump.
        before = currentScreen();
        screen::showStatus("Task file saved.");
    }

    // Waits as an interactive loop does until a key arrives or the script runs out.
    static bool waitForKey() {
        // True means the loop ended because a key arrived; false means the script ran out while
        // the loop was still waiting.
        return runUntilIdle([] {
            while (!screen::keyWaiting())
                screen::idleWait();
        });
    }

    bool messageShown() const { return text(lastRow, 0, 16) == "Task file saved."; }
    bool lineRestored() const {
        return currentScreen().row(lastRow) == before.row(lastRow) &&
               currentScreen().attrs[size_t(lastRow)] == before.attrs[size_t(lastRow)];
    }

    ScreenDump before;
};

TEST_F(StatusMessage, ShownInTheMessageField) {
    showMessageOver("");
    EXPECT_TRUE(screen::statusShown());
    // The message is 16 characters and 51 blanks fill it up to column 66, which wipes the older
    // text and stops short of the indicators at column 68.
    EXPECT_EQ(text(lastRow, 0, 67), "Task file saved." + std::string(51, ' '));
    EXPECT_EQ(currentScreen().attr(lastRow, 0), settings.colours.editLine);
    EXPECT_EQ(text(lastRow, 68, 5), "Insrt");  // the indicators stay
}

// The layout byte that centres a line of a message box is a blank here, never a character.
TEST_F(StatusMessage, ShowsTheMessageBoxLayoutByteAsABlank) {
    start("");
    // The literal is split because a hex escape takes all hex digits that follow, so the '3' would
    // become part of it. The 19 cells are a blank, 16 characters, the blank for the closing byte
    // and one of padding.
    screen::showStatus("\xa0" "3 tasks deleted.\xa0");
    EXPECT_EQ(text(lastRow, 0, 19), " 3 tasks deleted.  ");
}

TEST_F(StatusMessage, StaysFifteenSeconds) {
    // The script ends half a second before the fifteen are up, so the wait ends without a key and
    // the message must still stand.
    showMessageOver("wait:14.5");
    EXPECT_FALSE(waitForKey());
    EXPECT_TRUE(messageShown());
    EXPECT_TRUE(screen::statusShown());
}

TEST_F(StatusMessage, GoesAfterFifteenSeconds) {
    showMessageOver("wait:17");
    const int64_t shownAt = platform::calendarSeconds();
    int64_t goneAt = -1;
    EXPECT_FALSE(runUntilIdle([&] {
        while (!screen::keyWaiting()) {
            // Keeps the first second at which the message was found gone; -1 means not yet, so
            // later passes cannot overwrite it.
            if (goneAt < 0 && !screen::statusShown()) goneAt = platform::calendarSeconds();
            screen::idleWait();
        }
    }));
    EXPECT_TRUE(lineRestored());
    // The idle wait woke for the message: it went in the sixteenth second, not at the end.
    EXPECT_EQ(goneAt - shownAt, 16);
}

TEST_F(StatusMessage, GoesAtTheNextKeyCheckAfterAKey) {
    showMessageOver("\"x\"");
    EXPECT_TRUE(waitForKey());
    EXPECT_FALSE(screen::statusShown());
    EXPECT_TRUE(lineRestored());
    // The key that removed the message is still in the queue and reaches the reader.
    EXPECT_EQ(screen::readConsoleKey(), 'x');
}

TEST_F(StatusMessage, GoesWhenTheStatusLineIsSaved) {
    showMessageOver("");
    // The message has to go before the cells are copied. If it were saved with the line,
    // `putCells` would bring it back after its time.
    uint16_t* saved = screen::saveLine(lastRow, 0, 79, 0x70);
    EXPECT_FALSE(screen::statusShown());
    screen::putCells(lastRow, 0, saved);
    delete[] saved;
    EXPECT_TRUE(lineRestored());
}

TEST_F(StatusMessage, ANewMessageReplacesTheOldAndStillRestoresTheLine) {
    showMessageOver("");
    // The second message must not take the first for the line beneath it, or `clearStatus` would
    // bring back "Task file saved." instead of the old text.
    screen::showStatus("Second.");
    EXPECT_EQ(text(lastRow, 0, 16), "Second." + std::string(9, ' '));
    screen::clearStatus();
    EXPECT_TRUE(lineRestored());
}

}  // namespace
