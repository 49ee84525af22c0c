// Number formatting for the time cells, the highlight colour of a colour, and string copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/output.h"

namespace {

struct NumberCase {
    float value;
    int width, decimals;
    const char* expected;
};

// clang-format off
//  value     width  decimals  expected
const NumberCase numberCases[] = {
    {12.36f,  4,     1,        "12.3"},    // cut, not rounded, after w significant digits
    {1234.0f, 4,     1,        "1234"},    // exactly w integer digits: shown whole
    {12345.f, 4,     1,        "-+-"},     // more integer digits than the width
    {99999.f, 4,     1,        "-+-"},
    {9999.6f, 4,     1,        "-+-"},     // rounding to w digits makes a fifth
    {0.5f,    4,     1,        ".5  "},    // no leading zero, padded to the width
    {0.0f,    4,     1,        "     "},   // zero is width + 1 blanks
    {-3.25f,  5,     1,        "3.2  "},   // the sign is not shown
    {2.5f,    5,     1,        "2.5  "},
    {123.4f,  4,     1,        "123."},    // the point still fits, its decimal does not
    {1234.5f, 6,     1,        "1234.5"},
    {8.0f,    5,     2,        "8.00 "},
    {0.05f,   4,     2,        ".05 "},    // below 0.1 the digits go on after leading zeros
    {0.04f,   4,     1,        ".0  "},
    {9.996f,  3,     2,        "10."},     // rounding to w digits carries into a new place
    {8.5f,    1,     0,        "8"},       // a tie goes to the even digit,
    {9.5f,    1,     0,        "-+-"},     // which may carry past the width
    {1e-3f,   4,     3,        ".001"},    // the smallest and largest times go by printf
    {3e7f,    9,     1,        "30000000."},
    {0,       0,     0,        nullptr},
};
// clang-format on

TEST(FormatNumber, FollowsTheLayoutOfTheTimeCells) {
    for (const NumberCase* c = numberCases; c->expected; ++c) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(screen::formatNumber(buffer, c->value, c->width, c->decimals), buffer);
        EXPECT_STREQ(buffer, c->expected)
            << c->value << " in width " << c->width << " with " << c->decimals << " decimals";
    }
}

TEST(ReverseAttr, SwapsColoursAndDropsTheIntensity) {
    EXPECT_EQ(screen::reverseAttr(0x70), 0x07);
    EXPECT_EQ(screen::reverseAttr(0x1E), 0x61);
    EXPECT_EQ(screen::reverseAttr(0x17), 0x71);
    EXPECT_EQ(screen::reverseAttr(0x3F), 0x73);
    EXPECT_EQ(screen::reverseAttr(0xCF), 0x7C);  // background and blink become the foreground
}

TEST(ReverseAttr, OnBlackTheHighlightStaysVisible) {
    EXPECT_EQ(screen::reverseAttr(0x07), 0x70);
    EXPECT_EQ(screen::reverseAttr(0x0F), 0x70);
    EXPECT_EQ(screen::reverseAttr(0x00), 0x70);
    EXPECT_EQ(screen::reverseAttr(0x01), 0x17);
    EXPECT_EQ(screen::reverseAttr(0x0E), 0x67);
    for (int attr = 0; attr < 16; ++attr) {
        const uint8_t r = screen::reverseAttr(uint8_t(attr));
        EXPECT_NE((r >> 4) & 7, 0) << "attr " << attr << " gives no bar";
        EXPECT_NE((r >> 4) & 7, r & 7) << "attr " << attr << " gives text in the bar's colour";
    }
}

TEST(DupString, CopiesIntoABlockOfTheGivenSize) {
    char* whole = screen::dupString("Report", 10);
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole, "Report");
    EXPECT_EQ(std::string(whole, 10), std::string("Report\0\0\0\0", 10));
    delete[] whole;

    char* cut = screen::dupString("Report", 4);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut, "Rep");
    delete[] cut;
}

}  // namespace
