// Keys from the classic sequences: CSI and SS3 keys as xterm, tmux, rxvt and the Linux console
// send them, control bytes and typed characters, each passed on as a PC key with its shifts.
#include <cstring>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/terminal/input_parser.h"
#include "platform/terminal/input_parts.h"

namespace platform {

using namespace input;

namespace {

// clang-format off
// number  key: CSI number ~ (xterm, tmux, rxvt, Linux console, kitty)
const NumberedKey tildeKeys[] = {
    {1,  "Home"},
    {2,  "Ins"},
    {3,  "Del"},
    {4,  "End"},
    {5,  "PgUp"},
    {6,  "PgDn"},
    {7,  "Home"},
    {8,  "End"},
    {11, "F1"},
    {12, "F2"},
    {13, "F3"},
    {14, "F4"},
    {15, "F5"},
    {17, "F6"},
    {18, "F7"},
    {19, "F8"},
    {20, "F9"},
    {21, "F10"},
    {23, "F11"},
    {24, "F12"},
    {0,  nullptr},
};

// number  key: CSI number ~ of F11 to F20, which rxvt and the Linux console send for Shift with
// F1 to F10 (F11 and F12 themselves send 23 and 24 there as well)
const NumberedKey shiftedFunctionKeys[] = {
    {23, "F1"},
    {24, "F2"},
    {25, "F3"},
    {26, "F4"},
    {28, "F5"},
    {29, "F6"},
    {31, "F7"},
    {32, "F8"},
    {33, "F9"},
    {34, "F10"},
    {0,  nullptr},
};

// final  key: rxvt's CSI final with Shift and SS3 final with Ctrl, for the arrows
const LetterKey rxvtArrows[] = {
    {'a', "Up"},
    {'b', "Down"},
    {'c', "Right"},
    {'d', "Left"},
    {0,   nullptr},
};

// final  key: CSI [1;mod] final and SS3 final
const LetterKey letterKeys[] = {
    {'A', "Up"},
    {'B', "Down"},
    {'C', "Right"},
    {'D', "Left"},
    {'H', "Home"},
    {'F', "End"},
    {'E', "KP5"},
    {'P', "F1"},
    {'Q', "F2"},
    {'R', "F3"},
    {'S', "F4"},
    {0,   nullptr},
};

// final  key: SS3 final of the application keypad
const LetterKey keypadKeys[] = {
    {'M', "KPEnter"},
    {'j', "KP*"},
    {'k', "KP+"},
    {'m', "KP-"},
    {'o', "KP/"},
    {0,   nullptr},
};

// final  key: SS3 final of the Linux console's application keypad, where it differs
const LetterKey linuxKeypadKeys[] = {
    {'l', "KP+"},
    {'S', "KP-"},
    {'R', "KP*"},
    {'Q', "KP/"},
    {'P', ""},  // Num Lock: no key of its own for the program
    {0,   nullptr},
};
// clang-format on

}  // namespace

namespace input {

const char* nameOf(const NumberedKey* table, int number) {
    for (const NumberedKey* k = table; k->name; ++k) {
        if (k->number == number) return k->name;
    }
    return nullptr;
}

const char* nameOf(const LetterKey* table, char final) {
    for (const LetterKey* k = table; k->name; ++k) {
        if (k->final == final) return k->name;
    }
    return nullptr;
}

// The key of the US keyboard that types c, and whether it needs Shift for it.
const KeyEntry* keyOfChar(uint8_t c, bool& shifted) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const KeyEntry* k = keyTable; k->name; ++k) {
            if (std::strlen(k->name) != 1) continue;
            uint16_t code = pass == 0 ? k->plain : k->shift;
            if (code != 0 && (code & 0xFF) == c) {
                shifted = pass == 1;
                return k;
            }
        }
    }
    return nullptr;
}

uint8_t shiftFlagsOf(int bits) {
    uint8_t flags = 0;
    if (bits & MOD_SHIFT) flags |= SHIFT_LEFT;
    if (bits & MOD_CTRL) flags |= SHIFT_CTRL;
    if (bits & MOD_ALT) flags |= SHIFT_ALT;
    return flags;
}

