// The CSV, JSON and iCalendar exports of a task list.
#include "files/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/task.h"
#include "files/json.h"
#include "platform/platform.h"

namespace files {

std::string utf8(const char* cp437) { return platform::cp437ToUtf8(cp437 ? cp437 : ""); }

std::string shownText(const char* cp437) {
    std::string text = utf8(cp437);
    return text == " " ? "" : text;
}

std::string floatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool isCalendarDay(const Date& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.year >= 1;
}

std::string isoDate(const Date& d) {
    if (!isCalendarDay(d)) return "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year + 1900, d.month, d.day);
    return buffer;
}

namespace {

// A task with no A-B-C priority exports an empty text, not the blank the list shows.
std::string abcText(const Task& t) {
    const char letter = core::abcLetter(t.abc());
    return letter == ' ' ? std::string() : std::string(1, letter);
}

// The text of an export gathered into chunks of about 64 KiB for the sink.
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
    static constexpr size_t chunkSize = 64 * 1024;
    const ExportSink& sink_;
};

std::string whole(const std::function<void(const ExportSink&)>& produce) {
    std::string all;
    produce([&](std::string_view chunk) { all += chunk; });
    return all;
}

// ---- CSV -------------------------------------------------------------------------------------

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvValue(const Task& t, int field) {
    switch (field) {
        case FID_ABC: return abcText(t);
        case FID_START: return isoDate(t.start);
        case FID_DUE: return isoDate(t.due);
        case FID_ALLOW: return floatText(t.allow);
        case FID_COMPLETED: return floatText(t.completed);
        case FID_REMAINING: return floatText(t.allow - t.completed);
        case FID_PRIORITY: return std::to_string(t.number);
        case FID_DESCRIPTION: return shownText(t.description);
        case FID_ASSIGNED: return shownText(t.assignedTo);
        case FID_CREATED: return isoDate(t.created);
        case FID_CRITPATH: return t.critPath() ? std::to_string(t.critPath()) : "";
        case FID_DONEDATE: return isoDate(t.doneDate);
        case FID_DONE: return t.done() ? "Y" : "N";
        case FID_HASSUB: return t.hasSubtasks() ? "+" : "";
        default: return "";
    }
}

// The fields the layout shows, in the order of their slots (the diagram has no text to give).
std::vector<int> shownFields(const TaskFileFields& f) {
    std::vector<int> bySlot(savedSlots, -1);
    for (int field = 0; field < fieldCount; ++field) {
        int slot = f.activeSlot[field];
        if (slot >= 0 && slot < savedSlots) bySlot[size_t(slot)] = field;
    }
    std::vector<int> fields;
    for (int field : bySlot) {
        if (field == FID_LAST || field < 0) break;
        if (field != FID_DIAGRAM) fields.push_back(field);
    }
    return fields;
}

// ---- JSON ------------------------------------------------------------------------------------

std::string jsonDate(const Date& d) {
    if (d.empty()) return "null";
    if (isCalendarDay(d) && d.year >= 80) return jsonQuote(isoDate(d));
    // A stored value that is no calendar day still travels exactly.
    return "{\"month\": " + std::to_string(d.month) + ", \"day\": " + std::to_string(d.day) +
           ", \"year\": " + std::to_string(d.year) + "}";
}

void jsonTask(std::string& out, const Task& t) {
    out += "    {\"level\": " + std::to_string(t.level);
    out += ", \"description\": " + jsonQuote(utf8(t.description));
    out += ", \"assignedTo\": " + jsonQuote(utf8(t.assignedTo));
    out += ", \"start\": " + jsonDate(t.start);
    out += ", \"due\": " + jsonDate(t.due);
    out += ", \"created\": " + jsonDate(t.created);
    out += ", \"doneDate\": " + jsonDate(t.doneDate);
    out += ", \"done\": " + std::string(t.done() ? "true" : "false");
    out += ", \"abc\": " + jsonQuote(abcText(t));
    out += ", \"priority\": " + std::to_string(t.number);
    out += ", \"critPath\": " + std::to_string(t.critPath());
    out += ", \"allow\": " + floatText(t.allow);
    out += ", \"completed\": " + floatText(t.completed);
    out += ", \"hasSubtasks\": " + std::string(t.hasSubtasks() ? "true" : "false");
    out += ", \"marked\": " + std::string(t.marked() ? "true" : "false");
    // Bits of the record that carry no field of their own, so that nothing is lost.
    const int otherState = t.state & ~TASK_DONE;
    if (otherState != 0) out += ", \"stateBits\": " + std::to_string(otherState);
    if (t.reserved != 0) out += ", \"reserved\": " + std::to_string(t.reserved);
    out += "}";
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
    std::unordered_map<const Task*, int> numbers;
    int number = 0;
    for (const Task* t = source.tasks; t; t = t->next) {
        numbers[t] = ++number;
        auto master = t->master ? numbers.find(t->master) : numbers.end();
        out += std::to_string(number) + "," + std::to_string(t->level) + ",";
        if (master != numbers.end()) out += std::to_string(master->second);
        for (int field : fields) out += "," + csvField(csvValue(*t, field));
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
