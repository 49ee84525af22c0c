// What the terminal back end writes, read back from a real terminal emulator (libvterm): the
// cells, characters and colours of a series of frames, the cursor, the modes, blink, resizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "platform/keyboard.h"
#include "platform/terminal/terminfo.h"
#include "terminal/least_cost.h"
#include "terminal/terminal_rig.h"

namespace {

using platform::ColourMode;
using platform::InputEvent;
using rig::Rig;
using rig::Screen;

// A screen like the program's first one: title line, menu bar, two heading rows, a list with
// one task, the status line.
Screen startScreen() {
    Screen s(25, 0x17);
    s.fill(0, 0, 0, 79, ' ', 0x70);
    s.put(0, 1, "QUILLON  1.0", 0x70);
    s.put(0, 60, "JOBS.QLN", 0x70);
    s.fill(1, 0, 1, 79, ' ', 0x30);
    const char* titles[] = {"File", "View", "Tasks", "Print", "Sort/Filter", "Options", "Help"};
    int col = 2;
    for (const char* t : titles) {
        s.put(1, col, t, 0x30);
        s.put(1, col, std::string(1, t[0]), 0x3E);
        col += static_cast<int>(std::string(t).size()) + 3;
    }
    s.fill(2, 0, 3, 79, 0xC4, 0x1B);
    s.put(2, 1, " A ", 0x1F);
    s.put(2, 5, " Description ", 0x1F);
    s.put(2, 35, " Assigned to ", 0x1F);
    s.put(3, 49, " Created ", 0x1F);
    s.put(4, 5, "New task", 0x1E);
    s.fill(24, 0, 24, 79, ' ', 0x70);
    s.put(24, 1, "F1 Help", 0x70);
    s.put(24, 70, "Insrt", 0x74);
    return s;
}

class EveryColourMode : public ::testing::TestWithParam<ColourMode> {};

std::string modeName(const ::testing::TestParamInfo<ColourMode>& info) {
    switch (info.param) {
        case ColourMode::ansi16:
            return "ansi16";
        case ColourMode::palette256:
            return "palette256";
        case ColourMode::trueColour:
            return "trueColour";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Terminal, EveryColourMode,
                         ::testing::Values(ColourMode::ansi16, ColourMode::palette256,
                                           ColourMode::trueColour),
                         modeName);

TEST_P(EveryColourMode, FirstFrameShowsTheScreenExactly) {
    Rig rig(GetParam());
    Screen s = startScreen();
    std::string bytes = rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
    EXPECT_LT(bytes.size(), 6000u);
}

TEST_P(EveryColourMode, EveryGlyphAndEveryColourComesBack) {
    Rig rig(GetParam());
    Screen s;
    // Every character byte against every attribute without blink, spread over the screen.
    for (int i = 0; i < 80 * 25; ++i) {
        s.cells[i] = static_cast<uint16_t>((i % 128) << 8 | (i % 256));
    }
    rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
}

TEST(TerminalOutput, ControlBytesInTextShowAsGlyphsAndDoNothing) {
    Rig rig;
    Screen s = startScreen();
    // A task description holding a title change, a clear screen, a colour, line moves, a bell.
    std::string hostile = "\x1b]0;owned\x07\x1b[2J\x1b[31mX\r\n\x08\x00\x7f\x9b\x1b[H!";
    s.put(5, 5, hostile, 0x17);
    std::string bytes = rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
    EXPECT_EQ(rig.vt.title, "");
    EXPECT_EQ(rig.vt.bells, 0);
    EXPECT_EQ(rig.vt.text(5).substr(0, 13), "     ←]0;ow");
    // The only control bytes on the wire are the back end's own: ESC of its sequences and the
    // CR LF of a line move.
    for (unsigned char b : bytes) {
        bool allowed = b == 0x1b || b == '\r' || b == '\n' || (b >= 0x20 && b != 0x7f);
        EXPECT_TRUE(allowed) << "control byte " << static_cast<int>(b);
    }
    EXPECT_EQ(bytes.find("\xc2\x9b"), std::string::npos);  // no C1 control in UTF-8 either
}

// Presents the screen and checks that the terminal shows it, at no more than half as much
// again as the changed cells themselves would cost.
void expectCheapChange(Rig& rig, const Screen& before, Screen& after, const char* what) {
    size_t least = rig::leastCost(before.cells, after.cells, ColourMode::trueColour);
    std::string bytes = rig.present(after);
    EXPECT_EQ(rig.differences(after), "") << what;
    EXPECT_LE(bytes.size() * 2, least * 3)
        << what << ": " << bytes.size() << " bytes, least " << least;
}

TEST(TerminalOutput, LaterFramesWriteOnlyWhatChanged) {
    Rig rig;
    Screen s = startScreen();
    rig.present(s);
    EXPECT_EQ(rig.present(s), "");  // nothing changed, nothing written

    Screen before = s;
    s.put(4, 5, "M", 0x1E);
    expectCheapChange(rig, before, s, "one cell");

    before = s;
    s.put(10, 0, std::string(80, '*'), 0x4E);
    expectCheapChange(rig, before, s, "one row");

    // Two changes close together on a row are written as one run over the cell between them.
    before = s;
    s.put(6, 10, "a", 0x17);
    s.put(6, 12, "b", 0x17);
    expectCheapChange(rig, before, s, "two cells");

    before = s;
    s.put(7, 1, "\x01\x02\x03", 0x4E);
    s.put(20, 70, "end", 0x2F);
    expectCheapChange(rig, before, s, "two places");
}

TEST(TerminalOutput, WindowOpeningAndClosing) {
    Rig rig;
    Screen s = startScreen();
    rig.present(s);
    Screen under = s;
    s.box(8, 20, 14, 59, 0x4F);
    s.put(10, 25, "Quit without saving?", 0x4F);
    s.put(12, 30, " Yes ", 0x70);
    expectCheapChange(rig, under, s, "window opened");
    Screen open = s;
    s = under;
    expectCheapChange(rig, open, s, "window closed");
}

TEST(TerminalOutput, ScrollOfTheListUsesTheTerminalsScrolling) {
    Rig rig;
    Screen s = startScreen();
    for (int r = 4; r < 24; ++r)
        s.put(r, 5, "Task number " + std::to_string(r), 0x17);
    rig.present(s);

    s.scrollUp(4, 0, 23, 79, 1, 0x17);
    s.put(23, 5, "Task number 24, new at the bottom", 0x17);
    std::string up = rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
    EXPECT_LT(up.size(), 2u * 80) << "a one-line scroll costs about one row";
    EXPECT_NE(up.find("\x1b[5;24r"), std::string::npos);

    s.scrollDown(4, 0, 23, 79, 1, 0x17);
    s.put(4, 5, "Task number 3, back at the top", 0x17);
    std::string down = rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
    EXPECT_LT(down.size(), 2u * 80);

    // A region narrower than the screen cannot use the terminal's scrolling; the cells still
    // come out right.
    s.scrollUp(5, 10, 20, 60, 2, 0x17);
    rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
}

// The control sequences of a frame that the Linux console would not carry out. It acts on the
// CSI finals below and on the private modes it knows; a sequence with an intermediate byte it
// skips whole, harmlessly (the cursor shape).
std::string unknownToTheLinuxConsole(const std::string& bytes) {
    static const std::string finals = "@ABCDEFGHJKLMPXacdefghlmnqrsu`";
    std::string unknown;
    for (size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i)) {
        size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e))
            ++end;
        if (end == bytes.size()) return unknown + " unfinished";
        std::string seq = bytes.substr(i + 2, end - i - 2);
        char final = bytes[end];
        bool intermediate = seq.find_first_of(" !\"#$%&'()*+,-./") != std::string::npos;
        bool known = !seq.empty() && seq[0] == '?' ? std::strchr("hl", final) != nullptr
                                                   : finals.find(final) != std::string::npos;
        if (!intermediate && !known) unknown += " ESC[" + seq + final;
        i = end;
    }
    return unknown;
}

