// Reading the JSON export back into task records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/task.h"
#include "files/import.h"
#include "files/importing.h"
#include "files/importtext.h"
#include "files/json.h"
#include "files/jsonstream.h"
#include "platform/platform.h"

namespace files {

using namespace importing;

namespace {

// Checks the members of a JSON object one at a time. Each method returns false with a message
// naming the member, and the out value is to be used only after true. The first failure should end
// the reading, since a later one would replace its message.
class JsonReader {
  public:
    JsonReader(const JsonValue& root, std::string& error) : root_(root), error_(error) {}

    // With required false, a missing member returns true and leaves out untouched, so the caller
    // must have set its default beforehand. A member that is there but wrong is refused either
    // way.
    bool number(const JsonValue& object, const char* name, long low, long high, long& out,
                const std::string& where, bool required = true) {
        const JsonValue* v = object.find(name);
        if (v == nullptr && !required) return true;
        // The range is tested on the double, before the cast, because converting a double that
        // long cannot hold is undefined. A fraction such as 2.5 differs from its floor and is
        // refused, not rounded.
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

    // JSON null gives the empty date, but a missing member is refused. Besides the text form, an
    // object of month, day and year is taken with each part from 0 to 65535, so it can carry a
    // year such as 1975 that the text form does not allow.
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
        // A bad part has already left its own message from number(), which is the more exact one
        // and is kept. This relies on error_ being empty when the import starts, as importJson
        // sees to.
        if (error_.empty()) error_ = at + " must be null, a date YYYY-MM-DD or its parts";
        return false;
    }

    // N comes from the array passed in, so the list in the file must have exactly as many items as
    // the field. It looks in root_ itself, so it can be called only once the root's members have
    // been read. Items before a bad one are already stored when it returns false.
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
                // Items are counted from 1 in the message: a bad value at index 0 is reported as
                // item 1.
                error_ = "\"" + std::string(name) + "\" item " + std::to_string(i + 1) +
                         " is out of range";
                return false;
            }
            out[i] = T(item.value);
        }
        return true;
    }

  private:
    // Held by reference and still empty when the reader is made; readJson fills it while the
    // reader is in use, so it must outlive the reader.
    const JsonValue& root_;
    // The caller's own message string, shared with the functions below that write to it directly.
    std::string& error_;
};

const char* const notOurs =
    "not a Quillon task export (\"format\": \"quillon-tasks\", \"version\": 1)";

// Reads every member into locals before asking the builder for a task, so a bad member adds
// nothing to the list. A failure after add() leaves the task in the result, and readJson clears it
// away.
bool readJsonTask(JsonReader& r, Builder& b, const JsonValue& item, bool filtered,
                  const std::string& where, std::string& error) {
    if (item.kind != JsonValue::object) {
        error = where + ": a task must be an object";
        return false;
    }
    // The last two are optional in the file, so they need their zeros here; the others are set by
    // the checks below before anything uses them.
    long level, priority, crit, stateBits = 0, reserved = 0;
    std::string description, assigned, abc;
    bool done, hasSubtasks, marked;
    Date start, due, created, doneDate;
    float allow, completed;
    // The chain stops at the first member that fails, so the message names the earliest fault in
    // this order, not in the order of the file.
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
    // The position in the table is the value stored: "" gives 0 and "B" gives 2. Case counts, so
    // "b" is refused.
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
    // The done bit is masked out so that "done" alone decides it, whatever "stateBits" says. The
    // assignment replaces the whole of state, which is why setDone comes after it.
    t->state = uint8_t(stateBits & ~TASK_DONE);
    t->setDone(done);
    t->reserved = uint8_t(reserved);
    if (!b.setText(t->description, description) || !b.setText(t->assignedTo, assigned)) {
        error = where + ": out of memory";
        return false;
    }
    return true;
}

// The lists of tasks are read as they come; each must be there, and be a list.
bool hasTaskList(const JsonValue& root, const char* name, std::string& error) {
    const JsonValue* tasks = root.find(name);
    // An empty list passes here; readJson refuses an empty "tasks" by the count of tasks built,
    // while "filtered" may be empty.
    if (tasks != nullptr && tasks->kind == JsonValue::array) return true;
    error = "\"" + std::string(name) + "\" must be a list of tasks";
    return false;
}

// A text that names another format before its tasks is refused for that, not for its tasks.
bool ourFormat(const JsonValue& root, std::string& error) {
    // A missing "format" passes, because it may still follow the tasks; readJsonFields insists on
    // it once the root is whole.
    const JsonValue* kind = root.find("format");
    if (kind == nullptr || (kind->kind == JsonValue::string && kind->text == "quillon-tasks"))
        return true;
    error = notOurs;
    return false;
}

