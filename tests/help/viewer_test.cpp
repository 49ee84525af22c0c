// Screen tests of the help viewer and the help index, on small help files made for each test.
#include "help/viewer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/settings.h"
#include "help/helpsource.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/dialog_left_open.h"
#include "support/screen_harness.h"
#include "vocabulary/contexts.h"

namespace {

// Topic 2 is long enough to scroll: 14 numbered lines in a text area of 10 rows.
const char* const fixtureSource =
    "@topic 1 First topic\nThe first text.\n"
    "@topic 2 Second topic\n- line 01\n- line 02\n- line 03\n- line 04\n- line 05\n- line 06\n"
    "- line 07\n- line 08\n- line 09\n- line 10\n- line 11\n- line 12\n- line 13\n- line 14\n"
    "@topic 3 Third topic\nThe third text.\n"
    "@topic 4 Fourth topic\nThe fourth text.\n";

// The compiled fixture files. The streams openFixture hands out read these strings in place, so
// they must not change while the viewer has a file open. SetUp fills them afresh before each test.
std::string topicFile, indexFile;
bool withTopicFile = true, withIndexFile = true;

std::FILE* openFixture(const char* name) {
    std::string& bytes = std::string(name) == "qln.hlp" ? topicFile : indexFile;
    // Chosen by address, so the switch belongs to the string picked above. A switch turned off
    // gives a null stream, which is how a test makes a file missing.
    bool present = &bytes == &topicFile ? withTopicFile : withIndexFile;
    return present ? fmemopen(bytes.data(), bytes.size(), "rb") : nullptr;
}

struct Outcome {
    // False when the script ran out with the viewer still waiting for a key; the screen then shows
    // the window as it stood.
    bool finished;
    ScreenDump screen;
};

class HelpViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<help::SourceTopic> topics;
        std::string error;
        ASSERT_TRUE(help::parseHelpSource(fixtureSource, topics, error)) << error;
        ASSERT_TRUE(help::compileHelp(topics, topicFile, indexFile, error)) << error;
        withTopicFile = withIndexFile = true;
    }

    // The viewer on `topic` with the context stack holding `stack`; left open when the script
    // runs out, so the screen can be read.
    static Outcome run(int topic, const std::string& script, std::vector<int> stack = {}) {
        [[maybe_unused]] LeftOpen leftOpen;
        startHeadless(script);
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
        help::setFileOpener(openFixture);
        while (help::helpDepth() > 0) help::popHelp(help::currentHelp());
        // The last one pushed becomes the current context. The stack is emptied first because it
        // outlives a run: {3, 1, 4} must leave 4 on top of 1 and 3, with nothing below them.
        for (int c : stack) help::pushHelp(c);
        Outcome o{false, {}};
        o.finished = runUntilIdle([&] { help::showHelp(topic); });
        o.screen = currentScreen();
        return o;
    }

    // The title on the window's top border (row 7), without the rule around it.
    static std::string title(const ScreenDump& s) {
        // The title stands between blanks in the border rule, so the first blank from column 6
        // comes before it and the last one up to column 73 after it. Blanks inside the title lie
        // between these two and are kept.
        const std::string& row = s.row(7);
        size_t from = row.find(' ', 6), to = row.rfind(' ', 73);
        return from == std::string::npos ? "" : row.substr(from + 1, to - from - 1);
    }

    static std::string textLine(const ScreenDump& s, int line) {
        std::string text = s.row(8 + line).substr(7, 68);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(HelpViewer, ShowsTheTopicInItsWindowWithTitleTextAndButtons) {
    Outcome o = run(1, "");
    ASSERT_FALSE(o.finished);
    const ScreenDump& s = o.screen;
    // The window runs from row 7, column 5 to row R - 4, column W - 5.
    EXPECT_EQ(s.picture(7, 5, 14, 71), picture(R"(
┌─────────────────────────── First topic ─────────────────────────────┐
│ The first text.                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
│                                                                     │
├─────────────────────────────────────────────────────────────────────┤
│    Prev      Next                Index               Cancel         │
└─────────────────────────────────────────────────────────────────────┘)"));
    // Next is highlighted first, not Prev; the other buttons show their hot letters (i inverse).
    const uint8_t help = settings.colours.help;
    EXPECT_EQ(s.attrPicture(19, 5, 1, 71, {{'w', help}, {'i', screen::reverseAttr(help)}}),
              picture("wwwwwiwwwwwwwwiiiiiiwwwwwwwwwwwwwwwiwwwwwwwwwwwwwwwwwwwiwwwwwwwwwwwwwww"));
}

// Each case runs in a process of its own: a run left open keeps the menu state it had.
struct MoveCase {
    int topic;
    std::vector<int> stack;
    const char* script;
    const char* title;
    const char* firstLine;
};

class HelpViewerMoves : public HelpViewer, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HelpViewerMoves, ShowTheRightTopicAndLine) {
    const MoveCase& c = GetParam();
    Outcome o = run(c.topic, c.script, c.stack);
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(title(o.screen), c.title);
    EXPECT_EQ(textLine(o.screen, 0), c.firstLine);
}

// clang-format off
//  topic stack      script                            title           first line
const MoveCase moveCases[] = {
    {2,   {},        "",                               "Second topic", "- line 01"},
    {2,   {},        "Down",                           "Second topic", "- line 02"},
    {2,   {},        "Down Down Down Down Up",         "Second topic", "- line 04"},
    {2,   {},        "PgDn",                           "Second topic", "- line 11"},
    {2,   {},        "PgDn PgUp",                      "Second topic", "- line 01"},
    {2,   {},        "PgDn Up",                        "Second topic", "- line 10"},
    {2,   {},        "PgDn Down",                      "Third topic",  "The third text."},
    {2,   {},        "PgDn PgDn",                      "Third topic",  "The third text."},  // Next
    {2,   {},        "Down Down Down Down Down",       "Third topic",  "The third text."},
    {4,   {3, 1, 4}, "Up",                             "First topic",  "The first text."},  // Prev
    {4,   {3, 1, 4}, "Up Up",                          "Third topic",  "The third text."},
    {4,   {3, 1, 4}, "Up Up n",                        "First topic",  "The first text."},
    {4,   {3, 1, 4}, "Up Up n n",                      "Fourth topic", "The fourth text."},
    {3,   {},        "n",                              "Fourth topic", "The fourth text."},
};
// clang-format on

// Names such as Topic2_PgDn_PgUp, so that a failing case names its keys.
std::string moveCaseName(const ::testing::TestParamInfo<MoveCase>& info) {
    // GoogleTest takes only letters, digits and underscores in these names, and no two may be
    // equal. Topic 4 with the stack {3, 1, 4} and "Up Up n" becomes Topic4_3_Up_Up_n.
    std::string name = "Topic" + std::to_string(info.param.topic) + "_" +
                       std::to_string(info.param.stack.size()) + "_" + info.param.script;
    for (char& ch : name) {
        if (!std::isalnum(uint8_t(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpViewerMoves, ::testing::ValuesIn(moveCases), moveCaseName);

TEST_F(HelpViewer, UpAtTheStartOfTheStackOffersTheIndex) {
    Outcome o = run(1, "Up", {1});
    ASSERT_FALSE(o.finished);
    EXPECT_NE(o.screen.text().find(" Help Topics "), std::string::npos);
}

TEST_F(HelpViewer, ATopicMissingFromTheFileOffersTheIndex) {
    // The fixture ends at topic 4. The index opens on its first title, so one Down reaches topic
    // 2; Esc in the index ends showHelp without a topic.
    Outcome o = run(9, "Down Enter");
    ASSERT_FALSE(o.finished);
    EXPECT_EQ(title(o.screen), "Second topic");
    Outcome cancelled = run(9, "Esc");
    EXPECT_TRUE(cancelled.finished);
}

TEST_F(HelpViewer, ButtonsChooseByLetterAndCancelCloses) {
    Outcome index = run(1, "i Down Down Enter");
    EXPECT_EQ(title(index.screen), "Third topic");
    for (const char* script : {"c", "Esc"}) {
        Outcome closed = run(1, script);
        EXPECT_TRUE(closed.finished) << script;
        EXPECT_EQ(closed.screen.row(7).find("First topic"), std::string::npos) << script;
    }
}

TEST_F(HelpViewer, AMissingHelpFileSaysSo) {
    withTopicFile = false;
    Outcome o = run(1, "");
    ASSERT_FALSE(o.finished);
    EXPECT_NE(o.screen.text().find("Couldn't find the help file."), std::string::npos);
    // Put back so that the topic opens and the missing index is the one cause of the second
    // message.
    withTopicFile = true;
    withIndexFile = false;
    Outcome index = run(1, "i");
    EXPECT_NE(index.screen.text().find("Couldn't find the help file."), std::string::npos);
}

TEST(HelpStack, APushPastTwentyForgetsTheOldestAndAPopRemovesTheNearestMatch) {
    // Twenty-one pushes fill the stack whatever it held before, which leaves 2 to 21. helpAt
    // counts from 1 at the oldest.
    for (int c = 1; c <= 21; ++c) help::pushHelp(c);
    EXPECT_EQ(help::helpDepth(), 20);
    EXPECT_EQ(help::helpAt(1), 2);
    EXPECT_EQ(help::currentHelp(), 21);
    // popHelp returns the context on top afterwards. Taking out 20 leaves 21 there; popping 99,
    // which matches nothing, takes 21 and uncovers 19.
    EXPECT_EQ(help::popHelp(20), 21);  // from inside the stack
    EXPECT_EQ(help::helpDepth(), 19);
    EXPECT_EQ(help::popHelp(99), 19);  // never pushed: the top goes all the same
    EXPECT_EQ(help::helpDepth(), 18);
}

}  // namespace
