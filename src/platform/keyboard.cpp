// The keyboard: the BIOS buffer of KeyCodes with the shift flags each was typed with, the DOS
// console read, and the shift flags of the waiting key, the key just read or the modifier keys.
#include "platform/keyboard.h"

#include <deque>

#include "platform/clock.h"
#include "platform/machine.h"

namespace platform {

namespace {

struct TypedKey {
    uint16_t code;
    uint8_t shift;
};

// The BIOS buffer holds 15 keys; a key typed into a full buffer is lost with a beep.
constexpr size_t bufferSize = 15;

std::deque<TypedKey> buffer;
int pendingScan = -1;  // the second byte of an extended key for the console read
// Modifier changes reported alone (the Alt key by itself), applied one per flags read so that
// a press followed at once by its release is still seen.
std::deque<uint8_t> modifierChanges;
uint8_t modifiersHeld = 0;
uint8_t flagsShown = 0;
bool showingReadKey = false;

// A read waits for a key alone. Mouse changes that come meanwhile are kept for the program's
// next poll; they must not end the wait, or a change nobody reads would keep it spinning.
void waitForKey() {
    while (buffer.empty()) {
        presentFrame();
        keyboardTimePassed();
        pumpInput(-1);
    }
}

TypedKey takeKey() {
    waitForKey();
    TypedKey k = buffer.front();
    buffer.pop_front();
    flagsShown = k.shift;
    showingReadKey = true;
    return k;
}

// Extended keys carry 0 in the character byte, or E0h for the grey keys (with a scan code:
// E0h with scan 0 is the typed character alpha).
bool extended(uint16_t code) {
    uint8_t low = code & 0xFF;
    return low == 0 || (low == 0xE0 && (code >> 8) != 0);
}

}  // namespace

void resetKeyboard() {
    buffer.clear();
    pendingScan = -1;
    modifierChanges.clear();
    modifiersHeld = 0;
    flagsShown = 0;
    showingReadKey = false;
}

void keyboardEvent(const InputEvent& event) {
    if (event.kind == InputEvent::modifiers) {
        modifierChanges.push_back(event.shift);
        return;
    }
    if (event.kind != InputEvent::key) return;
    if (buffer.size() >= bufferSize) {
        backend().bell();
        return;
    }
    buffer.push_back({event.keyCode, event.shift});
}

bool keyWaitingNow() {
    return pendingScan >= 0 || !buffer.empty();
}

void keyboardTimePassed() {
    if (!showingReadKey) return;
    showingReadKey = false;
    flagsShown = modifiersHeld;
}

bool kbdHit() {
    if (keyWaitingNow()) return true;
    pumpInput(0);
    return keyWaitingNow();
}

uint8_t consoleRead() {
    if (pendingScan >= 0) {
        uint8_t scan = static_cast<uint8_t>(pendingScan);
        pendingScan = -1;
        return scan;
    }
    TypedKey k = takeKey();
    if (extended(k.code)) {
        pendingScan = k.code >> 8;
        return 0;
    }
    return k.code & 0xFF;
}

uint16_t biosReadKey() {
    return takeKey().code;
}

bool biosPeekKey(uint16_t& key) {
    if (buffer.empty()) pumpInput(0);
    if (buffer.empty()) return false;
    key = buffer.front().code;
    return true;
}

uint8_t biosShiftFlags() {
    if (!buffer.empty()) return buffer.front().shift;
    if (!modifierChanges.empty()) {
        modifiersHeld = modifierChanges.front();
        modifierChanges.pop_front();
        flagsShown = modifiersHeld;
        showingReadKey = false;
    }
    return flagsShown;
}

}  // namespace platform
