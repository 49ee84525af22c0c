// The PC keyboard's KeyCodes by key name: the one table that the key script and the terminal
// back end both turn keys into BIOS KeyCodes with. Private to the platform library.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// One key of the keyboard: its name and the KeyCode it gives alone, with Shift, Ctrl and Alt.
// 0 means the BIOS gives no key for that combination.
struct KeyEntry {
    const char* name;  // "Enter", "F1", "Up", "KP+", "a", "1", "[" ...; null ends the table
    uint16_t plain, shift, ctrl, alt;
};

// The whole keyboard, ending with a null name.
extern const KeyEntry keyTable[];

// The entry of a named key, or null. Letters are named in lower case.
const KeyEntry* findKey(std::string_view name);

// The KeyCode of a named key with the modifiers (SHIFT_LEFT or SHIFT_RIGHT, SHIFT_CTRL,
// SHIFT_ALT; Alt wins over Ctrl, Ctrl over Shift, as in the BIOS). 0 when the name is unknown
// or the combination gives no key. A single upper-case letter is Shift with that letter.
uint16_t keyCodeFor(std::string_view name, uint8_t modifiers);

// The KeyCode of a typed character (a CP437 byte): the key that types it on a US keyboard, with
// the modifiers it needs in `shiftNeeded` (SHIFT_LEFT for capitals and shifted symbols,
// SHIFT_CTRL for control characters other than Tab, Enter, Backspace and Esc, else 0).
// Characters without a key (80h and above) come with scan code 0.
uint16_t keyCodeForChar(uint8_t c, uint8_t& shiftNeeded);

}  // namespace platform
