// Code page 437 to Unicode, for the back ends that show the screen as text.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

extern const char32_t cp437Unicode[256];
std::string cp437Utf8(uint8_t c);  // the UTF-8 bytes of the glyph of one character byte

}  // namespace platform
