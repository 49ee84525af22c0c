// Parsing JSON text into a tree of values, and quoting strings for the writers.
#include "files/json.h"

#include <cstdint>
#include <cstdlib>

namespace files {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

namespace {

// A recursive descent parser over one cursor, at_, that all the methods share. Each parse method
// starts with at_ on the first character of its construct and, on success, leaves it just past the
// last one. On failure the false passes up through the callers while problem_ and at_ stay as they
// were, and parseDocument turns them into the message. at_ is never rewound, so a Parser serves
// for one text.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool parseDocument(JsonValue& value, std::string& error) {
        skipBlanks();
        if (!parseValue(value, 0)) return fail(error);
        skipBlanks();
        if (at_ != text_.size()) {
            problem_ = "text after the value";
            return fail(error);
        }
        return true;
    }

  private:
    // A view only: the caller's text must outlive the parser.
    std::string_view text_;
    size_t at_ = 0;
    std::string problem_;

    bool fail(std::string& error) {
        int line = 1, column = 1;
        for (size_t i = 0; i < at_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                problem_;
        return false;
    }

    // The result is always false, so a caller can record the problem and give up in one return.
    bool stop(const char* problem) {
        problem_ = problem;
        return false;
    }

    // Steps over c when it comes next.
    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // Near the end of the text substr gives a shorter piece, which simply fails to match. What
    // follows the word is left to the caller: "truex" passes here and is refused when the x turns
    // up where a comma, bracket or the end should be.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return stop("unknown word");
        at_ += word.size();
        return true;
    }

    // The outermost value has depth 0 and each container adds one. A value at depth 64 is still
    // read; one at 65 is refused before any further recursion.
    bool parseValue(JsonValue& value, int depth) {
        if (depth > maxJsonDepth) return stop("nested too deeply");
        if (at_ >= text_.size()) return stop("the text ends where a value was expected");
        switch (text_[at_]) {
            case '{': return parseObject(value, depth);
            case '[': return parseArray(value, depth);
            case '"': value.kind = JsonValue::string; return parseString(value.text);
            case 't': value.kind = JsonValue::boolean; value.flag = true; return literal("true");
            // flag needs no setting, because every value handed in is freshly made and starts out
            // false.
            case 'f': value.kind = JsonValue::boolean; return literal("false");
            case 'n': value.kind = JsonValue::null; return literal("null");
            default: return parseNumber(value);
        }
    }

    bool parseObject(JsonValue& value, int depth) {
        value.kind = JsonValue::object;
        ++at_;
        skipBlanks();
        if (take('}')) return true;
        for (;;) {
            skipBlanks();
            std::string name;
            if (at_ >= text_.size() || text_[at_] != '"') return stop("a member name was expected");
            if (!parseString(name)) return false;
            skipBlanks();
            if (!take(':')) return stop("':' was expected");
            skipBlanks();
            // The member is added first and its value parsed in place, which saves moving a
            // finished subtree. The reference to back() stays good, since the nested parsing only
            // grows vectors inside that value. A repeated name is added again, not merged.
            value.members.emplace_back(std::move(name), JsonValue{});
            if (!parseValue(value.members.back().second, depth + 1)) return false;
            skipBlanks();
            // After a comma the loop insists on another name, so "{"a":1,}" is refused.
            if (take(',')) continue;
            if (take('}')) return true;
            return stop("',' or '}' was expected");
        }
    }

    bool parseArray(JsonValue& value, int depth) {
        value.kind = JsonValue::array;
        ++at_;
        skipBlanks();
        if (take(']')) return true;
        for (;;) {
            skipBlanks();
            // The empty array was dealt with above, so an item must follow here; in "[1,]" the
            // bracket ends up in parseNumber and is refused.
            value.items.emplace_back();
            if (!parseValue(value.items.back(), depth + 1)) return false;
            skipBlanks();
            if (take(',')) continue;
            if (take(']')) return true;
            return stop("',' or ']' was expected");
        }
    }

    bool hex4(uint32_t& code) {
        // Checked once for all four digits, so the loop can read without testing for the end.
        if (at_ + 4 > text_.size()) return stop("a \\u escape needs four hex digits");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') code |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= uint32_t(c - 'A' + 10);
            else return stop("a \\u escape needs four hex digits");
        }
        return true;
    }

    // The first byte carries the length mark and the top bits, each later byte six bits more. 0xE9
    // is below 0x800 and becomes C3 A9; 0x20AC becomes E2 82 AC.
    static void appendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool escape(std::string& out) {
        if (at_ >= text_.size()) return stop("the text ends inside a string");
        char c = text_[at_++];
        switch (c) {
            case '"': case '\\': case '/': out += c; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return stop("unknown escape in a string");
        }
        uint32_t code;
        if (!hex4(code)) return false;
        // Characters above 0xFFFF are written as two escapes, a high half and then a low half,
        // each holding ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00) {
            uint32_t low;
            if (text_.substr(at_, 2) != "\\u") return stop("a lone surrogate in a string");
            at_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return stop("a lone surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code < 0xE000) {
            return stop("a lone surrogate in a string");
        }
        appendUtf8(out, code);
        return true;
    }

    bool parseString(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (at_ >= text_.size()) return stop("the text ends inside a string");
            char c = text_[at_++];
            if (c == '"') return true;
            // The cast matters where char is signed: without it the bytes of UTF-8 characters
            // would be negative and taken for control characters.
            if (uint8_t(c) < 0x20) return stop("a control character in a string");
            if (c == '\\') {
                if (!escape(out)) return false;
            } else {
                out += c;
            }
        }
    }

    // Also the default case of parseValue, so any character that starts no value ends here with "a
    // value was expected".
    bool parseNumber(JsonValue& value) {
        const size_t start = at_;
        take('-');
        auto digits = [&] {
            size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return stop("a value was expected");
        // The comma expression steps over the point before looking for digits, so "1." fails while
        // "1.5" goes on.
        if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits()))
            return stop("digits must follow '.'");
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return stop("digits must follow the exponent");
        }
        value.kind = JsonValue::number;
        // The copy gives strtod the terminating zero that a view lacks. A number too large, such
        // as 1e999, comes out as infinity and is not refused.
        value.value = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
        return true;
    }
};

}  // namespace

// With repeated names the first one wins. The pointer leads into this value's own members, so it
// lasts only until they change or the value goes.
const JsonValue* JsonValue::find(std::string_view name) const {
    if (kind != object) return nullptr;
    for (const auto& member : members) {
        if (member.first == name) return &member.second;
    }
    return nullptr;
}

bool parseJson(std::string_view text, JsonValue& value, std::string& error) {
    // Clears what an earlier parse left, as the parser appends to members and items. After a
    // failure value may hold the part read so far.
    value = JsonValue{};
    return Parser(text).parseDocument(value, error);
}

std::string jsonQuote(std::string_view utf8) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (uint8_t(c) < 0x20) {
                    out += "\\u00";
                    out += hex[uint8_t(c) >> 4];
                    out += hex[uint8_t(c) & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace files
