// The JSON reader of the module quillon-json.so: the text is read a window at a time, the extent
// of each value found by its brackets and quotes, and each value read by simdjson's on-demand
// parser into a small tree.
#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "files/importtext.h"
#include "files/jsoncalls.h"

namespace files {

static_assert(ImportText::windowRoom >= simdjson::SIMDJSON_PADDING);

namespace ondemand = simdjson::ondemand;

namespace {

// Where the reading stands: an offset in the text, and the line it is on.
struct Place {
    size_t at = 0;
    size_t line = 1;
    size_t lineStart = 0;  // the offset where that line begins
};

// The parser and where it stands in the text.
struct State {
    JsonText text;
    Place place;
    ondemand::parser parser;
    simdjson::padded_string copy;  // a value that has no room after it where it is

    State(const JsonText& t, size_t start) : text(t) { place.at = place.lineStart = start; }

    std::string_view from(size_t at, size_t want) { return text.from(text.context, at, want); }
    size_t room() { return text.room(text.context); }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that end a number or a word: JSON's structure and white space.
bool endsWord(char c) {
    return isBlank(c) || std::strchr(",:]}[{\"", c) != nullptr;
}

// What can begin a value, so that anything else is a fault of the structure.
bool beginsValue(int c) {
    return c == '{' || c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' ||
           c == 'f' || c == 'n';
}

// Steps over the first n bytes of the window `w`, which begins where the reading stands.
void advance(State& s, std::string_view w, size_t n) {
    for (const char* p = w.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', size_t(w.data() + n - p)))) != nullptr;
         ++p) {
        ++s.place.line;
        s.place.lineStart = s.place.at + size_t(p - w.data()) + 1;
    }
    s.place.at += n;
}

void advance(State& s, size_t n) {
    advance(s, s.from(s.place.at, n), n);
}

// Skips white space; the next byte, or -1 at the end of the text.
int skipBlanks(State& s) {
    for (;;) {
        const std::string_view w = s.from(s.place.at, 1);
        if (w.empty()) return -1;
        size_t i = 0;
        while (i < w.size() && isBlank(w[i]))
            ++i;
        advance(s, w, i);
        if (i < w.size()) return uint8_t(w[i]);
    }
}

const char* messageOf(simdjson::error_code e) {
    return e == simdjson::DEPTH_ERROR ? "nested too deeply" : simdjson::error_message(e);
}

// The fault named with the line and column of the byte at offset `at`, which lies where the
// text is at hand.
bool fault(State& s, size_t at, simdjson::error_code e, std::string& error) {
    const std::string_view w = s.from(s.place.at, at - s.place.at);
    size_t line = s.place.line, lineStart = s.place.lineStart;
    for (size_t i = 0; i < at - s.place.at && i < w.size(); ++i) {
        if (w[i] == '\n') {
            ++line;
            lineStart = s.place.at + i + 1;
        }
    }
    error = "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
            ": " + messageOf(e);
    return false;
}

bool faultHere(State& s, simdjson::error_code e, std::string& error) {
    return fault(s, s.place.at, e, error);
}

bool faultAtEnd(simdjson::error_code e, std::string& error) {
    error = std::string("at the end of the text: ") + messageOf(e);
    return false;
}

// Finds where a value ends by its brackets and quotes alone; the parser checks the rest.
class ValueScan {
  public:
    explicit ValueScan(char first)
        : kind_(first == '"'                   ? text
                : first == '{' || first == '[' ? nested
                                               : word),
          depth_(kind_ == nested ? 1 : 0),
          inString_(kind_ == text) {}

    // Whether the value ends with byte c (`taken`) or just before it.
    bool ends(char c, bool& taken) {
        taken = true;
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
                return kind_ == text;
            }
            return false;
        }
        if (kind_ == word) {
            taken = false;
            return endsWord(c);
        }
        if (c == '"') {
            inString_ = true;
        } else if (c == '{' || c == '[') {
            ++depth_;
        } else if (c == '}' || c == ']') {
            return --depth_ == 0;
        }
        return false;
    }

    // A word may end with the text; a text or a list may not.
    bool mayEndWithText() const { return kind_ == word; }
    bool inString() const { return inString_; }

