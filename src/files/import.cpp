// Reading the JSON export, CSV and Taskwarrior's JSON into task records.
#include "files/import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <map>
#include <new>
#include <vector>

#include "core/task.h"
#include "files/icscalls.h"
#include "files/json.h"
#include "files/jsonstream.h"
#include "files/taskcommands.h"
#include "platform/platform.h"
#include "view/layout.h"

namespace files {

namespace {

// Builds the chains of an import and checks the outline as it grows.
class Builder {
  public:
    explicit Builder(Imported& result) : result_(result) {}

    // A new task at the end of the list (or of the filtered chain); null with a message when
    // the list is full, there is no memory or the level breaks the outline.
    Task* add(int level, bool filtered, const std::string& where, std::string& error) {
        Task*& first = filtered ? result_.file.filtered : result_.file.list;
        Task*& last = filtered ? filteredTail_ : result_.file.listTail;
        int& count = filtered ? result_.file.filteredCount : result_.file.listCount;
        if (result_.file.listCount + result_.file.filteredCount >= maxTasks) {
            error = where + ": more than 32767 tasks";
            return nullptr;
        }
        const int before = last ? last->level : 0;
        if (level < 1 || level > 255 || level > before + 1) {
            error = where + ": level " + std::to_string(level) +
                    (last ? " cannot follow level " + std::to_string(before)
                          : " cannot begin a list");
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
        latest.resize(size_t(level));
        t->master = level > 1 ? latest[size_t(level) - 2] : nullptr;
        latest[size_t(level) - 1] = t;
        return t;
    }

    bool setText(char*& slot, const std::string& utf8) {
        std::string text = platform::utf8ToCp437(utf8, &result_.missingCharacters);
        char* copy = new (std::nothrow) char[text.size() + 1];
        if (copy == nullptr) return false;
        std::memcpy(copy, text.c_str(), text.size() + 1);
        delete[] slot;
        slot = copy;
        return true;
    }

  private:
    Imported& result_;
    Task* filteredTail_ = nullptr;
    std::vector<Task*> listLatest_, filteredLatest_;
};

bool parseIsoDate(const std::string& text, Date& date) {
    int y = 0, m = 0, d = 0;
    if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
        return false;
    if (y < 1980 || y > 2079 || m < 1 || m > 12 || d < 1 || d > dates::monthLength(m, y - 1900))
        return false;
    date = {uint16_t(m), uint16_t(d), uint16_t(y - 1900)};
    return true;
}

// ---- JSON export read back -------------------------------------------------------------------

class JsonReader {
  public:
    JsonReader(const JsonValue& root, std::string& error) : root_(root), error_(error) {}

    bool number(const JsonValue& object, const char* name, long low, long high, long& out,
                const std::string& where, bool required = true) {
        const JsonValue* v = object.find(name);
        if (v == nullptr && !required) return true;
        if (v == nullptr || v->kind != JsonValue::number || v->value != std::floor(v->value) ||
            v->value < double(low) || v->value > double(high)) {
            error_ = where + ": \"" + name + "\" must be a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high);
            return false;
        }
        out = long(v->value);
        return true;
    }

    bool flag(const JsonValue& object, const char* name, bool& out, const std::string& where) {
        const JsonValue* v = object.find(name);
        if (v == nullptr || v->kind != JsonValue::boolean) {
            error_ = where + ": \"" + name + "\" must be true or false";
            return false;
        }
        out = v->flag;
        return true;
    }

    bool text(const JsonValue& object, const char* name, std::string& out,
              const std::string& where) {
        const JsonValue* v = object.find(name);
        if (v == nullptr || v->kind != JsonValue::string) {
            error_ = where + ": \"" + name + "\" must be a text";
            return false;
        }
        out = v->text;
        return true;
    }

    bool real(const JsonValue& object, const char* name, float& out, const std::string& where) {
        const JsonValue* v = object.find(name);
        // A number past the float's range would be kept as an infinity.
        if (v == nullptr || v->kind != JsonValue::number || !std::isfinite(float(v->value))) {
            error_ = where + ": \"" + name + "\" must be a number";
            return false;
        }
        out = float(v->value);
        return true;
    }

