// The key table's lookups as the terminal back end uses them: typed characters to the keys
// that type them, and modifiers by precedence.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

using namespace platform;

TEST(Keys, TypedCharactersComeFromTheKeysThatTypeThem) {
    // clang-format off
    const struct { uint8_t c; uint16_t code; uint8_t shift; } cases[] = {
        {'a',  0x1E61, 0},          {'A',  0x1E41, SHIFT_LEFT}, {'1',  0x0231, 0},
        {'!',  0x0221, SHIFT_LEFT}, {'@',  0x0340, SHIFT_LEFT}, {'~',  0x297E, SHIFT_LEFT},
        {' ',  0x3920, 0},          {'\r', 0x1C0D, 0},          {'\t', 0x0F09, 0},
        {0x08, 0x0E08, 0},          {0x1B, 0x011B, 0},          {0x01, 0x1E01, SHIFT_CTRL},
        {0x0F, 0x180F, SHIFT_CTRL}, {0x1A, 0x2C1A, SHIFT_CTRL}, {0x1C, 0x2B1C, SHIFT_CTRL},
        {0x1E, 0x071E, SHIFT_CTRL}, {0x1F, 0x0C1F, SHIFT_CTRL}, {0x7F, 0x0E7F, SHIFT_CTRL},
        {0x00, 0x0300, SHIFT_CTRL}, {0x82, 0x0082, 0},          {0xE0, 0x00E0, 0},
    };
    // clang-format on
    for (auto k : cases) {
        SCOPED_TRACE(static_cast<int>(k.c));
        uint8_t shift = 0xFF;
        EXPECT_EQ(keyCodeForChar(k.c, shift), k.code);
        EXPECT_EQ(shift, k.shift);
    }
}

TEST(Keys, AltWinsOverCtrlAndCtrlOverShiftAndEitherShiftKeyCounts) {
    EXPECT_EQ(keyCodeFor("F2", SHIFT_RIGHT), 0x5500);
    EXPECT_EQ(keyCodeFor("F2", SHIFT_LEFT | SHIFT_CTRL), 0x5F00);
    EXPECT_EQ(keyCodeFor("F2", SHIFT_ALT | SHIFT_CTRL | SHIFT_LEFT), 0x6900);
    EXPECT_EQ(keyCodeFor("Q", 0), 0x1051);
    EXPECT_EQ(keyCodeFor("Q", SHIFT_ALT), 0x1000);
    EXPECT_EQ(keyCodeFor("Entr", 0), 0);
    EXPECT_EQ(keyCodeFor("", 0), 0);
    EXPECT_EQ(keyCodeFor("1", SHIFT_CTRL), 0);  // the BIOS gives no key for Ctrl+1
    ASSERT_NE(findKey("KP+"), nullptr);
    EXPECT_EQ(findKey("KP+")->ctrl, 0x9000);
}
