// The video services of each emulated adapter: what the detection calls report, the rows the
// text-mode switch gives, fonts, cursor and scrolling of the text memory.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/platform.h"
#include "support/screen_harness.h"

using namespace platform;

namespace {

// What one adapter is expected to report. activeCode counts only where combinationAl is 0x1A, the
// sign that the display combination call is supported; in the other rows its zero is never
// compared. rowsFor4350 stays 25 for adapters that have no taller text mode.
struct AdapterCase {
    Adapter kind;
    uint8_t combinationAl, activeCode;
    bool egaInfo;
    int equipmentVideo;  // bits 4-5 of the equipment word
    int rowsFor4350;
    int textPoints;
};

// clang-format off
const AdapterCase adapters[] = {
    // kind              AL    code  EGA    equip  43/50  points
    {Adapter::vga,       0x1A, 0x08, true,  0,     50,    16},
    {Adapter::mcga,      0x1A, 0x0C, false, 2,     25,    16},
    {Adapter::ega,       0x1A, 0x04, true,  0,     43,    14},
    {Adapter::cga,       0x00, 0x00, false, 2,     25,    8},
    {Adapter::mono,      0x00, 0x00, false, 3,     25,    14},
    {Adapter::hercules,  0x00, 0x00, false, 3,     25,    14},
};
// clang-format on

}  // namespace

TEST(Video, EachAdapterAnswersTheDetectionCallsLikeItsBios) {
    for (const AdapterCase& a : adapters) {
        SCOPED_TRACE(static_cast<int>(a.kind));
        // Starts again for each adapter, so that no mode or font set for the one before carries
        // over.
        startHeadless("", a.kind);
        DisplayCombination dc = biosDisplayCombination();
        EXPECT_EQ(dc.al, a.combinationAl);
        if (dc.al == 0x1A) {
            EXPECT_EQ(dc.active, a.activeCode);
        }
        EgaInfo ega = biosEgaInfo();
        EXPECT_EQ(ega.cx != 0, a.egaInfo);
        if (a.egaInfo) {
            EXPECT_EQ(ega.bh, 0);  // colour
        }
        // Shifts bits 4-5 down and masks them: 3 stands for a monochrome display, 2 for 80-column
        // colour, and 0 is what the EGA and VGA rows expect.
        EXPECT_EQ((biosEquipmentWord() >> 4) & 3, a.equipmentVideo);
        EXPECT_EQ(biosColumns(), 80);

        textMode(C80);
        EXPECT_EQ(screenHeight(), 25);
        FontInfo text = biosFontInfo(0);
        EXPECT_EQ(text.points, a.textPoints);
        EXPECT_EQ(text.lastRow, 24);
        // Switches to the tall mode and back, to show that the rows follow each switch. The last
        // row counts from 0, so 50 rows give 49, and an adapter that stays at 25 rows gives 24.
        textMode(C4350);
        EXPECT_EQ(screenHeight(), a.rowsFor4350);
        EXPECT_EQ(biosFontInfo(0).lastRow, a.rowsFor4350 - 1);
        textMode(C80);
        EXPECT_EQ(screenHeight(), 25);
    }
}

TEST(Video, MonochromeAdaptersStayInModeSevenWithTheirCursorLines) {
    startHeadless("", Adapter::mono);
    // Mode 3 is a colour text mode; the monochrome adapter answers it with its own mode 7. The VGA
    // below takes modes 1 and 3 as asked.
    biosSetMode(3);
    EXPECT_EQ(biosGetMode().mode, 7);
    uint8_t start = 0, end = 0;
    biosGetCursorShape(start, end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 12);

    startHeadless("", Adapter::vga);
    biosSetMode(1);
    EXPECT_EQ(biosGetMode().mode, 1);
    biosSetMode(3);
    EXPECT_EQ(biosGetMode().mode, 3);
    EXPECT_EQ(biosGetMode().columns, 80);
}

TEST(Video, ModeSetClearsTheScreenAndTheCursorReadsTheCellUnderIt) {
    startHeadless("");
    // A cell holds the attribute in its high byte and the character in its low byte: 0x1E41 is an
    // A in attribute 0x1E. Cells run row by row, 80 to a row, so row 5, column 10 is cell 410.
    textMemory()[5 * 80 + 10] = 0x1E41;
    biosSetCursorPos(0, 5, 10);
    EXPECT_EQ(biosReadCharAttr(0), 0x1E41);
    uint8_t row = 0, col = 0;
    biosGetCursorPos(0, row, col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 10);
    biosSetMode(3);
    // The mode set leaves blanks in attribute 7, and the cursor goes back to the top row.
    EXPECT_EQ(textMemory()[5 * 80 + 10], 0x0720);
    biosGetCursorPos(0, row, col);
    EXPECT_EQ(row, 0);
}

TEST(Video, TextMemoryHoldsFiftyRowsAndTheGuardRowBelow) {
    startHeadless("");
    textMode(C4350);
    uint16_t* cells = textMemory();
    // This is cell 4079, the end of the 51st row, so the text memory must hold at least 51 * 80 =
    // 4080 cells.
    cells[50 * 80 + 79] = 0x0741;  // the row after the last may be read and written
    EXPECT_EQ(cells[50 * 80 + 79], 0x0741);
}

