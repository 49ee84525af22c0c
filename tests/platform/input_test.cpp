// Keyboard and mouse as the program reads them: the buffer and its shift flags, the console
// read of extended keys, the lone Alt key, and the mouse driver's units, counter and ranges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/machine.h"
#include "platform/platform.h"
#include "support/screen_harness.h"

using namespace platform;

TEST(Keyboard, ConsoleReadGivesZeroThenTheScanCodeForExtendedKeys) {
    startHeadless("\"a\" Up F1 Enter C-a M-f");
    std::vector<int> bytes;
    for (int i = 0; i < 9; ++i)
        bytes.push_back(consoleRead());
    EXPECT_EQ(bytes, (std::vector<int>{'a', 0, 0x48, 0, 0x3B, 13, 1, 0, 0x21}));
    EXPECT_THROW(consoleRead(), ScriptExhausted);
}

TEST(Keyboard, BiosReadAndPeekKeepTheWholeKeyCode) {
    startHeadless("C-Right \"\xCE\xB1\"");  // alpha is E0h typed, not a grey key
    uint16_t key = 0;
    EXPECT_TRUE(biosPeekKey(key));
    EXPECT_EQ(key, 0x74E0);
    EXPECT_TRUE(kbdHit());
    EXPECT_EQ(biosReadKey(), 0x74E0);
    EXPECT_EQ(consoleRead(), 0xE0);
    EXPECT_FALSE(kbdHit());  // a look at a used-up script does not end the run
    EXPECT_FALSE(biosPeekKey(key));
}

TEST(Keyboard, ShiftFlagsShowTheWaitingKeyThenTheKeyJustReadUntilTheProgramWaits) {
    startHeadless("S-Up wait:1 Down");
    EXPECT_EQ(biosShiftFlags(), 0);
    ASSERT_TRUE(kbdHit());
    EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);
    EXPECT_EQ(biosReadKey(), 0x48E0);
    EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);  // still held as the key is acted on
    EXPECT_FALSE(waitInput(1));
    EXPECT_EQ(biosShiftFlags(), 0);
}

TEST(Keyboard, ALoneAltIsSeenByAPollingProgramBeforeItsRelease) {
    startHeadless("Alt x");
    // The program looks for keys first; the press and the release both arrive meanwhile.
    EXPECT_FALSE(kbdHit());
    EXPECT_FALSE(kbdHit());
    EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);
    EXPECT_EQ(biosShiftFlags(), 0);
    EXPECT_TRUE(kbdHit());
    EXPECT_EQ(biosReadKey(), 0x2D78);
}

TEST(Keyboard, TheBufferHoldsFifteenKeysAndLosesTheSixteenth) {
    startHeadless("\"abcdefghijklmnop\" x");
    for (int i = 0; i < 16; ++i)
        pumpInput(0);  // typed ahead while the program reads nothing
    std::string read;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(kbdHit());
        read += char(biosReadKey() & 0xFF);
    }
    EXPECT_EQ(read, "abcdefghijklmno");
    EXPECT_FALSE(keyWaitingNow());
    EXPECT_EQ(biosReadKey() & 0xFF, 'x');  // p was lost; the next key comes in again
}

TEST(Keyboard, AltIsUpOnceTheKeyThatCarriedItIsRead) {
    startHeadless("M-f S-Up");
    ASSERT_TRUE(kbdHit());
    EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);  // while it waits
    EXPECT_EQ(biosReadKey(), 0x2100);
    EXPECT_EQ(biosShiftFlags(), 0);
    // Shift and Ctrl still show for the key just read.
    ASSERT_TRUE(kbdHit());
    EXPECT_EQ(biosReadKey(), 0x48E0);
    EXPECT_EQ(biosShiftFlags(), SHIFT_LEFT);
}

TEST(Keyboard, AKeyAfterALoneAltWaitsUntilTheAltWasSeen) {
    startHeadless("Alt x");
    for (int i = 0; i < 3; ++i)
        pumpInput(0);  // the press, the release and the key have all come
    EXPECT_FALSE(kbdHit());
    EXPECT_EQ(biosShiftFlags(), SHIFT_ALT);
    EXPECT_FALSE(kbdHit());
    EXPECT_EQ(biosShiftFlags(), 0);
    EXPECT_TRUE(kbdHit());

    // A program that goes idle without looking at the flags gets the key all the same.
    startHeadless("Alt x");
    for (int i = 0; i < 3; ++i)
        pumpInput(0);
    EXPECT_FALSE(kbdHit());
    EXPECT_TRUE(waitInput(18));
    EXPECT_TRUE(kbdHit());
    EXPECT_EQ(biosReadKey(), 0x2D78);
}

TEST(Keyboard, WaitInputPresentsAndReturnsAtOnceWhenAKeyIsWaiting) {
    startHeadless("x wait:5");
    ASSERT_TRUE(kbdHit());
    uint32_t before = biosTicks();
    EXPECT_TRUE(waitInput(18));
    EXPECT_EQ(biosTicks(), before);
    biosReadKey();
    EXPECT_FALSE(waitInput(18));  // about a second of the five passes
    EXPECT_NEAR(static_cast<double>(biosTicks() - before), 18.0, 1.0);
    EXPECT_THROW(waitInput(0), ScriptExhausted);
}

