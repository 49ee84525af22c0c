// The screen dump and its reader: the exact text of a small screen, CP437 through UTF-8 and
// back, attributes in hex, and the screenshot file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/screen_harness.h"

using namespace platform;

namespace {

void enterGraphics() {
    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(driver, mode, "");
}

}  // namespace

TEST(Dump, ASmallScreenIsWrittenExactly) {
    startHeadless("");
    enterGraphics();
    // Shadow cells stand for the screen in graphics mode, so the screen can be this small.
    const uint16_t cells[3 * 2] = {0x1E41, 0x07B3, 0x7000, 0x4F82, 0x0720, 0x8FFF};
    setShadowCells(cells, 3, 2);
    EXPECT_EQ(dumpScreen(),
              "A\xE2\x94\x82 \n"  // A, the vertical line, 0 shown as a blank
              "\xC3\xA9  \n"      // e acute, a blank, FFh shown as a blank
              "--\n"
              "1E0770\n"
              "4F078F\n");
}

TEST(Dump, TextModeRowsAreEightyCharactersAndOneHundredSixtyDigits) {
    startHeadless("");
    textMemory()[0] = 0x1FC9;
    textMemory()[79] = 0x1FBB;
    textMemory()[24 * 80 + 40] = 0x4E01;
    std::string dump = dumpScreen();
    ScreenDump screen = parseDump(dump);
    ASSERT_EQ(screen.rowCount(), 25);
    EXPECT_EQ(screen.row(0).size(), 80u);
    EXPECT_EQ(static_cast<uint8_t>(screen.row(0)[0]), 0xC9);
    EXPECT_EQ(static_cast<uint8_t>(screen.row(0)[79]), 0xBB);
    EXPECT_EQ(static_cast<uint8_t>(screen.row(24)[40]), 0x01);
    EXPECT_EQ(screen.attr(0, 0), 0x1F);
    EXPECT_EQ(screen.attr(24, 40), 0x4E);
    EXPECT_EQ(screen.attr(24, 41), 0x07);
    EXPECT_EQ(screen.attr(25, 0), 0);  // outside the screen
    EXPECT_EQ(screen.row(30), "");
    size_t dashes = dump.find("\n--\n");
    ASSERT_NE(dashes, std::string::npos);
    std::string attrs = dump.substr(dashes + 4);
    EXPECT_EQ(attrs.size(), 25u * 161);
    EXPECT_EQ(attrs.substr(0, 4), "1F07");
    EXPECT_EQ(screen.text().size(), 25u * 80 + 24);
}

TEST(Dump, EveryCharacterSurvivesTheTripThroughUtf8) {
    startHeadless("");
    for (int c = 1; c < 255; ++c)
        textMemory()[c] = static_cast<uint16_t>(0x0700 | c);
    ScreenDump screen = parseDump(dumpScreen());
    std::string all = screen.row(0) + screen.row(1) + screen.row(2) + screen.row(3);
    for (int c = 1; c < 255; ++c)
        EXPECT_EQ(static_cast<uint8_t>(all[c]), c) << c;
}

TEST(Dump, TheScreenshotIsAPngOfTheScreensSize) {
    startHeadless("");
    textMemory()[0] = 0x1F41;
    std::string head = screenshotPng(currentFrame());
    EXPECT_EQ(head.substr(1, 3), "PNG");
    auto be32 = [&](int at) {
        return static_cast<uint8_t>(head[at]) << 24 | static_cast<uint8_t>(head[at + 1]) << 16 |
               static_cast<uint8_t>(head[at + 2]) << 8 | static_cast<uint8_t>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 400);
    enterGraphics();
    head = screenshotPng(currentFrame());
    EXPECT_EQ(be32(20), 480);
}

TEST(Dump, ARegionReadsAsAPictureOfItsGlyphsOrOfItsAttributes) {
    const ScreenDump screen = parseDump(
        "┌─┐ab  \n"
        "│é│ c ☺\n"
        "--\n"
        "7070701E1E0707\n"
        "70707007071E4F\n");
    // Blanks inside a row stay and those at its end go; cells past the edges are blanks.
    EXPECT_EQ(screen.picture(0, 0, 2, 7), Picture{"┌─┐ab\n│é│ c ☺"});
    EXPECT_EQ(screen.picture(1, 4, 3, 5), Picture{"c ☺\n\n"});
    EXPECT_EQ(screen.picture(0, -1, 1, 3), Picture{" ┌─"});
    // A drawn picture loses its opening line break and its rows' trailing blanks.
    EXPECT_EQ(picture(R"(
┌─┐ab
│é│ c ☺   )"),
              screen.picture(0, 0, 2, 7));
    // Attributes the legend does not name show as '?', also past the edges.
    EXPECT_EQ(screen.attrPicture(0, 0, 2, 8, {{'m', 0x70}, {'y', 0x1E}, {'n', 0x07}}),
              Picture{"mmmyynn?\nmmmnny??"});
}
