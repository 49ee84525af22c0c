// Numbers formatted into a field of given width, as the list, the dialogs and the printouts
// show them.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/output.h"

namespace screen {

namespace {

// The times of a list's rows, worked out in whole numbers: every row drawn formats three of them,
// and the general printf way costs more than the rest of the row. A float of the range below is
// m / 2^s exactly, m its 24 bits of mantissa.
constexpr float fastLow = 0.01f, fastHigh = 1e7f;
constexpr int fastDigits = 9;

uint64_t powerOfTen(int n) {
    uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// m / 2^s x 10^k as the fraction num / den.
void scaled(uint64_t m, int s, int k, uint64_t& num, uint64_t& den) {
    num = m * powerOfTen(std::max(k, 0));
    den = (uint64_t(1) << s) * powerOfTen(std::max(-k, 0));
}

// The first `count` significant digits of the magnitude, rounded to nearest with ties to even as
// printf's "%e" does, and the place of the point among them; false outside the range, where
// printf does the work.
bool roundedDigits(float magnitude, int count, std::string& digits, int& point) {
    if (count > fastDigits || !(magnitude >= fastLow) || magnitude >= fastHigh) return false;
    const auto bits = std::bit_cast<uint32_t>(magnitude);
    const int biased = int(bits >> 23);
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int s = 150 - biased;
    // The decimal exponent e, 10^e <= magnitude < 10^(e + 1), from the binary one (log10 of 2 is
    // 0.30103) and put right by exact comparisons.
    int e = (biased - 127) * 30103 / 100000;
    uint64_t num = 0, den = 0;
    for (;;) {
        scaled(m, s, -e, num, den);
        if (num < den) {
            --e;
        } else if (num >= 10 * den) {
            ++e;
        } else {
            break;
        }
    }
    scaled(m, s, count - 1 - e, num, den);
    uint64_t rounded = num / den;
    const uint64_t rest = num % den;
    if (2 * rest > den || (2 * rest == den && rounded % 2 == 1)) ++rounded;
    // Rounding up to a power of ten gives one digit more: the point moves instead.
    if (rounded == powerOfTen(count)) {
        rounded /= 10;
        ++e;
    }
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, rounded).ptr;
    digits.assign(text, end);
    point = e + 1;
    return int(digits.size()) == count;
}

}  // namespace

// The buffer must hold width + 2 bytes (and at least 4).
char* formatNumber(char* buffer, float value, int width, int decimals) {
    if (width < 1) {
        buffer[0] = '\0';
        return buffer;
    }
    decimals = std::max(decimals, 0);
    if (value == 0) {
        std::memset(buffer, ' ', size_t(width + 1));
        buffer[width + 1] = '\0';
        return buffer;
    }
    const double magnitude = std::fabs(double(value));
    if (!std::isfinite(magnitude)) {
        std::strcpy(buffer, "-+-");
        return buffer;
    }
    // The digits rounded to `width` significant places, and where the point falls among them.
    std::string digits;
    int point = 0;
    if (!roundedDigits(std::fabs(value), std::min(width, 40), digits, point)) {
        char scratch[64];
        std::snprintf(scratch, sizeof scratch, "%.*e", std::min(width, 40) - 1, magnitude);
        const char* p = scratch;
        for (; *p && *p != 'e'; ++p)
            if (*p != '.') digits += *p;
        point = std::atoi(p + 1) + 1;
    }
    if (point > width) {
        std::strcpy(buffer, "-+-");
        return buffer;
    }
    // Below 0.1 the point comes before the first digit: the layout goes on with leading zeros.
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    std::string result;
    if (point + 1 > width) {
        result = digits.substr(0, size_t(width));
    } else {
        const int n = std::min(point + 1 + decimals, width);
        result = digits.substr(0, size_t(n - 1));
        result.insert(size_t(point), 1, '.');
    }
    result.resize(size_t(width), ' ');
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return buffer;
}

}  // namespace screen
