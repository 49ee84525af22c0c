// The CSV, JSON and iCalendar exports of a task list.
#include "files/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/task.h"
#include "files/json.h"
#include "platform/platform.h"

namespace files {

// Turns a task list into one text in memory, in three formats that share the converters for texts,
// dates, floats and letters. CSV and iCalendar give what a reader of the list sees and leave unset
// values blank or out, while JSON carries the stored values so that the task file can be rebuilt.
// CSV and iCalendar walk the list once and remember the number or UID given to a task, so a master
// has to stand before its subtasks to be referred to. `fields` must be set for CSV and JSON. A
// null text counts as empty.
std::string utf8(const char* cp437) { return platform::cp437ToUtf8(cp437 ? cp437 : ""); }

// A text as the list shows it: the single blank of an untouched text is no text.
std::string shownText(const char* cp437) {
    std::string text = utf8(cp437);
    return text == " " ? "" : text;
}

// The shortest decimal text that reads back as the same float.
std::string floatText(float value) {
    // to_chars writes no terminating zero, so the string is built from the two ends. It also
    // ignores the locale: the decimal point stays a dot, which JSON requires.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Bounds each part on its own, without looking at the length of the month. A zero in any part
// fails, which makes isoDate give an empty text.
bool isCalendarDay(const Date& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.year >= 1;
}

std::string isoDate(const Date& d) {
    if (!isCalendarDay(d)) return "";
    char buffer[32];
    // The stored year counts from 1900, so year 124, month 3, day 9 gives 2024-03-09. icsDate cuts
    // this text at fixed positions, so the layout must not change without it.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year + 1900, d.month, d.day);
    return buffer;
}

namespace {

// The pieces of a row are added to the chunk in place: a task's row makes no strings of its own.
void appendNumber(std::string& out, long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendFloat(std::string& out, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// YYYY-MM-DD of a calendar day, nothing for any other date.
void appendIsoDate(std::string& out, const Date& d) {
    if (!isCalendarDay(d)) return;
    char buffer[16];
    const int year = d.year + 1900;
    char* at = buffer;
    at = std::to_chars(at, buffer + sizeof buffer, year).ptr;
    *at++ = '-';
    *at++ = char('0' + d.month / 10);
    *at++ = char('0' + d.month % 10);
    *at++ = '-';
    *at++ = char('0' + d.day / 10);
    *at++ = char('0' + d.day % 10);
    out.append(buffer, at);
}

// A task text in UTF-8; printable ASCII stands for itself in code page 437.
void appendUtf8(std::string& out, const char* cp437) {
    if (cp437 == nullptr) return;
    const size_t length = std::strlen(cp437);
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(cp437[i]);
        if (byte < 0x20 || byte >= 0x7F) {
            platform::appendCp437AsUtf8(out, std::string_view(cp437, length));
            return;
        }
    }
    out.append(cp437, length);
}

// Whether the text from `from` on holds a byte that CSV must quote.
bool needsCsvQuotes(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

// Whether the text from `from` on holds a byte that JSON must escape.
bool needsJsonEscapes(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\' || static_cast<uint8_t>(c) < 0x20) return true;
    }
    return false;
}

// The text of an export gathered into chunks of about 256 KiB for the sink.
class Chunks {
  public:
    explicit Chunks(const ExportSink& sink) : sink_(sink) { text.reserve(chunkSize + 4096); }
    std::string text;
    // After each task: a full chunk goes.
    void taskDone() {
        if (text.size() >= chunkSize) flush();
    }
    void flush() {
        if (!text.empty()) sink_(text);
        text.clear();
    }

  private:
    static constexpr size_t chunkSize = 256 * 1024;
    const ExportSink& sink_;
};

std::string whole(const std::function<void(const ExportSink&)>& produce) {
    std::string all;
    produce([&](std::string_view chunk) { all += chunk; });
    return all;
}

// ---- CSV -------------------------------------------------------------------------------------

std::string csvField(const std::string& text) {
    // A field is quoted just when a comma, a quote or a line break would otherwise split it.
    // Inside the quotes a quote is doubled: 5" pipe becomes "5"" pipe".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A field of a row, quoted when it has to be, straight into the row.
void appendCsvValue(std::string& out, const Task& t, int field) {
    const size_t from = out.size();
    switch (field) {
        case FID_ABC:
            // A task with no A-B-C priority exports an empty text, not the blank the list shows.
            if (t.abc() != 0) out += core::abcLetter(t.abc());
            return;
        case FID_START: appendIsoDate(out, t.start); return;
        case FID_DUE: appendIsoDate(out, t.due); return;
        case FID_CREATED: appendIsoDate(out, t.created); return;
        case FID_DONEDATE: appendIsoDate(out, t.doneDate); return;
        case FID_ALLOW: appendFloat(out, t.allow); return;
        case FID_COMPLETED: appendFloat(out, t.completed); return;
        case FID_REMAINING: appendFloat(out, t.allow - t.completed); return;
        case FID_PRIORITY: appendNumber(out, t.number); return;
        case FID_CRITPATH:
            if (t.critPath()) appendNumber(out, t.critPath());
            return;
        case FID_DONE: out += t.done() ? 'Y' : 'N'; return;
        case FID_HASSUB:
            if (t.hasSubtasks()) out += '+';
            return;
        case FID_DESCRIPTION:
        case FID_ASSIGNED: break;
        default: return;
    }
    appendUtf8(out, field == FID_DESCRIPTION ? t.description : t.assignedTo);
    // The single blank of an untouched text is no text.
    if (out.size() == from + 1 && out[from] == ' ') out.resize(from);
    if (needsCsvQuotes(out, from)) {
        const std::string text = out.substr(from);
        out.resize(from);
        out += csvField(text);
    }
}

// The fields the layout shows, in the order of their slots (the diagram has no text to give).
std::vector<int> shownFields(const TaskFileFields& f) {
    // The layout is stored as field to slot, but columns are needed in slot order, so the table is
    // turned round first. With fields 5 and 2 in slots 0 and 1, bySlot starts 5, 2 and the rest
    // stay -1.
    std::vector<int> bySlot(savedSlots, -1);
    for (int field = 0; field < fieldCount; ++field) {
        // The range check guards the write into bySlot and also skips fields that have no slot.
        // exportCsv relies on it when it uses the slot of a returned field as an index into the
        // headings.
        int slot = f.activeSlot[field];
        if (slot >= 0 && slot < savedSlots) bySlot[size_t(slot)] = field;
    }
    std::vector<int> fields;
    for (int field : bySlot) {
        // The first unused slot or FID_LAST ends the layout, so a field in a slot beyond a gap is
        // not exported.
        if (field == FID_LAST || field < 0) break;
        if (field != FID_DIAGRAM) fields.push_back(field);
    }
    return fields;
}

// The number of each task's master among the tasks before it, 0 when none of them is. A master
// is nearly always on the path of tasks that leads to the task, which is kept as the tasks go by;
// any other is looked up among every task so far, in a table made the first time one is needed.
class MasterNumbers {
  public:
    explicit MasterNumbers(const Task* first) : first_(first) {}

    // Called for each task in turn with its own number.
    int numberOfMaster(const Task* t, int number) {
        // A task counts among the tasks before it: one may be its own master.
        if (!numbers_.empty()) numbers_[t] = number;
        while (!path_.empty() && path_.back().task->level >= t->level)
            path_.pop_back();
        int master = 0;
        if (t->master != nullptr) {
            for (auto at = path_.rbegin(); at != path_.rend() && master == 0; ++at)
                if (at->task == t->master) master = at->number;
            if (master == 0) master = lookedUp(t, number);
        }
        path_.push_back({t, number});
        return master;
    }

  private:
    struct Numbered {
        const Task* task;
        int number;
    };

    int lookedUp(const Task* t, int number) {
        if (numbers_.empty()) {
            int n = 0;
            for (const Task* before = first_; before != t; before = before->next)
                numbers_[before] = ++n;
            numbers_[t] = number;
        }
        const auto found = numbers_.find(t->master);
        return found != numbers_.end() ? found->second : 0;
    }

    const Task* first_;
    std::vector<Numbered> path_;
    std::unordered_map<const Task*, int> numbers_;
};

// ---- JSON ------------------------------------------------------------------------------------

// A task text as a JSON string, in place; only a text with a byte to escape takes a copy.
void appendJsonText(std::string& out, const char* cp437) {
    const size_t from = out.size();
    out += '"';
    appendUtf8(out, cp437);
    if (needsJsonEscapes(out, from + 1)) {
        const std::string text = out.substr(from + 1);
        out.resize(from);
        out += jsonQuote(text);
        return;
    }
    out += '"';
}

void appendJsonDate(std::string& out, const Date& d) {
    if (d.empty()) {
        out += "null";
    } else if (isCalendarDay(d) && d.year >= 80) {
        out += '"';
        appendIsoDate(out, d);
        out += '"';
    } else {
        // A stored value that is no calendar day still travels exactly.
        out += "{\"month\": ";
        appendNumber(out, d.month);
        out += ", \"day\": ";
        appendNumber(out, d.day);
        out += ", \"year\": ";
        appendNumber(out, d.year);
        out += '}';
    }
}

const char* jsonTruth(bool value) {
    return value ? "true" : "false";
}

void jsonTask(std::string& out, const Task& t) {
    out += "    {\"level\": ";
    appendNumber(out, t.level);
    out += ", \"description\": ";
    appendJsonText(out, t.description);
    out += ", \"assignedTo\": ";
    appendJsonText(out, t.assignedTo);
    out += ", \"start\": ";
    appendJsonDate(out, t.start);
    out += ", \"due\": ";
    appendJsonDate(out, t.due);
    out += ", \"created\": ";
    appendJsonDate(out, t.created);
    out += ", \"doneDate\": ";
    appendJsonDate(out, t.doneDate);
    out += ", \"done\": ";
    out += jsonTruth(t.done());
    out += ", \"abc\": \"";
    if (t.abc() != 0) out += core::abcLetter(t.abc());
    out += "\", \"priority\": ";
    appendNumber(out, t.number);
    out += ", \"critPath\": ";
    appendNumber(out, t.critPath());
    out += ", \"allow\": ";
    appendFloat(out, t.allow);
    out += ", \"completed\": ";
    appendFloat(out, t.completed);
    out += ", \"hasSubtasks\": ";
    out += jsonTruth(t.hasSubtasks());
    out += ", \"marked\": ";
    out += jsonTruth(t.marked());
    // Bits of the record that carry no field of their own, so that nothing is lost.
    const int otherState = t.state & ~TASK_DONE;
    if (otherState != 0) {
        out += ", \"stateBits\": ";
        appendNumber(out, otherState);
    }
    if (t.reserved != 0) {
        out += ", \"reserved\": ";
        appendNumber(out, t.reserved);
    }
    out += '}';
}

void jsonTasks(Chunks& chunks, const char* name, const Task* first) {
    std::string& out = chunks.text;
    out += "  \"" + std::string(name) + "\": [";
    for (const Task* t = first; t; t = t->next) {
        out += t == first ? "\n" : ",\n";
        jsonTask(out, *t);
        chunks.taskDone();
    }
    out += first ? "\n  ]" : "]";
}

// N is deduced from the array, so the number of values written follows its declaration.
template <class T, size_t N>
std::string jsonNumbers(const T (&values)[N]) {
    std::string out = "[";
    for (size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

}  // namespace

std::string exportCsv(const ExportSource& source) {
    return whole([&](const ExportSink& sink) { exportCsv(source, sink); });
}

void exportCsv(const ExportSource& source, const ExportSink& sink) {
    const std::vector<int> fields = shownFields(*source.fields);
    Chunks chunks(sink);
    std::string& out = chunks.text;
    out = "Task,Level,Master";
    for (int field : fields) {
        int slot = source.fields->activeSlot[field];
        out += "," + csvField(utf8(source.fields->headings[slot]));
    }
    out += "\r\n";
    MasterNumbers masters(source.tasks);
    int number = 0;
    for (const Task* t = source.tasks; t; t = t->next) {
        const int master = masters.numberOfMaster(t, ++number);
        appendNumber(out, number);
        out += ',';
        appendNumber(out, t->level);
        out += ',';
        if (master != 0) appendNumber(out, master);
        for (int field : fields) {
            out += ',';
            appendCsvValue(out, *t, field);
        }
        out += "\r\n";
        chunks.taskDone();
    }
    chunks.flush();
}

std::string exportJson(const ExportSource& source) {
    return whole([&](const ExportSink& sink) { exportJson(source, sink); });
}

void exportJson(const ExportSource& source, const ExportSink& sink) {
    const TaskFileFields& f = *source.fields;
    const uint8_t* p = f.pageOptions;
    Chunks chunks(sink);
    std::string& out = chunks.text;
    out = "{\n  \"format\": \"quillon-tasks\",\n  \"version\": 1,\n";
    out += "  \"current\": " + std::to_string(f.current) + ",\n";
    out += "  \"topRow\": " + std::to_string(f.topRow) + ",\n";
    out += "  \"pageOptions\": {\"pageLength\": " + std::to_string(p[0]) +
           ", \"topMargin\": " + std::to_string(p[1]) + ", \"bottomMargin\": " +
           std::to_string(p[2]) + ", \"leftMargin\": " + std::to_string(p[3]) +
           ", \"rightMargin\": " + std::to_string(p[4]) + ", \"charactersPerInch\": " +
           std::to_string(p[5]) + ", \"pageWidth\": " + std::to_string(p[6]) +
           ", \"printDate\": " + std::to_string(p[7]) + ", \"printPageNumbers\": " +
           std::to_string(p[8]) + "},\n";
    out += "  \"diagramShown\": " + std::to_string(f.diagramShown) + ",\n";
    out += "  \"yearFlags\": " + std::to_string(f.yearFlags) + ",\n";
    out += "  \"displayLevel\": " + std::to_string(f.displayLevel) + ",\n";
    out += "  \"headings\": [";
    for (int slot = 0; slot < savedSlots; ++slot)
        out += (slot ? ", " : "") + jsonQuote(utf8(f.headings[slot]));
    out += "],\n";
    out += "  \"slotStart\": " + jsonNumbers(f.activeStart) + ",\n";
    out += "  \"fieldSlot\": " + jsonNumbers(f.activeSlot) + ",\n";
    out += "  \"asideSlotStart\": " + jsonNumbers(f.asideStart) + ",\n";
    out += "  \"asideFieldSlot\": " + jsonNumbers(f.asideSlot) + ",\n";
    jsonTasks(chunks, "tasks", source.tasks);
    out += ",\n";
    jsonTasks(chunks, "filtered", source.filtered);
    out += "\n}\n";
    chunks.flush();
}

}  // namespace files
