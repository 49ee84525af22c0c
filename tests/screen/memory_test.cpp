// Windows and graphics-text mode when memory runs out: the messages, and a screen left as it was
// (cells and pixels alike) however far the window got.
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "screen_fixture.h"

namespace {

// The screen module takes its blocks with new (std::nothrow) []; the test makes the n-th such
// request from now fail, and only that one.
int requestsUntilFailure = 0;

std::vector<std::string> messages;
void noteMessage(const char* text) {
    messages.emplace_back(text);
}

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (requestsUntilFailure > 0 && --requestsUntilFailure == 0) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using screen::lastRow;

class OutOfMemory : public ScreenTest {
  protected:
    void SetUp() override {
        messages.clear();
        requestsUntilFailure = 0;
        screen::setMessageBoxHook(noteMessage);
    }
    void TearDown() override { requestsUntilFailure = 0; }

    static int bells() {
        return static_cast<platform::HeadlessBackend&>(platform::backend()).bells();
    }
};

struct FailCase {
    const char* name;
    bool graphics;
    int failingRequest;  // 1 the scratch cells, 2 the covered cells, 3 the first pixel band
    const char* statusText;
    const char* boxText;
    int bells;
};

// clang-format off
//  name               graphics  request  status line        message box           bells
const FailCase failCases[] = {
    {"TextScratch",    false,    1,       "Out of Memory.",  nullptr,              1},
    {"TextCells",      false,    2,       nullptr,           "Out of Memory.",     1},
    {"GraphicsScratch", true,    1,       "Out of Memory.",  nullptr,              1},
    {"GraphicsCells",  true,     2,       nullptr,           "Out of memory.\xa0", 0},
    {"GraphicsPixels", true,     3,       nullptr,           "Out of memory.\xa0", 0},
};
// clang-format on

class WindowOutOfMemory : public OutOfMemory, public ::testing::WithParamInterface<FailCase> {};

TEST_P(WindowOutOfMemory, LeavesTheScreenAsItWas) {
    const FailCase& c = GetParam();
    start();
    if (c.graphics) {
        ASSERT_EQ(screen::setGraphicsMode(platform::VGAHI), 1);
    }
    fillScreen();
    const ScreenDump before = currentScreen();
    const std::vector<uint8_t> pixelsBefore = pixels();
    const int bellsBefore = bells();

    requestsUntilFailure = c.failingRequest;
    EXPECT_EQ(screen::openWindow(5, 10, 10, 30, 0x70, 0x7F), nullptr);
    requestsUntilFailure = 0;

    if (c.statusText) {
        EXPECT_EQ(text(lastRow, 0, 14), c.statusText);
        screen::clearStatus();
    }
    EXPECT_EQ(messages,
              c.boxText ? std::vector<std::string>{c.boxText} : std::vector<std::string>{});
    EXPECT_EQ(bells() - bellsBefore, c.bells);
    EXPECT_EQ(currentScreen().text(), before.text());
    EXPECT_EQ(currentScreen().attrs, before.attrs);
    EXPECT_TRUE(pixels() == pixelsBefore);
}

INSTANTIATE_TEST_SUITE_P(EachRequest, WindowOutOfMemory, ::testing::ValuesIn(failCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without its shadow cells graphics-text mode goes on in the text memory, which holds fewer
// rows than the 60 of the 8x8 font: nothing may be written past it.
TEST_F(OutOfMemory, GraphicsTextWithoutShadowCellsStaysInsideTheTextMemory) {
    start();
    settings.rowsWanted = 50;
    ASSERT_EQ(screen::setRows(50), 50);
    requestsUntilFailure = 1;
    EXPECT_EQ(screen::setGraphicsMode(platform::VGAHI), 1);
    requestsUntilFailure = 0;
    EXPECT_EQ(messages, std::vector<std::string>{"Out of memory."});
    ASSERT_EQ(screen::graphicsText, 1);
    ASSERT_EQ(lastRow, 59);

    screen::scrollArea(0, 0, 0, lastRow, 79, 0x17, 6);
    screen::scrollArea(3, 40, 0, lastRow, 79, 0x17, 7);
    screen::putText(lastRow, 0, 0x1E, "status");
    screen::Window window = screen::openWindow(40, 10, lastRow - 1, 79, 0x70, 0x70);
    ASSERT_NE(window, nullptr);
    screen::closeWindow(window);

    EXPECT_EQ(screen::setGraphicsMode(3), 0);
    EXPECT_EQ(screen::cellBuffer, platform::textMemory());
}

}  // namespace