// The code page 437 byte showing the Unicode character c, or 0; only characters above 7Fh, so a
// typed symbol never turns into a control byte.
uint8_t cp437Of(char32_t c) {
    for (int b = 0x80; b < 0xFF; ++b) {
        if (cp437Unicode[b] == c) return static_cast<uint8_t>(b);
    }
    return 0;
}

}  // namespace input

void InputParser::dispatchCsi(char final) {
    std::string body = seq_;
    char privateMarker = 0;
    if (!body.empty() && std::strchr("<=>?", body[0])) {
        privateMarker = body[0];
        body.erase(0, 1);
    }
    std::string intermediates;
    while (!body.empty() && body.back() >= 0x20 && body.back() <= 0x2F) {
        intermediates.insert(intermediates.begin(), body.back());
        body.pop_back();
    }
    Params p = parseParams(body);

    if (privateMarker == '<') {
        if (final == 'M' || final == 'm') {
            mouseReport(param(p, 0), param(p, 1), param(p, 2), final == 'm');
        }
        return;
    }
    if (privateMarker == '?') {
        TerminalReply reply;
        if (input::csiReply(final, p, intermediates, reply)) replies_.push_back(reply);
        return;
    }
    if (privateMarker || !intermediates.empty()) return;

    int number = param(p, 0);
    if (final == '~' && number == 200) {
        state_ = State::paste;
        pasteMatch_ = 0;
        pasteUtf8Left_ = 0;
        pasteCr_ = false;
    } else if (final == '~' && number == 27) {  // xterm's modifyOtherKeys: CSI 27 ; mod ; code ~
        codeKey(param(p, 2), 0, param(p, 1), 1, 0);
    } else if (std::strchr("~$^@", final)) {
        // rxvt tells the modifiers by the final: $ Shift, ^ Ctrl, @ both; xterm by a parameter.
        int bits = param(p, 1) > 0 ? param(p, 1) - 1 : 0;
        if (final == '$') bits = MOD_SHIFT;
        if (final == '^') bits = MOD_CTRL;
        if (final == '@') bits = MOD_CTRL | MOD_SHIFT;
        // Only rxvt and the Linux console send numbers above 24, and there 23 and 24 are
        // Shift+F1 and Shift+F2 as well as F11 and F12.
        bool shifted = final != '~' || number > 24 || shiftedFunctionKeys_;
        const char* name = shifted ? nameOf(shiftedFunctionKeys, number) : nullptr;
        if (name) {
            bits |= MOD_SHIFT;
        } else {
            name = nameOf(tildeKeys, number);
        }
        if (name) namedKey(name, bits + 1, final == '~' ? param(p, 1, 1) : 1);
    } else if (final == 'u') {
        codeKey(param(p, 0), param(p, 0, 1), param(p, 1), param(p, 1, 1),
                static_cast<char32_t>(param(p, 2)));
    } else if (final == 'Z') {
        int bits = param(p, 1) > 0 ? param(p, 1) - 1 : 0;
        namedKey("Tab", (bits | MOD_SHIFT) + 1, param(p, 1, 1));
    } else if (const char* name = nameOf(letterKeys, final)) {
        namedKey(name, param(p, 1), param(p, 1, 1));
    } else if (const char* arrow = nameOf(rxvtArrows, final)) {
        if (body.empty()) namedKey(arrow, MOD_SHIFT + 1, 1);
    }
}

