// What the readers of the imports share: the builder that chains an import's tasks and checks
// its outline as it grows, and the defaults, dates and clean-up every format uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/dates.h"
#include "files/import.h"

struct Task;

namespace files::importing {

// Builds the chains of an import and checks the outline as it grows.
class Builder {
  public:
    explicit Builder(Imported& result) : result_(result) {}

    // A new task at the end of the list (or of the filtered chain); null with a message when
    // the list is full, there is no memory or the level breaks the outline.
    Task* add(int level, bool filtered, const std::string& where, std::string& error);
    // The text in code page 437 into the slot, the old one freed; false without memory.
    bool setText(char*& slot, std::string_view utf8);

  private:
    Imported& result_;
    Task* filteredTail_ = nullptr;
    std::vector<Task*> listLatest_, filteredLatest_;
};

// A date written YYYY-MM-DD, from 1980 to 2079.
bool parseIsoDate(const std::string& text, Date& date);
// Where the text begins: spreadsheets begin their "CSV UTF-8" with a byte-order mark, and some
// JSON writers do too; it is no part of the text.
size_t textStart(ImportText& text);
// The import's outcome, refused when the file could not be read to its end or a pipe was
// larger than any import.
bool readable(ImportText& text, bool ok, Imported& result, std::string& error);
// Back to nothing, freeing whatever was built.
void clear(Imported& result);
// The import refused with the message, whatever was built freed; always false.
bool fail(Imported& result, std::string& error, const std::string& message);
// Every task followed by a deeper one is a master.
void markMasters(Task* first);
// New tasks' defaults for what an import does not say.
void importDefaults(Builder& b, Task& t, const Date& today);
// The fields of a new list: the default layouts and page options, whatever the program's own
// layout is at the moment.
TaskFileFields defaultFields();

}  // namespace files::importing
