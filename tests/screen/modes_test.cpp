// Display detection on every adapter, the row counts each adapter can give in text and in
// graphics mode, the switch into and out of graphics-text mode, and the saved video state.
#include <string>
#include <vector>

#include "screen/gfxtext.h"
#include "screen_fixture.h"

namespace {

using platform::Adapter;

// Starts the screen on different adapters, changes modes and row counts, and compares the screen
// module's records with what the platform reports. Tables drive the parameterised tests, while
// Modes gathers message-box texts in this vector, which SetUp empties because the tests share it.
// In graphics mode a row change takes two steps: setRows selects the font, then startGraphicsText
// runs before the rows and character height are checked. Further tests leave graphics, fail to
// enter it, or restart the screen, and check what is restored.
std::vector<std::string> messages;
void noteMessage(const char* text) {
    // Stores a copy of the text, so the caller's buffer need not outlive the call.
    messages.emplace_back(text);
}

class Modes : public ScreenTest {
  protected:
    // The screen is not started here because each test picks its own adapter and script. The hook
    // is set first, so messages raised during the start are caught as well.
    void SetUp() override {
        messages.clear();
        screen::setMessageBoxHook(noteMessage);
    }

    // Enters graphics-text mode in the adapter's best mode.
    void enterGraphics(int mode) {
        // 1 means graphics was entered. A failed ASSERT leaves just this helper, not the test that
        // called it.
        ASSERT_EQ(screen::setGraphicsMode(int16_t(mode)), 1);
        ASSERT_EQ(screen::graphicsText, 1);
    }

