// The code notation of printer control codes.
#include "print/codes.h"

#include <cctype>
#include <cstring>

#include "dialog/message.h"

namespace print {

namespace {

constexpr int maxCodeBytes = codeSize - 1;
constexpr int maxElements = 19;
constexpr Command stayOnItem = 8;

bool hexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// A number of up to three digits or letters a to f: hexadecimal when an H follows, decimal (its
// low byte) otherwise, read up to the first character that is not a digit.
uint8_t readNumber(const char*& p) {
    char digits[4] = {};
    int count = 0;
    while (count < 3 && hexDigit(*p))
        digits[count++] = *p++;
    if (*p == 'H' || *p == 'h') {
        ++p;
        int low = hexValue(digits[count - 1]);
        int high = count > 1 ? hexValue(digits[count - 2]) : 0;
        return uint8_t(high << 4 | low);
    }
    int value = 0;
    for (int i = 0; i < count && std::isdigit(static_cast<unsigned char>(digits[i])); ++i)
        value = value * 10 + (digits[i] - '0');
    return uint8_t(value & 0xFF);
}

}  // namespace

bool encodeCodes(const char* text, char code[codeSize]) {
    std::memset(code, 0, codeSize);
    int length = 0, elements = 0;
    // Bytes past the nineteenth are dropped; the caller hears that the text was too long.
    bool fits = true;
    auto put = [&](char byte) {
        if (length < maxCodeBytes)
            code[length++] = byte;
        else
            fits = false;
    };
    const char* p = text;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (*p == '\0') break;
        if (++elements > maxElements) return false;
        if (*p == '"') {
            // An unclosed quote takes the rest of the text.
            for (++p; *p != '\0' && *p != '"'; ++p)
                put(*p);
            if (*p == '"') ++p;
        } else if (*p == '\'') {
            ++p;
            if (*p == '\0') break;
            put(*p++);
            if (*p != '\0') ++p;  // the closing quote
        } else if (hexDigit(*p)) {
            put(char(readNumber(p)));
        } else {
            // Anything else (a comma, a stray letter) separates elements and gives no byte.
            ++p;
            --elements;
        }
    }
    return fits;
}

Command parseCodes(Command result, const char* text, char code[codeSize]) {
    if (encodeCodes(text, code)) return result;
    dialog::msgBox("Input string is too long.\xa0");
    return stayOnItem;
}

}  // namespace print
