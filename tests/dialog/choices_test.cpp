// Screen tests of the pop-up choice list: its layout in one and two columns, the keys that move
// and scroll the selection, and the mouse.
#include "dialog/choices.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"

namespace {

// A list of `count` texts "Item 00", "Item 01", ... ending with an empty text.
struct TextList {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;

    explicit TextList(int count) {
        for (int i = 0; i < count; ++i)
            texts.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
        pointers.push_back("");
    }
    const char* const* list() const { return pointers.data(); }
};

struct Outcome {
    bool finished;
    int16_t result;
    ScreenDump screen;
};

constexpr uint8_t dialogAttr = 0x70, selectedAttr = 0x3F;

// With the list starting on row 4 of a 25-row screen a column holds 16 slots: up to 14 texts
// fit in one column (N = count + 1 slots and a spare one), more take two.
class ChoiceList : public ::testing::Test {
  protected:
    // Dots under the list show that closing gives back what was there.
    static void fillBackground() {
        const std::string dots(80, '.');
        for (int row = 1; row < screen::lastRow; ++row)
            screen::putText(row, 0, 0x17, dots.c_str());
    }

    static Outcome run(const TextList& texts, int width, const std::string& script) {
        startHeadless(script);
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        fillBackground();
        Outcome o{false, 0, {}};
        o.finished =
            runUntilIdle([&] { o.result = dialog::chooseFromList(texts.list(), width, " Pick "); });
        o.screen = currentScreen();
        return o;
    }

    // A run that the test leaves with the list still open.
    static Outcome runOpen(const TextList& texts, int width, const std::string& script) {
        [[maybe_unused]] LeftOpen leftOpen;
        return run(texts, width, script);
    }

    // A list of `count` texts, eight wide, run on the script: what it gives.
    struct ScriptCase {
        int count;
        const char* script;
        int16_t result;
    };
    static void expectResults(std::span<const ScriptCase> cases) {
        for (const ScriptCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.count) + " texts: " + c.script);
            TextList texts(c.count);
            Outcome o = run(texts, 8, c.script);
            ASSERT_TRUE(o.finished);
            EXPECT_EQ(o.result, c.result);
        }
    }
};