    bool date(const JsonValue& object, const char* name, Date& out, const std::string& where) {
        const JsonValue* v = object.find(name);
        out = Date{};
        if (v != nullptr && v->kind == JsonValue::null) return true;
        if (v != nullptr && v->kind == JsonValue::string && parseIsoDate(v->text, out)) return true;
        long m, d, y;
        const std::string at = where + ", \"" + name + "\"";
        if (v != nullptr && v->kind == JsonValue::object && number(*v, "month", 0, 65535, m, at) &&
            number(*v, "day", 0, 65535, d, at) && number(*v, "year", 0, 65535, y, at)) {
            out = {uint16_t(m), uint16_t(d), uint16_t(y)};
            return true;
        }
        if (error_.empty()) error_ = at + " must be null, a date YYYY-MM-DD or its parts";
        return false;
    }

    template <class T, size_t N>
    bool numbers(const char* name, long low, long high, T (&out)[N]) {
        const JsonValue* v = root_.find(name);
        if (v == nullptr || v->kind != JsonValue::array || v->items.size() != N) {
            error_ = "\"" + std::string(name) + "\" must hold " + std::to_string(N) + " numbers";
            return false;
        }
        for (size_t i = 0; i < N; ++i) {
            const JsonValue& item = v->items[i];
            if (item.kind != JsonValue::number || item.value != std::floor(item.value) ||
                item.value < double(low) || item.value > double(high)) {
                error_ = "\"" + std::string(name) + "\" item " + std::to_string(i + 1) +
                         " is out of range";
                return false;
            }
            out[i] = T(item.value);
        }
        return true;
    }