TEST(Keyboard, AKeyReadWaitsPastMouseChangesAndLeavesThemForThePoll) {
    startHeadless("click:3,7 x");
    mouseReset();
    // A read that went round on the waiting click would never return: the alarm ends it.
    alarm(10);
    EXPECT_EQ(biosReadKey(), 0x2D78);
    alarm(0);
    int x = 0, y = 0, b = 0;
    mouseGetState(x, y, b);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(y, 3 * 8);
    mouseGetState(x, y, b);
    EXPECT_EQ(b, 0);
}

TEST(Keyboard, ScriptedRunsThrowInPlaceOfEndingAndTerminateThrowsToo) {
    startHeadless("");
    textMemory()[0] = 0x1F51;
    EXPECT_FALSE(runUntilIdle([] { biosReadKey(); }));
    EXPECT_EQ(currentScreen().row(0)[0], 'Q');
    EXPECT_TRUE(runUntilIdle([] {}));
    try {
        terminate(1);
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 1);
    }
}

TEST(Clock, TicksAndTheCalendarFollowTheVirtualClock) {
    startHeadless("wait:60");
    int64_t seconds = calendarSeconds();
    LocalTime t0 = localTime();
    uint32_t ticks = biosTicks();
    EXPECT_NEAR(static_cast<double>(ticks),
                (t0.hour * 3600.0 + t0.minute * 60 + t0.second) * ticksPerSecond, 19.0);
    sleepTicks(182);  // ten seconds of the minute
    EXPECT_NEAR(static_cast<double>(calendarSeconds() - seconds), 10.0, 1.0);
    EXPECT_FALSE(waitInput(546));  // thirty more
    EXPECT_NEAR(static_cast<double>(calendarSeconds() - seconds), 40.0, 1.0);
    EXPECT_THROW(waitInput(546), ScriptExhausted);  // the last twenty, then nothing is left
    EXPECT_NEAR(static_cast<double>(calendarSeconds() - seconds), 60.0, 1.0);
}

TEST(Mouse, TextModeCountsEightUnitsACellAndGraphicsCountsPixels) {
    startHeadless("click:3,7 click:10,20 click:24,79");
    EXPECT_EQ(mouseReset(), 2);
    int x = 0, y = 0, b = 0;
    EXPECT_FALSE(kbdHit());
    EXPECT_FALSE(kbdHit());
    // Press and release came before the program read the mouse: it still sees both.
    mouseGetState(x, y, b);
    EXPECT_EQ(x, 56);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(b, 1);
    mouseGetState(x, y, b);
    EXPECT_EQ(b, 0);

    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(driver, mode, "");
    uint16_t cells[80 * 30] = {};
    setShadowCells(cells, 80, 30);
    EXPECT_EQ(mouseReset(), 2);
    kbdHit();
    mouseGetState(x, y, b);
    EXPECT_EQ(x, 20 * 8);
    EXPECT_EQ(y, 10 * 16);
    mouseShow();
    EXPECT_EQ(currentFrame().mouseRow, 10);

    // With the 8x14 font the text fills only the top of the screen; cells still map to the
    // pixels of the character drawn there.
    biosLoadGraphicsFont(0x22, 25);
    setShadowCells(cells, 80, 25);
    kbdHit();
    kbdHit();
    mouseGetState(x, y, b);
    mouseGetState(x, y, b);
    EXPECT_EQ(y, 24 * 14);
    EXPECT_EQ(x, 79 * 8);
    Frame f = currentFrame();
    EXPECT_EQ(f.mouseRow, 24);
    EXPECT_EQ(f.mouseCol, 79);
}

TEST(Mouse, ResetHidesThePointerAndShowCountsUpToVisible) {
    startHeadless("");
    mouseReset();
    EXPECT_FALSE(currentFrame().mouseVisible);
    mouseShow();
    EXPECT_TRUE(currentFrame().mouseVisible);
    mouseShow();  // never above visible: one hide hides it again
    mouseHide();
    EXPECT_FALSE(currentFrame().mouseVisible);
    mouseHide();
    mouseShow();
    EXPECT_FALSE(currentFrame().mouseVisible);
    mouseShow();
    mouseSetPos(8 * 12, 8 * 5);
    Frame f = currentFrame();
    EXPECT_TRUE(f.mouseVisible);
    EXPECT_EQ(f.mouseRow, 5);
    EXPECT_EQ(f.mouseCol, 12);
}

TEST(Mouse, TheVerticalRangeClampsPositionsFromTheUserAndTheProgram) {
    startHeadless("move:24,0");
    mouseReset();
    mouseSetVerticalRange(0, 8 * 20 - 1);
    int x = 0, y = 0, b = 0;
    mouseGetState(x, y, b);
    EXPECT_LE(y, 159);
    kbdHit();
    mouseGetState(x, y, b);
    EXPECT_EQ(y, 159);
    mouseSetPos(700, -5);
    mouseGetState(x, y, b);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
}

TEST(Mouse, WithoutADriverEveryCallDoesNothing) {
    StartOptions o;
    o.headless = o.inProcess = true;
    o.scriptText = "click:1,1";
    o.mouse = false;
    start(o);
    EXPECT_EQ(mouseReset(), 0);
    mouseShow();
    kbdHit();
    int x = 1, y = 1, b = 1;
    mouseGetState(x, y, b);
    EXPECT_EQ(x + y + b, 0);
    EXPECT_FALSE(currentFrame().mouseVisible);
}