TEST_F(ChoiceList, AShortListShowsOneColumnWithTheFirstTextSelected) {
    TextList texts(3);
    Outcome o = runOpen(texts, 10, "");
    ASSERT_FALSE(o.finished);
    const ScreenDump& s = o.screen;
    // The slots at column 35, rows 5 to 9; d the Dialog colour, s the selected slot.
    EXPECT_EQ(s.picture(4, 33, 7, 13), picture(R"(
┌── Pick ───┐
│ Item 00   │
│ Item 01   │
│ Item 02   │
│           │
│           │
└───────────┘)"));
    EXPECT_EQ(s.attrPicture(4, 33, 7, 13, {{'d', dialogAttr}, {'s', selectedAttr}}), picture(R"(
ddddddddddddd
ddssssssssssd
ddddddddddddd
ddddddddddddd
ddddddddddddd
ddddddddddddd
ddddddddddddd)"));
}

TEST_F(ChoiceList, ALongListShowsTwoColumnsFilledColumnByColumn) {
    TextList texts(40);
    Outcome o = runOpen(texts, 8, "");
    const ScreenDump& s = o.screen;
    EXPECT_EQ(s.picture(4, 30, 18, 19), picture(R"(
┌───── Pick ──────┐
│ Item 00 Item 16 │
│ Item 01 Item 17 │
│ Item 02 Item 18 │
│ Item 03 Item 19 │
│ Item 04 Item 20 │
│ Item 05 Item 21 │
│ Item 06 Item 22 │
│ Item 07 Item 23 │
│ Item 08 Item 24 │
│ Item 09 Item 25 │
│ Item 10 Item 26 │
│ Item 11 Item 27 │
│ Item 12 Item 28 │
│ Item 13 Item 29 │
│ Item 14 Item 30 │
│ Item 15 Item 31 │
└─────────────────┘)"));
}

TEST_F(ChoiceList, KeysMoveAndScrollTheSelection) {
    // clang-format off
    //  texts  script                                      result
    const ScriptCase cases[] = {
        {3,    "Enter",                                     0},
        {3,    "Down Down Enter",                           2},
        {3,    "Down Down Down Enter",                      0},   // round to the top
        {3,    "Up Space",                                  0},
        {3,    "Tab Right Enter",                           0},   // one column: Tab does nothing
        {3,    "End Enter",                                 2},
        {3,    "Esc",                                       dialog::CHOICE_CANCELLED},
        {40,   "Tab Enter",                                 16},
        {40,   "Tab Tab Enter",                             32},  // pages forward by a column
        {40,   "Tab Tab Tab Enter",                         32},  // nothing follows the page
        {40,   "Tab Tab BSpace BSpace Enter",               0},
        {40,   "Tab Tab Left Enter",                        16},
        {40,   "C-End Enter",                               39},
        {40,   "C-End C-Home Enter",                        0},
        {40,   "PgDn Enter",                                8},
        {40,   "PgDn PgUp Enter",                           0},
        {40,   "Down Down Down Down Down Down Down Down "
               "Down Down Down Down Down Down Down Down Enter", 16},
        {40,   "Tab Up Enter",                              15},
        {40,   "End Enter",                                 31},
        {40,   "End Down Enter",                            32},  // scrolls by one text
        {40,   "C-End Down Enter",                          8},   // from the last text to the top
        {40,   "End Down Home Enter",                       1},
        {40,   "End Down Home Up Enter",                    0},   // scrolls back by one text
        {40,   "Tab Tab Home Enter",                        16},
    };
    // clang-format on
    expectResults(cases);
}

TEST_F(ChoiceList, TabPagingShowsTheFollowingTexts) {
    TextList texts(40);
    Outcome o = runOpen(texts, 8, "Tab Tab");
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(o.screen.picture(5, 32, 16, 16), picture(R"(
Item 16 Item 32
Item 17 Item 33
Item 18 Item 34
Item 19 Item 35
Item 20 Item 36
Item 21 Item 37
Item 22 Item 38
Item 23 Item 39
Item 24
Item 25
Item 26
Item 27
Item 28
Item 29
Item 30
Item 31)"));
    EXPECT_EQ(o.screen.attr(5, 40), selectedAttr);
}

TEST_F(ChoiceList, CtrlEndShowsTheLastPageWithTheLastTextSelected) {
    TextList texts(40);
    Outcome o = runOpen(texts, 8, "C-End");
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(o.screen.picture(5, 32, 16, 16), picture(R"(
Item 08 Item 24
Item 09 Item 25
Item 10 Item 26
Item 11 Item 27
Item 12 Item 28
Item 13 Item 29
Item 14 Item 30
Item 15 Item 31
Item 16 Item 32
Item 17 Item 33
Item 18 Item 34
Item 19 Item 35
Item 20 Item 36
Item 21 Item 37
Item 22 Item 38
Item 23 Item 39)"));
    EXPECT_EQ(o.screen.attr(20, 40), selectedAttr);
    EXPECT_EQ(o.screen.attr(5, 32), dialogAttr);
}

TEST_F(ChoiceList, TheMouseChoosesATextAnEmptySlotOrNothing) {
    // clang-format off
    //  texts  script                      result
    const ScriptCase cases[] = {
        {3,    "click:6,37",               1},
        {3,    "click:8,37",               dialog::CHOICE_PAST_END},   // an empty slot after the last text
        {3,    "click:2,0",                dialog::CHOICE_CANCELLED},  // outside
        {3,    "click:10,37",              dialog::CHOICE_CANCELLED},  // the frame under the last slot
        {40,   "click:7,34",               2},
        {40,   "click:7,40",               18},   // the first cell of the second column
        {40,   "Tab Tab click:7,33",       18},   // a scrolled page
        {40,   "Tab Tab click:7,44",       34},
        {40,   "Tab Tab click:15,41",      dialog::CHOICE_PAST_END},
        {40,   "down:5,33 move:9,42 up:9,42", 20},  // dragging moves the choice
        {40,   "down:5,33 move:2,2 up:2,2", dialog::CHOICE_CANCELLED},
    };
    // clang-format on
    expectResults(cases);
}

TEST_F(ChoiceList, AnEmptyListIsNotShown) {
    TextList texts(0);
    Outcome o = run(texts, 8, "");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.screen.row(4).substr(30, 20), std::string(20, '.'));
}

TEST_F(ChoiceList, ClosingRestoresTheScreen) {
    TextList texts(3);
    Outcome o = run(texts, 10, "Esc");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.screen.row(5).substr(30, 20), std::string(20, '.'));
    EXPECT_EQ(o.screen.attr(5, 35), 0x17);
    EXPECT_EQ(o.screen.attr(11, 40), 0x17);  // where the shadow was
}

}  // namespace
