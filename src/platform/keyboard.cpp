// The keyboard: the BIOS buffer of KeyCodes with the shift flags each was typed with, the DOS
// console read, and the shift flags of the waiting key, the key just read or the modifier keys.
#include "platform/keyboard.h"

#include <deque>

#include "platform/clock.h"
#include "platform/machine.h"

namespace platform {

namespace {

// Keys and modifier changes are numbered as they come, so that each is seen in its turn.
struct TypedKey {
    uint16_t code;
    uint8_t shift;
    uint64_t order;
};

struct ModifierChange {
    uint8_t shift;
    uint64_t order;
};

std::deque<TypedKey> buffer;
int pendingScan = -1;  // the second byte of an extended key for the console read
// Modifier changes reported alone (the Alt key by itself), applied one per flags read so that
// a press followed at once by its release is still seen.
std::deque<ModifierChange> modifierChanges;
uint64_t arrivals = 0;
uint8_t modifiersHeld = 0;
uint8_t flagsShown = 0;
bool showingReadKey = false;

// A read waits for a key alone. Mouse changes that come meanwhile are kept for the program's
// next poll; they must not end the wait, or a change nobody reads would keep it spinning.
// Input already on its way is taken first: the screen is shown once it is drained.
void waitForKey() {
    while (buffer.empty()) {
        if (pumpInput(0)) continue;
        presentFrame();
        keyboardTimePassed();
        pumpInput(-1);
    }
}

// A modifier change that came before the first waiting key: the key waits behind it.
bool changeComesFirst() {
    return !modifierChanges.empty() &&
           (buffer.empty() || modifierChanges.front().order < buffer.front().order);
}

void applyChange() {
    modifiersHeld = modifierChanges.front().shift;
    modifierChanges.pop_front();
    flagsShown = modifiersHeld;
    showingReadKey = false;
}

TypedKey takeKey() {
    waitForKey();
    // A key read at once takes the modifier changes before it with it.
    while (changeComesFirst())
        applyChange();
    TypedKey k = buffer.front();
    buffer.pop_front();
    // Just after the read the flags are the key's; Alt, though, is held only as long as the
    // key that carried it, unless the back end reports the Alt key by itself.
    flagsShown = uint8_t((k.shift & ~SHIFT_ALT) | (modifiersHeld & SHIFT_ALT));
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
    arrivals = 0;
    modifiersHeld = 0;
    flagsShown = 0;
    showingReadKey = false;
}

void keyboardEvent(const InputEvent& event) {
    if (event.kind == InputEvent::modifiers) {
        modifierChanges.push_back({event.shift, ++arrivals});
        return;
    }
    if (event.kind != InputEvent::key) return;
    // The BIOS buffer holds 15 keys and a key typed into a full buffer is lost with a beep; a
    // back end that must lose nothing sets no limit.
    size_t limit = backend().keyBufferSize();
    if (limit > 0 && buffer.size() >= limit) {
        backend().bell();
        return;
    }
    buffer.push_back({event.keyCode, event.shift, ++arrivals});
}

bool keyWaitingNow() {
    return pendingScan >= 0 || (!buffer.empty() && !changeComesFirst());
}

bool modifierChangeHoldsKey() {
    if (buffer.empty() || !changeComesFirst()) return false;
    while (changeComesFirst())
        applyChange();
    return true;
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
    if (changeComesFirst()) {
        applyChange();
        return flagsShown;
    }
    if (!buffer.empty()) return buffer.front().shift;
    return flagsShown;
}

}  // namespace platform