TEST(TerminalOutput, ScrollsAndCursorUseWhatEvenTheLinuxConsoleKnows) {
    Rig rig(ColourMode::ansi16);
    Screen s = startScreen();
    for (int r = 4; r < 24; ++r)
        s.put(r, 0, std::string(30, 'a' + r) + " Task number " + std::to_string(r), 0x17);
    s.cursorVisible = true;
    s.cursorRow = 4;
    std::string frames = rig.present(s);

    s.scrollUp(4, 0, 23, 79, 1, 0x17);
    s.put(23, 5, "New at the bottom", 0x17);
    s.cursorBlock = true;
    frames += rig.present(s);
    EXPECT_EQ(rig.differences(s), "");

    s.scrollDown(4, 0, 23, 79, 3, 0x17);
    s.put(4, 5, "Back at the top", 0x17);
    s.cursorVisible = false;
    frames += rig.present(s);
    EXPECT_EQ(rig.differences(s), "");

    // The whole screen scrolled, as when the list fills a terminal without a status row.
    s.scrollUp(0, 0, 24, 79, 2, 0x17);
    frames += rig.present(s);
    EXPECT_EQ(rig.differences(s), "");
    EXPECT_EQ(unknownToTheLinuxConsole(frames), "");
    for (const char* scroll : {"\x1b[M", "\x1b[3L", "\x1b[2M"})
        EXPECT_NE(frames.find(scroll), std::string::npos) << "no scroll " << scroll + 1;
}