  private:
    const JsonValue& root_;
    std::string& error_;
};

bool readJsonTask(JsonReader& r, Builder& b, const JsonValue& item, bool filtered,
                  const std::string& where, std::string& error) {
    if (item.kind != JsonValue::object) {
        error = where + ": a task must be an object";
        return false;
    }
    long level, priority, crit, stateBits = 0, reserved = 0;
    std::string description, assigned, abc;
    bool done, hasSubtasks, marked;
    Date start, due, created, doneDate;
    float allow, completed;
    if (!r.number(item, "level", 1, 255, level, where) ||
        !r.text(item, "description", description, where) ||
        !r.text(item, "assignedTo", assigned, where) || !r.date(item, "start", start, where) ||
        !r.date(item, "due", due, where) || !r.date(item, "created", created, where) ||
        !r.date(item, "doneDate", doneDate, where) || !r.flag(item, "done", done, where) ||
        !r.text(item, "abc", abc, where) || !r.number(item, "priority", 0, 255, priority, where) ||
        !r.number(item, "critPath", 0, 15, crit, where) || !r.real(item, "allow", allow, where) ||
        !r.real(item, "completed", completed, where) ||
        !r.flag(item, "hasSubtasks", hasSubtasks, where) ||
        !r.flag(item, "marked", marked, where) ||
        !r.number(item, "stateBits", 0, 254, stateBits, where, false) ||
        !r.number(item, "reserved", 0, 255, reserved, where, false))
        return false;
    static const std::string letters[] = {"", "A", "B", "C"};
    const auto letter = std::find(std::begin(letters), std::end(letters), abc);
    if (letter == std::end(letters)) {
        error = where + ": \"abc\" must be \"\", \"A\", \"B\" or \"C\"";
        return false;
    }
    Task* t = b.add(int(level), filtered, where, error);
    if (t == nullptr) return false;
    t->start = start;
    t->due = due;
    t->created = created;
    t->doneDate = doneDate;
    t->allow = allow;
    t->completed = completed;
    t->number = uint8_t(priority);
    t->setAbc(int(letter - std::begin(letters)));
    t->setCritPath(int(crit));
    t->setHasSubtasks(hasSubtasks);
    t->setMarked(marked);
    t->state = uint8_t(stateBits & ~TASK_DONE);
    t->setDone(done);
    t->reserved = uint8_t(reserved);
    if (!b.setText(t->description, description) || !b.setText(t->assignedTo, assigned)) {
        error = where + ": out of memory";
        return false;
    }
    return true;
}

// The tasks of a list, read from the text one at a time.
bool readJsonTasks(JsonStream& stream, JsonReader& r, Builder& b, const JsonValue& root,
                   const char* name, bool filtered, std::string& error) {
    const JsonValue* tasks = root.find(name);
    if (tasks == nullptr || tasks->kind != JsonValue::array) {
        error = "\"" + std::string(name) + "\" must be a list of tasks";
        return false;
    }
    return stream.forEachItem(
        name,
        [&](const JsonValue& item, size_t i) {
            const std::string where = std::string(name) + " " + std::to_string(i + 1);
            return readJsonTask(r, b, item, filtered, where, error);
        },
        error);
}

bool readJsonFields(JsonReader& r, const JsonValue& root, TaskFileFields& f, std::string& error) {
    long format = 0, current, topRow, diagram, yearFlags, level;
    const JsonValue* kind = root.find("format");
    if (kind == nullptr || kind->kind != JsonValue::string || kind->text != "quillon-tasks" ||
        !r.number(root, "version", 1, 1, format, "the file")) {
        error = "not a Quillon task export (\"format\": \"quillon-tasks\", \"version\": 1)";
        return false;
    }
    const JsonValue* page = root.find("pageOptions");
    static const char* const pageNames[pageOptionCount] = {
        "pageLength", "topMargin", "bottomMargin", "leftMargin", "rightMargin",
        "charactersPerInch", "pageWidth", "printDate", "printPageNumbers"};
    if (page == nullptr || page->kind != JsonValue::object) {
        error = "\"pageOptions\" must be an object";
        return false;
    }
    for (int i = 0; i < pageOptionCount; ++i) {
        long v;
        if (!r.number(*page, pageNames[i], 0, 255, v, "pageOptions")) return false;
        f.pageOptions[i] = uint8_t(v);
    }
    if (!r.number(root, "current", 0, 65535, current, "the file") ||
        !r.number(root, "topRow", 0, 65535, topRow, "the file") ||
        !r.number(root, "diagramShown", 0, 65535, diagram, "the file") ||
        !r.number(root, "yearFlags", 0, 255, yearFlags, "the file") ||
        !r.number(root, "displayLevel", 0, 255, level, "the file") ||
        !r.numbers("slotStart", -32768, 32767, f.activeStart) ||
        !r.numbers("fieldSlot", -32768, 32767, f.activeSlot) ||
        !r.numbers("asideSlotStart", -32768, 32767, f.asideStart) ||
        !r.numbers("asideFieldSlot", -32768, 32767, f.asideSlot))
        return false;
    f.current = uint16_t(current);
    f.topRow = uint16_t(topRow);
    f.diagramShown = uint16_t(diagram);
    f.yearFlags = uint8_t(yearFlags);
    f.displayLevel = uint8_t(level);
    const JsonValue* headings = root.find("headings");
    if (headings == nullptr || headings->kind != JsonValue::array ||
        headings->items.size() != savedSlots) {
        error = "\"headings\" must hold 16 texts";
        return false;
    }
    for (int slot = 0; slot < savedSlots; ++slot) {
        const JsonValue& h = headings->items[size_t(slot)];
        std::string text = h.kind == JsonValue::string ? platform::utf8ToCp437(h.text) : "";
        if (h.kind != JsonValue::string || text.size() > size_t(headingLength)) {
            error = "heading " + std::to_string(slot + 1) + " must be a text of 13 characters or fewer";
            return false;
        }
        std::memset(f.headings[slot], 0, sizeof f.headings[slot]);
        std::memcpy(f.headings[slot], text.data(), text.size());
    }
    return true;
}

// Spreadsheets begin their "CSV UTF-8" with a byte-order mark, and some JSON writers do too; it
// is no part of the text.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.substr(0, mark.size()) == mark ? text.substr(mark.size()) : text;
}

void freeChain(Task*& first) {
    while (first) {
        Task* next = first->next;
        core::freeTask(first);
        first = next;
    }
}

// Back to nothing, freeing whatever was built.
void clear(Imported& result) {
    LoadedFile& f = result.file;
    freeChain(f.list);
    freeChain(f.filtered);
    f.listTail = nullptr;
    f.listCount = f.filteredCount = 0;
    f.fields = TaskFileFields{};
    result.missingCharacters = 0;
}

}  // namespace

bool importJson(std::string_view text, Imported& result, std::string& error, size_t room) {
    clear(result);
    error.clear();
    JsonStream stream(withoutByteOrderMark(text), room);
    JsonValue root;
    bool notObject = false;
    if (!stream.readRoot(root, "tasks", "filtered", notObject, error)) {
        if (notObject) error = "the file must hold one object";
        return false;
    }
    JsonReader reader(root, error);
    Builder builder(result);
    if (!readJsonFields(reader, root, result.file.fields, error) ||
        !readJsonTasks(stream, reader, builder, root, "tasks", false, error) ||
        !readJsonTasks(stream, reader, builder, root, "filtered", true, error)) {
        clear(result);
        return false;
    }
    if (result.file.listCount == 0) {
        error = "\"tasks\" must hold at least one task";
        clear(result);
        return false;
    }
    return true;
}

namespace {

// ---- CSV ---------------------------------------------------------------------------------------

// Reads CSV text a row at a time (RFC 4180: quoted fields may hold commas, quotes doubled, and
// line breaks; lines end with CR LF or LF), so that a file is refused at its first fault without
// being held twice. The fields of a row are views of one buffer that every row reuses.
class CsvRows {
  public:
    explicit CsvRows(std::string_view text) : text_(text) {}

