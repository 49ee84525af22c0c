// Reading a large JSON text without holding it whole, neither as text nor as a tree: the small
// members of its root as a tree, and the items of its lists one at a time, each as a small tree
// of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "files/json.h"

namespace files {

class ImportText;

class JsonStream {
  public:
    // The JSON text of `text` from offset `start` on; lines and columns count from there.
    JsonStream(ImportText& text, size_t start);
    ~JsonStream();
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    using Each = std::function<bool(const JsonValue& item, size_t index)>;

    // The root object's members into `root`, the first of a name taken, except the lists named
    // `listA` and `listB`, which stand there as empty lists (anything else that has their name
    // is taken as it is). False with the fault, or with `notObject` when the root is no object.
    bool readRoot(JsonValue& root, std::string_view listA, std::string_view listB, bool& notObject,
                  std::string& error);
    // Then the items of the root's list `name`, one at a time; false after a fault of the text
    // (in `error`) or when `each` gives false.
    bool forEachItem(std::string_view name, const Each& each, std::string& error);
    // The items of a root that is a list, one at a time; false after a fault, or with `notList`.
    bool forEachRootItem(const Each& each, bool& notList, std::string& error);

    struct State;  // the parser and where it stands in the text

  private:
    std::unique_ptr<State> state_;
};

}  // namespace files