// Fills f as it goes, so after a failure f may be half written and the caller has to discard it.
bool readJsonFields(JsonReader& r, const JsonValue& root, TaskFileFields& f, std::string& error) {
    long format = 0, current, topRow, diagram, yearFlags, level;
    const JsonValue* kind = root.find("format");
    // The range 1 to 1 accepts that single version. The message number() leaves for any other is
    // replaced by the general one, so a wrong version and a foreign file read the same to the
    // user.
    if (kind == nullptr || kind->kind != JsonValue::string || kind->text != "quillon-tasks" ||
        !r.number(root, "version", 1, 1, format, "the file")) {
        error = notOurs;
        return false;
    }
    const JsonValue* page = root.find("pageOptions");
    // The order is that of f.pageOptions: "topMargin", second here, goes to pageOptions[1]. Moving
    // a name would put its value in another option.
    static const char* const pageNames[pageOptionCount] = {
        "pageLength",        "topMargin", "bottomMargin", "leftMargin",      "rightMargin",
        "charactersPerInch", "pageWidth", "printDate",    "printPageNumbers"};
    if (page == nullptr || page->kind != JsonValue::object) {
        error = "\"pageOptions\" must be an object";
        return false;
    }
    for (int i = 0; i < pageOptionCount; ++i) {
        long v;
        if (!r.number(*page, pageNames[i], 0, 255, v, "pageOptions")) return false;
        f.pageOptions[i] = uint8_t(v);
    }
    // The single numbers wait in locals until the whole chain has passed, while numbers() writes
    // straight into the arrays of f.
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
    // The ranges checked above match these types, at most 65535 for 16 bits and 255 for 8, so no
    // cast loses anything.
    f.current = uint16_t(current);
    f.topRow = uint16_t(topRow);
    f.diagramShown = uint16_t(diagram);
    f.yearFlags = uint8_t(yearFlags);
    f.displayLevel = uint8_t(level);
    const JsonValue* headings = root.find("headings");
    if (headings == nullptr || headings->kind != JsonValue::array ||
        headings->items.size() != savedSlots) {
        // The count is written out in the message, and so is the 13 below; they must be changed
        // together with savedSlots and headingLength.
        error = "\"headings\" must hold 16 texts";
        return false;
    }
    for (int slot = 0; slot < savedSlots; ++slot) {
        const JsonValue& h = headings->items[size_t(slot)];
        // Converted before it is measured, as the limit is on the bytes stored: thirteen "é" take
        // 26 bytes in UTF-8 but 13 in code page 437, and fit.
        std::string text = h.kind == JsonValue::string ? platform::utf8ToCp437(h.text) : "";
        if (h.kind != JsonValue::string || text.size() > size_t(headingLength)) {
            error =
                "heading " + std::to_string(slot + 1) + " must be a text of 13 characters or fewer";
            return false;
        }
        // The slot is zeroed first, so a heading shorter than the slot leaves no bytes of an
        // earlier one behind it.
        std::memset(f.headings[slot], 0, sizeof f.headings[slot]);
        std::memcpy(f.headings[slot], text.data(), text.size());
    }
    return true;
}

// Spreadsheets begin their "CSV UTF-8" with a byte-order mark, and some JSON writers do too; it

// The root's members and tasks in the order they come; the fields are checked once the root
// is whole, as they may follow the tasks.
bool readJson(JsonStream& stream, Imported& result, std::string& error) {
    // The stream fills root and hands each task to the callback, which turns it into a record
    // through reader and builder. All three live here because the callback holds them by reference
    // for the whole read.
    JsonValue root;
    JsonReader reader(root, error);
    Builder builder(result);
    bool first = true;
    const JsonListEach each = [&](std::string_view list, const JsonValue& item, size_t i) {
        // Checked once, at the first task of either list, against the members that came before it.
        // A file of another format is thus refused before a record is built from it.
        if (first && !ourFormat(root, error)) return false;
        first = false;
        // The place is counted from 1 under the list's name, so the first task's messages begin
        // with "tasks 1".
        const std::string where = std::string(list) + " " + std::to_string(i + 1);
        return readJsonTask(reader, builder, item, list == "filtered", where, error);
    };
    bool notObject = false;
    if (!stream.readRoot(root, "tasks", "filtered", each, notObject, error)) {
        // A root that is not an object gets this message in place of whatever the stream left in
        // error.
        if (notObject) error = "the file must hold one object";
        clear(result);
        return false;
    }
    if (!readJsonFields(reader, root, result.file.fields, error) ||
        !hasTaskList(root, "tasks", error) || !hasTaskList(root, "filtered", error)) {
        clear(result);
        return false;
    }
    // Tasks under "filtered" alone do not make an import: the main list must have at least one.
    if (result.file.listCount == 0) {
        error = "\"tasks\" must hold at least one task";
        clear(result);
        return false;
    }
    return true;
}

}  // namespace

// Starts from an empty result and message, so nothing of an earlier import survives, even when
// this one fails.
bool importJson(ImportText& text, Imported& result, std::string& error) {
    clear(result);
    error.clear();
    JsonStream stream(text, textStart(text));
    // The read is an argument, so it has finished before readable() looks at the state the text
    // was left in.
    return readable(text, readJson(stream, result, error), result, error);
}

// For text already in memory. ImportText keeps a view and does not copy, so the caller's text must
// stay in place until this returns.
bool importJson(std::string_view text, Imported& result, std::string& error, size_t room) {
    ImportText whole(text, room);
    return importJson(whole, result, error);
}

}  // namespace files