void InputParser::dispatchSs3(char final) {
    // Old xterms put the modifier between SS3 and the final (SS3 5 k, SS3 1;5 P).
    int modifier = 0;
    size_t last = seq_.find_last_of(';');
    Params p = parseParams(last == std::string::npos ? seq_ : seq_.substr(last + 1));
    modifier = param(p, 0);
    if (const char* pad = linuxConsole_ ? nameOf(linuxKeypadKeys, final) : nullptr) {
        // The console sends no modifier; where it can be asked, its shift state stands in.
        uint8_t held = consoleShift_ ? consoleShift_() : 0;
        int bits =
            (held & 1 ? MOD_SHIFT : 0) | (held & 4 ? MOD_CTRL : 0) | (held & 8 ? MOD_ALT : 0);
        if (*pad) namedKey(pad, bits + 1, 1);
    } else if (const char* name = nameOf(letterKeys, final)) {
        namedKey(name, modifier, 1);
    } else if (const char* pad = nameOf(keypadKeys, final)) {
        namedKey(pad, modifier, 1);
    } else if (const char* arrow = nameOf(rxvtArrows, final)) {
        namedKey(arrow, MOD_CTRL + 1, 1);
    } else if (final >= 'p' && final <= 'y') {
        printableKey(static_cast<uint8_t>('0' + (final - 'p')), alt_);
    } else if (final == 'n') {
        printableKey('.', alt_);
    } else if (final == 'X') {
        printableKey('=', alt_);
    } else if (final == 'l') {
        printableKey(',', alt_);
    }
}

void InputParser::controlKey(uint8_t b, bool alt) {
    uint8_t flags = alt ? SHIFT_ALT : 0;
    const char* name = nullptr;
    switch (b) {
        case 0x0D:
            name = "Enter";
            break;
        case 0x09:
            name = "Tab";
            break;
        case 0x08:
        case 0x7F:
            name = "BSpace";
            break;
        case 0x00:
            name = "2";
            flags |= SHIFT_CTRL;
            break;
        case 0x1C:
            name = "\\";
            flags |= SHIFT_CTRL;
            break;
        case 0x1D:
            name = "]";
            flags |= SHIFT_CTRL;
            break;
        case 0x1E:
            name = "6";
            flags |= SHIFT_CTRL;
            break;
        case 0x1F:
            name = "-";
            flags |= SHIFT_CTRL;
            break;
        default:
            if (b >= 0x01 && b <= 0x1A) {
                char letter[2] = {static_cast<char>('a' + b - 1), 0};
                flags |= SHIFT_CTRL;
                pushKey(keyCodeFor(letter, flags), flags);
            }
            return;
    }
    pushKey(keyCodeFor(name, flags), flags);
}

void InputParser::printableKey(uint8_t c, bool alt, uint8_t extraShift) {
    if (!alt) {
        uint8_t shiftNeeded = 0;
        uint16_t code = keyCodeForChar(c, shiftNeeded);
        pushKey(code, shiftNeeded | extraShift);
        return;
    }
    if (c == ' ') {
        pushKey(keyCodeFor("Space", SHIFT_ALT), SHIFT_ALT | extraShift);
        return;
    }
    bool shifted = false;
    const KeyEntry* k = keyOfChar(c, shifted);
    if (!k) return;
    uint8_t flags = SHIFT_ALT | extraShift | (shifted ? SHIFT_LEFT : 0);
    pushKey(keyCodeFor(k->name, flags), flags);
}

void InputParser::unicodeKey(char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        printableKey(static_cast<uint8_t>(c), false);
        return;
    }
    if (uint8_t b = cp437Of(c)) {
        printableKey(b, false);
    } else if (c >= 0xA0) {
        ++refused_;  // a character code page 437 lacks (a C1 control is no character)
    }
}

void InputParser::namedKey(const char* name, int modifierParam, int eventType) {
    if (eventType == 3) return;  // kitty: a key released
    altAlone_ = false;
    int bits = modifierParam > 0 ? modifierParam - 1 : 0;
    uint8_t flags = shiftFlagsOf(bits) | (alt_ ? SHIFT_ALT : 0);
    if (kitty_) syncModifiers(shiftFlagsOf(bits));
    pushKey(keyCodeFor(name, flags), flags);
}

void InputParser::pushKey(uint16_t keyCode, uint8_t shift) {
    altAlone_ = false;
    if (keyCode == 0) return;  // the PC keyboard has no such key
    InputEvent e;
    e.kind = InputEvent::key;
    e.keyCode = keyCode;
    e.shift = shift;
    events_.push_back(e);
}

}  // namespace platform