    // What the general options do after a row change in graphics mode.
    static void restartGraphicsText() { screen::startGraphicsText(); }
};

// Two records are checked: kind belongs to textAdapter and adapterKind to screenInfo. Hercules and
// plain monochrome share kind 0 and segment 0xB000, so screenInfo alone tells them apart.
struct DetectCase {
    Adapter adapter;
    uint8_t kind, colour;
    int16_t adapterKind;
    uint16_t segment;
};

// clang-format off
//  adapter             kind  colour  screenInfo.adapter        segment
const DetectCase detectCases[] = {
    {Adapter::vga,      4,    1,      screen::ADAPTER_VGA,      0xB800},
    {Adapter::ega,      3,    1,      screen::ADAPTER_EGA,      0xB800},
    {Adapter::mcga,     2,    1,      screen::ADAPTER_MCGA,     0xB800},
    {Adapter::cga,      1,    1,      screen::ADAPTER_CGA,      0xB800},
    {Adapter::hercules, 0,    0,      screen::ADAPTER_HERCULES, 0xB000},
    {Adapter::mono,     0,    0,      screen::ADAPTER_NONE,     0xB000},
};
// clang-format on

class Detection : public ScreenTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(Detection, FindsTheAdapter) {
    const DetectCase& c = GetParam();
    start("", c.adapter);
    EXPECT_EQ(screen::textAdapter.kind, c.kind);
    EXPECT_EQ(screen::textAdapter.colour, c.colour);
    EXPECT_EQ(screen::textAdapter.segment, c.segment);
    // The CGA, kind 1, has a mode value here; the other adapters must leave it 0.
    EXPECT_EQ(screen::textAdapter.cgaModeValue, c.kind == 1 ? 0x29 : 0);
    EXPECT_EQ(screen::textAdapter.lastRowIndex, 24);
    EXPECT_EQ(screen::screenInfo.adapter, c.adapterKind);
    EXPECT_EQ(screen::screenInfo.rows, 25);
    EXPECT_EQ(screen::screenInfo.columns, 80);
    // A pixel width of 0 goes with text mode; entering graphics gives a real width.
    EXPECT_EQ(screen::screenInfo.widthPx, 0);
    EXPECT_EQ(screen::screenInfo.videoMemoryKB, 64);
    EXPECT_EQ(screen::lastRow, 24);
    EXPECT_EQ(screen::screenWidth, 80);
    EXPECT_EQ(screen::cellBuffer, platform::textMemory());
}

INSTANTIATE_TEST_SUITE_P(EveryAdapter, Detection, ::testing::ValuesIn(detectCases));

TEST_F(Modes, AnUnexpectedBiosModeIsReplacedByColourText) {
    start();
    // Mode 1 is 40-column text, so detection switches to mode 3 and must change the BIOS mode as
    // well as its own record. Mode 7 is accepted as it is, even on a VGA.
    platform::biosSetMode(1);
    screen::detectAdapter();
    EXPECT_EQ(screen::textAdapter.mode, 3);
    EXPECT_EQ(platform::biosGetMode().mode, 3);

    platform::biosSetMode(7);
    screen::detectAdapter();
    EXPECT_EQ(screen::textAdapter.mode, 7);
    EXPECT_EQ(platform::biosGetMode().mode, 7);
}

// A set value of 0 means that the adapter refuses the change and the screen stays at 25 rows.
// Other requests go to a count the adapter has: 26 gives 50 on a VGA but 25 on an EGA.
struct RowsCase {
    Adapter adapter;
    int16_t wanted, set;
};

// clang-format off
//  adapter             wanted  set
const RowsCase textRowsCases[] = {
    {Adapter::vga,      43,     50},
    {Adapter::vga,      50,     50},
    {Adapter::vga,      26,     50},
    {Adapter::vga,      25,     25},
    {Adapter::ega,      50,     43},
    {Adapter::ega,      43,     43},
    {Adapter::ega,      26,     25},
    {Adapter::cga,      43,     0},
    {Adapter::mcga,     50,     0},
    {Adapter::hercules, 43,     0},
    {Adapter::mono,     50,     0},
};
// clang-format on

class TextRows : public ScreenTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(TextRows, EachAdapterGivesItsOwnCounts) {
    const RowsCase& c = GetParam();
    start("", c.adapter);
    EXPECT_EQ(screen::setRows(c.wanted), c.set);
    EXPECT_EQ(platform::screenHeight(), c.set == 0 ? 25 : c.set);
    // screenInfo is passed in again after the row change, before its row count is compared with
    // the height of the screen.
    screen::mouseInit(screen::screenInfo);
    EXPECT_EQ(screen::screenInfo.rows, c.set == 0 ? 25 : c.set);
}

INSTANTIATE_TEST_SUITE_P(EveryAdapter, TextRows, ::testing::ValuesIn(textRowsCases));

TEST_F(Modes, TextRowsGoBackTo25) {
    start();
    // Goes to 50 first, because the screen starts with 25 rows and the way back would otherwise
    // prove nothing.
    ASSERT_EQ(screen::setRows(50), 50);
    EXPECT_EQ(screen::setRows(25), 25);
    EXPECT_EQ(platform::screenHeight(), 25);
}

TEST_F(Modes, GraphicsTextOnVgaHas30RowsOf16Lines) {
    start();
    enterGraphics(platform::VGAHI);
    EXPECT_EQ(screen::screenInfo.widthPx, 640);
    EXPECT_EQ(screen::screenInfo.heightPx, 480);
    EXPECT_EQ(screen::screenInfo.biosMode, 0x12);
    EXPECT_EQ(screen::screenInfo.videoMemoryKB, 256);
    // 480 lines divided by 16 per character make 30 rows, so the last row is 29.
    EXPECT_EQ(screen::screenInfo.rows, 30);
    EXPECT_EQ(screen::charHeight, 16);
    EXPECT_EQ(screen::cellWidth, 8);
    EXPECT_EQ(screen::lastRow, 29);
    // In graphics the cells live in a buffer apart from the text memory, and currentScreen can
    // still read them.
    EXPECT_NE(screen::cellBuffer, platform::textMemory());
    // The shadow cells start blank in the Normal colour.
    const ScreenDump shown = currentScreen();
    ASSERT_EQ(shown.rowCount(), 30);
    EXPECT_EQ(shown.row(29), std::string(80, ' '));
    EXPECT_EQ(shown.attr(29, 79), settings.colours.normal);
}

struct GraphicsRowsCase {
    Adapter adapter;
    int mode;
    int16_t from, wanted, set, points;
};

// clang-format off
//  adapter        mode              from  wanted  set  points
const GraphicsRowsCase graphicsRowsCases[] = {
    {Adapter::vga, platform::VGAHI,  60,   30,     30,  16},
    {Adapter::vga, platform::VGAHI,  30,   40,     60,  8},
    {Adapter::vga, platform::VGAHI,  30,   60,     60,  8},
    {Adapter::vga, platform::VGAHI,  30,   50,     60,  8},
    {Adapter::vga, platform::VGAHI,  30,   25,     25,  14},
    {Adapter::ega, platform::EGAHI,  25,   43,     43,  8},
    {Adapter::ega, platform::EGAHI,  43,   30,     25,  14},
};
// clang-format on

class GraphicsRows : public Modes, public ::testing::WithParamInterface<GraphicsRowsCase> {};

TEST_P(GraphicsRows, TheFontMatchesTheRows) {
    const GraphicsRowsCase& c = GetParam();
    start("", c.adapter);
    enterGraphics(c.mode);
    // Entering graphics already gives 30 rows on the VGA and 25 on the EGA, so the extra change is
    // needed just for the cases that start from 60 or 43.
    if (screen::screenInfo.rows != c.from) {
        ASSERT_EQ(screen::setRows(c.from), c.from);
        restartGraphicsText();
    }
    EXPECT_EQ(screen::setRows(c.wanted), c.set);
    // The new font is in place as soon as setRows returns. The row count and character height are
    // compared after the restart that follows.
    EXPECT_EQ(platform::biosFontInfo(1).points, c.points);
    restartGraphicsText();
    EXPECT_EQ(screen::screenInfo.rows, c.set);
    EXPECT_EQ(screen::charHeight, c.points);
    EXPECT_EQ(screen::lastRow, c.set - 1);
    // The rows may leave lines unused at the bottom but must not pass it: 43 rows of 8 take 344 of
    // 350 lines.
    EXPECT_LE(screen::screenInfo.rows * screen::charHeight, screen::screenInfo.heightPx);
    EXPECT_EQ(currentScreen().rowCount(), c.set);
}

INSTANTIATE_TEST_SUITE_P(EgaAndVga, GraphicsRows, ::testing::ValuesIn(graphicsRowsCases));

TEST_F(Modes, ManyRowsWantedAreSetOnEnteringGraphics) {
    start();
    // The setting and the text screen are both put at 50. Graphics has no 50-row layout in the
    // table above, so entering it gives 60 rows of 8 lines.
    settings.rowsWanted = 50;
    ASSERT_EQ(screen::setRows(50), 50);
    enterGraphics(platform::VGAHI);
    EXPECT_EQ(screen::screenInfo.rows, 60);
    EXPECT_EQ(screen::charHeight, 8);
}

TEST_F(Modes, LeavingGraphicsReturnsToTheRowsWanted) {
    start();
    settings.rowsWanted = 50;
    ASSERT_EQ(screen::setRows(50), 50);
    enterGraphics(platform::VGAHI);
    // 0 means text mode is back. The rows must be the 50 wanted, not the 60 that graphics used,
    // and both records of the last row must agree on 49.
    EXPECT_EQ(screen::setGraphicsMode(3), 0);
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_FALSE(platform::graphicsActive());
    EXPECT_EQ(platform::screenHeight(), 50);
    EXPECT_EQ(screen::screenInfo.rows, 50);
    EXPECT_EQ(screen::screenInfo.widthPx, 0);
    EXPECT_EQ(screen::lastRow, 49);
    EXPECT_EQ(screen::textAdapter.lastRowIndex, 49);
    EXPECT_EQ(screen::cellBuffer, platform::textMemory());
    // Neither the drawn cursor nor the marker may stay switched on, since both belong to the
    // graphics screen just left.
    EXPECT_EQ(screen::cursorFlags & (screen::FLAG_TEXT_CURSOR | screen::FLAG_MARKER), 0);
}

TEST_F(Modes, LeavingGraphicsWith25RowsWanted) {
    start();
    enterGraphics(platform::VGAHI);
    screen::setGraphicsMode(3);
    EXPECT_EQ(platform::screenHeight(), 25);
    EXPECT_EQ(screen::lastRow, 24);
    EXPECT_EQ(platform::biosGetMode().mode, 3);
}

TEST_F(Modes, GraphicsThatCannotStartLeaveTheTextScreen) {
    start("", Adapter::mono);
    screen::putText(3, 0, 0x07, "still here");
    // The failure is returned as 27 instead of 1. The text written beforehand must still be there,
    // so a failed attempt may not clear the screen.
    EXPECT_EQ(screen::setGraphicsMode(0), 27);
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Unable to initialize graphics."});
    EXPECT_EQ(text(3, 0, 10), "still here");
}

TEST_F(Modes, TheVideoStateBeforeStartIsGivenBackAtExit) {
    // startHeadless is used instead of start because the old mode and cell must be in place before
    // videoStartUp saves them.
    startHeadless("");
    platform::biosSetMode(7);
    // The low byte, 0x41, is the character 'A' and the high byte, 0x0F, its colour, which
    // restoreVideoState must return at the end.
    platform::textMemory()[0] = 0x0F41;  // the cell under the cursor: white on black
    screen::videoStartUp();
    EXPECT_EQ(platform::biosGetMode().mode, 3);
    EXPECT_EQ(settings.colours.normal, 0x17);

    // "New List" starts the screen again; what is given back at exit stays the same.
    screen::putText(0, 0, 0x17, "x");
    // By now the mode is 3 and the first cell has colour 0x17. If this second start saved the
    // state again, the checks below would find those values instead of mode 7 and 0x0F.
    screen::videoStartUp();
    EXPECT_EQ(screen::restoreVideoState(), 0x0F);
    EXPECT_EQ(platform::biosGetMode().mode, 7);
}

}  // namespace