    // The next row that is not empty and the line it begins on; false at the end of the text,
    // or with `error` naming the line of a quote left open.
    bool next(std::vector<std::string_view>& fields, int& rowLine, std::string& error) {
        while (!finished_) {
            buffer_.clear();
            ends_.clear();
            rowLine = line_;
            const bool ended = readRow();
            if (!ended) {
                finished_ = true;
                if (quoted_) {
                    error = "line " + std::to_string(rowLine) + ": a quoted field is not closed";
                    return false;
                }
            }
            if (any_ || !ends_.empty() || !buffer_.empty()) {
                fields.clear();
                size_t from = 0;
                ends_.push_back(buffer_.size());
                for (size_t end : ends_) {
                    fields.emplace_back(buffer_.data() + from, end - from);
                    from = end;
                }
                return true;
            }
        }
        return false;
    }

  private:
    // One line's fields into the buffer; false when the text ends before a line end.
    bool readRow() {
        quoted_ = any_ = false;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (quoted_) {
                if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                    buffer_ += '"';
                    ++at_;
                } else if (c == '"') {
                    quoted_ = false;
                } else {
                    if (c == '\n') ++line_;
                    buffer_ += c;
                }
                continue;
            }
            if (c == '"' && buffer_.size() == (ends_.empty() ? 0 : ends_.back())) {
                quoted_ = any_ = true;
            } else if (c == ',') {
                ends_.push_back(buffer_.size());
                any_ = true;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
                ++at_;
                ++line_;
                return true;
            } else {
                buffer_ += c;
                any_ = true;
            }
        }
        return false;
    }

    std::string_view text_;
    size_t at_ = 0;
    int line_ = 1;
    bool finished_ = false, quoted_ = false, any_ = false;
    std::string buffer_;
    std::vector<size_t> ends_;  // where each field but the last ends in the buffer
};

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(uint8_t(c)));
    return text;
}

// The columns a CSV may have: the three of the export, and every field by its default heading.
constexpr int COL_TASK = -1, COL_LEVEL = -2, COL_MASTER = -3, COL_NONE = -9;

