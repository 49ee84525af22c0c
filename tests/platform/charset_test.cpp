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

// Plain ASCII goes through eight bytes at a time: a byte that is not plain, at any place of a
// text, must still come out as its own character does.
TEST(Charset, ATextComesOutAsItsCharactersDoOneByOne) {
    const char odd[] = {'\x7F', '\x1F', '\x01', '\x80', '\xFF', '\x82', '\xC4', ' ', '~'};
    for (char c : odd) {
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = c;
                std::string oneByOne;
                for (char t : text)
                    oneByOne += platform::cp437ToUtf8(std::string(1, t));
                ASSERT_EQ(platform::cp437ToUtf8(text), oneByOne)
                    << "byte " << int(uint8_t(c)) << " at " << at << " of " << length;
            }
        }
    }
}

}  // namespace
