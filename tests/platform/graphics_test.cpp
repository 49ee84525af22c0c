// The graphics library: detection and modes per adapter, and the drawing operations checked
// pixel by pixel in the framebuffer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "platform/platform.h"
#include "support/screen_harness.h"

using namespace platform;

namespace {

// What one adapter must report: the driver and mode found by detection, then the BIOS mode, size
// in pixels and font height once graphics has started.
struct DetectCase {
    Adapter kind;
    int driver, mode;
    uint8_t biosMode;
    int width, height, fontPoints;
};

// clang-format off
const DetectCase detections[] = {
    // adapter           driver         mode        BIOS  width height font
    {Adapter::vga,       VGA,           VGAHI,      0x12, 640,  480,   16},
    {Adapter::ega,       EGA,           EGAHI,      0x10, 640,  350,   14},
    {Adapter::mcga,      MCGA,          MCGAHI,     0x11, 640,  480,   16},
    {Adapter::cga,       CGA,           CGAHI,      0x06, 640,  200,   8},
    {Adapter::hercules,  HERCMONO,      HERCMONOHI, 0x07, 720,  348,   14},
};
// clang-format on

class Graphics : public ::testing::Test {
  protected:
    // The driver has to be registered before initgraph, which otherwise finds nothing to load.
    // Reading the result also resets it, so each test begins with grOk; a failure here skips the
    // test's body.
    void SetUp() override {
        startHeadless("");
        registerbgidriver(EGAVGA_driver);
        int driver = VGA, mode = VGAHI;
        initgraph(driver, mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    // The framebuffer holds one byte per pixel, the colour number, row after row. The coordinates
    // are not checked, so they must lie on the screen.
    int at(int x, int y) { return framebuffer()[y * (getmaxx() + 1) + x]; }
    // The pixels of one row from x0 to x1 as digits, to read patterns at a glance.
    std::string row(int y, int x0, int x1) {
        std::string s;
        // Colours from 10 on become letters, so each pixel stays one character: 4 reads as 4 and
        // 15 as f.
        for (int x = x0; x <= x1; ++x)
            s += static_cast<char>(at(x, y) < 10 ? '0' + at(x, y) : 'a' + at(x, y) - 10);
        return s;
    }
};

}  // namespace

TEST(GraphicsDetect, EachAdapterIsDetectedAndStartsInItsMode) {
    for (const DetectCase& d : detections) {
        SCOPED_TRACE(static_cast<int>(d.kind));
        startHeadless("", d.kind);
        // Values no adapter reports, so a detection that left one of them unset would show.
        int driver = -99, mode = -99;
        detectgraph(driver, mode);
        EXPECT_EQ(driver, d.driver);
        EXPECT_EQ(mode, d.mode);
        EXPECT_EQ(registerbgidriver(d.kind == Adapter::cga ? CGA_driver : EGAVGA_driver),
                  d.kind == Adapter::cga ? CGA_driver : EGAVGA_driver);
        initgraph(driver, mode, "");
        EXPECT_EQ(graphresult(), grOk);
        EXPECT_TRUE(graphicsActive());
        EXPECT_EQ(biosGetMode().mode, d.biosMode);
        EXPECT_EQ(getmaxx(), d.width - 1);
        EXPECT_EQ(getmaxy(), d.height - 1);
        FontInfo font = biosFontInfo(1);
        EXPECT_EQ(font.points, d.fontPoints);
        // Whole rows only: 480 lines of 16 make 30 rows, the last being 29, while 348 lines of 14
        // make 24 and leave 12 lines over.
        EXPECT_EQ(font.lastRow, d.height / d.fontPoints - 1);
        closegraph();
        EXPECT_FALSE(graphicsActive());
        // The Hercules reports mode 7 in graphics and in text alike, so for it only graphicsActive
        // shows the change.
        EXPECT_EQ(biosGetMode().mode, d.kind == Adapter::hercules ? 7 : 3);
    }
}

TEST(GraphicsDetect, FailuresReportTheirResult) {
    startHeadless("", Adapter::mono);
    int driver = 0, mode = 0;
    detectgraph(driver, mode);
    EXPECT_EQ(driver, grNotDetected);
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(graphresult(), grOk);  // read once, then reset

    // A new start must also forget registered drivers; one left from an earlier test in the same
    // process would let initgraph succeed.
    startHeadless("", Adapter::vga);
    driver = VGA, mode = VGAHI;
    initgraph(driver, mode, "");  // no driver registered: nothing to load
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_FALSE(graphicsActive());
    EXPECT_EQ(registerbgidriver(77), grInvalidDriver);
    registerbgidriver(EGAVGA_driver);
    // With the driver now registered, the mode number is the only thing left to refuse.
    driver = VGA, mode = 7;
    initgraph(driver, mode, "");
    EXPECT_EQ(graphresult(), grInvalidMode);

    startHeadless("", Adapter::ega);
    registerbgidriver(EGAVGA_driver);
    driver = VGA, mode = VGAHI;
    initgraph(driver, mode, "");  // an EGA cannot show the VGA's modes
    EXPECT_EQ(graphresult(), grNotDetected);
}

TEST(GraphicsDetect, LoadedFontsAndRowsFollowTheBiosCall) {
    startHeadless("");
    registerbgidriver(EGAVGA_driver);
    int driver = DETECT, mode = 0;
    initgraph(driver, mode, "");
    ASSERT_EQ(driver, VGA);
    // clang-format off
    const struct { uint8_t al, rows; int points; } loads[] = {
        {0x22, 25, 14}, {0x24, 30, 16}, {0x23, 60, 8}, {0x23, 43, 8},
    };
    // clang-format on
    for (auto l : loads) {
        // The rows come from the call and not from the screen height: the same 8 point font is
        // loaded for 60 rows and for 43, and the last row must be 59 and then 42.
        biosLoadGraphicsFont(l.al, l.rows);
        FontInfo f = biosFontInfo(1);
        EXPECT_EQ(f.points, l.points);
        EXPECT_EQ(f.lastRow, l.rows - 1);
        EXPECT_NE(f.glyphs, nullptr);
    }
}

TEST_F(Graphics, BarFillsTheRectangleInclusiveAndClipsAtTheEdges) {
    setfillstyle(SOLID_FILL, 4);
    // Both corners belong to the bar, so it is three pixels wide and two high.
    bar(10, 20, 12, 21);
    EXPECT_EQ(row(19, 9, 13), "00000");
    EXPECT_EQ(row(20, 9, 13), "04440");
    EXPECT_EQ(row(21, 9, 13), "04440");
    EXPECT_EQ(row(22, 9, 13), "00000");
    bar(630, 470, 700, 500);
    EXPECT_EQ(at(639, 479), 4);
    // An empty fill paints with the background, not with the colour given: the pixel in the middle
    // becomes 0 and not 9.
    setfillstyle(EMPTY_FILL, 9);
    bar(11, 20, 11, 20);
    EXPECT_EQ(row(20, 9, 13), "04040");
}

TEST_F(Graphics, LinesFollowTheStyleAndThickness) {
    setcolor(15);
    line(0, 0, 19, 0);
    EXPECT_EQ(row(0, 0, 19), "ffffffffffffffffffff");
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    line(0, 2, 19, 2);
    EXPECT_EQ(row(2, 0, 19), "ff00ff00ff00ff00ff00");
    // The pattern is 16 pixels long and starts with its highest bit: 0xF000 draws four pixels,
    // skips twelve and begins again at pixel 16.
    setlinestyle(USERBIT_LINE, 0xF000, NORM_WIDTH);
    setcolor(2);
    moveto(0, 4);
    lineto(19, 4);
    EXPECT_EQ(row(4, 0, 19), "22220000000000002222");
    // A thick line is three pixels across, one on each side of the row asked for, and is not made
    // longer at its ends.
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    line(5, 10, 9, 10);
    EXPECT_EQ(row(9, 4, 10), "0222220");
    EXPECT_EQ(row(10, 4, 10), "0222220");
    EXPECT_EQ(row(11, 4, 10), "0222220");
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    line(30, 30, 33, 33);  // a diagonal steps one pixel in each direction
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(30 + i, 30 + i), 2);
    EXPECT_EQ(at(31, 30), 0);
}

TEST_F(Graphics, FloodFillStopsAtTheBorderAndFillsAllOfTheInside) {
    setcolor(14);
    // A closed outline with a notch, so the fill has to go round a corner.
    moveto(100, 100);
    lineto(140, 100);
    lineto(140, 130);
    lineto(120, 130);
    lineto(120, 115);
    lineto(100, 115);
    lineto(100, 100);
    setfillstyle(SOLID_FILL, 3);
    // The last argument is the border colour. The fill spreads from the point over everything not
    // of that colour, so the outline has to be closed.
    floodfill(105, 105, 14);
    EXPECT_EQ(at(101, 101), 3);
    EXPECT_EQ(at(139, 129), 3);
    EXPECT_EQ(at(110, 120), 0);  // outside the notch
    EXPECT_EQ(at(100, 100), 14);
    EXPECT_EQ(at(99, 105), 0);
    EXPECT_EQ(at(141, 105), 0);
    // Filling again with the colour already there ends at once.
    floodfill(105, 105, 14);
    EXPECT_EQ(at(101, 101), 3);
    // A whole screen fill goes through without recursion running out of stack.
    setfillstyle(SOLID_FILL, 5);
    // Starts outside the outline, at the bottom left, and has to reach the opposite corner, while
    // the closed border keeps the inside at 3.
    floodfill(0, 479, 14);
    EXPECT_EQ(at(639, 0), 5);
    EXPECT_EQ(at(101, 101), 3);
}

TEST_F(Graphics, ImagesRoundTripAndCombineWithTheScreen) {
    for (int x = 0; x < 13; ++x)
        for (int y = 0; y < 5; ++y)
            framebuffer()[y * 640 + 50 + x] = static_cast<uint8_t>((x + y) & 15);
    // Thirteen pixels need two bytes in each plane, so the size is 4 * 2 * 5 + 6 = 46 bytes.
    unsigned size = imagesize(50, 0, 62, 4);
    EXPECT_EQ(size, 4u * 2 * 5 + 6);  // four planes of two bytes a row, five rows
    std::vector<uint8_t> image(size);
    getimage(50, 0, 62, 4, image.data());
    // The image begins with its width and height, each less one, as two bytes with the low one
    // first: 13 by 5 is stored as 12 and 4.
    EXPECT_EQ(image[0] | image[1] << 8, 12);
    EXPECT_EQ(image[2] | image[3] << 8, 4);

    putimage(200, 100, image.data(), COPY_PUT);
    for (int x = 0; x < 13; ++x)
        for (int y = 0; y < 5; ++y)
            ASSERT_EQ(at(200 + x, 100 + y), (x + y) & 15);
    // The same image already stands there, so XOR clears each of its pixels to 0.
    putimage(200, 100, image.data(), XOR_PUT);
    EXPECT_EQ(row(102, 199, 213), std::string(15, '0'));
    putimage(200, 100, image.data(), XOR_PUT);
    putimage(200, 100, image.data(), XOR_PUT);  // XOR twice gives the screen back
    EXPECT_EQ(row(102, 200, 212), std::string(13, '0'));

    setfillstyle(SOLID_FILL, 9);
    bar(300, 300, 312, 304);
    putimage(300, 300, image.data(), AND_PUT);
    // The pixel at column 2 of the image's first row is 2, and 2 & 9 is 0; the OR that follows
    // brings it to 2.
    EXPECT_EQ(at(302, 300), 2 & 9);
    putimage(300, 300, image.data(), OR_PUT);
    EXPECT_EQ(at(302, 300), (2 & 9) | 2);
    putimage(300, 300, image.data(), NOT_PUT);
    // Column 3, row 1 of the image holds 4. Inverted and cut to four bits, that is 11.
    EXPECT_EQ(at(303, 301), ~4 & 15);

    // Images that go past the edge are cut there.
    putimage(635, 477, image.data(), COPY_PUT);
    // The last visible pixel is column 4, row 2 of the image, so it must be 6.
    EXPECT_EQ(at(639, 479), (4 + 2) & 15);
}

// Images are read and written eight pixels at a time where they can be: the planar layout and
// the cut at the left and top edges must come out as for single pixels.
TEST_F(Graphics, ImagesOverTheTopLeftCornerKeepThePlanarLayout) {
    // Neighbouring pixels differ, by 7 across and by 3 down, so a picture shifted by a single
    // column or row is noticed.
    auto colour = [](int x, int y) { return (x * 7 + y * 3) & 15; };
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 3; ++y)
            framebuffer()[y * 640 + x] = static_cast<uint8_t>(colour(x, y));
    // The left edge at -5 puts the screen's first pixel at column 5 of the image, in the middle of
    // a byte; 40 pixels take 5 bytes in each plane.
    const int left = -5, top = -1, w = 40, h = 4, bpr = 5;
    std::vector<uint8_t> image(imagesize(left, top, left + w - 1, top + h - 1));
    getimage(left, top, left + w - 1, top + h - 1, image.data());
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const int x = left + c, y = top + r;
            const int expected = x < 0 || y < 0 ? 0 : colour(x, y);
            int got = 0;
            // After 4 bytes of header, each row has its four planes one after the other, with the
            // leftmost pixel in the highest bit. For row 1, column 9, plane 2 that is byte 4 + 6 *
            // 5 + 1 = 35 and mask 0x40.
            for (int plane = 0; plane < 4; ++plane)
                if (image[4 + size_t((r * 4 + plane) * bpr + c / 8)] & (0x80 >> (c % 8)))
                    got |= 1 << plane;
            ASSERT_EQ(got, expected) << "pixel " << x << "," << y;
        }
    }
    putimage(left, 100, image.data(), COPY_PUT);
    // Five of the 40 columns are cut off at the left, so 35 remain. Row 100 gets the image row
    // read from above the screen, which is 0, and the screen's own rows follow from 101.
    for (int x = 0; x < 35; ++x) {
        ASSERT_EQ(at(x, 100), 0) << x;
        for (int y = 0; y < 3; ++y)
            ASSERT_EQ(at(x, 101 + y), colour(x, y)) << x << "," << y;
    }
    putimage(left, 100, image.data(), XOR_PUT);
    for (int y = 100; y < 104; ++y)
        EXPECT_EQ(row(y, 0, 36), std::string(37, '0'));
}