int columnFor(const std::string& heading) {
    const std::string name = lower(heading);
    if (name == "task") return COL_TASK;
    if (name == "level") return COL_LEVEL;
    if (name == "master") return COL_MASTER;
    for (int f = 0; f < fieldCount; ++f) {
        if (f != FID_LAST && name == lower(view::defaultHeading(FieldId(f)))) return f;
    }
    return COL_NONE;
}

bool csvNumber(std::string_view text, long low, long high, long& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool csvTime(std::string_view text, float& out) {
    if (text.empty()) {
        out = 0;
        return true;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// One value into its field; false with the reason.
bool csvSet(Builder& b, Task& t, int field, std::string_view value, std::string& why) {
    long n;
    Date d;
    switch (field) {
        case FID_ABC: {
            const std::string v = lower(std::string(value));
            if (v != "" && v != "a" && v != "b" && v != "c") return why = "ABC takes A, B or C", false;
            t.setAbc(v.empty() ? 0 : v[0] - 'a' + 1);
            return true;
        }
        case FID_START: case FID_DUE: case FID_CREATED: case FID_DONEDATE: {
            if (!value.empty() && !parseIsoDate(std::string(value), d))
                return why = "a date is written YYYY-MM-DD, from 1980 to 2079", false;
            if (value.empty()) d = Date{};
            (field == FID_START ? t.start : field == FID_DUE ? t.due
                                  : field == FID_CREATED ? t.created : t.doneDate) = d;
            return true;
        }
        case FID_ALLOW: case FID_COMPLETED:
            if (!csvTime(value, field == FID_ALLOW ? t.allow : t.completed))
                return why = "a time is a number of hours", false;
            return true;
        case FID_PRIORITY:
            if (value.empty()) return t.number = 0, true;
            if (!csvNumber(value, 0, 255, n)) return why = "Priority is a number from 0 to 255", false;
            t.number = uint8_t(n);
            return true;
        case FID_CRITPATH:
            if (value.empty()) return t.setCritPath(0), true;
            if (!csvNumber(value, 0, 15, n)) return why = "Crit. Path is a number from 0 to 15", false;
            t.setCritPath(int(n));
            return true;
        case FID_DONE: {
            const std::string v = lower(std::string(value));
            if (v != "y" && v != "n" && v != "" && v != "yes" && v != "no")
                return why = "Done? takes Y or N", false;
            t.setDone(v == "y" || v == "yes");
            return true;
        }
        case FID_DESCRIPTION:
            return b.setText(t.description, value.empty() ? " " : std::string(value)) ||
                   (why = "out of memory", false);
        case FID_ASSIGNED:
            return b.setText(t.assignedTo, value.empty() ? " " : std::string(value)) ||
                   (why = "out of memory", false);
        default:  // Remaining, Has sub? and the diagram follow from the rest
            return true;
    }
}

void markMasters(Task* first) {
    for (Task* t = first; t; t = t->next) t->setHasSubtasks(t->next && t->next->level > t->level);
}

// New tasks' defaults for what an import does not say.
void importDefaults(Builder& b, Task& t, const Date& today) {
    t.created = today;
    b.setText(t.description, " ");
    b.setText(t.assignedTo, " ");
}

// The fields of a new list: the default layouts and page options, whatever the program's own
// layout is at the moment.
TaskFileFields defaultFields() {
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

bool fail(Imported& result, std::string& error, const std::string& message) {
    error = message;
    clear(result);
    return false;
}

}  // namespace

bool importCsv(std::string_view text, const Date& today, Imported& result, std::string& error) {
    clear(result);
    error.clear();
    CsvRows reader(withoutByteOrderMark(text));
    std::vector<std::string_view> row;
    int line = 0;
    if (!reader.next(row, line, error)) {
        if (!error.empty()) return fail(result, error, error);
        return fail(result, error, "line 1: no heading row");
    }
    std::vector<int> columns;
    bool hasAllow = false;
    for (std::string_view heading : row) {
        columns.push_back(columnFor(std::string(heading)));
        if (columns.back() == COL_NONE)
            return fail(result, error,
                        "line 1: no field is called \"" + std::string(heading) + "\"");
        hasAllow = hasAllow || columns.back() == FID_ALLOW;
    }
    Builder builder(result);
    // The task limit is met while reading: nothing past it is read.
    while (reader.next(row, line, error)) {
        const std::string where = "line " + std::to_string(line);
        if (row.size() != columns.size())
            return fail(result, error, where + ": " + std::to_string(row.size()) +
                                           " fields where the heading row has " +
                                           std::to_string(columns.size()));
        long level = 1;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == COL_LEVEL && !csvNumber(row[c], 1, 255, level))
                return fail(result, error, where + ": Level is a number from 1 to 255");
        }
        Task* t = builder.add(int(level), false, where, error);
        if (t == nullptr) return fail(result, error, error);
        importDefaults(builder, *t, today);
        for (size_t c = 0; c < columns.size(); ++c) {
            std::string why;
            if (columns[c] >= 0 && !csvSet(builder, *t, columns[c], row[c], why))
                return fail(result, error, where + ": " + why);
            float remaining;
            if (columns[c] == FID_REMAINING && !hasAllow && csvTime(row[c], remaining))
                t->allow = t->completed + remaining;
        }
    }
    if (!error.empty()) return fail(result, error, error);
    if (result.file.listCount == 0) return fail(result, error, "no task follows the heading row");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    return true;
}

// ---- Taskwarrior --------------------------------------------------------------------------------

namespace {

// What the import takes of a Taskwarrior task, kept until its project is known whole.
struct TaskwarriorDate {
    bool present = false, isText = false;
    std::string text;
};

struct TaskwarriorTask {
    bool hasDescription = false;
    std::string description;
    TaskwarriorDate start, due, entry, end;
    bool completed = false;
    int abc = -1;  // -1: no priority given
};

TaskwarriorDate takeDate(const JsonValue* v) {
    TaskwarriorDate d;
    d.present = v != nullptr;
    d.isText = v != nullptr && v->kind == JsonValue::string;
    if (d.isText) d.text = v->text;
    return d;
}

TaskwarriorTask takeTask(const JsonValue& v) {
    TaskwarriorTask t;
    const JsonValue* description = v.find("description");
    t.hasDescription = description != nullptr && description->kind == JsonValue::string;
    if (t.hasDescription) t.description = description->text;
    t.start = takeDate(v.find("scheduled") ? v.find("scheduled") : v.find("wait"));
    t.due = takeDate(v.find("due"));
    t.entry = takeDate(v.find("entry"));
    t.end = takeDate(v.find("end"));
    const JsonValue* status = v.find("status");
    t.completed = status && status->kind == JsonValue::string && status->text == "completed";
    if (const JsonValue* p = v.find("priority"); p && p->kind == JsonValue::string)
        t.abc = p->text == "H" ? 1 : p->text == "M" ? 2 : p->text == "L" ? 3 : 0;
    return t;
}

// Taskwarrior's times are UTC, "20261220T101500Z"; the plan keeps the local calendar day.
bool taskwarriorDate(const TaskwarriorDate& v, Date& out) {
    out = Date{};
    if (!v.present) return true;
    if (!v.isText) return false;
    std::tm utc{};
    if (std::sscanf(v.text.c_str(), "%4d%2d%2dT%2d%2d%2dZ", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6)
        return false;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    std::time_t when = timegm(&utc);
    std::tm local{};
    if (when == std::time_t(-1) || localtime_r(&when, &local) == nullptr) return false;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2079) return false;
    out = {uint16_t(local.tm_mon + 1), uint16_t(local.tm_mday), uint16_t(local.tm_year)};
    return true;
}

struct Node {
    std::string name;                        // a project's last part; empty for a task
    std::unique_ptr<TaskwarriorTask> task;   // the task, or null for a project
    std::vector<std::unique_ptr<Node>> children;
    Node* child(const std::string& part) {
        for (auto& c : children) {
            if (!c->task && c->name == part) return c.get();
        }
        children.push_back(std::make_unique<Node>());
        children.back()->name = part;
        return children.back().get();
    }
};

bool emitTaskwarriorTask(Builder& b, const TaskwarriorTask& v, int level, const Date& today,
                         const std::string& where, std::string& error) {
    Task* t = b.add(level, false, where, error);
    if (t == nullptr) return false;
    importDefaults(b, *t, today);
    if (!v.hasDescription) {
        error = where + ": a task needs a description";
        return false;
    }
    b.setText(t->description, v.description.empty() ? " " : v.description);
    bool ok = taskwarriorDate(v.start, t->start) && taskwarriorDate(v.due, t->due) &&
              taskwarriorDate(v.entry, t->created) && taskwarriorDate(v.end, t->doneDate);
    if (!ok) {
        error = where + ": a date is not of the form YYYYMMDDTHHMMSSZ between 1980 and 2079";
        return false;
    }
    if (t->created.empty()) t->created = today;
    t->setDone(v.completed);
    if (!t->done()) t->doneDate = Date{};
    if (v.abc >= 0) t->setAbc(v.abc);
    return true;
}

bool emitNodes(Builder& b, const Node& node, int level, const Date& today, std::string& error) {
    for (const auto& child : node.children) {
        if (child->task) {
            if (!emitTaskwarriorTask(b, *child->task, level, today, child->name, error))
                return false;
            continue;
        }
        // A project becomes a master task named after it, holding its tasks and sub-projects.
        Task* master = b.add(level, false, "project " + child->name, error);
        if (master == nullptr) return false;
        importDefaults(b, *master, today);
        b.setText(master->description, child->name);
        if (!emitNodes(b, *child, level + 1, today, error)) return false;
    }
    return true;
}

}  // namespace

bool importTaskwarrior(std::string_view text, const Date& today, Imported& result,
                       std::string& error, size_t room) {
    clear(result);
    error.clear();
    JsonStream stream(withoutByteOrderMark(text), room);
    Node tree;
    int kept = 0;
    bool notList = false;
    const bool read = stream.forEachRootItem(
        [&](const JsonValue& v, size_t i) {
            const std::string where = "task " + std::to_string(i + 1);
            if (v.kind != JsonValue::object) return fail(result, error, where + ": not an object");
            const JsonValue* status = v.find("status");
            const std::string state =
                status && status->kind == JsonValue::string ? status->text : "";
            // Deleted tasks are gone, and a recurring task's template is not a task to do.
            if (state == "deleted" || state == "recurring") return true;
            // The task limit is met while reading: nothing past it is kept.
            if (++kept > maxTasks) return fail(result, error, where + ": more than 32767 tasks");
            Node* home = &tree;
            if (const JsonValue* project = v.find("project");
                project && project->kind == JsonValue::string) {
                size_t from = 0;
                for (;;) {
                    size_t dot = project->text.find('.', from);
                    home = home->child(project->text.substr(from, dot - from));
                    if (dot == std::string::npos) break;
                    from = dot + 1;
                }
            }
            home->children.push_back(std::make_unique<Node>());
            home->children.back()->task = std::make_unique<TaskwarriorTask>(takeTask(v));
            home->children.back()->name = where;
            return true;
        },
        notList, error);
    if (!read) {
        if (notList) error = "a Taskwarrior export is a list of tasks";
        return fail(result, error, error);
    }
    Builder builder(result);
    if (!emitNodes(builder, tree, 1, today, error)) return fail(result, error, error);
    if (result.file.listCount == 0) return fail(result, error, "the export holds no task to do");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    return true;
}

// ---- iCalendar ---------------------------------------------------------------------------------

bool importIcs(std::string_view text, const Date& today, Imported& result, std::string& error) {
    clear(result);
    ParsedCalendar calendar;
    const IcsCalls& ics = icsCalls();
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
        t->created = today;
        ics.apply(todo, *t, result.missingCharacters);
    }
    if (result.file.listCount == 0) return fail(result, error, "the calendar holds no to-do");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    result.skippedComponents = calendar.skipped;
    return true;
}

TaskFileFields newFileFields() { return defaultFields(); }

}  // namespace files
