// Graphics-text mode: text drawn in pixels with the font, windows saving cells and pixels,
// scrolling that keeps the cells and the pixels in step, and the two blinking cursors.
#include <string>
#include <vector>

#include "screen/gfxtext.h"
#include "screen_fixture.h"

namespace {

using screen::lastRow;

// Checks text drawn in pixels against two records of it: the cells, read through currentScreen,
// and the framebuffer, read by pixel, bottomLines and the glyph checks. SetUp enters a mode with
// 16-line characters before the test body runs, so a cell's first pixel is at y = row * 16, x =
// col * 8. The window and scrolling tests keep a dump from before the change and compare with it
// afterwards. The blinking test also needs scripted time, which its own fixture supplies through
// script.
class GraphicsText : public ScreenTest {
  protected:
    void SetUp() override { startGraphics(script()); }
    // SetUp calls this after construction is complete, so an override in a derived fixture is
    // reached and its script is in place before the screen starts.
    virtual std::string script() const { return ""; }

    void startGraphics(const std::string& script) {
        start(script);
        // A failed ASSERT here is a fatal failure within SetUp, so the test body does not run with
        // another mode or character height.
        ASSERT_EQ(screen::setGraphicsMode(platform::VGAHI), 1);
        ASSERT_EQ(screen::charHeight, 16);
    }

    static uint8_t pixel(int x, int y) {
        // One byte holds one pixel. getmaxx is the last x, not the width, so a line takes
        // getmaxx() + 1 bytes: with 640 columns, pixel (305, 51) is at 51 * 640 + 305 = 32945.
        return platform::framebuffer()[y * (platform::getmaxx() + 1) + x];
    }

    // The colours of the bottom two scan lines of a cell, as one string of colour indices.
    static std::string bottomLines(int row, int col) {
        std::string colours;
        for (int y = (row + 1) * 16 - 2; y < (row + 1) * 16; ++y)
            for (int x = col * 8; x < col * 8 + 8; ++x)
                colours += char('a' + pixel(x, y));
        return colours;
    }
};

TEST_F(GraphicsText, TextIsDrawnWithTheFont) {
    screen::putText(4, 10, 0x1E, "Ab\xDA");
    const ScreenDump shown = currentScreen();
    EXPECT_EQ(shown.row(4).substr(10, 3), "Ab\xDA");
    EXPECT_EQ(shown.attr(4, 11), 0x1E);
    EXPECT_TRUE(glyphDrawn(4, 10, 'A', 0x1E));
    EXPECT_TRUE(glyphDrawn(4, 11, 'b', 0x1E));
    EXPECT_TRUE(glyphDrawn(4, 12, 0xDA, 0x1E));

    // The count of 2 covers columns 11 and 12. Column 10 must keep its old colours, and the
    // recoloured cells must keep their characters.
    screen::setAttrs(4, 11, 2, 0x4F);
    EXPECT_TRUE(glyphDrawn(4, 10, 'A', 0x1E));
    EXPECT_TRUE(glyphDrawn(4, 11, 'b', 0x4F));
    EXPECT_TRUE(glyphDrawn(4, 12, 0xDA, 0x4F));
}

TEST_F(GraphicsText, TheBlinkBitDoesNotBrightenTheBackground) {
    // 0xF1 without bit 7 is 0x71, so the background must be colour 7, not 15.
    screen::putText(2, 0, 0xF1, "x");
    EXPECT_TRUE(glyphDrawn(2, 0, 'x', 0x71));
}

TEST_F(GraphicsText, TextAtAPixelPositionSpansTwoBytes) {
    // The y comes first, then the x. As 203 = 25 * 8 + 3, five pixels of each glyph line fall in
    // one screen byte and three in the next.
    screen::gfxDrawTextAt(101, 203, 0x2E, "W");
    const platform::FontInfo font = platform::biosFontInfo(1);
    for (int line = 0; line < font.points; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = font.glyphs['W' * font.points + line] & (0x80 >> bit);
            ASSERT_EQ(pixel(203 + bit, 101 + line), set ? 14 : 2) << line << "," << bit;
        }
    }
    // The glyph covers x 203 to 210. The pixels on either side share its bytes and must keep the
    // Normal background.
    const uint8_t background = (settings.colours.normal >> 4) & 7;
    EXPECT_EQ(pixel(202, 101), background);
    EXPECT_EQ(pixel(211, 101), background);
}

