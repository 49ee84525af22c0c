// The keyboard as DOS and the BIOS give it: a buffer of KeyCodes (scan code in the high byte,
// character in the low byte, 0 or E0h for extended keys) and the shift flags.
#pragma once

#include <cstdint>

namespace platform {

// Shift-flag bits (int 16h AH=02h).
constexpr uint8_t SHIFT_RIGHT = 0x01, SHIFT_LEFT = 0x02, SHIFT_CTRL = 0x04, SHIFT_ALT = 0x08;

bool kbdHit();            // int 21h AH=0Bh: a key is waiting; never blocks
uint8_t consoleRead();    // int 21h AH=07h: waits; an extended key gives 0, then its scan code
uint16_t biosReadKey();   // int 16h AH=10h: waits for a key and removes it
bool biosPeekKey(uint16_t& key);  // int 16h AH=11h: the waiting key, left in the buffer
// int 16h AH=02h: the modifier state of the waiting key, or of the key just read, or of the
// modifier keys alone (the Alt key pressed without another key).
uint8_t biosShiftFlags();

}  // namespace platform
