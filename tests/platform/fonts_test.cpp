// The graphics fonts: every glyph that should show something does, and the box drawing
// characters reach the edges of their cells so that lines join.
#include "platform/fonts/fonts.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Font {
    const char* name;
    const uint8_t* glyphs;
    int points;
    const uint8_t* glyph(int c) const { return glyphs + c * points; }
    bool blank(int c) const {
        for (int r = 0; r < points; ++r)
            if (glyph(c)[r]) return false;
        return true;
    }
};

const Font fonts[] = {{"8x16", font8x16, 16}, {"8x14", font8x14, 14}, {"8x8", font8x8, 8}};

}  // namespace

TEST(Fonts, EveryPrintableGlyphShowsAndTheBlanksAreBlank) {
    for (const Font& f : fonts) {
        SCOPED_TRACE(f.name);
        for (int c = 0; c < 256; ++c) {
            bool shouldBeBlank = c == 0 || c == ' ' || c == 0xFF;
            EXPECT_EQ(f.blank(c), shouldBeBlank) << std::hex << c;
        }
        // No two letters of the alphabet look the same.
        for (int a = 'A'; a <= 'z'; ++a)
            for (int b = a + 1; b <= 'z'; ++b)
                EXPECT_NE(std::string(reinterpret_cast<const char*>(f.glyph(a)), f.points),
                          std::string(reinterpret_cast<const char*>(f.glyph(b)), f.points))
                    << char(a) << char(b);
    }
}

TEST(Fonts, BoxDrawingLinesReachTheCellEdgesTheyPointTo) {
    // clang-format off
    // char  up down left right
    const struct { int c; bool up, down, left, right; } boxes[] = {
        {0xB3, 1, 1, 0, 0}, {0xBA, 1, 1, 0, 0}, {0xC4, 0, 0, 1, 1}, {0xCD, 0, 0, 1, 1},
        {0xDA, 0, 1, 0, 1}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xD9, 1, 0, 1, 0},
        {0xC9, 0, 1, 0, 1}, {0xBB, 0, 1, 1, 0}, {0xC8, 1, 0, 0, 1}, {0xBC, 1, 0, 1, 0},
        {0xC3, 1, 1, 0, 1}, {0xB4, 1, 1, 1, 0}, {0xC5, 1, 1, 1, 1}, {0xCE, 1, 1, 1, 1},
        {0xD1, 0, 1, 1, 1}, {0xCF, 1, 0, 1, 1}, {0xC7, 1, 1, 0, 1}, {0xB6, 1, 1, 1, 0},
    };
    // clang-format on
    for (const Font& f : fonts) {
        for (auto b : boxes) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(b.c));
            const uint8_t* g = f.glyph(b.c);
            uint8_t leftColumn = 0, rightColumn = 0;
            for (int r = 0; r < f.points; ++r) {
                leftColumn |= g[r] & 0x80;
                rightColumn |= g[r] & 0x01;
            }
            EXPECT_EQ(g[0] != 0, b.up);
            EXPECT_EQ(g[f.points - 1] != 0, b.down);
            EXPECT_EQ(leftColumn != 0, b.left);
            EXPECT_EQ(rightColumn != 0, b.right);
        }
        // Vertical lines of the single and double kind sit in the same columns in every
        // character, so the frames of dialogs join up from row to row.
        EXPECT_EQ(f.glyph(0xB3)[0], f.glyph(0xC5)[0]);
        EXPECT_EQ(f.glyph(0xB3)[0], f.glyph(0xDA)[f.points - 1]);
        EXPECT_EQ(f.glyph(0xBA)[0], f.glyph(0xC9)[f.points - 1]);
    }
}