  private:
    enum Kind { word, text, nested } kind_;
    int depth_;
    bool inString_;
    bool escaped_ = false;
};

// The length of the value where the reading stands: held whole in the window (`hold`), or
// stepped over as it is read.
bool scanValue(State& s, bool hold, size_t& length, std::string& error) {
    std::string_view w = s.from(s.place.at, 1);
    ValueScan scan(w[0]);
    size_t fed = 1;  // bytes of the window given to the scan, the first of the value included
    length = 0;
    for (;;) {
        bool taken = false;
        while (fed < w.size()) {
            if (scan.ends(w[fed++], taken)) {
                const size_t end = taken ? fed : fed - 1;
                length += end;
                if (!hold) advance(s, w, end);
                return true;
            }
        }
        if (!hold) {
            advance(s, w, fed);
            length += fed;
            fed = 0;
        }
        const size_t had = w.size();
        w = s.from(s.place.at, hold ? had + 1 : 1);
        if (w.size() <= (hold ? had : 0)) {
            if (!scan.mayEndWithText())
                return faultAtEnd(scan.inString() ? simdjson::UNCLOSED_STRING
                                                  : simdjson::INCOMPLETE_ARRAY_OR_OBJECT,
                                  error);
            length += hold ? fed : 0;
            return true;
        }
    }
}

simdjson::error_code toTree(ondemand::value value, JsonValue& out, int depth);

// A text is copied out of the parser's buffer, which the next value reuses.
simdjson::error_code takeString(std::string_view text, JsonValue& out) {
    out.kind = JsonValue::string;
    out.text = text;
    return simdjson::SUCCESS;
}

// One value as a tree, no deeper than the tree reader allows.
simdjson::error_code toTree(ondemand::value value, JsonValue& out, int depth) {
    if (depth > maxJsonDepth) return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    if (auto e = value.type().get(type)) return e;
    switch (type) {
        case ondemand::json_type::array: {
            out.kind = JsonValue::array;
            ondemand::array list;
            if (auto e = value.get_array().get(list)) return e;
            for (auto item : list) {
                ondemand::value v;
                if (auto e = item.get(v)) return e;
                out.items.emplace_back();
                if (auto e = toTree(v, out.items.back(), depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::object: {
            out.kind = JsonValue::object;
            ondemand::object object;
            if (auto e = value.get_object().get(object)) return e;
            for (auto member : object) {
                ondemand::field field;
                std::string_view key;
                if (auto e = std::move(member).get(field)) return e;
                if (auto e = field.unescaped_key().get(key)) return e;
                out.members.emplace_back(std::string(key), JsonValue());
                if (auto e = toTree(field.value(), out.members.back().second, depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::number:
            out.kind = JsonValue::number;
            return value.get_double().get(out.value);
        case ondemand::json_type::string: {
            std::string_view text;
            if (auto e = value.get_string().get(text)) return e;
            return takeString(text, out);
        }
        case ondemand::json_type::boolean:
            out.kind = JsonValue::boolean;
            return value.get_bool().get(out.flag);
        case ondemand::json_type::null: {
            out.kind = JsonValue::null;
            bool null = false;
            if (auto e = value.is_null().get(null)) return e;
            return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

// A value parsed alone is a document, which reads its words and texts itself.
simdjson::error_code documentToTree(ondemand::document& doc, JsonValue& out, int depth) {
    if (depth > maxJsonDepth) return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    if (auto e = doc.type().get(type)) return e;
    switch (type) {
        case ondemand::json_type::array:
        case ondemand::json_type::object: {
            ondemand::value value;
            if (auto e = doc.get_value().get(value)) return e;
            return toTree(value, out, depth);
        }
        case ondemand::json_type::number:
            out.kind = JsonValue::number;
            return doc.get_double().get(out.value);
        case ondemand::json_type::string: {
            std::string_view text;
            if (auto e = doc.get_string().get(text)) return e;
            return takeString(text, out);
        }
        case ondemand::json_type::boolean:
            out.kind = JsonValue::boolean;
            return doc.get_bool().get(out.flag);
        case ondemand::json_type::null: {
            out.kind = JsonValue::null;
            bool null = false;
            if (auto e = doc.is_null().get(null)) return e;
            return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

// The value of `length` bytes where the reading stands, which the window holds, as a tree;
// the reading steps over it.
bool parseHeld(State& s, size_t length, JsonValue& out, int depth, std::string& error) {
    const std::string_view w = s.from(s.place.at, length);
    const char* start = w.data();
    size_t room = w.size() - length + s.room();
    if (room < simdjson::SIMDJSON_PADDING) {
        s.copy = simdjson::padded_string(start, length);
        start = s.copy.data();
        room = simdjson::SIMDJSON_PADDING;
    }
    ondemand::document doc;
    const simdjson::error_code started = s.parser.iterate(start, length, length + room).get(doc);
    const simdjson::error_code e = started ? started : documentToTree(doc, out, depth);
    if (e) {
        // The parser names where it stands once it has begun; a value it cannot begin is
        // named by where it begins.
        const char* at = nullptr;
        size_t offset = 0;
        if (!started && doc.current_location().get(at) == simdjson::SUCCESS && at >= start &&
            at <= start + length)
            offset = size_t(at - start);
        else if (!started)
            offset = length;
        return fault(s, s.place.at + offset, e, error);
    }
    advance(s, w, length);
    return true;
}

// A value where one must begin.
bool valueBegins(State& s, int c, std::string& error) {
    if (c < 0) return faultAtEnd(simdjson::INCOMPLETE_ARRAY_OR_OBJECT, error);
    return beginsValue(c) || faultHere(s, simdjson::TAPE_ERROR, error);
}

bool readValue(State& s, JsonValue& out, int depth, std::string& error) {
    size_t length;
    return scanValue(s, true, length, error) && parseHeld(s, length, out, depth, error);
}

bool skipValue(State& s, std::string& error) {
    size_t length;
    return scanValue(s, false, length, error);
}

// After a member or an item: true with `more` at a comma, true at the closing bracket.
bool nextOrClose(State& s, char close, bool& more, std::string& error) {
    const int c = skipBlanks(s);
    more = c == ',';
    if (c == ',' || c == close) {
        advance(s, 1);
        return true;
    }
    return c < 0 ? faultAtEnd(simdjson::INCOMPLETE_ARRAY_OR_OBJECT, error)
                 : faultHere(s, simdjson::TAPE_ERROR, error);
}

// The items of the list where the reading stands, each as a tree at `depth`.
bool readItems(State& s, int depth, const JsonEach& each, std::string& error) {
    advance(s, 1);
    if (skipBlanks(s) == ']') {
        advance(s, 1);
        return true;
    }
    for (size_t index = 0;; ++index) {
        JsonValue tree;
        bool more = false;
        if (!valueBegins(s, skipBlanks(s), error) || !readValue(s, tree, depth, error))
            return false;
        if (!each(tree, index)) return false;
        if (!nextOrClose(s, ']', more, error)) return false;
        if (!more) return true;
    }
}

// Nothing but white space follows the root.
bool endsAfterRoot(State& s, std::string& error) {
    return skipBlanks(s) < 0 || faultHere(s, simdjson::TRAILING_CONTENT, error);
}

// Where a root that is not what a reader wants is a value all the same.
bool otherRoot(State& s, int c, bool& other, std::string& error) {
    if (c < 0) return faultAtEnd(simdjson::EMPTY, error);
    other = beginsValue(c);
    return other ? false : faultHere(s, simdjson::TAPE_ERROR, error);
}

void* open(const JsonText& text, size_t start) {
    return new (std::nothrow) State(text, start);
}

void close(void* reader) {
    delete static_cast<State*>(reader);
}

bool readRoot(void* reader, JsonValue& root, std::string_view listA, std::string_view listB,
              const JsonListEach& each, bool& notObject, std::string& error) {
    State& s = *static_cast<State*>(reader);
    notObject = false;
    root = JsonValue();
    root.kind = JsonValue::object;
    int c = skipBlanks(s);
    if (c != '{') return otherRoot(s, c, notObject, error);
    advance(s, 1);
    c = skipBlanks(s);
    if (c == '}') {
        advance(s, 1);
        return endsAfterRoot(s, error);
    }
    for (bool more = true; more;) {
        c = skipBlanks(s);
        if (c != '"')
            return c < 0 ? faultAtEnd(simdjson::INCOMPLETE_ARRAY_OR_OBJECT, error)
                         : faultHere(s, simdjson::TAPE_ERROR, error);
        JsonValue key;
        if (!readValue(s, key, 1, error)) return false;
        c = skipBlanks(s);
        if (c != ':')
            return c < 0 ? faultAtEnd(simdjson::INCOMPLETE_ARRAY_OR_OBJECT, error)
                         : faultHere(s, simdjson::TAPE_ERROR, error);
        advance(s, 1);
        c = skipBlanks(s);
        if (!valueBegins(s, c, error)) return false;
        if (root.find(key.text) != nullptr) {  // the first of a name counts
            if (!skipValue(s, error)) return false;
        } else if ((key.text == listA || key.text == listB) && c == '[') {
            // The items are handed on as they come, so that the text is read once, front to
            // back, and a pipe can be read as a file is.
            root.members.emplace_back(std::move(key.text), JsonValue());
            root.members.back().second.kind = JsonValue::array;
            const std::string& name = root.members.back().first;
            const JsonEach item = [&](const JsonValue& v, size_t i) { return each(name, v, i); };
            if (!readItems(s, 2, item, error)) return false;
        } else {
            root.members.emplace_back(std::move(key.text), JsonValue());
            if (!readValue(s, root.members.back().second, 1, error)) return false;
        }
        if (!nextOrClose(s, '}', more, error)) return false;
    }
    return endsAfterRoot(s, error);
}

bool forEachRootItem(void* reader, const JsonEach& each, bool& notList, std::string& error) {
    State& s = *static_cast<State*>(reader);
    notList = false;
    const int c = skipBlanks(s);
    if (c != '[') return otherRoot(s, c, notList, error);
    return readItems(s, 1, each, error) && endsAfterRoot(s, error);
}

}  // namespace

const JsonCalls& jsonReaderCalls() {
    static const JsonCalls calls{open, close, readRoot, forEachRootItem};
    return calls;
}

}  // namespace files

const files::JsonCalls* quillonJsonReader1() {
    return &files::jsonReaderCalls();
}
