// Keys and shift states as the program reads them, the Alt tracker, the mouse in cells, double
// clicks, the timed wait for a key or a click, the cursor shapes and the text-mode marker.
#include <algorithm>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

using platform::Adapter;

// Feeds scripted keys, mouse events and waiting time to the input routines and checks what they
// hand back. Loops that would not end by themselves run inside runUntilIdle, which stops them when
// the script runs out. Where a poll finds nothing, the loop calls idleWait so that scripted time
// and events can move on. The last tests leave the script empty and check the cursor shapes, the
// hidden cursor and the marker on the text screen.
class Input : public ScreenTest {
  protected:
    // Waits as an interactive loop does until a key is waiting.
    static void waitForKey() {
        // The key is left unread, so a test can look at the shift or Alt state that belongs to it
        // before taking it.
        while (!screen::keyWaiting())
            screen::idleWait();
    }

    // Every change the mouse reports until the script runs out.
    static std::vector<MouseState> mouseChanges(std::vector<int>* flags = nullptr) {
        std::vector<MouseState> changes;
        // The loop has no exit of its own. Its results survive because they are gathered in a
        // vector outside the lambda, captured by reference.
        runUntilIdle([&] {
            for (;;) {
                MouseState state;
                // The result is a set of bits: 1 for a move, 2 for a button change, 0 for nothing
                // new.
                const int changed = screen::mousePoll(state);
                if (!changed) {
                    screen::idleWait();
                    continue;
                }
                changes.push_back(state);
                if (flags) flags->push_back(changed);
            }
        });
        return changes;
    }
};

TEST_F(Input, ConsoleKeysGiveZeroThenTheScanCode) {
    start("\"a\" C-Right F1 S-Tab Enter Esc BSpace C-a");
    const std::vector<int> expected = {'a', 0, 0x74, 0, 0x3B, 0, 0x0F, 13, 27, 8, 1};
    std::vector<int> read;
    // The loop counts reads, not keys: C-Right, F1 and S-Tab take two reads each, so eight keys
    // give eleven values.
    for (size_t i = 0; i < expected.size(); ++i)
        read.push_back(screen::readConsoleKey());
    EXPECT_EQ(read, expected);
}

TEST_F(Input, BiosKeysCarryScanAndCharacter) {
    start("Up M-f Enter C-KP+");
    // The scan code is in the high byte and the character in the low one: Enter is 0x1C with 13.
    // An Alt key has no character, so M-f ends in 00.
    EXPECT_EQ(screen::readBiosKey(), 0x48E0);
    EXPECT_EQ(screen::readBiosKey(), 0x2100);
    EXPECT_EQ(screen::readBiosKey(), 0x1C0D);
    EXPECT_EQ(screen::readBiosKey(), 0x9000);
}

TEST_F(Input, TheShiftStateIsThatOfTheWaitingKey) {
    start("S-Up C-Home");
    waitForKey();
    // The state must be read before readBiosKey takes the key, since it goes with the key that is
    // waiting.
    EXPECT_EQ(screen::shiftState() & platform::SHIFT_LEFT, platform::SHIFT_LEFT);
    EXPECT_EQ(screen::readBiosKey(), 0x48E0);
    waitForKey();
    EXPECT_EQ(screen::shiftState() & platform::SHIFT_CTRL, platform::SHIFT_CTRL);
    EXPECT_EQ(screen::readBiosKey(), 0x77E0);
}

TEST_F(Input, AltTrackerTellsANewPressFromAHeldOne) {
    start("M-f");
    waitForKey();
    // The first call reports the press as 1, and the next, with Alt still down, reports 2. The key
    // is read last so that it stays waiting during both.
    EXPECT_EQ(screen::altState(), 1);
    EXPECT_EQ(screen::altState(), 2);
    EXPECT_EQ(screen::readBiosKey(), 0x2100);
}

