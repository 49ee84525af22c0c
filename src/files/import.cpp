// What the readers of the imports share, the iCalendar import, and the fields of a new file.
#include "files/import.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/task.h"
#include "files/icscalls.h"
#include "files/importing.h"
#include "files/importtext.h"
#include "files/taskcommands.h"
#include "platform/platform.h"
#include "view/layout.h"

namespace files {

namespace importing {

namespace {

// The next pointer is read before its task is freed, and `first` ends as null because it is the
// caller's own pointer.
void freeChain(Task*& first) {
    while (first) {
        Task* next = first->next;
        core::freeTask(first);
        first = next;
    }
}

}  // namespace

// Null means refused, with the reason in `error`; tasks added earlier stay in the result, so the
// caller empties it through fail.
Task* Builder::add(int level, bool filtered, const std::string& where, std::string& error) {
    Task*& first = filtered ? result_.file.filtered : result_.file.list;
    Task*& last = filtered ? filteredTail_ : result_.file.listTail;
    int& count = filtered ? result_.file.filteredCount : result_.file.listCount;
    if (result_.file.listCount + result_.file.filteredCount >= maxTasks) {
        error = where + ": more than 32767 tasks";
        return nullptr;
    }
    // An empty list counts as level 0, so only level 1 can begin it; after level 2, levels 1 to 3
    // are taken and 4 is refused. The bound of 255 keeps the cast to uint8_t exact.
    const int before = last ? last->level : 0;
    if (level < 1 || level > 255 || level > before + 1) {
        error = where + ": level " + std::to_string(level) +
                (last ? " cannot follow level " + std::to_string(before) : " cannot begin a list");
        return nullptr;
    }
    Task* t = new (std::nothrow) Task;
    if (t == nullptr) {
        error = where + ": out of memory";
        return nullptr;
    }
    t->level = uint8_t(level);
    core::chainBehind(first, last, t, t);
    ++count;
    // The master is the latest task one level up: a stack of the latest task at each level.
    std::vector<Task*>& latest = filtered ? filteredLatest_ : listLatest_;
    // Cutting the stack to this level forgets deeper tasks of an earlier branch: for levels 1, 2,
    // 3, 2 the last add drops the level 3 entry and takes its master from slot 0.
    latest.resize(size_t(level));
    t->master = level > 1 ? latest[size_t(level) - 2] : nullptr;
    latest[size_t(level) - 1] = t;
    return t;
}

// The old text is deleted only once the copy exists, so a failed allocation leaves the slot as it
// was. The slot must hold null or an array from new[].
bool Builder::setText(char*& slot, std::string_view utf8) {
    std::string text = platform::utf8ToCp437(utf8, &result_.missingCharacters);
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (copy == nullptr) return false;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    delete[] slot;
    slot = copy;
    return true;
}

// Whatever follows the day is ignored, and `date` is written only on success. Years count from
// 1900, so 2024 is stored as 124.
bool parseIsoDate(const std::string& text, Date& date) {
    int y = 0, m = 0, d = 0;
    if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return false;
    if (y < 1980 || y > 2079 || m < 1 || m > 12 || d < 1 || d > dates::monthLength(m, y - 1900))
        return false;
    date = {uint16_t(m), uint16_t(d), uint16_t(y - 1900)};
    return true;
}

size_t textStart(ImportText& text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // The window may be longer than asked for, hence the second cut; a text shorter than the mark
    // simply compares unequal and starts at 0.
    return text.from(0, mark.size()).substr(0, mark.size()) == mark ? mark.size() : 0;
}

// `ok` is the outcome of a reading already finished. A text too large or unreadable overrides it,
// since the reader may have taken the cut for an end or a fault.
bool readable(ImportText& text, bool ok, Imported& result, std::string& error) {
    if (text.tooLarge()) return fail(result, error, "larger than any task list can be");
    return text.failed() ? fail(result, error, "cannot be read") : ok;
}

void clear(Imported& result) {
    LoadedFile& f = result.file;
    freeChain(f.list);
    freeChain(f.filtered);
    f.listTail = nullptr;
    f.listCount = f.filteredCount = 0;
    f.fields = TaskFileFields{};
    result.missingCharacters = 0;
}

// Looks one task ahead, so it runs once the chain is complete: levels 1, 2, 2 mark only the first,
// and the last task is never marked.
void markMasters(Task* first) {
    for (Task* t = first; t; t = t->next)
        t->setHasSubtasks(t->next && t->next->level > t->level);
}

// Called before a record's own values are set, so that those replace the defaults.
void importDefaults(Builder& b, Task& t, const Date& today) {
    t.created = today;
    b.setText(t.description, " ");
    b.setText(t.assignedTo, " ");
}

TaskFileFields defaultFields() {
    // The layouts are shared state that initColumnLayout resets, so copies are kept and put back
    // once the fields are taken.
    const ColumnLayout active = view::columnLayout();
    const AsideLayout aside = view::asideLayout();
    view::initColumnLayout();
    TaskFileFields fields = currentFields();
    view::columnLayout() = active;
    view::asideLayout() = aside;
    fields.current = fields.topRow = 1;
    fields.diagramShown = 0;
    return fields;
}

// Callers may pass `error` itself as the message; assigning it to itself is harmless. The constant
// false lets them return the call directly.
bool fail(Imported& result, std::string& error, const std::string& message) {
    error = message;
    clear(result);
    return false;
}

}  // namespace importing

using namespace importing;

// ---- iCalendar ---------------------------------------------------------------------------------

bool importIcs(std::string_view text, const Date& today, Imported& result, std::string& error) {
    clear(result);
    ParsedCalendar calendar;
    const IcsCalls& ics = icsCalls();
    // The calls must have been installed by setIcsCalls, as they are null pointers until then.
    // Nothing has been added yet, so a plain return leaves the list empty.
    if (!ics.parse(text, calendar, error)) return false;
    result.skippedComponents = calendar.skipped;
    std::vector<OutlinePlace> order;
    if (!ics.outline(calendar.todos, false, order, error)) return fail(result, error, error);
    Builder builder(result);
    for (const OutlinePlace& place : order) {
        const Todo& todo = calendar.todos[place.todo];
        const std::string where = "to-do \"" + todo.summary + "\"";
        Task* t = builder.add(place.level, false, where, error);
        if (t == nullptr) return fail(result, error, error);
        // Set before apply, so that a creation date taken from the to-do would stand.
        t->created = today;
        ics.apply(todo, *t, result.missingCharacters);
    }
    if (result.file.listCount == 0) return fail(result, error, "the calendar holds no to-do");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    result.skippedComponents = calendar.skipped;
    return true;
}

TaskFileFields newFileFields() {
    return defaultFields();
}

}  // namespace files
