// The kitty keyboard protocol: keys by their numbers with the text they type, and the modifier
// keys pressed and released alone, Alt alone among them.
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/terminal/input_parser.h"
#include "platform/terminal/input_parts.h"

namespace platform {

using namespace input;

namespace {

// kitty's key numbers for the modifier keys, the keypad and the other keys we read.
constexpr int KITTY_LEFT_SHIFT = 57441, KITTY_LEFT_ALT = 57443, KITTY_RIGHT_ALT = 57449,
              KITTY_ISO_LEVEL5_SHIFT = 57454;
// The bits of heldModifiers_ for the two Alt keys.
constexpr unsigned altKeyBits =
    (1u << (KITTY_LEFT_ALT - KITTY_LEFT_SHIFT)) | (1u << (KITTY_RIGHT_ALT - KITTY_LEFT_SHIFT));
constexpr int KITTY_KP_0 = 57399, KITTY_KP_9 = 57408;
constexpr int KITTY_PRIVATE_FIRST = 57344;

// clang-format off
// number  key: kitty's key numbers for keys that are not characters
const NumberedKey kittyKeys[] = {
    {27,    "Esc"},
    {13,    "Enter"},
    {9,     "Tab"},
    {127,   "BSpace"},
    {8,     "BSpace"},
    {32,    "Space"},
    {57410, "KP/"},
    {57411, "KP*"},
    {57412, "KP-"},
    {57413, "KP+"},
    {57414, "KPEnter"},
    {57417, "Left"},
    {57418, "Right"},
    {57419, "Up"},
    {57420, "Down"},
    {57421, "PgUp"},
    {57422, "PgDn"},
    {57423, "Home"},
    {57424, "End"},
    {57425, "Ins"},
    {57426, "Del"},
    {57427, "KP5"},
    {0,     nullptr},
};

// number  character: kitty's keypad keys that type a character
const NumberedKey kittyKeypadChars[] = {
    {57409, "."},
    {57415, "="},
    {57416, ","},
    {0,     nullptr},
};
// clang-format on

}  // namespace

void InputParser::setKittyKeyboard(bool on) {
    kitty_ = on;
    heldModifiers_ = 0;
    shiftFlags_ = 0;
    altAlone_ = false;
}

void InputParser::codeKey(int code, int shiftedCode, int modifierParam, int eventType,
                          char32_t text) {
    if (code >= KITTY_LEFT_SHIFT && code <= KITTY_ISO_LEVEL5_SHIFT) {
        modifierKey(code, eventType);
        return;
    }
    if (eventType == 3) return;
    altAlone_ = false;  // any key, even one the PC keyboard lacks
    int bits = modifierParam > 0 ? modifierParam - 1 : 0;
    uint8_t flags = shiftFlagsOf(bits) | (alt_ ? SHIFT_ALT : 0);
    if (kitty_) syncModifiers(shiftFlagsOf(bits));

    if (const char* name = nameOf(kittyKeys, code)) {
        pushKey(keyCodeFor(name, flags), flags);
        return;
    }
    if (code >= KITTY_KP_0 && code <= KITTY_KP_9) code = '0' + (code - KITTY_KP_0);
    if (const char* ch = nameOf(kittyKeypadChars, code)) code = ch[0];
    if (code >= KITTY_PRIVATE_FIRST || code < 0x20) return;  // keys the PC keyboard lacks

    if (code < 0x7F && (flags & (SHIFT_CTRL | SHIFT_ALT))) {
        bool shifted = false;
        const KeyEntry* k = keyOfChar(static_cast<uint8_t>(code), shifted);
        if (!k) return;
        if (shifted) flags |= SHIFT_LEFT;
        pushKey(keyCodeFor(k->name, flags), flags);
        return;
    }
    // The character the key types: the terminal's text when it sends it, else the shifted key.
    char32_t c = static_cast<char32_t>(code);
    if (text >= 0x20) {
        c = text;
    } else {
        bool shift = bits & MOD_SHIFT;
        if (shift && shiftedCode > 0) {
            c = static_cast<char32_t>(shiftedCode);
        } else if (c >= 'a' && c <= 'z' && (shift != static_cast<bool>(bits & MOD_CAPS_LOCK))) {
            c = c - 'a' + 'A';
        }
    }
    uint8_t b = c < 0x7F ? static_cast<uint8_t>(c) : cp437Of(c);
    if (b < 0x20) {
        if (c >= 0xA0) ++refused_;
        return;
    }
    // The protocol tells which modifiers are held, so Caps Lock gives capitals without Shift.
    uint8_t shiftNeeded = 0;
    pushKey(keyCodeForChar(b, shiftNeeded), flags);
}

void InputParser::modifierKey(int code, int eventType) {
    unsigned bit = 1u << (code - KITTY_LEFT_SHIFT);
    bool alt = (bit & altKeyBits) != 0;
    if (eventType == 3) {
        heldModifiers_ &= ~bit;
    } else {
        // Alt alone: pressed while no other modifier is held, released before any other key,
        // modifier or not, is pressed. Only then is it the menu bar's.
        if (eventType != 2) altAlone_ = alt && (heldModifiers_ & ~altKeyBits) == 0;
        heldModifiers_ |= bit;
    }
    // Left and right keys of a kind count alike: shift 57441/57447, ctrl 57442/57448. Alt is
    // not passed on while held: a key typed with it carries it, and Alt alone is told once it
    // is let go.
    auto held = [this](int left) {
        return (heldModifiers_ &
                ((1u << (left - KITTY_LEFT_SHIFT)) | (1u << (left + 6 - KITTY_LEFT_SHIFT)))) != 0;
    };
    uint8_t flags = 0;
    if (held(KITTY_LEFT_SHIFT)) flags |= SHIFT_LEFT;
    if (held(KITTY_LEFT_SHIFT + 1)) flags |= SHIFT_CTRL;
    reportModifiers(flags);
    if (alt && eventType == 3 && altAlone_ && !(heldModifiers_ & altKeyBits)) {
        altAlone_ = false;
        reportModifiers(flags | SHIFT_ALT);
        reportModifiers(flags);
    }
}

void InputParser::reportModifiers(uint8_t flags) {
    if (flags == shiftFlags_) return;
    shiftFlags_ = flags;
    InputEvent e;
    e.kind = InputEvent::modifiers;
    e.shift = flags;
    events_.push_back(e);
}

void InputParser::syncModifiers(uint8_t flags) {
    // A key names the modifiers held with it. One that we think held but the key does not name
    // was released unseen (the terminal lost the focus): let it go now, so it cannot stick.
    if (!(flags & SHIFT_ALT)) heldModifiers_ &= ~altKeyBits;
    uint8_t released = shiftFlags_ & ~flags;
    if (released) {
        if (released & SHIFT_LEFT) heldModifiers_ &= ~((1u << 0) | (1u << 6));
        if (released & SHIFT_CTRL) heldModifiers_ &= ~((1u << 1) | (1u << 7));
        reportModifiers(shiftFlags_ & ~released);
    }
}

}  // namespace platform
