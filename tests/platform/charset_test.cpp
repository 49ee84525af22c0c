// Code page 437 to and from UTF-8: every byte's glyph comes back to the byte, and what the code
// page cannot hold is counted as missing.
#include "platform/charset.h"

#include <gtest/gtest.h>

namespace {

TEST(Charset, EveryByteButZeroComesBackThroughUtf8) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, char(b));
        int missing = 0;
        EXPECT_EQ(platform::utf8ToCp437(platform::cp437ToUtf8(one), &missing), one) << b;
        EXPECT_EQ(missing, 0) << b;
    }
}

TEST(Charset, TranslatesTextsAndCountsWhatHasNoEquivalent) {
    EXPECT_EQ(platform::cp437ToUtf8("Caf\x82 \x9C" "5"), "Caf\xC3\xA9 \xC2\xA3" "5");
    int missing = 0;
    // e-acute, a CJK character, a bad byte, a tab and an emoji.
    EXPECT_EQ(platform::utf8ToCp437("\xC3\xA9\xE4\xB8\xAD\xFF\t\xF0\x9F\x98\x80", &missing),
              "\x82????");
    EXPECT_EQ(missing, 4);
    EXPECT_EQ(platform::cp437FromUnicode(U'\u2500'), 0xC4);
    EXPECT_EQ(platform::cp437FromUnicode(U'A'), 'A');
    EXPECT_EQ(platform::cp437FromUnicode(U'\u4E2D'), -1);
}

}  // namespace