TEST_F(GraphicsText, WindowSavesCellsAndPixels) {
    fillScreen();
    platform::setcolor(14);
    platform::line(0, 100, 639, 100);  // pixels that are not text come back too
    const ScreenDump before = currentScreen();
    const std::vector<uint8_t> pixelsBefore = pixels();

    // Both corners belong to the window, so columns 10 to 30 are 21 cells, 19 of them between the
    // borders. The shadow is two columns on the right (31 and 32) and one row below (11), where
    // the old text stays readable in 0x08. It starts one row down and two columns in, which is why
    // cells (5, 31) and (11, 11) are unchanged.
    screen::Window window = screen::openWindow(5, 10, 10, 30, 0x70, 0x7F);
    ASSERT_NE(window, nullptr);
    const ScreenDump shown = currentScreen();
    EXPECT_EQ(shown.row(5).substr(10, 21), "\xDA" + std::string(19, '\xC4') + "\xBF");
    EXPECT_EQ(shown.row(8).substr(10, 21), "\xB3" + std::string(19, ' ') + "\xB3");
    EXPECT_EQ(shown.attr(8, 10), 0x7F);
    EXPECT_EQ(shown.attr(8, 11), 0x70);
    EXPECT_EQ(shown.row(8).substr(31, 2), before.row(8).substr(31, 2));
    EXPECT_EQ(shown.attr(8, 31), 0x08);
    EXPECT_EQ(shown.attr(11, 11), before.attr(11, 11));
    EXPECT_EQ(shown.attr(11, 12), 0x08);
    EXPECT_EQ(shown.attr(5, 31), before.attr(5, 31));

    EXPECT_TRUE(glyphDrawn(5, 10, 0xDA, 0x7F));
    EXPECT_TRUE(glyphDrawn(8, 10, 0xB3, 0x7F));
    EXPECT_TRUE(glyphDrawn(6, 20, ' ', 0x70));  // the line under the window is covered
    EXPECT_TRUE(glyphDrawn(8, 31, uint8_t(before.row(8)[31]), 0x08));
    EXPECT_TRUE(glyphDrawn(11, 11, uint8_t(before.row(11)[11]), 0x17));
    EXPECT_TRUE(glyphDrawn(11, 20, uint8_t(before.row(11)[20]), 0x08));

    screen::closeWindow(window);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_EQ(currentScreen().attrs, before.attrs);
    EXPECT_TRUE(pixels() == pixelsBefore);
}

TEST_F(GraphicsText, WindowWhoseShadowLeavesTheScreen) {
    fillScreen();
    const ScreenDump before = currentScreen();
    const std::vector<uint8_t> pixelsBefore = pixels();
    // The whole screen: many bands of pixels, a shadow past both edges.
    screen::Window window = screen::openWindow(0, 0, lastRow, 79, 0x70, 0x70);
    ASSERT_NE(window, nullptr);
    // This cell ends on the last pixel of the screen, x 639 and y 479, so the corner must be drawn
    // whole though no shadow fits beyond it.
    EXPECT_TRUE(glyphDrawn(lastRow, 79, 0xD9, 0x70));
    screen::closeWindow(window);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_TRUE(pixels() == pixelsBefore);
}

