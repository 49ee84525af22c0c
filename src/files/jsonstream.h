// Reading a large JSON text without holding it whole, neither as text nor as a tree: the small
// members of its root as a tree, and the items of its lists one at a time, each as a small tree
// of its own. The text is read once, front to back, so that a pipe is read as a file is.
#pragma once

#include <string>
#include <string_view>

#include "files/json.h"
#include "files/jsoncalls.h"

namespace files {

class ImportText;

class JsonStream {
  public:
    // The JSON text of `text` from offset `start` on; lines and columns count from there.
    JsonStream(ImportText& text, size_t start);
    ~JsonStream();
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // The root object's members into `root`, the first of a name taken, except the lists named
    // `listA` and `listB`, which stand there as empty lists while their items are handed to
    // `each` as they come (anything else that has their name is taken as it is). False with the
    // fault, or with `notObject` when the root is no object.
    bool readRoot(JsonValue& root, std::string_view listA, std::string_view listB,
                  const JsonListEach& each, bool& notObject, std::string& error);
    // The items of a root that is a list, one at a time; false after a fault, or with `notList`.
    bool forEachRootItem(const JsonEach& each, bool& notList, std::string& error);

  private:
    bool ready(std::string& error);

    ImportText& text_;
    size_t start_;
    const JsonCalls* calls_ = nullptr;
    void* reader_ = nullptr;
};

}  // namespace files