TEST(TerminalOutput, CursorShapeAndVisibilityFollowTheFrame) {
    Rig rig;
    Screen s = startScreen();
    s.cursorVisible = true;
    s.cursorRow = 4;
    s.cursorCol = 9;
    rig.present(s);
    EXPECT_TRUE(rig.vt.cursorVisible);
    EXPECT_EQ(rig.vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(rig.vt.cursor().row, 4);
    EXPECT_EQ(rig.vt.cursor().col, 9);

    s.cursorBlock = true;
    s.put(4, 20, "x", 0x17);  // drawing elsewhere puts the cursor back where it belongs
    rig.present(s);
    EXPECT_EQ(rig.vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(rig.vt.cursor().row, 4);
    EXPECT_EQ(rig.vt.cursor().col, 9);

    s.cursorVisible = false;
    rig.present(s);
    EXPECT_FALSE(rig.vt.cursorVisible);
}

TEST(TerminalOutput, BlinkingCellsBlinkOnATimer) {
    Rig rig;
    Screen s = startScreen();
    s.put(4, 5, "_", 0x9F);  // the field marker: blink bit with white on blue
    rig.present(s);
    EXPECT_EQ(rig.differences(s, true), "");

    // Waiting for a key lets the blink go on: off after a little over a quarter second.
    InputEvent e;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.backend->wait(400'000, e));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(390));
    // On a loaded machine more half-periods may pass than asked for: the phase is waited for,
    // a short step at a time, instead of being expected at a fixed moment.
    auto reaches = [&](bool on, const std::function<void()>& step) {
        for (int i = 0; i < 40; ++i) {
            rig.pump();
            if (rig.differences(s, on).empty()) return true;
            step();
        }
        return false;
    };
    EXPECT_TRUE(reaches(false, [&] { rig.backend->wait(50'000, e); }));
    EXPECT_TRUE(reaches(true, [&] { rig.backend->sleep(50'000); }));  // a delay blinks as well
}

TEST(TerminalOutput, LargerTerminalShowsTheScreenAtTheTopLeft) {
    Rig rig(ColourMode::palette256, 30, 100);
    Screen s = startScreen();
    for (int r = 4; r < 24; ++r)
        s.put(r, 5, "Task number " + std::to_string(r), 0x17);
    rig.present(s);
    EXPECT_EQ(rig.differences(s), "");  // includes: the rest is blank in default colours
    // A scroll moves whole lines of the terminal: the blank beside the screen stays blank.
    s.scrollUp(4, 0, 23, 79, 1, 0x17);
    std::string bytes = rig.present(s);
    EXPECT_NE(bytes.find("\x1b[5;24r"), std::string::npos);
    EXPECT_EQ(rig.differences(s), "");
}

TEST(TerminalOutput, SmallerTerminalShowsANoteUntilItIsLargeEnough) {
    Rig rig(ColourMode::trueColour, 20, 60);
    Screen s = startScreen();
    rig.present(s);
    std::string note;
    for (int r = 0; r < 20; ++r)
        note += rig.vt.text(r) + "\n";
    EXPECT_NE(note.find("  Quillon needs a window of at least 80 x 25.  "), std::string::npos)
        << note;
    EXPECT_NE(note.find("This one is 60 x 20."), std::string::npos) << note;
    EXPECT_NE(note.find("Make it larger, or press Ctrl+C to quit."), std::string::npos) << note;

    // The program goes on drawing meanwhile; what it drew last comes back.
    s.put(4, 5, "Drawn while too small", 0x1E);
    rig.present(s);
    rig.vt.resize(25, 80);
    rig.backend->resized(80, 25);
    InputEvent e;
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::resize);
    rig.pump();
    EXPECT_EQ(rig.differences(s), "");

    // Smaller again, then larger than the screen.
    rig.vt.resize(24, 80);
    rig.backend->resized(80, 24);
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    rig.pump();
    EXPECT_NE(rig.vt.text(12).find("This one is 80 x 24."), std::string::npos);
    rig.vt.resize(30, 90);
    rig.backend->resized(90, 30);
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    rig.pump();
    EXPECT_EQ(rig.differences(s), "");
}

// The private modes of a byte string: "?1049" for each CSI ? 1049 h (or l).
std::set<std::string> modes(const std::string& bytes, char onOff) {
    std::set<std::string> found;
    std::regex mode(std::string("\x1b\\[(\\?[0-9;]+)") + onOff);
    for (std::sregex_iterator i(bytes.begin(), bytes.end(), mode), end; i != end; ++i) {
        std::string list = (*i)[1].str().substr(1);
        size_t start = 0;
        while (start <= list.size()) {
            size_t semi = list.find(';', start);
            found.insert("?" + list.substr(start, semi - start));
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
    }
    return found;
}

TEST(TerminalModes, EveryModeTurnedOnIsTurnedOffAtShutdown) {
    Rig rig;
    std::string start = rig.all;
    EXPECT_TRUE(rig.vt.altScreen);
    EXPECT_EQ(rig.vt.mouseMode, VTERM_PROP_MOUSE_DRAG);
    EXPECT_FALSE(rig.vt.cursorVisible);
    Screen s = startScreen();
    s.cursorVisible = true;
    s.cursorBlock = true;
    rig.present(s);

    size_t before = rig.all.size();
    rig.backend->shutdown(0);
    rig.pump();
    std::string exit = rig.all.substr(before);
    EXPECT_FALSE(rig.vt.altScreen);
    EXPECT_EQ(rig.vt.mouseMode, 0);
    EXPECT_TRUE(rig.vt.cursorVisible);
    for (const std::string& m : modes(start, 'h')) {
        EXPECT_TRUE(modes(exit, 'l').count(m)) << m << " is left on";
    }
    EXPECT_NE(start.find("\x1b="), std::string::npos);  // application keypad ...
    EXPECT_NE(exit.find("\x1b>"), std::string::npos);   // ... back to the numeric one
    EXPECT_NE(exit.find("\x1b[0 q"), std::string::npos);
    EXPECT_NE(exit.find("\x1b[>4m"), std::string::npos);

    // After shutdown nothing more reaches the terminal.
    s.put(0, 0, "late", 0x70);
    EXPECT_EQ(rig.present(s), "");
    rig.backend->bell();
    EXPECT_EQ(rig.pump(), "");
}

// The cursor's shape and blinking come back as the terminal said the user had them; where it
// does not say (tmux), DECSCUSR 0 asks for the terminal's own default.
TEST(TerminalModes, TheCursorShapeComesBackAsTheUserHadIt) {
    Rig rig(Rig::configFor(platform::ColourMode::trueColour, 25, 80, false), "\x1b[4 q");
    ASSERT_EQ(rig.vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    ASSERT_FALSE(rig.vt.cursorBlink);
    InputEvent e;
    rig.backend->wait(0, e);  // the answers are read
    Screen s = startScreen();
    s.cursorVisible = true;
    s.cursorBlock = true;
    rig.present(s);
    EXPECT_EQ(rig.vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_TRUE(rig.vt.cursorBlink);
    rig.backend->shutdown(0);
    rig.pump();
    EXPECT_EQ(rig.vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_FALSE(rig.vt.cursorBlink);
    EXPECT_EQ(rig.all.find("\x1b[0 q"), std::string::npos);
}

TEST(TerminalInput, KeysAndTheEscTimeoutThroughTheBackEnd) {
    Rig rig;
    InputEvent e;
    rig.type("\x1bOP");
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::key);
    EXPECT_EQ(e.keyCode, 0x3B00);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));

    rig.type("\x1b");
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.keyCode, 0x011B);
    EXPECT_GE(took, std::chrono::milliseconds(45));
    EXPECT_LT(took, std::chrono::milliseconds(500));

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.backend->wait(30'000, e));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    // A wait without time still takes what is waiting.
    rig.type("q");
    usleep(20'000);
    ASSERT_TRUE(rig.backend->wait(0, e));
    EXPECT_EQ(e.keyCode, 0x1071);
    EXPECT_FALSE(rig.backend->wait(0, e));
}

TEST(TerminalInput, KittyKeyboardIsPushedOnlyWhenTheTerminalAnswers) {
    Rig plain;  // libvterm answers the device attributes, not the kitty question
    InputEvent e;
    plain.type("\x1b[1;3C");
    ASSERT_TRUE(plain.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::key);
    EXPECT_EQ(e.keyCode, 0x9D00);
    plain.pump();
    EXPECT_EQ(plain.all.find("\x1b[>31u"), std::string::npos);

    Rig kitty;
    kitty.type("\x1b[?0u\x1b[?62;22c\x1b[57443;3u\x1b[57443;3:3u");
    ASSERT_TRUE(kitty.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::modifiers);
    EXPECT_EQ(e.shift, platform::SHIFT_ALT);
    ASSERT_TRUE(kitty.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::modifiers);
    EXPECT_EQ(e.shift, 0);
    kitty.pump();
    EXPECT_NE(kitty.all.find("\x1b[>31u"), std::string::npos);
}

TEST(TerminalInput, MouseStaysInsideTheScreenAndIsIgnoredWhileTheNoteShows) {
    Rig rig(ColourMode::trueColour, 30, 100);
    Screen s = startScreen();
    rig.present(s);
    InputEvent e;
    // A drag that begins on the screen and leaves it stays on its edge.
    rig.type("\x1b[<0;5;3M\x1b[<32;95;29M");
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.row, 2);
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::mouse);
    EXPECT_EQ(e.row, 24);
    EXPECT_EQ(e.col, 79);
    EXPECT_EQ(e.buttons, 1);
    EXPECT_EQ(e.px, -1);
    rig.type("\x1b[<0;95;29m");
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.buttons, 0);
    // A click beyond the screen, right of the menu bar or below the status line, is dropped,
    // press, drag and release.
    rig.type("\x1b[<0;95;1M\x1b[<32;40;3M\x1b[<0;40;3m\x1b[<0;5;29M\x1b[<0;5;29mb");
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::key);

    rig.vt.resize(20, 60);
    rig.backend->resized(60, 20);
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::resize);
    rig.type(
        "\x1b[<0;5;5m"
        "a");
    // Neither the click nor the key reaches a screen that nobody can see.
    EXPECT_FALSE(rig.backend->wait(100'000, e));
    rig.vt.resize(25, 80);
    rig.backend->resized(80, 25);
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::resize);
    rig.pump();
    rig.type("b");
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::key);
}

TEST(TerminalInput, PixelMouseReportsAreAskedForOnlyWhenTheTerminalKnowsThem) {
    platform::TerminalConfig config;
    config.cellWidth = 10;
    config.cellHeight = 20;
    Rig rig(config);
    EXPECT_NE(rig.all.find("\x1b[?1016$p"), std::string::npos);  // asked, not yet set
    EXPECT_EQ(rig.all.find("\x1b[?1016h"), std::string::npos);
    InputEvent e;
    rig.type("\x1b[?1016;2$y");  // known, and reset
    EXPECT_FALSE(rig.backend->wait(20'000, e));
    rig.pump();
    EXPECT_NE(rig.all.find("\x1b[?1016h"), std::string::npos);

    // In graphics mode the pixels are those of the program's framebuffer.
    Screen s = startScreen();
    platform::Frame f = s.frame();
    f.graphics = true;
    f.widthPx = 640;
    f.heightPx = 480;
    rig.backend->present(f);
    rig.type("\x1b[<0;401;241M");
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.kind, InputEvent::mouse);
    EXPECT_EQ(e.col, 40);
    EXPECT_EQ(e.row, 12);
    EXPECT_EQ(e.px, 320);
    EXPECT_EQ(e.py, 230);
    // In text mode only the cell counts.
    rig.present(s);
    rig.type("\x1b[<0;401;241m");
    ASSERT_TRUE(rig.backend->wait(1'000'000, e));
    EXPECT_EQ(e.col, 40);
    EXPECT_EQ(e.px, -1);

    // Without the cell size pixel reports are never turned on, whatever the terminal answers.
    Rig plain;
    plain.type("\x1b[?1016;2$y");
    plain.backend->wait(20'000, e);
    plain.pump();
    EXPECT_EQ(plain.all.find("\x1b[?1016h"), std::string::npos);
}

TEST(TerminalOutput, BellRingsAtMostAFewTimesASecond) {
    Rig rig;
    for (int i = 0; i < 5; ++i)
        rig.backend->bell();
    rig.pump();
    EXPECT_EQ(rig.vt.bells, 1);
    rig.backend->sleep(260'000);
    rig.backend->bell();
    rig.pump();
    EXPECT_EQ(rig.vt.bells, 2);

    Rig quiet(ColourMode::trueColour, 25, 80, true);
    quiet.backend->bell();
    quiet.pump();
    EXPECT_EQ(quiet.vt.bells, 0);
}

}  // namespace

namespace {

// A 16-colour terminal shows the PC's own colours while the program runs (brown, not the
// terminal's dark yellow), and its palette is as it was once the program has gone.
TEST(TerminalPalette, SixteenColoursShowThePcPaletteAndGetTheirOwnBack) {
    Rig rig(platform::ColourMode::ansi16);
    EXPECT_TRUE(rig.vt.paletteChanged());
    Screen s(25, 0x17);
    for (int colour = 0; colour < 16; ++colour)
        s.put(1, colour, "X", static_cast<uint8_t>((colour & 7) << 4 | colour));
    rig.present(s);
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(rig.vt.rgb(1, colour, true), platform::pcPalette[colour]) << colour;
        if (colour < 8) {
            EXPECT_EQ(rig.vt.rgb(1, colour, false), platform::pcPalette[colour]);
        }
    }
    rig.backend->shutdown(0);
    rig.pump();
    EXPECT_FALSE(rig.vt.paletteChanged());
}

// Colours the user set (a teal in slot 3) come back where the terminal tells them; OSC 104,
// the terminal's defaults, is only for a terminal that tells nothing.
TEST(TerminalPalette, TheUsersOwnColoursComeBackWhereTheTerminalTellsThem) {
    const std::string teal = "\x1b]4;3;rgb:00/80/80\x1b\\";
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the terminal answers" : "the terminal does not answer");
        const uint32_t terminalDefault = rig::VirtualTerminal(25, 80).paletteRgb(4);
        Rig rig(Rig::configFor(platform::ColourMode::ansi16, 25, 80, false), teal, answers);
        InputEvent e;
        rig.backend->wait(0, e);  // the answers are read
        Screen s = startScreen();
        rig.present(s);
        EXPECT_EQ(rig.vt.paletteRgb(3), platform::pcPalette[6]);  // brown while it runs
        rig.backend->shutdown(0);
        rig.pump();
        if (answers) {
            EXPECT_EQ(rig.vt.paletteRgb(3), 0x008080u);
            EXPECT_EQ(rig.vt.paletteRgb(4), terminalDefault);
            EXPECT_EQ(rig.all.find("\x1b]104"), std::string::npos);
        } else {
            EXPECT_FALSE(rig.vt.paletteChanged());
        }
    }
}

TEST(TerminalPalette, TerminalsWithMoreColoursKeepTheirPalette) {
    for (auto mode : {platform::ColourMode::palette256, platform::ColourMode::trueColour}) {
        Rig rig(mode);
        Screen s = startScreen();
        rig.present(s);
        EXPECT_FALSE(rig.vt.paletteChanged());
        EXPECT_EQ(rig.all.find("\x1b]4;"), std::string::npos);
    }
}

TEST(TerminalPalette, TheLinuxConsoleGetsItsOwnPaletteSequences) {
    platform::TerminalConfig config = Rig::configFor(platform::ColourMode::ansi16, 25, 80, false);
    config.linuxConsole = true;
    config.modifyOtherKeys = false;
    Rig rig(config);
    // Slot 3 (yellow in ANSI order) shows brown.
    EXPECT_NE(rig.all.find("\x1b]P3AA5500"), std::string::npos);
    EXPECT_EQ(rig.all.find("\x1b]4"), std::string::npos);
    size_t before = rig.all.size();
    rig.backend->shutdown(0);
    rig.pump();
    EXPECT_NE(rig.all.find("\x1b]R", before), std::string::npos);
}

}  // namespace

namespace {

TEST(TerminalColours, TwentyFourBitTerminalsAreKnownWithoutColorterm) {
    using platform::ColourMode;
    struct Case {
        const char* term;
        const char* colorterm;
        bool terminfoDirect;
        ColourMode mode;
    };
    // clang-format off
    const Case cases[] = {
        {"xterm-kitty",    nullptr,     false, ColourMode::trueColour},
        {"foot",           nullptr,     false, ColourMode::trueColour},
        {"foot-extra",     nullptr,     false, ColourMode::trueColour},
        {"xterm-direct",   nullptr,     false, ColourMode::trueColour},
        {"xterm-256color", "truecolor", false, ColourMode::trueColour},
        {"tmux-256color",  nullptr,     true,  ColourMode::trueColour},
        {"xterm-256color", nullptr,     false, ColourMode::palette256},
        {"xterm",          nullptr,     false, ColourMode::ansi16},
        {"linux",          nullptr,     false, ColourMode::ansi16},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(platform::colourModeFor(c.term, c.colorterm, false, c.terminfoDirect), c.mode)
            << c.term;
}

// The flags come from the entry itself: ncurses' RGB and tmux's Tc, in entries compiled here.
TEST(TerminalColours, TerminfoRgbOrTcMeansTwentyFourBits) {
    std::string dir = "/tmp/quillon-terminfo-" + std::to_string(getpid());
    std::string source = dir + ".src";
    {
        std::ofstream out(source);
        out << "qln-rgb|with RGB,\n\tRGB, use=xterm-256color,\n"
               "qln-tc|with Tc,\n\tTc, use=xterm-256color,\n"
               "qln-plain|without,\n\tuse=xterm-256color,\n";
    }
    ASSERT_EQ(std::system(("tic -x -o " + dir + " " + source + " 2>/dev/null").c_str()), 0);
    setenv("TERMINFO", dir.c_str(), 1);
    EXPECT_TRUE(platform::terminfoDirectColour("qln-rgb"));
    EXPECT_TRUE(platform::terminfoDirectColour("qln-tc"));
    EXPECT_FALSE(platform::terminfoDirectColour("qln-plain"));
    EXPECT_FALSE(platform::terminfoDirectColour("no-such-terminal"));
    EXPECT_FALSE(platform::terminfoDirectColour(""));
    unsetenv("TERMINFO");
    std::filesystem::remove_all(dir);
    std::remove(source.c_str());
}

}  // namespace

namespace {

// A flood of typed keys: the back end reads it at the terminal's pace, a delay (a beep)
// included, keeps what a PC keyboard buffer holds and drops the rest with the bell; a paste
// is typed whole.
TEST(TerminalInput, EveryKeyTypedAheadArrivesAndEndsABeepsDelay) {
    Rig rig(platform::ColourMode::trueColour, 25, 80, false);
    Screen s = startScreen();
    rig.present(s);
    // A burst far beyond the PC's 15 keys, as one paste without bracketed paste sends it.
    std::string typed;
    for (int i = 0; i < 2000; ++i)
        typed += static_cast<char>('a' + i % 26);
    rig.type(typed);
    // A beep's delay with keys waiting ends at once: the bell never holds the keyboard up.
    auto start = std::chrono::steady_clock::now();
    rig.backend->sleep(60'000'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(rig.backend->inputWaiting());
    platform::InputEvent e;
    std::string got;
    while (got.size() < typed.size() && rig.backend->wait(1'000'000, e))
        if (e.kind == platform::InputEvent::key) got += static_cast<char>(e.keyCode & 0xFF);
    EXPECT_EQ(got, typed);
    EXPECT_FALSE(rig.backend->inputWaiting());
    rig.pump();
    EXPECT_EQ(rig.vt.bells, 0);  // nothing was refused

    std::string pasted(5000, 'p');
    rig.type("\x1b[200~" + pasted + "\x1b[201~");
    int keys = 0;
    while (rig.backend->wait(keys < 5000 ? 1'000'000 : 0, e))
        keys += e.kind == platform::InputEvent::key;
    EXPECT_EQ(keys, 5000);
}

}  // namespace

namespace {

// A monochrome adapter shows its attributes as such a display does: plain, bright, underlined,
// inverse, hidden, blinking; colour bits other than those mean nothing there.
TEST(TerminalOutput, MonochromeAttributesLookAsOnAMonochromeDisplay) {
    struct Case {
        uint8_t attr;
        int fg, bg;
        bool underline;
    };
    // clang-format off
    const Case cases[] = {
        {0x07,  7, 0, false}, {0x0F, 15, 0, false}, {0x01,  7, 0, true},  {0x09, 15, 0, true},
        {0x70,  0, 7, false}, {0x00,  0, 0, false}, {0x08,  0, 0, false}, {0x1F, 15, 0, false},
        {0x17,  7, 0, false}, {0x71,  7, 0, true},  {0x87,  7, 0, false}, {0x02,  7, 0, false},
    };
    // clang-format on
    Rig rig(platform::ColourMode::trueColour);
    Screen s(25, 0x07);
    s.monochrome = true;
    for (size_t i = 0; i < std::size(cases); ++i)
        s.put(2, static_cast<int>(i) * 2, "Ab", cases[i].attr);
    rig.present(s);
    for (size_t i = 0; i < std::size(cases); ++i) {
        VTermScreenCell cell = rig.vt.cell(2, static_cast<int>(i) * 2);
        SCOPED_TRACE(cases[i].attr);
        EXPECT_EQ(rig::pcColourOf(cell.fg, platform::ColourMode::trueColour), cases[i].fg);
        EXPECT_EQ(rig::pcColourOf(cell.bg, platform::ColourMode::trueColour), cases[i].bg);
        EXPECT_EQ(cell.attrs.underline != 0, cases[i].underline);
    }
    // The same attributes in colour keep their colours and nothing is underlined.
    Rig colour(platform::ColourMode::trueColour);
    s.monochrome = false;
    colour.present(s);
    EXPECT_EQ(colour.differences(s), "");
    EXPECT_EQ(colour.vt.cell(2, 4).attrs.underline, 0u);
}

}  // namespace

namespace {

// The modes the program changes go back as the user had them where the terminal reports them:
// mouse clicks and bracketed paste that were on stay on; unreported ones are turned off.
TEST(TerminalModes, TheWayOutGivesBackTheModesTheUserHad) {
    Rig plain;
    Rig rig(platform::ColourMode::trueColour, 25, 80, false, "\x1b[?1000h\x1b[?2004h");
    platform::InputEvent e;
    rig.backend->wait(20'000, e);  // the answers to the questions are read
    rig.backend->shutdown(0);
    rig.pump();
    EXPECT_FALSE(rig.vt.altScreen);
    EXPECT_EQ(rig.vt.mouseMode, VTERM_PROP_MOUSE_CLICK);
    rig.vt.replies.clear();
    rig.vt.feed("\x1b[?2004$p\x1b[?1006$p");
    EXPECT_EQ(rig.vt.replies, "\x1b[?2004;1$y\x1b[?1006;2$y");

    plain.backend->wait(20'000, e);
    plain.backend->shutdown(0);
    plain.pump();
    EXPECT_EQ(plain.vt.mouseMode, 0);
    plain.vt.replies.clear();
    plain.vt.feed("\x1b[?2004$p");
    EXPECT_EQ(plain.vt.replies, "\x1b[?2004;2$y");
}

}  // namespace