TEST_F(Input, TheAltKeyAloneIsSeen) {
    start("Alt wait:1");
    std::vector<int> states;
    runUntilIdle([&] {
        for (;;) {
            states.push_back(screen::altState());
            screen::idleWait();
        }
    });
    // Calls made before the press give 0, so the search skips them. The last state must be 0
    // again, which shows that the release was seen too.
    auto first = std::find_if(states.begin(), states.end(), [](int s) { return s != 0; });
    ASSERT_NE(first, states.end());
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(states.back(), 0);
}

TEST_F(Input, AClickReachesTheProgramInCells) {
    start("click:5,10");
    std::vector<int> flags;
    const std::vector<MouseState> changes = mouseChanges(&flags);
    // One click makes two changes, the press and the release. The pointer has to travel to the
    // cell first, so the press also carries the move bit.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(flags[0], 3);  // moved and pressed
    EXPECT_EQ(changes[0].row, 5);
    EXPECT_EQ(changes[0].col, 10);
    EXPECT_EQ(changes[0].buttons, 1);
    EXPECT_EQ(flags[1], 2);
    EXPECT_EQ(changes[1].buttons, 0);
}

TEST_F(Input, TheMouseInGraphicsModeUsesPixels) {
    start("click:10,20");
    ASSERT_EQ(screen::setGraphicsMode(platform::VGAHI), 1);
    const std::vector<MouseState> changes = mouseChanges();
    ASSERT_FALSE(changes.empty());
    // With characters of 8 by 16 pixels this cell starts at x 160, y 160, yet the state must hold
    // cells.
    EXPECT_EQ(changes[0].row, 10);
    EXPECT_EQ(changes[0].col, 20);
    EXPECT_EQ(changes[0].buttons, 1);

    // The column comes first here, unlike the row, column order of the click script.
    screen::mouseMoveTo(40, 25);
    MouseState state;
    EXPECT_EQ(screen::mouseRead(state), 1);
    EXPECT_EQ(state.row, 25);
    EXPECT_EQ(state.col, 40);
}

TEST_F(Input, MoveToPutsThePointerOnACell) {
    start();
    screen::mouseMoveTo(0, 0);
    MouseState state;
    // A move made by the program is reported like one made by hand, and just once: the second poll
    // finds nothing.
    EXPECT_EQ(screen::mousePoll(state), 1);
    EXPECT_EQ(state.row, 0);
    EXPECT_EQ(state.col, 0);
    EXPECT_EQ(screen::mousePoll(state), 0);
}

TEST_F(Input, DoubleClicksAreOnOneCellWithinASecond) {
    start("wait:3");
    MouseState here;
    here.row = 5;
    here.col = 10;
    MouseState there = here;
    there.col = 11;

    // Each click is compared with the one before it. The fourth is on the first cell again but
    // follows a click on another cell, so it is not a double click.
    EXPECT_EQ(screen::doubleClick(here), 0);
    EXPECT_EQ(screen::doubleClick(here), 1);
    EXPECT_EQ(screen::doubleClick(there), 0);
    EXPECT_EQ(screen::doubleClick(here), 0);

    // At about 18.2 ticks a second, 25 ticks are roughly 1.4 seconds. The last click was on the
    // same cell, so time alone decides the result below.
    runUntilIdle([] { screen::delayTicks(25); });
    EXPECT_EQ(screen::doubleClick(here), 0);  // more than a second after the last one
}

// When returns is false the wait was cut off by the end of the script, and result is not compared.
// The seconds form a range because whole calendar seconds can count a ten-second wait as 10 or 11.
struct WaitCase {
    const char* script;
    bool returns;
    int result;
    int minSeconds, maxSeconds;
};

