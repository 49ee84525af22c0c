// The graphics fonts of the stand-in PC: all 256 code page 437 glyphs at 8x16, 8x14 and 8x8,
// one byte per scan line, bit 7 the leftmost pixel, derived from Terminus Font (see OFL.txt).
#pragma once

#include <cstdint>

namespace platform {

extern const uint8_t font8x16[256 * 16];
extern const uint8_t font8x14[256 * 14];
extern const uint8_t font8x8[256 * 8];

}  // namespace platform
