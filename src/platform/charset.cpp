// Code page 437 to and from Unicode, over the glyph table the text back ends draw with.
#include "platform/charset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/cp437.h"

namespace platform {

namespace {

// Decodes one UTF-8 character at `at`; -1 (and one byte consumed) for a byte that is not UTF-8.
int32_t nextCodePoint(std::string_view text, size_t& at) {
    const uint8_t b = uint8_t(text[at++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (extra < 0 || at + size_t(extra) > text.size()) return -1;
    int32_t code = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const uint8_t c = uint8_t(text[at + size_t(i)]);
        if ((c & 0xC0) != 0x80) return -1;
        code = (code << 6) | (c & 0x3F);
    }
    const int32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return -1;
    at += size_t(extra);
    return code;
}

}  // namespace

std::string glyphUtf8(uint8_t c) { return cp437Utf8(c); }

int cp437FromUnicode(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return int(c);
    if (c == 0xA0) return 0xFF;
    // The glyphs of the bytes outside plain ASCII, sorted once for a binary search.
    static const std::array<std::pair<char32_t, uint8_t>, 256> byGlyph = [] {
        std::array<std::pair<char32_t, uint8_t>, 256> table{};
        for (int b = 0; b < 256; ++b) table[size_t(b)] = {cp437Unicode[b], uint8_t(b)};
        std::sort(table.begin(), table.end());
        return table;
    }();
    auto it = std::lower_bound(byGlyph.begin(), byGlyph.end(), std::make_pair(c, uint8_t(0)));
    for (; it != byGlyph.end() && it->first == c; ++it) {
        if (it->second < 0x20 || it->second >= 0x7F) return it->second == 0 ? -1 : it->second;
    }
    return -1;
}

void appendCp437AsUtf8(std::string& out, std::string_view cp437) {
    // Each byte's UTF-8 made once, so that a text costs one append per character.
    struct Utf8 {
        uint8_t size;
        char bytes[4];
    };
    static const std::array<Utf8, 256> table = [] {
        std::array<Utf8, 256> t{};
        for (int b = 0; b < 256; ++b) {
            // The screen draws 0xFF as a blank; in a text it is the no-break space it stands for.
            const std::string u = b == 0xFF ? std::string("\xC2\xA0") : cp437Utf8(uint8_t(b));
            t[size_t(b)].size = uint8_t(std::min<size_t>(u.size(), 4));
            u.copy(t[size_t(b)].bytes, t[size_t(b)].size);
        }
        return t;
    }();
    // Runs of bytes that stand for themselves, most texts whole, go in one append.
    const char* p = cp437.data();
    const char* const end = p + cp437.size();
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (p < end) {
        const char* run = p;
        // Eight bytes at a time while all are printable ASCII, 0x20 to 0x7E: none has its high
        // bit set, none is below 0x20, none is 0x7F.
        for (uint64_t x; end - p >= 8; p += 8) {
            std::memcpy(&x, p, sizeof x);
            const uint64_t del = x ^ (0x7F * ones);
            if (((x | ((x - 0x20 * ones) & ~x) | ((del - ones) & ~del)) & highs) != 0) break;
        }
        while (p < end && table[uint8_t(*p)].size == 1 && table[uint8_t(*p)].bytes[0] == *p)
            ++p;
        out.append(run, size_t(p - run));
        if (p == end) break;
        const Utf8& u = table[uint8_t(*p++)];
        out.append(u.bytes, u.size);
    }
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    appendCp437AsUtf8(out, cp437);
    return out;
}

std::string utf8ToCp437(std::string_view utf8, int* missing) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const int32_t code = nextCodePoint(utf8, at);
        const int b = code < 0 ? -1 : cp437FromUnicode(char32_t(code));
        if (b < 0 || b == 0) {
            out += '?';
            if (missing) ++*missing;
        } else {
            out += char(b);
        }
    }
    return out;
}

}  // namespace platform
