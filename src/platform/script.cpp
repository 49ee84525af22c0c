// The key script parser: names of keys with modifier prefixes, quoted text, waits and mouse
// actions, each token turned into the input events a user's hands would make.
#include "platform/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/system.h"

namespace platform {

namespace {

// Turns the text of a key script into a flat list of steps in one pass from left to right, and
// reads that text from a file or pipe. The parser's loop skips blanks and comments, notes where a
// token starts, and passes it to the quoted-text or the word branch; words split further into
// waits, mouse actions, a lone Alt and keys. Steps are appended in script order and the first bad
// token throws, so a caller gets the whole list or none. The mouse buttons carry over between
// tokens, so what a move means depends on the mouse actions before it.
constexpr int64_t maxWaitSeconds = 1'000'000;
// Bounds row and column alike, so the narrowing to int16_t in addMouse cannot change a value.
constexpr int maxMouseCell = 999;

// Decodes one UTF-8 character starting at s[i] and moves i past it; -1 when it is not valid.
long decodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra < 0) return -1;
    // Keeps the payload bits of the lead byte: the mask is 1F, 0F or 07 for one, two or three
    // bytes to follow. C3 A9 gives 3, then 3 << 6 | 29h = E9h.
    long u = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i + 1 + k >= s.size()) return -1;
        unsigned char d = static_cast<unsigned char>(s[i + 1 + k]);
        if ((d & 0xC0) != 0x80) return -1;
        u = u << 6 | (d & 0x3F);
    }
    // The smallest code point that needs each length. A longer form than necessary is refused: C0
    // AF would decode to 2Fh, which is below 80h.
    static const long least[] = {0, 0x80, 0x800, 0x10000};
    if (u < least[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
    // Only a valid character moves i; on -1 it stays put, and escaped() relies on that to step
    // over a single bad byte.
    i += extra + 1;
    return u;
}

void escapeByte(std::string& out, unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
}

// Whole characters of a text, at most `most` of them; control bytes, C1 controls and bytes
// that are not UTF-8 escaped, since a terminal would act on them.
std::string escaped(std::string_view text, size_t most, bool& cut) {
    std::string out;
    size_t i = 0;
    // The limit counts characters read, not bytes written, so one bad byte counts as one although
    // it prints as four.
    for (size_t count = 0; i < text.size() && count < most; ++count) {
        size_t start = i;
        long u = decodeUtf8(text, i);
        if (u < 0) {
            escapeByte(out, static_cast<unsigned char>(text[i++]));
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            // A C1 control is two bytes in UTF-8, so each byte is escaped: U+0085 comes out as
            // \xC2\x85.
            for (size_t k = start; k < i; ++k)
                escapeByte(out, static_cast<unsigned char>(text[k]));
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    cut = i < text.size();
    return out;
}

// The token as an error message shows it: at most 40 characters, escaped.
std::string shown(std::string_view token) {
    bool cut = false;
    std::string out = escaped(token, 40, cut);
    if (cut) out += "...";
    return out;
}

// The CP437 byte that shows the code point, or -1 when none does.
int cp437For(char32_t u) {
    if (u == ' ') return ' ';
    // Bytes 0 and 255 are left out of the search, so a character that only they show gives -1.
    for (int c = 1; c < 255; ++c) {
        if (cp437Unicode[c] == u) return c;
    }
    return -1;
}

// Keeps references to the name and the text, so both must outlive it. Good for one run: run()
// moves the steps out and leaves the position at the end.
class Parser {
  public:
    Parser(const std::string& name, const std::string& text) : name_(name), text_(text) {}

    std::vector<ScriptStep> run() {
        static const char byteOrderMark[] = "\xEF\xBB\xBF";
        // Sets the position directly instead of calling advance(), which would count the mark as a
        // column and shift the positions reported for the first line.
        if (text_.compare(0, 3, byteOrderMark) == 0) pos_ = 3;
        while (skipSpace()) {
            // Taken before the token is read, because fail() reports where the token began, not
            // where reading stopped.
            startLine_ = line_;
            startColumn_ = column_;
            if (peek() == '"') {
                quoted();
            } else {
                word();
            }
        }
        steps_.shrink_to_fit();
        // The move is spelled out because a member, unlike a local variable, would be copied on
        // return.
        return std::move(steps_);
    }

  private:
    [[noreturn]] void fail(const std::string& what, std::string_view token) {
        throw ScriptError(name_ + ":" + std::to_string(startLine_) + ":" +
                          std::to_string(startColumn_) + ": " + what + " \"" + shown(token) + "\"");
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Needs !atEnd(). The unsigned result lets bytes of 80h and above be compared and masked
    // without a sign.
    unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

    void advance() {
        unsigned char c = peek();
        ++pos_;
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column_;  // columns count characters, not the bytes of one
        }
    }

    // Skips blanks and comments; false at the end of the text.
    bool skipSpace() {
        while (!atEnd()) {
            unsigned char c = peek();
            if (c == '#') {
                // Stops in front of the newline, which the outer loop then takes as a blank, so
                // advance() still counts the line.
                while (!atEnd() && peek() != '\n')
                    advance();
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else {
                return true;
            }
        }
        return false;
    }

    void addStep(ScriptStep step) { steps_.push_back(step); }

    void addKey(uint16_t code, uint8_t shift) {
        ScriptStep s;
        s.kind = ScriptStep::key;
        s.keyCode = code;
        s.shift = shift;
        addStep(s);
    }

    void addMouse(int row, int col, int buttons) {
        ScriptStep s;
        s.kind = ScriptStep::mouse;
        s.row = static_cast<int16_t>(row);
        s.col = static_cast<int16_t>(col);
        s.buttons = static_cast<uint8_t>(buttons & 3);
        addStep(s);
        // Remembered for a later move:, which reports the buttons as the last mouse step left
        // them.
        buttons_ = buttons;
    }

    void addModifiers(uint8_t shift) {
        ScriptStep s;
        s.kind = ScriptStep::modifiers;
        s.shift = shift;
        addStep(s);
    }

    void typeChar(uint8_t c) {
        uint8_t shift = 0;
        uint16_t code = keyCodeForChar(c, shift);
        addKey(code, shift);
    }

    // Text in double quotes: each character typed as its key; \" and \\ stand for themselves.
    void quoted() {
        // Includes the opening quote, so messages show the token as it was written.
        size_t start = pos_;
        advance();
        std::string chars;
        for (;;) {
            // A string has to close on its own line. The end is tested first, since peek() may not
            // be called there.
            if (atEnd() || peek() == '\n')
                fail("unterminated string", text_.substr(start, pos_ - start));
            unsigned char c = peek();
            if (c == '"') {
                advance();
                break;
            }
            if (c == '\\') {
                advance();
                if (atEnd() || (peek() != '"' && peek() != '\\'))
                    fail("bad escape in string", text_.substr(start, pos_ - start + 1));
            }
            chars += static_cast<char>(peek());
            advance();
        }
        std::string_view token(text_.data() + start, pos_ - start);
        // Decoding waits until the closing quote is found, on the text with its escapes removed.
        // decodeUtf8 advances i; an empty string adds no step.
        for (size_t i = 0; i < chars.size();) {
            long u = decodeUtf8(chars, i);
            if (u < 0) fail("invalid UTF-8 in string", token);
            // ASCII is its own CP437 byte and skips the table; é (U+00E9) is looked up and becomes
            // 82h.
            int c = u < 0x80 ? static_cast<int>(u) : cp437For(static_cast<char32_t>(u));
            if (c < 0) fail("character not in code page 437 in string", token);
            typeChar(static_cast<uint8_t>(c));
        }
    }

    // A word ends at a blank or at #, so a#b is the key a and a comment. A quote does not end it:
    // a"b" is one word, not a key and a string.
    void word() {
        size_t start = pos_;
        while (!atEnd()) {
            unsigned char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' ||
                c == '#')
                break;
            advance();
        }
        std::string_view token(text_.data() + start, pos_ - start);
        if (token.substr(0, 5) == "wait:") return waitToken(token);
        for (std::string_view action : {"click:", "dclick:", "down:", "move:", "up:"}) {
            if (token.substr(0, action.size()) == action) return mouseToken(token, action);
        }
        if (token == "Alt") {
            // Two steps, Alt down and then no modifiers, make a press and release of Alt with no
            // key between.
            addModifiers(SHIFT_ALT);
            addModifiers(0);
            return;
        }
        keyToken(token);
    }

    // For wait:1.25 the whole part is 1 and the fraction 2 * 100000 + 5 * 10000 = 250000, giving
    // 1250000 microseconds.
    void waitToken(std::string_view token) {
        std::string_view number = token.substr(5);
        int64_t whole = 0, fraction = 0, scale = 1'000'000;
        size_t i = 0;
        bool digits = false;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
            whole = whole * 10 + (number[i] - '0');
            digits = true;
            // Tested after each digit, so a long run of digits is refused well before the 64-bit
            // value could overflow.
            if (whole > maxWaitSeconds) fail("wait too long", token);
        }
        if (i < number.size() && number[i] == '.') {
            for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
                scale /= 10;
                fraction += (number[i] - '0') * scale;  // digits past microseconds add nothing
                digits = true;
            }
        }
        // One digit on either side of the point is enough: .5 and 5. pass, while a lone point, no
        // number, or trailing text as in 5s is refused.
        if (!digits || i != number.size()) fail("bad wait time", token);
        ScriptStep s;
        s.kind = ScriptStep::wait;
        s.micros = whole * 1'000'000 + fraction;
        addStep(s);
    }

    // Reads at most four digits, which cannot overflow an int; 1000 is read and then refused by
    // the range. A fifth digit is left at i, where the caller expects a comma or the end and
    // refuses it.
    static bool readNumber(std::string_view text, size_t& i, int& value) {
        size_t begin = i;
        value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - begin < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        return i > begin && value <= maxMouseCell;
    }

    void mouseToken(std::string_view token, std::string_view action) {
        std::string_view place = token.substr(action.size());
        size_t i = 0;
        int row = 0, col = 0;
        // The order of the tests matters: the row is read, the comma checked, and only then does
        // ++i step past it to the column.
        if (!readNumber(place, i, row) || i >= place.size() || place[i] != ',' ||
            !readNumber(place, ++i, col) || i != place.size())
            fail("bad mouse position", token);
        if (action == "click:" || action == "dclick:") {
            for (int n = action == "click:" ? 1 : 2; n > 0; --n) {
                addMouse(row, col, 1);
                addMouse(row, col, 0);
            }
        } else if (action == "down:") {
            addMouse(row, col, 1);
        } else if (action == "up:") {
            addMouse(row, col, 0);
        } else {
            // A move keeps the buttons as they are, so down:2,3 move:2,9 up:2,9 is a drag with
            // button states 1, 1, 0.
            addMouse(row, col, buttons_);
        }
    }

    void keyToken(std::string_view token) {
        uint8_t shift = 0;
        std::string_view name = token;
        for (;;) {
            // A prefix needs something after its dash, so S-- is Shift with the minus key, and C-
            // alone is not taken as a prefix. Prefixes stack: C-M-x leaves x with Ctrl and Alt
            // set.
            if (name.size() < 3 || name[1] != '-') break;
            if (name[0] == 'S') {
                shift |= SHIFT_LEFT;
            } else if (name[0] == 'C') {
                shift |= SHIFT_CTRL;
            } else if (name[0] == 'M') {
                shift |= SHIFT_ALT;
            } else {
                break;
            }
            name.remove_prefix(2);
        }
        // A capital letter is typed with the left Shift key.
        if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') shift |= SHIFT_LEFT;
        if (findKey(name) || (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')) {
            uint16_t code = keyCodeFor(name, shift);
            if (code == 0) fail("no key for", token);
            addKey(code, shift);
            return;
        }
        // Any other single character is typed as it is, when nothing modifies it.
        size_t i = 0;
        long u = name.empty() ? -1 : decodeUtf8(name, i);
        // Refuses blanks, control characters and the -1 of bad UTF-8 in one comparison; i at the
        // end of the name proves it is a single character.
        if (u > 0x20 && i == name.size() && shift == 0) {
            int c = u < 0x80 ? static_cast<int>(u) : cp437For(static_cast<char32_t>(u));
            if (c > 0) {
                typeChar(static_cast<uint8_t>(c));
                return;
            }
        }
        fail("unknown key", token);
    }

    const std::string& name_;
    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1, column_ = 1;
    int startLine_ = 1, startColumn_ = 1;
    int buttons_ = 0;
    std::vector<ScriptStep> steps_;
};

}  // namespace

// The fields are copied whatever the kind; those a step does not use still hold their defaults. A
// wait becomes an event of kind none.
InputEvent ScriptStep::input() const {
    InputEvent e;
    e.kind = kind == key         ? InputEvent::key
             : kind == modifiers ? InputEvent::modifiers
             : kind == mouse     ? InputEvent::mouse
                                 : InputEvent::none;
    e.keyCode = keyCode;
    e.shift = shift;
    e.row = row;
    e.col = col;
    e.buttons = buttons;
    return e;
}

std::vector<ScriptStep> parseScript(const std::string& name, const std::string& text) {
    if (text.size() > maxScriptBytes)
        throw ScriptError(name + ": the key script is larger than 4 MB");
    return Parser(name, text).run();
}

std::string readScriptFile(const std::string& name) {
    auto refuse = [&name](const std::string& why) { return ScriptError(name + ": " + why); };
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw refuse(std::string("cannot read the key script: ") + std::strerror(errno));
    struct stat st {};
    // A directory can be opened for reading, so the type is checked on the open descriptor. If
    // fstat fails, the zeroed st makes the message the general one.
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
        close(fd);
        throw refuse(S_ISDIR(st.st_mode) ? "is a directory, not a key script"
                                         : "a key script must be a file or a pipe");
    }
    // Read one byte past the limit: a pipe tells its size only by its end.
    std::string text;
    char buffer[65536];
    while (text.size() <= maxScriptBytes) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close() may change errno.
            int error = errno;
            close(fd);
            throw refuse(std::string("cannot read the key script: ") + std::strerror(error));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (text.size() > maxScriptBytes) throw refuse("the key script is larger than 4 MB");
    return text;
}

std::string printable(std::string_view text) {
    bool cut = false;
    // Every character takes at least one byte, so a limit of text.size() never cuts the text.
    return escaped(text, text.size(), cut);
}

}  // namespace platform
