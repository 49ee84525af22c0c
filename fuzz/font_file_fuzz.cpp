// Fuzz target for the TrueType reader: any bytes are refused or read as a font whose lookups and
// smaller copy stay inside the file, and a smaller copy of a font is a font again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "print/fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    print::FontFile font;
    std::string why;
    if (!font.read(std::string(reinterpret_cast<const char*>(data), size), why)) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    std::vector<bool> used(size_t(font.glyphCount()));
    for (char32_t c : {U' ', U'A', U'z', U'\u2500', U'\u2592', U'\U0001F600'}) {
        const uint16_t glyph = font.glyphOf(c);
        if (glyph >= used.size()) __builtin_trap();
        used[glyph] = true;
        font.advance(glyph);
        font.outline(glyph);
    }
    print::FontFile smaller;
    if (!smaller.read(font.withOnlyGlyphs(used), why)) __builtin_trap();
    return 0;
}