TEST(Video, ScrollMovesTheRectangleBlanksTheRestAndIsRecordedForTheFrame) {
    startHeadless("");
    uint16_t* cells = textMemory();
    // Fills each row with its own letter, A in row 0 to Y in row 24, so a letter found later tells
    // which row it came from.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            cells[r * 80 + c] = static_cast<uint16_t>(0x0700 | ('A' + r));
    // Function 6 scrolls up, here by 2 lines in rows 1-5 and columns 10-20, both ends included.
    // Those rows held B C D E F; now rows 1-3 hold D E F and rows 4-5 are blank in attribute 0x1F.
    biosScroll(6, 2, 0x1F, 1, 10, 5, 20);
    EXPECT_EQ(cells[1 * 80 + 10] & 0xFF, 'D');  // row 3 moved up to row 1
    EXPECT_EQ(cells[3 * 80 + 20] & 0xFF, 'F');
    EXPECT_EQ(cells[4 * 80 + 15], 0x1F20);  // vacated rows blank in the attribute
    EXPECT_EQ(cells[5 * 80 + 15], 0x1F20);
    EXPECT_EQ(cells[1 * 80 + 9] & 0xFF, 'B');  // outside the rectangle untouched
    EXPECT_EQ(cells[6 * 80 + 15] & 0xFF, 'G');
    // Function 7 scrolls down, here the full screen by one line: row 0 becomes blank and its A
    // moves to row 1.
    biosScroll(7, 1, 0x07, 0, 0, 24, 79);
    EXPECT_EQ(cells[0], 0x0720);
    EXPECT_EQ(cells[1 * 80] & 0xFF, 'A');
    biosScroll(6, 0, 0x70, 0, 0, 1, 1);  // lines 0 clears
    EXPECT_EQ(cells[1 * 80 + 1], 0x7020);
}

namespace {

// A back end that keeps what it was shown.
struct Spy : Backend {
    // One entry for each frame presented, holding a copy of that frame's scrolls, so the test can
    // look at them after the frame is gone.
    std::vector<std::vector<ScrollOp>> frames;
    void present(const Frame& frame) override { frames.push_back(frame.scrolls); }
    bool wait(int64_t, InputEvent&) override { return false; }
    int64_t nowMicros() override { return 0; }
    void sleep(int64_t) override {}
    void bell() override {}
    bool shutdown(int) override { return true; }
};

}  // namespace

TEST(Video, ScrollsReachTheBackEndOnceWithTheNextFrame) {
    startHeadless("");
    auto spy = std::make_unique<Spy>();
    // The test keeps a plain pointer because installBackend takes over the ownership. It is good
    // only as long as this back end stays installed.
    Spy* seen = spy.get();
    installBackend(std::move(spy));
    biosScroll(6, 1, 0x07, 2, 0, 20, 79);
    biosScroll(7, 3, 0x07, 0, 5, 10, 40);
    biosScroll(6, 0, 0x07, 0, 0, 24, 79);  // a clear is no scroll
    presentFrame();
    // The second frame, with no scroll in between, shows that presenting the first one emptied the
    // list.
    presentFrame();
    ASSERT_EQ(seen->frames.size(), 2u);
    ASSERT_EQ(seen->frames[0].size(), 2u);
    EXPECT_EQ(seen->frames[0][0].top, 2);
    EXPECT_EQ(seen->frames[0][0].bottom, 20);
    EXPECT_EQ(seen->frames[0][0].lines, 1);
    EXPECT_EQ(seen->frames[0][1].left, 5);
    EXPECT_EQ(seen->frames[0][1].right, 40);
    // The sign gives the direction: the scroll up by 1 is recorded as 1 and the scroll down by 3
    // as -3.
    EXPECT_EQ(seen->frames[0][1].lines, -3);
    EXPECT_TRUE(seen->frames[1].empty());
}

TEST(Video, CursorShapeDecidesVisibilityAndBlockInTheFrame) {
    startHeadless("");
    biosSetCursorPos(0, 3, 4);
    biosSetCursorShape(6, 7);
    Frame f = currentFrame();
    EXPECT_TRUE(f.cursorVisible);
    EXPECT_FALSE(f.cursorBlock);
    EXPECT_EQ(f.cursorRow, 3);
    EXPECT_EQ(f.cursorCol, 4);
    biosSetCursorShape(1, 7);
    EXPECT_TRUE(currentFrame().cursorBlock);
    biosSetCursorShape(0x20, 7);
    EXPECT_FALSE(currentFrame().cursorVisible);
    // Brings back a visible shape first, so that only the position can account for the hidden
    // cursor below.
    biosSetCursorShape(6, 7);
    biosSetCursorPos(0, 26, 0);  // below the last row: how the program hides the cursor
    EXPECT_FALSE(currentFrame().cursorVisible);
}
