// The character set of the screen and of the texts the program keeps: code page 437, and its
// translation to and from Unicode for what goes out to, or comes in from, the wider world.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 bytes of the glyph a code page 437 byte shows.
std::string glyphUtf8(uint8_t c);
// The code page 437 byte whose glyph is the character, or -1 when the code page has none. Plain
// ASCII from 0x20 to 0x7E maps to itself.
int cp437FromUnicode(char32_t c);
// A whole text each way. Characters the code page cannot hold become '?', and so do bytes that
// are not UTF-8; `missing` (when given) counts them.
std::string cp437ToUtf8(std::string_view cp437);
// The same UTF-8 added to the end of `out`.
void appendCp437AsUtf8(std::string& out, std::string_view cp437);
std::string utf8ToCp437(std::string_view utf8, int* missing = nullptr);

}  // namespace platform
