// The code notation of printer control codes: typed texts and the bytes they give.
#include "print/codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodeCase {
    const char* typed;
    std::string bytes;
};

// clang-format off
//  typed                    bytes
const CodeCase codeCases[] = {
    {"27 'E'",               "\x1b\x45"},
    {"1bh 45h",              "\x1b\x45"},
    {"1BH 45H",              "\x1b\x45"},
    {"27 69",                "\x1b\x45"},
    {"\"ABC\"",              "ABC"},
    {"27 \"(s3B\"",          "\x1b(s3B"},
    {"300",                  "\x2c"},      // the low byte
    {"123H",                 "\x23"},      // the last two digits
    {"FH",                   "\x0f"},
    {"  27   'E'  ",         "\x1b\x45"},
    {"27,69",                "\x1b\x45"},  // a comma only separates
    {"\"(s3B",               "(s3B"},      // an unclosed quote takes the rest
    {"'A",                   "A"},
    {"'",                    ""},
    {"E",                    ""},          // a leading letter reads as 0, which ends the code
    {"1234",                 "\x7b\x04"},  // three digits make one number
    {"",                     ""},
};
// clang-format on

TEST(CodeNotation, TypedCodesGiveTheirBytes) {
    for (const CodeCase& c : codeCases) {
        char code[codeSize];
        EXPECT_TRUE(print::encodeCodes(c.typed, code)) << c.typed;
        EXPECT_EQ(std::string(code), c.bytes) << c.typed;
    }
}

TEST(CodeNotation, NineteenElementsFitAndTheTwentiethIsRefused) {
    std::string nineteen;
    for (int i = 1; i <= 19; ++i)
        nineteen += std::to_string(i) + " ";
    char code[codeSize];
    EXPECT_TRUE(print::encodeCodes(nineteen.c_str(), code));
    EXPECT_EQ(std::string(code).size(), 19u);
    EXPECT_EQ(code[18], 19);

    EXPECT_FALSE(print::encodeCodes((nineteen + "20 21").c_str(), code));
    EXPECT_EQ(std::string(code).size(), 19u);
    EXPECT_EQ(code[19], '\0');
}

// A quoted text is one element, but the code still holds only 19 bytes.
TEST(CodeNotation, AQuotedTextLongerThanTheCodeIsCut) {
    char code[codeSize];
    EXPECT_FALSE(print::encodeCodes("\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"", code));
    EXPECT_EQ(std::string(code), "ABCDEFGHIJKLMNOPQRS");
}

}  // namespace
