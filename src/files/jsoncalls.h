// The calls of the JSON reader. The reader links simdjson, which only the JSON and Taskwarrior
// imports need, so it is a module of its own (quillon-json.so) that the program opens when an
// import first reads JSON; the test programs link it and install its calls instead.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "files/json.h"

namespace files {

// The text the reader reads: as much as is at hand from offset `at` on, at least `want` bytes
// unless the text ends first; and how many bytes after the end of that view may be read too.
struct JsonText {
    void* context = nullptr;
    std::string_view (*from)(void* context, size_t at, size_t want) = nullptr;
    size_t (*room)(void* context) = nullptr;
};

// An item of a list, with its place in the list; false stops the reading.
using JsonEach = std::function<bool(const JsonValue& item, size_t index)>;
// The same for the items of the root's named lists, with the name of their list.
using JsonListEach = std::function<bool(std::string_view list, const JsonValue& item, size_t index)>;

struct JsonCalls {
    // A reader of the text from offset `start` on; null without memory.
    void* (*open)(const JsonText& text, size_t start) = nullptr;
    void (*close)(void* reader) = nullptr;
    // The root object's members into `root`, the first of a name taken, except the lists named
    // `listA` and `listB`, which stand there as empty lists while their items go to `each` as
    // they are read. False with the fault, or with `notObject` when the root is no object.
    bool (*readRoot)(void* reader, JsonValue& root, std::string_view listA, std::string_view listB,
                     const JsonListEach& each, bool& notObject, std::string& error) = nullptr;
    // The items of a root that is a list, one at a time; false after a fault, or with `notList`.
    bool (*forEachRootItem)(void* reader, const JsonEach& each, bool& notList,
                            std::string& error) = nullptr;
};

// The reader's calls, the module opened the first time; null with the reason when it cannot be.
const JsonCalls* jsonCalls(std::string& error);
// Calls to use instead of the module's (a test program links the reader itself).
void setJsonCalls(const JsonCalls& calls);

// The calls of the reader, where it is linked.
const JsonCalls& jsonReaderCalls();

}  // namespace files

// What the module gives the program that opens it: its calls.
extern "C" const files::JsonCalls* quillonJsonReader1();
