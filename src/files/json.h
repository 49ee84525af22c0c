// A small JSON reader and writer for the exports and imports: values held as a tree, objects
// keeping the order of their members, and a limit on depth so that no input can exhaust the stack.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

struct JsonValue {
    enum Kind { null, boolean, number, string, array, object } kind = null;
    bool flag = false;
    double value = 0;
    std::string text;                                     // a string, in UTF-8
    std::vector<JsonValue> items;                         // an array
    std::vector<std::pair<std::string, JsonValue>> members;  // an object, in order

    // Made where the type is complete: the pair of an object's member holds a JsonValue, which
    // some standard libraries need complete before a member of the vector is instantiated.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    // The member of an object by name, or null when there is none (or this is no object).
    const JsonValue* find(std::string_view name) const;
};

constexpr int maxJsonDepth = 64;

// Parses a whole text: one value with only white space around it. False with a message naming
// the line and column of the fault.
bool parseJson(std::string_view text, JsonValue& value, std::string& error);

// The JSON text of a string (UTF-8 in), quotes included, with control characters escaped.
std::string jsonQuote(std::string_view utf8);

}  // namespace files