TEST_F(Graphics, ImageSizesGrowSoThatBandsOfAWholeScreenAreNeeded) {
    // A full screen takes 320 bytes for each of its 480 rows, 153606 in all, far above 65520; 201
    // rows take 64326 and fit.
    EXPECT_GT(imagesize(0, 0, 639, 479), 0xFFF0u);
    EXPECT_LE(imagesize(0, 0, 639, 200), 0xFFF0u);
}

TEST_F(Graphics, BackgroundColourAndShadowCellsReachTheFrame) {
    setbkcolor(1);
    uint16_t cells[4 * 3] = {};
    cells[5] = 0x1E41;
    setShadowCells(cells, 4, 3);
    Frame f = currentFrame();
    EXPECT_TRUE(f.graphics);
    EXPECT_EQ(f.widthPx, 640);
    EXPECT_EQ(f.heightPx, 480);
    EXPECT_EQ(f.palette[0], 1);
    EXPECT_EQ(f.pixels, framebuffer());
    // The pointers are compared: the frame refers to the caller's array instead of a copy, so the
    // array has to outlive the use of the frame.
    EXPECT_EQ(f.cells, cells);
    EXPECT_EQ(f.columns, 4);
    EXPECT_EQ(f.rows, 3);
    EXPECT_FALSE(f.cursorVisible);
    restorecrtmode();
    // The frame is taken again after leaving graphics, and its cells now come from text memory
    // instead of the shadow cells.
    f = currentFrame();
    EXPECT_FALSE(f.graphics);
    EXPECT_EQ(f.cells, textMemory());
}
