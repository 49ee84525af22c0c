// The terminal input parser: xterm, tmux, rxvt and Linux console key sequences, the kitty
// keyboard protocol, SGR and X10 mouse reports, bracketed paste and the terminal's replies.
#include "platform/terminal/input_parser.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/keys.h"

namespace platform {

namespace {

// Modifier bits of xterm's and kitty's modifier parameter (the parameter is 1 + these bits).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_CAPS_LOCK = 64;

// kitty's key numbers for the modifier keys, the keypad and the other keys we read.
constexpr int KITTY_LEFT_SHIFT = 57441, KITTY_LEFT_ALT = 57443, KITTY_RIGHT_ALT = 57449,
              KITTY_ISO_LEVEL5_SHIFT = 57454;
// The bits of heldModifiers_ for the two Alt keys.
constexpr unsigned altKeyBits =
    (1u << (KITTY_LEFT_ALT - KITTY_LEFT_SHIFT)) | (1u << (KITTY_RIGHT_ALT - KITTY_LEFT_SHIFT));
constexpr int KITTY_KP_0 = 57399, KITTY_KP_9 = 57408;
constexpr int KITTY_PRIVATE_FIRST = 57344;

struct NumberedKey {
    int number;
    const char* name;
};

struct LetterKey {
    char final;
    const char* name;
};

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

// Parameters of a control sequence: numbers separated by ';', each with ':' sub-parameters.
using Params = std::vector<std::vector<int>>;

Params parseParams(const std::string& body) {
    Params params(1, std::vector<int>(1, 0));
    for (char ch : body) {
        if (ch == ';') {
            params.emplace_back(1, 0);
        } else if (ch == ':') {
            params.back().push_back(0);
        } else if (ch >= '0' && ch <= '9') {
            int& v = params.back().back();
            if (v < 10'000'000) v = v * 10 + (ch - '0');
        }
    }
    return params;
}

int param(const Params& p, size_t i, size_t sub = 0) {
    return i < p.size() && sub < p[i].size() ? p[i][sub] : 0;
}

// UTF-8 lead byte: how many continuation bytes follow, or -1 when it cannot start a character.
int utf8Continuations(uint8_t b, char32_t& start) {
    if (b >= 0xC2 && b <= 0xDF) return start = b & 0x1F, 1;
    if (b >= 0xE0 && b <= 0xEF) return start = b & 0x0F, 2;
    if (b >= 0xF0 && b <= 0xF4) return start = b & 0x07, 3;
    return -1;
}

constexpr size_t maxSequence = 64;  // longer sequences are noise and are dropped
constexpr size_t maxString = 128;   // the longest control string the terminal answers with
constexpr size_t maxColour = 40;    // "rgb:ffff/ffff/ffff" and the like; more is noise

}  // namespace

void InputParser::setKittyKeyboard(bool on) {
    kitty_ = on;
    heldModifiers_ = 0;
    shiftFlags_ = 0;
    altAlone_ = false;
}

void InputParser::setMousePixels(int cellWidth, int cellHeight) {
    cellWidth_ = cellWidth > 0 && cellHeight > 0 ? cellWidth : 0;
    cellHeight_ = cellWidth_ ? cellHeight : 0;
}

int64_t InputParser::deadline() const {
    return deadline_;
}

bool InputParser::nextEvent(InputEvent& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool InputParser::nextReply(TerminalReply& reply) {
    if (replies_.empty()) return false;
    reply = replies_.front();
    replies_.pop_front();
    return true;
}

void InputParser::feed(uint8_t b, int64_t now) {
    if (deadline_ >= 0 && now >= deadline_) expire(now);
    switch (state_) {
        case State::ground:
            ground(b, false);
            break;
        case State::escape:
            afterEscape(b);
            break;
        case State::csi:
            csiByte(b);
            break;
        case State::ss3:
            ss3Byte(b);
            break;
        case State::x10Mouse:
            x10Byte(b);
            break;
        case State::linuxFunction:
            state_ = State::ground;
            deadline_ = -1;
            if (b >= 'A' && b <= 'E') {
                static const char* const keys[] = {"F1", "F2", "F3", "F4", "F5"};
                namedKey(keys[b - 'A'], 0, 1);
            }
            alt_ = false;
            break;
        case State::paste:
            pasteByte(b);
            break;
        case State::dcs:
        case State::osc:
            stringByte(b);
            break;
    }
    // A sequence must go on within the Esc timeout of its last byte; a lone ESC waits as long.
    bool holding = state_ != State::ground && state_ != State::paste;
    deadline_ = holding ? now + escTimeout_ : -1;
}

void InputParser::expire(int64_t now) {
    if (deadline_ < 0 || now < deadline_) return;
    State held = state_;
    bool alt = alt_;
    bool stringEsc = stringEsc_;
    stringEsc_ = false;
    state_ = State::ground;
    alt_ = false;
    deadline_ = -1;
    if (held == State::escape) {
        uint8_t flags = alt ? SHIFT_ALT : 0;
        pushKey(keyCodeFor("Esc", flags), flags);
    } else if (held == State::csi && seq_.empty()) {
        printableKey('[', true);  // ESC [ typed as Alt+[
    } else if (held == State::ss3 && seq_.empty()) {
        printableKey('O', true);  // ESC O typed as Alt+Shift+O
    } else if (held == State::dcs && seq_.empty() && !stringEsc) {
        printableKey('P', true);  // ESC P typed as Alt+Shift+P
    } else if (held == State::osc && seq_.empty() && !stringEsc) {
        printableKey(']', true);  // ESC ] typed as Alt+]
    }
    // Anything else held is an unfinished sequence: it is dropped.
}

void InputParser::startOver(uint8_t b) {
    state_ = State::ground;
    stringEsc_ = false;
    alt_ = false;
    deadline_ = -1;
    ground(b, false);
}

void InputParser::ground(uint8_t b, bool alt) {
    if (utf8Left_ > 0) {
        if ((b & 0xC0) == 0x80) {
            utf8_ = (utf8_ << 6) | (b & 0x3F);
            if (--utf8Left_ == 0) unicodeKey(utf8_);
            return;
        }
        utf8Left_ = 0;  // a broken character is dropped
    }
    if (b == 0x1B) {
        state_ = State::escape;
        alt_ = false;
        return;
    }
    if (b >= 0x80) {
        int n = utf8Continuations(b, utf8_);
        if (n > 0) utf8Left_ = n;
        return;
    }
    if (b < 0x20 || b == 0x7F) {
        controlKey(b, alt);
    } else {
        printableKey(b, alt);
    }
}

void InputParser::afterEscape(uint8_t b) {
    switch (b) {
        case '[':
            state_ = State::csi;
            seq_.clear();
            overlong_ = false;
            return;
        case 'O':
            state_ = State::ss3;
            seq_.clear();
            return;
        case 'P':
        case ']':
            if (alt_) break;  // ESC ESC P is Alt+Esc, then P
            state_ = b == 'P' ? State::dcs : State::osc;
            seq_.clear();
            overlong_ = false;
            stringEsc_ = false;
            return;
        case 0x1B:
            if (alt_) {  // a third ESC: the first two were Alt+Esc
                pushKey(keyCodeFor("Esc", SHIFT_ALT), SHIFT_ALT);
            }
            alt_ = !alt_;
            return;
        default:
            break;
    }
    state_ = State::ground;
    deadline_ = -1;
    if (alt_) {  // ESC ESC x: Alt+Esc, then x
        alt_ = false;
        pushKey(keyCodeFor("Esc", SHIFT_ALT), SHIFT_ALT);
        ground(b, false);
        return;
    }
    if (b >= 0x80) {  // there is no Alt with a character of its own: Esc, then the character
        pushKey(keyCodeFor("Esc", 0), 0);
        ground(b, false);
        return;
    }
    ground(b, true);
}

void InputParser::csiByte(uint8_t b) {
    if (b == '$' && !seq_.empty() && seq_.find_first_not_of("0123456789") == std::string::npos) {
        // rxvt ends a key held with Shift by '$', elsewhere an intermediate byte: waiting for a
        // final after it would swallow the next key.
        state_ = State::ground;
        deadline_ = -1;
        dispatchCsi('$');
        alt_ = false;
        return;
    }
    if (b >= 0x20 && b <= 0x3F) {
        if (seq_.size() < maxSequence) {
            seq_ += static_cast<char>(b);
        } else {
            overlong_ = true;  // read on to its end, then drop it
        }
        return;
    }
    if (b < 0x40 || b > 0x7E) {
        startOver(b);
        return;
    }
    state_ = State::ground;
    deadline_ = -1;
    if (overlong_) {
        overlong_ = false;
        alt_ = false;
        return;
    }
    if (b == 'M' && seq_.empty()) {  // legacy mouse report: three raw bytes follow
        state_ = State::x10Mouse;
        x10Count_ = 0;
        return;
    }
    if (b == '[' && seq_.empty()) {  // Linux console F1 to F5: ESC [ [ A to E
        state_ = State::linuxFunction;
        return;
    }
    dispatchCsi(static_cast<char>(b));
    alt_ = false;
}

void InputParser::ss3Byte(uint8_t b) {
    if ((b >= '0' && b <= '9') || b == ';') {
        if (seq_.size() >= maxSequence) seq_.clear();
        seq_ += static_cast<char>(b);
        return;
    }
    if (b < 0x40 || b > 0x7E) {
        startOver(b);
        return;
    }
    state_ = State::ground;
    deadline_ = -1;
    dispatchSs3(static_cast<char>(b));
    alt_ = false;
}

void InputParser::stringByte(uint8_t b) {
    State kind = state_;
    if (stringEsc_) {
        stringEsc_ = false;
        if (b == '\\') {  // ESC \ is the string terminator
            state_ = State::ground;
            deadline_ = -1;
            if (!overlong_) dispatchString(kind);
            overlong_ = false;
            return;
        }
        // Another sequence begins: the string was cut short and means nothing.
        state_ = State::escape;
        alt_ = false;
        afterEscape(b);
        return;
    }
    if (b == 0x1B) {
        stringEsc_ = true;
        return;
    }
    if (b == 0x07 && kind == State::osc) {  // xterm also ends an OSC with BEL
        state_ = State::ground;
        deadline_ = -1;
        if (!overlong_) dispatchString(kind);
        overlong_ = false;
        return;
    }
    if (b < 0x20 || b == 0x7F) {
        startOver(b);  // no control string holds a control character: it is a key
        return;
    }
    if (seq_.size() < maxString) {
        seq_ += static_cast<char>(b);
    } else {
        overlong_ = true;
    }
}

void InputParser::dispatchString(State kind) {
    const std::string& body = seq_;
    TerminalReply reply;
    if (kind == State::dcs) {
        // DECRQSS for DECSCUSR: "1$r2 q" (xterm, libvterm), "0$r2 q" (the VT's own numbering);
        // a refused question ("0$r") tells nothing.
        std::string_view answer(body);
        if (answer.size() < 5 || (answer[0] != '0' && answer[0] != '1') ||
            answer.substr(1, 2) != "$r" || answer.substr(answer.size() - 2) != " q")
            return;
        std::string_view setting = answer.substr(3, answer.size() - 5);
        if (setting.size() > 1 || (setting.size() == 1 && (setting[0] < '0' || setting[0] > '6')))
            return;
        reply.kind = TerminalReply::cursorStyle;
        reply.value = setting.empty() ? 0 : setting[0] - '0';
    } else {
        // OSC 4 ; slot ; colour: one palette slot as the terminal holds it.
        if (body.compare(0, 2, "4;")) return;
        size_t semicolon = body.find(';', 2);
        if (semicolon == std::string::npos || semicolon == 2 || semicolon > 5) return;
        int slot = 0;
        for (size_t i = 2; i < semicolon; ++i) {
            if (body[i] < '0' || body[i] > '9') return;
            slot = slot * 10 + (body[i] - '0');
        }
        std::string colour = body.substr(semicolon + 1);
        // Only a colour the terminal can be given back: letters, digits, '/', ':', '#', '.'.
        if (slot > 255 || colour.empty() || colour.size() > maxColour ||
            colour.find_first_not_of("0123456789abcdefABCDEFrgbRGBiI:/#.") != std::string::npos)
            return;
        reply.kind = TerminalReply::paletteColour;
        reply.mode = slot;
        reply.colour = colour;
    }
    replies_.push_back(reply);
}

void InputParser::x10Byte(uint8_t b) {
    x10_[x10Count_++] = b;
    if (x10Count_ < 3) return;
    state_ = State::ground;
    deadline_ = -1;
    alt_ = false;
    int button = x10_[0] - 32;
    bool release = (button & 3) == 3 && !(button & 32);
    mouseReport(button, x10_[1] - 32, x10_[2] - 32, release);
}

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
        if (final == 'u') {
            reply.kind = TerminalReply::kittyFlags;
            reply.value = param(p, 0);
        } else if (final == 'c') {
            reply.kind = TerminalReply::deviceAttributes;
            // Parameter 4 of the primary device attributes: the terminal draws sixel graphics.
            for (size_t i = 1; i < p.size(); ++i)
                if (param(p, i) == 4) reply.value = 1;
        } else if (final == 'y' && intermediates == "$") {
            reply.kind = TerminalReply::modeReport;
            reply.mode = param(p, 0);
            reply.value = param(p, 1);
        } else {
            return;
        }
        replies_.push_back(reply);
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

void InputParser::pushKey(uint16_t keyCode, uint8_t shift) {
    altAlone_ = false;
    if (keyCode == 0) return;  // the PC keyboard has no such key
    InputEvent e;
    e.kind = InputEvent::key;
    e.keyCode = keyCode;
    e.shift = shift;
    events_.push_back(e);
}

void InputParser::mouseReport(int button, int x, int y, bool release) {
    if (button & 64) return;  // the wheel: the PC mouse has none
    bool motion = button & 32;
    int which = button & 3;
    if (!motion && !release) altAlone_ = false;  // Alt with a click is no menu-bar press
    if (!motion) {
        int bit = which == 0 ? 1 : which == 2 ? 2 : 0;
        if (release) {
            mouseButtons_ = which == 3 ? 0 : mouseButtons_ & ~bit;
        } else {
            if (!bit) return;  // the middle button
            mouseButtons_ |= bit;
        }
    }
    InputEvent e;
    e.kind = InputEvent::mouse;
    e.buttons = mouseButtons_;
    int ex = x > 0 ? x - 1 : 0;
    int ey = y > 0 ? y - 1 : 0;
    if (cellWidth_) {
        e.px = ex;
        e.py = ey;
        e.col = ex / cellWidth_;
        e.row = ey / cellHeight_;
    } else {
        e.col = ex;
        e.row = ey;
    }
    events_.push_back(e);
}

void InputParser::pasteByte(uint8_t b) {
    static const char endOfPaste[] = "\x1b[201~";
    constexpr size_t endLength = sizeof endOfPaste - 1;
    if (static_cast<char>(b) == endOfPaste[pasteMatch_]) {
        if (++pasteMatch_ == endLength) {
            state_ = State::ground;
            pasteMatch_ = 0;
        }
        return;
    }
    for (size_t i = 0; i < pasteMatch_; ++i)
        pasteChar(static_cast<uint8_t>(endOfPaste[i]));
    pasteMatch_ = 0;
    if (static_cast<char>(b) == endOfPaste[0]) {
        pasteMatch_ = 1;
        return;
    }
    pasteChar(b);
}

void InputParser::pasteChar(uint8_t b) {
    // Pasted text is typed: characters, line ends as Enter, tabs; no other control byte.
    bool cr = pasteCr_;
    pasteCr_ = false;
    if (pasteUtf8Left_ > 0) {
        if ((b & 0xC0) == 0x80) {
            pasteUtf8_ = (pasteUtf8_ << 6) | (b & 0x3F);
            if (--pasteUtf8Left_ == 0) unicodeKey(pasteUtf8_);
            return;
        }
        pasteUtf8Left_ = 0;
    }
    if (b >= 0x80) {
        int n = utf8Continuations(b, pasteUtf8_);
        if (n > 0) pasteUtf8Left_ = n;
    } else if (b == '\r') {
        pasteCr_ = true;
        pushKey(keyCodeFor("Enter", 0), 0);
    } else if (b == '\n') {
        if (!cr) pushKey(keyCodeFor("Enter", 0), 0);
    } else if (b == '\t') {
        pushKey(keyCodeFor("Tab", 0), 0);
    } else if (b >= 0x20 && b < 0x7F) {
        printableKey(b, false);
    }
}

}  // namespace platform
