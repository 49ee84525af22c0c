// The terminal input parser: the bytes read one at a time through the states of ESC, CSI, SS3
// and control-string sequences, UTF-8 and bracketed paste, and the events and replies they give.
// What the sequences mean is told in input_keys.cpp (the classic keys), input_kitty.cpp (the
// kitty keyboard protocol), input_mouse.cpp and input_replies.cpp.
#include "platform/terminal/input_parser.h"

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/terminal/input_parts.h"

namespace platform {

using namespace input;

namespace {

// UTF-8 lead byte: how many continuation bytes follow, or -1 when it cannot start a character.
int utf8Continuations(uint8_t b, char32_t& start) {
    if (b >= 0xC2 && b <= 0xDF) return start = b & 0x1F, 1;
    if (b >= 0xE0 && b <= 0xEF) return start = b & 0x0F, 2;
    if (b >= 0xF0 && b <= 0xF4) return start = b & 0x07, 3;
    return -1;
}

constexpr size_t maxSequence = 64;  // longer sequences are noise and are dropped
constexpr size_t maxString = 128;   // the longest control string the terminal answers with

}  // namespace

namespace input {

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

int param(const Params& p, size_t i, size_t sub) {
    return i < p.size() && sub < p[i].size() ? p[i][sub] : 0;
}

}  // namespace input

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
