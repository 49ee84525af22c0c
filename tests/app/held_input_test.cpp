// A mouse button held down and the Alt key, as the whole program meets them: a held press never
// keeps the program busy, Alt lasts as long as the key that carried it, and a lone Alt is seen
// in its turn before the key typed after it.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_harness.h"

namespace {

constexpr int firstListRow = 3;
constexpr int descriptionCol = 35;

struct HeldCase {
    const char* name;
    const char* script;
    const char* typed;  // what the first task's description shows at the end
};

// Each script ends by typing into the list: the text arrives there only when no menu, dialog or
// question is left open and no Alt is left looking held. A program that spins never gets there,
// and the test runs into its time limit.
const HeldCase heldCases[] = {
    {"ButtonHeldThenAltOnTheList", "down:10,35 M-f up:10,35 Esc \"abc\"", "abc"},
    {"ButtonHeldOnATaskThenAlt", "down:3,40 M-f up:3,40 Esc \"abc\"", "abc"},
    {"ButtonHeldOnTheStatusLineThenAlt", "down:24,10 M-f Esc \"abc\"", "abc"},
    // The new task's one blank is replaced by the first character typed, wherever the click put
    // the cursor in its column.
    {"ButtonHeldOnATaskWaitsForItsRelease", "down:3,40 wait:1 up:3,40 \"abc\"", "abc"},
    {"AltLetterCommandFromAPullDown", "M-t M-m \"abc\"", "abc"},
    {"AltLetterZoomThenTyping", "M-v M-z Esc \"fix\"", "fix"},
    {"AltNAnswersTheQuestionOnly", "\"a\" M-f \"x\" M-n \"b\"", "ab"},
    {"AltEscClosesThePullDownOnly", "M-f M-Esc \"abc\"", "abc"},
    {"ALoneAltClosesTheBarBeforeTheKey", "Alt wait:1 Alt \"z\"", "z"},
    {"ALoneAltClosesAPullDownBeforeTheKey", "Alt Down wait:1 Alt \"z\"", "z"},
};

class HeldInput : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldInput, TheTypedTextReachesTheList) {
    const HeldCase& c = GetParam();
    RunResult run = runQuillon(c.script);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string typed = c.typed;
    EXPECT_EQ(run.screen.row(firstListRow).substr(descriptionCol, typed.size()), typed)
        << run.screen.text();
    // No box is left over the list.
    EXPECT_EQ(run.screen.row(firstListRow + 1).find_first_not_of(' '), std::string::npos)
        << run.screen.text();
}

INSTANTIATE_TEST_SUITE_P(Scripts, HeldInput, ::testing::ValuesIn(heldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A held button with nothing else to do: the program waits for the next change instead of
// running, and the script comes to its end.
TEST(HeldButton, AloneOnATaskTheProgramWaits) {
    RunResult run = runQuillon("down:3,40");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.row(0).substr(32, 9), " QUILLON ");
}

}  // namespace