TEST_F(GraphicsText, ScrollingMovesCellsAndPixelsTogether) {
    fillScreen();
    platform::setcolor(14);
    // y is 83, the fourth scan line of row 5, and x lies in columns 37 and 38, inside the area
    // scrolled below.
    platform::line(300, 5 * 16 + 3, 310, 5 * 16 + 3);
    const ScreenDump before = currentScreen();

    // Direction 6 moves the area up: row 5 lands on row 3, and rows 11 and 12 become blank in
    // 0x1E. Moved cells keep their own colours.
    screen::scrollArea(2, 3, 10, 12, 39, 0x1E, 6);
    ScreenDump shown = currentScreen();
    EXPECT_EQ(shown.row(3).substr(10, 30), before.row(5).substr(10, 30));
    EXPECT_EQ(shown.row(3).substr(0, 10), before.row(3).substr(0, 10));
    EXPECT_EQ(shown.row(3).substr(40), before.row(3).substr(40));
    EXPECT_EQ(shown.row(11).substr(10, 30), std::string(30, ' '));
    EXPECT_EQ(shown.attr(12, 39), 0x1E);
    EXPECT_TRUE(glyphDrawn(3, 10, uint8_t(before.row(5)[10]), 0x17));
    EXPECT_TRUE(glyphDrawn(3, 9, uint8_t(before.row(3)[9]), 0x17));
    EXPECT_TRUE(glyphDrawn(12, 20, ' ', 0x1E));
    EXPECT_EQ(pixel(305, 3 * 16 + 3), 14);  // the drawn line moved up with the text

    // Direction 7 moves down. What came from row 5 goes from row 3 to row 4, and the drawn line
    // from y 51 to y 67.
    screen::scrollArea(1, 3, 10, 12, 39, 0x4F, 7);
    shown = currentScreen();
    EXPECT_EQ(shown.row(4).substr(10, 30), before.row(5).substr(10, 30));
    EXPECT_EQ(shown.row(3).substr(10, 30), std::string(30, ' '));
    EXPECT_EQ(shown.attr(3, 10), 0x4F);
    EXPECT_TRUE(glyphDrawn(4, 15, uint8_t(before.row(5)[15]), 0x17));
    EXPECT_TRUE(glyphDrawn(3, 15, ' ', 0x4F));
    EXPECT_EQ(pixel(305, 4 * 16 + 3), 14);

    // A count of 0 blanks the whole area instead of moving it.
    screen::scrollArea(0, 0, 0, lastRow, 79, 0x17, 6);
    shown = currentScreen();
    EXPECT_EQ(shown.row(4), std::string(80, ' '));
    EXPECT_TRUE(glyphDrawn(4, 15, ' ', 0x17));
}

class Blinking : public GraphicsText {
  protected:
    std::string script() const override { return "wait:5"; }
};

TEST_F(Blinking, CursorAndMarkerBlinkInTurn) {
    screen::putText(5, 0, 0x1E, "text cursor here");
    screen::putText(7, 0, 0x70, "marker here");
    const std::string cursorCell = bottomLines(5, 10), markerCell = bottomLines(7, 3);
    // Each bar is the cell's background inverted in four bits: 1 becomes 14 (letter 'o') and 7
    // becomes 8 (letter 'i').
    const std::string cursorBar(16, char('a' + (~1 & 15))), markerBar(16, char('a' + (~7 & 15)));

    screen::setCursor(5, 10);
    // The two are in opposite phase: the cursor's bar shows at once, while the marker's cell is
    // still untouched.
    screen::showMarker(7, 3);
    EXPECT_EQ(bottomLines(5, 10), cursorBar);
    EXPECT_EQ(bottomLines(7, 3), markerCell);

    const uint32_t start = platform::biosTicks();
    // Returns once the cursor cell has changed. If it never does, the script runs out and
    // runUntilIdle gives false instead of hanging the test.
    auto blink = [] {
        const std::string was = bottomLines(5, 10);
        while (bottomLines(5, 10) == was) {
            screen::idleWait();
            screen::keyWaiting();
        }
    };
    ASSERT_TRUE(runUntilIdle(blink));
    EXPECT_EQ(bottomLines(5, 10), cursorCell);
    EXPECT_EQ(bottomLines(7, 3), markerBar);
    EXPECT_LE(platform::biosTicks() - start, 4u);

    ASSERT_TRUE(runUntilIdle(blink));
    EXPECT_EQ(bottomLines(5, 10), cursorBar);
    EXPECT_EQ(bottomLines(7, 3), markerCell);

    // At this point the cursor's bar is drawn and the marker's is not, so hiding must erase the
    // first without inverting the second. With both gone, no blink is due.
    screen::hideCursor();
    screen::hideMarker();
    EXPECT_EQ(bottomLines(5, 10), cursorCell);
    EXPECT_EQ(bottomLines(7, 3), markerCell);
    EXPECT_EQ(screen::gfxTicksToBlink(), 0u);
}

TEST_F(GraphicsText, TheCursorRemembersWhereItIs) {
    screen::setCursor(12, 34);
    int row = 0, col = 0;
    screen::getCursor(row, col);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 34);
    EXPECT_TRUE(screen::cursorFlags & screen::FLAG_TEXT_CURSOR);
}

}  // namespace
