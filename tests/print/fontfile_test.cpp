// The TrueType reader on Debian's DejaVu Sans Mono, on the same file cut short or damaged, and
// the font it makes with only some glyphs' outlines.
#include "print/fontfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/screen_harness.h"

namespace {

const std::string regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

print::FontFile fontAt(const std::string& path) {
    print::FontFile font;
    std::string error;
    EXPECT_TRUE(print::loadFontFile(path, font, error)) << error;
    return font;
}

TEST(FontFile, ReadsTheMetricsAndGlyphsOfBothFaces) {
    struct Case {
        const std::string* path;
        const char* name;
        int weight;
    };
    const Case cases[] = {{&regularPath, "DejaVuSansMono", 400},
                          {&boldPath, "DejaVuSansMono-Bold", 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const print::FontFile font = fontAt(*c.path);
        EXPECT_EQ(font.postscriptName(), c.name);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.unitsPerEm(), 2048);
        EXPECT_TRUE(font.fixedPitch());
        EXPECT_GT(font.ascent(), 0);
        EXPECT_LT(font.descent(), 0);
        EXPECT_LT(font.xMin(), font.xMax());
        // Letters, a box-drawing line, an arrow and a shade each have their own glyph, all as
        // wide as the cell; a character the font lacks is the missing glyph.
        std::vector<uint16_t> glyphs;
        for (char32_t ch : {U'A', U'B', U' ', U'\u2500', U'\u2192', U'\u2592', U'\u00EB'}) {
            const uint16_t glyph = font.glyphOf(ch);
            EXPECT_NE(glyph, 0) << uint32_t(ch);
            EXPECT_EQ(font.advance(glyph), 1233) << uint32_t(ch);
            for (uint16_t earlier : glyphs)
                EXPECT_NE(glyph, earlier);
            glyphs.push_back(glyph);
        }
        EXPECT_EQ(font.glyphOf(U'\U0010FFFF'), 0);
        EXPECT_EQ(font.glyphOf(U'\uFFFF'), 0);
    }
}

// A font cut anywhere is refused with a reason, never read beyond its end.
TEST(FontFile, ACutFontIsRefusedWithTheReason) {
    const std::string whole = readFile(regularPath);
    const size_t cuts[] = {0, 4, 11, 12, 100, 300, whole.size() / 2, whole.size() - 4};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        print::FontFile font;
        std::string why;
        EXPECT_FALSE(font.read(whole.substr(0, cut), why));
        EXPECT_FALSE(why.empty());
    }
    // Through the file: the message names it.
    ScratchDirectory dir;
    const std::string cut = (dir.path() / "cut.ttf").string();
    writeFile(cut, whole.substr(0, 5000));
    print::FontFile font;
    std::string error;
    EXPECT_FALSE(print::loadFontFile(cut, font, error));
    EXPECT_EQ(error.rfind("the font " + cut + " cannot be read (", 0), 0u) << error;
    EXPECT_FALSE(print::loadFontFile((dir.path() / "none.ttf").string(), font, error));
    EXPECT_NE(error.find("none.ttf cannot be read (it cannot be opened)"), std::string::npos)
        << error;
}

// Damage in any byte of the tables a document reads gives a refusal or a font whose lookups
// stay inside the file: the sanitizers watch every read.
TEST(FontFile, DamagedTablesAreReadSafely) {
    std::string damaged = readFile(regularPath);
    int refused = 0;
    // Every byte of the table directory, and bytes all through the tables.
    std::vector<size_t> places;
    for (size_t at = 0; at < 12 + 18 * 16; ++at)
        places.push_back(at);
    for (size_t at = 12 + 18 * 16; at < damaged.size(); at += 1009)
        places.push_back(at);
    for (size_t at : places) {
        const char kept = damaged[at];
        damaged[at] = char(~uint8_t(kept));
        print::FontFile font;
        std::string why;
        if (font.read(damaged, why)) {
            for (char32_t ch = 0; ch < 0x2600; ch += 101)
                font.advance(font.glyphOf(ch));
            std::vector<bool> used(size_t(font.glyphCount()));
            for (size_t g = 0; g < used.size(); g += 5)
                used[g] = true;
            font.withOnlyGlyphs(used);
        } else {
            ++refused;
        }
        damaged[at] = kept;
    }
    EXPECT_GT(refused, 0);
}

// The font made for a document keeps the outlines of the glyphs it uses and of the glyphs they
// are made of, and is a font of its own with the same glyph numbers.
TEST(FontFile, TheSmallerFontKeepsTheUsedOutlinesOnly) {
    const print::FontFile font = fontAt(regularPath);
    const uint16_t a = font.glyphOf(U'A'), z = font.glyphOf(U'Z');
    const uint16_t composite = font.glyphOf(U'\u00EB');  // e with diaeresis, made of parts
    std::vector<bool> used(size_t(font.glyphCount()), false);
    used[a] = used[composite] = true;
    print::FontFile smaller;
    std::string why;
    ASSERT_TRUE(smaller.read(font.withOnlyGlyphs(used), why)) << why;
    EXPECT_LT(smaller.bytes().size(), font.bytes().size() / 4);
    EXPECT_EQ(smaller.glyphCount(), font.glyphCount());
    EXPECT_EQ(smaller.glyphOf(U'A'), a);
    EXPECT_EQ(smaller.advance(a), 1233);
    EXPECT_EQ(smaller.outline(a), font.outline(a));
    EXPECT_EQ(smaller.outline(composite), font.outline(composite));
    EXPECT_EQ(smaller.outline(0), font.outline(0));
    EXPECT_TRUE(smaller.outline(z).empty());
    EXPECT_FALSE(font.outline(z).empty());
    // The composite's parts (from its first component record on) are kept too.
    const std::string_view parts = font.outline(composite);
    ASSERT_GT(parts.size(), 14u);
    ASSERT_LT(int16_t(uint16_t(uint8_t(parts[0]) << 8 | uint8_t(parts[1]))), 0);
    const uint16_t first = uint16_t(uint8_t(parts[12]) << 8 | uint8_t(parts[13]));
    EXPECT_FALSE(smaller.outline(first).empty());
    EXPECT_EQ(smaller.outline(first), font.outline(first));
}

}  // namespace