// clang-format off
//  script             returns  result  seconds
const WaitCase waitCases[] = {
    {"wait:9",         false,   0,      9,  9},   // still waiting when the script ran out
    {"wait:12",        true,    0,      10, 11},  // the time ran out
    {"\"x\"",          true,    1,      0,  0},   // a key, at once
    {"click:3,3",      true,    0,      0,  0},   // a button, at once
    {"move:3,3 wait:12", true,  0,      10, 11},  // a move alone does not count
};
// clang-format on

class WaitKeyOrClick : public Input, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitKeyOrClick, TenSeconds) {
    const WaitCase& c = GetParam();
    start(c.script);
    const int64_t startedAt = platform::calendarSeconds();
    int result = -1;
    EXPECT_EQ(runUntilIdle([&] { result = screen::waitKeyOrClick(10); }), c.returns);
    const int64_t passed = platform::calendarSeconds() - startedAt;
    if (c.returns) {
        EXPECT_EQ(result, c.result);
    }
    EXPECT_GE(passed, c.minSeconds);
    EXPECT_LE(passed, c.maxSeconds);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WaitKeyOrClick, ::testing::ValuesIn(waitCases));

TEST_F(Input, DelaysLetTheirTicksPass) {
    start("wait:5");
    const uint32_t before = platform::biosTicks();
    // The delay can begin partway through a tick, so the count may be one off either way. A beep
    // of 3 ticks is given the same margin.
    screen::delayTicks(18);
    const uint32_t after = platform::biosTicks();
    EXPECT_GE(after - before, 17u);
    EXPECT_LE(after - before, 19u);
    screen::beep(800, 3);
    EXPECT_GE(platform::biosTicks() - after, 2u);
    EXPECT_LE(platform::biosTicks() - after, 4u);
}

TEST_F(Input, CursorShapes) {
    start();
    uint8_t startLine = 0, endLine = 0;
    screen::setCursorShape(true);
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, 6);
    EXPECT_EQ(endLine, 7);
    screen::setCursorShape(false);
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, 1);
    EXPECT_EQ(endLine, 7);
}

TEST_F(Input, CursorShapesOnMonochrome) {
    start("", Adapter::mono);
    // Confirms monochrome text mode, where the cursor lines run to 12 instead of 7.
    ASSERT_EQ(platform::biosGetMode().mode, 7);
    uint8_t startLine = 0, endLine = 0;
    screen::setCursorShape(true);
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, 11);
    EXPECT_EQ(endLine, 12);
    screen::setCursorShape(false);
    platform::biosGetCursorShape(startLine, endLine);
    EXPECT_EQ(startLine, 1);
    EXPECT_EQ(endLine, 12);
}

TEST_F(Input, HiddenCursorGoesBelowTheScreen) {
    start();
    screen::setCursor(3, 7);
    int row = 0, col = 0;
    screen::getCursor(row, col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 7);
    screen::hideCursor();
    screen::getCursor(row, col);
    // With 25 rows this is row 26. The old position is no longer reported, so a caller that wants
    // it back must read it before hiding the cursor.
    EXPECT_EQ(row, screen::lastRow + 2);
}

TEST_F(Input, TheTextModeMarkerIsABlinkingUnderscoreOnABlank) {
    start();
    screen::putText(5, 0, 0x17, "ab cd");
    // The blank becomes an underscore and 0x17 gains the blink bit, 0x80, to give 0x97. On a
    // letter, as in the next call, just the colour changes.
    screen::showMarker(5, 2);
    EXPECT_EQ(text(5, 0, 5), "ab_cd");
    EXPECT_EQ(currentScreen().attr(5, 2), 0x97);
    screen::showMarker(5, 0);
    EXPECT_EQ(text(5, 0, 1), "a");
    EXPECT_EQ(currentScreen().attr(5, 0), 0x97);
    screen::hideMarker();
    screen::putText(5, 0, 0x17, "ab cd");  // drawing the field again removes the marker
    EXPECT_EQ(text(5, 0, 5), "ab cd");
    EXPECT_EQ(currentScreen().attr(5, 2), 0x17);
}

}  // namespace
