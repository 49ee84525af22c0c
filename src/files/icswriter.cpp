// The VTODO of each task written property by property, in the order and with the bytes libical
// gives them, and the stable UIDs of the export.
#include "files/icswriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/task.h"
#include "platform/platform.h"

namespace files {

const std::string_view icsCalendarBegin =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quillon//Quillon 1.0//EN\r\n";
const std::string_view icsCalendarEnd = "END:VCALENDAR\r\n";

namespace {

template <class T>
std::string_view numberText(char (&buffer)[32], T value) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, size_t(r.ptr - buffer)};
}

// A value as iCalendar writes it: line breaks as \n and backslashes doubled, and in a text the
// comma and the semicolon escaped too; backspace, form feed and carriage return are dropped, as
// libical drops them, so that both ways of writing give the same bytes.
void appendEscaped(std::string& line, std::string_view value, bool text) {
    for (char c : value) {
        switch (c) {
            case '\b':
            case '\f':
            case '\r':
                continue;
            case '\n':
                line += "\\n";
                continue;
            case '\\':
                line += '\\';
                break;
            case ',':
            case ';':
                if (text) line += '\\';
                break;
            default:
                break;
        }
        line += c;
    }
}

// Where the next folded line begins: a line of 75 octets or more (its CR LF counted) is cut
// after the last ';', ':' or ' ' before its 74th octet, else before a character that begins
// there, at the latest after 74 octets; the next line begins with a space.
size_t nextLineStart(std::string_view line, size_t start) {
    constexpr size_t longest = 75;
    if (line.size() - start < longest) return line.size();
    for (size_t at = start + longest - 2; at > start; --at)
        if (line[at] == ';' || line[at] == ':' || line[at] == ' ') return at + 1;
    for (size_t at = start + longest - 1; at > start; --at)
        if ((uint8_t(line[at]) & 0x80) == 0 || (uint8_t(line[at]) & 0xC0) == 0xC0) return at;
    return start + longest - 1;
}

// One property, its line ended and folded. Most lines are short: they go as they are.
void appendProperty(std::string& out, std::string& line) {
    line += "\r\n";
    if (line.size() < 75) {
        out += line;
        return;
    }
    for (size_t start = 0; start < line.size();) {
        const size_t next = nextLineStart(line, start);
        if (start > 0) out += "\r\n ";
        out.append(line, start, next - start);
        start = next;
    }
}

// What escaping does to each byte: 1 in every value, 2 in a text only.
constexpr std::array<uint8_t, 256> escapes = [] {
    std::array<uint8_t, 256> t{};
    for (char c : {'\b', '\f', '\r', '\n', '\\'})
        t[uint8_t(c)] = 1;
    t[uint8_t(',')] = t[uint8_t(';')] = 2;
    return t;
}();

// True when escaping would change the value: most values are written as they stand.
bool changedByEscaping(std::string_view value, bool text) {
    uint8_t found = 0;
    for (char c : value)
        found |= escapes[uint8_t(c)];
    return (found & (text ? 3 : 1)) != 0;
}

void appendProperty(std::string& out, std::string& line, std::string_view name,
                    std::string_view value, bool text) {
    if (name.size() + value.size() + 2 < 75 && !changedByEscaping(value, text)) {
        out += name;
        out += value;
        out += "\r\n";
        return;
    }
    line.assign(name);
    appendEscaped(line, value, text);
    appendProperty(out, line);
}

// A property whose value needs no escaping and is too short to fold.
void appendShort(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += value;
    out += "\r\n";
}

void appendDate(std::string& out, std::string_view name, const Date& d) {
    out += name;
    appendCompactDate(out, d);
    out += "\r\n";
}

// COMPLETED is a time in UTC: the start of the local day, which reads back as that day.
void appendCompleted(std::string& out, const Date& d) {
    std::tm local{};
    local.tm_year = d.year;
    local.tm_mon = d.month - 1;
    local.tm_mday = d.day;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, "COMPLETED:%04d%02d%02dT%02d%02d%02dZ\r\n",
                                utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                utc.tm_min, utc.tm_sec);
    out.append(buffer, size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

}  // namespace

bool appendCompactDate(std::string& out, const Date& d) {
    if (!isCalendarDay(d)) return false;
    int year = d.year + 1900;
    if (year > 9999) {
        // A year a damaged file may hold takes as many digits as it needs.
        char wide[32];
        const int n = std::snprintf(wide, sizeof wide, "%04d%02d%02d", year, d.month, d.day);
        out.append(wide, size_t(std::clamp(n, 0, int(sizeof wide) - 1)));
        return true;
    }
    char buffer[8];
    for (int i = 3; i >= 0; --i, year /= 10)
        buffer[i] = char('0' + year % 10);
    buffer[4] = char('0' + d.month / 10 % 10);
    buffer[5] = char('0' + d.month % 10);
    buffer[6] = char('0' + d.day / 10 % 10);
    buffer[7] = char('0' + d.day % 10);
    out.append(buffer, sizeof buffer);
    return true;
}

bool plainStamp(std::string_view stamp) {
    if (stamp.size() != 16 || stamp[8] != 'T' || stamp[15] != 'Z') return false;
    for (size_t i = 0; i < 15; ++i)
        if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
    return true;
}

int percentComplete(const Todo& t) {
    if (t.done) return 100;
    if (t.allow > 0 && std::isfinite(t.allow) && std::isfinite(t.completed))
        return int(std::lround(std::clamp(t.completed / t.allow, 0.0f, 1.0f) * 100));
    return 0;
}

void writeTodo(std::string& out, const Todo& t, std::string_view stamp) {
    writeTodo(out, t, stamp, plainStamp(stamp));
}

void writeTodo(std::string& out, const Todo& t, std::string_view stamp, bool stampIsPlain) {
    // The line a text property is made in, kept from one to-do to the next.
    static thread_local std::string line;
    char number[32];
    out += "BEGIN:VTODO\r\n";
    appendProperty(out, line, "UID:", t.uid, true);
    if (stampIsPlain) {
        appendShort(out, "DTSTAMP:", stamp);
    } else {
        appendProperty(out, line, "DTSTAMP:", stamp, false);
    }
    appendProperty(out, line, "SUMMARY:", t.summary, true);
    if (!t.contact.empty()) appendProperty(out, line, "CONTACT:", t.contact, true);
    if (isCalendarDay(t.start)) appendDate(out, "DTSTART;VALUE=DATE:", t.start);
    if (isCalendarDay(t.due)) appendDate(out, "DUE;VALUE=DATE:", t.due);
    if (t.done && isCalendarDay(t.doneDate)) appendCompleted(out, t.doneDate);
    // A is the most urgent: 1, 5 and 9 are the high, medium and low of calendar programs.
    static const char* const priorities[] = {"", "1", "5", "9"};
    if (t.abc > 0 && t.abc <= 3) appendShort(out, "PRIORITY:", priorities[t.abc]);
    const int percent = percentComplete(t);
    appendShort(out, "STATUS:", t.done ? "COMPLETED" : percent > 0 ? "IN-PROCESS" : "NEEDS-ACTION");
    appendShort(out, "PERCENT-COMPLETE:", numberText(number, percent));
    // What no standard property holds travels in the program's own, for the way back.
    if (isCalendarDay(t.created)) appendDate(out, "X-QUILLON-CREATED:", t.created);
    if (t.allow != 0) appendShort(out, "X-QUILLON-ALLOW:", numberText(number, t.allow));
    if (t.completed != 0) appendShort(out, "X-QUILLON-COMPLETED:", numberText(number, t.completed));
    if (t.number != 0) appendShort(out, "X-QUILLON-NUMBER:", numberText(number, t.number));
    if (t.critPath != 0) appendShort(out, "X-QUILLON-CRITPATH:", numberText(number, t.critPath));
    if (t.hasOrder) appendShort(out, "X-QUILLON-ORDER:", numberText(number, t.order));
    if (!t.parentUid.empty())
        appendProperty(out, line, "RELATED-TO;RELTYPE=PARENT:", t.parentUid, true);
    out += "END:VTODO\r\n";
}

namespace {

// FNV-1a over the pieces of a task's identity, fed a piece at a time.
struct Fnv1a {
    uint64_t hash = 1469598103934665603ull;
    void add(std::string_view text) {
        for (char c : text)
            add(c);
    }
    void add(char c) {
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
};

// A date as isoDate writes it, YYYY-MM-DD, hashed without making its text.
void addIsoDate(Fnv1a& f, const Date& d) {
    if (d.year + 1900 > 9999 || !isCalendarDay(d)) {
        f.add(isoDate(d));
        return;
    }
    const int year = d.year + 1900;
    const char text[10] = {char('0' + year / 1000),
                           char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),
                           char('0' + year % 10),
                           '-',
                           char('0' + d.month / 10 % 10),
                           char('0' + d.month % 10),
                           '-',
                           char('0' + d.day / 10 % 10),
                           char('0' + d.day % 10)};
    f.add(std::string_view(text, sizeof text));
}

// The identity of a task before its repeat: its texts, its created date and its master's UID,
// each followed by a unit separator.
Fnv1a identityOf(std::string_view description, std::string_view assignedTo, const Date& created,
                 std::string_view masterUid) {
    Fnv1a f;
    f.add(description);
    f.add('\x1f');
    f.add(assignedTo);
    f.add('\x1f');
    addIsoDate(f, created);
    f.add('\x1f');
    f.add(masterUid);
    f.add('\x1f');
    return f;
}

uint64_t uidHash(Fnv1a identity, int repeat) {
    char number[32];
    identity.add(numberText(number, repeat));
    return identity.hash;
}

void setUidText(std::string& uid, uint64_t hash) {
    static const char digits[] = "0123456789abcdef";
    uid.resize(16);
    for (int i = 15; i >= 0; --i, hash >>= 4)
        uid[size_t(i)] = digits[hash & 15];
    uid += "@quillon";
}

// The to-do's values of a task but its texts, UIDs and order.
void takeValues(const Task& task, Todo& t) {
    t.start = task.start;
    t.due = task.due;
    t.created = task.created;
    t.doneDate = task.doneDate;
    t.done = task.done();
    t.abc = task.abc();
    t.allow = task.allow;
    t.completed = task.completed;
    t.number = task.number;
    t.critPath = task.critPath();
}

void setText(std::string& text, const char* cp437) {
    text.clear();
    platform::appendCp437AsUtf8(text, cp437 ? cp437 : "");
}

// The single blank of an untouched text is no text.
void dropBlank(std::string& text) {
    if (text == " ") text.clear();
}

// An open-addressed table from 64-bit keys to 64-bit values, sized once for the tasks of an
// export, where the standard library's maps would make a node for every task. A slot whose key
// is 0 is free; the key 0 itself has a slot of its own.
class KeyTable {
  public:
    explicit KeyTable(size_t count) : slots_(std::bit_ceil(std::max<size_t>(count * 2, 16))) {}
    // The value kept under `key`, 0 when the key is new.
    uint64_t& at(uint64_t key) {
        if (key == 0) {
            zeroUsed_ = true;
            return zero_.value;
        }
        Slot* slot = place(key);
        slot->key = key;
        return slot->value;
    }
    // Null when the key was never given.
    const uint64_t* find(uint64_t key) {
        if (key == 0) return zeroUsed_ ? &zero_.value : nullptr;
        const Slot* slot = place(key);
        return slot->key == key ? &slot->value : nullptr;
    }

  private:
    struct Slot {
        uint64_t key = 0, value = 0;
    };
    // The key's own slot, or the free one where it would go; the table is never more than half full.
    Slot* place(uint64_t key) {
        const size_t mask = slots_.size() - 1;
        for (size_t at = size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.key == 0 || slot.key == key) return &slot;
        }
    }
    std::vector<Slot> slots_;
    Slot zero_;
    bool zeroUsed_ = false;
};

uint64_t keyOf(const Task* task) {
    return uint64_t(reinterpret_cast<uintptr_t>(task));
}

}  // namespace

Todo todoOf(const Task& task) {
    Todo t;
    setText(t.summary, task.description);
    dropBlank(t.summary);
    setText(t.contact, task.assignedTo);
    dropBlank(t.contact);
    takeValues(task, t);
    return t;
}

std::string taskUid(const Task& task, const std::string& masterUid, int repeat) {
    std::string description, assignedTo, uid;
    setText(description, task.description);
    setText(assignedTo, task.assignedTo);
    setUidText(uid, uidHash(identityOf(description, assignedTo, task.created, masterUid), repeat));
    return uid;
}

void exportIcs(const ExportSource& source, const std::string& stamp, const ExportSink& sink) {
    constexpr size_t chunkSize = 256 * 1024;
    size_t count = 0;
    for (const Task* t = source.tasks; t; t = t->next)
        ++count;
    const bool stampIsPlain = plainStamp(stamp);
    std::string out(icsCalendarBegin);
    out.reserve(chunkSize + 4096);
    // Each task's UID by its hash, which the UID's text stands for one to one.
    KeyTable uids(count);
    KeyTable seen(count);  // tasks alike in every respect get UIDs apart
    Todo todo;  // one to-do filled for each task in turn, its texts keeping their room
    for (const Task* t = source.tasks; t; t = t->next) {
        const uint64_t* master = t->master ? uids.find(keyOf(t->master)) : nullptr;
        if (master != nullptr) {
            setUidText(todo.parentUid, *master);
        } else {
            todo.parentUid.clear();
        }
        setText(todo.summary, t->description);
        setText(todo.contact, t->assignedTo);
        const Fnv1a identity = identityOf(todo.summary, todo.contact, t->created, todo.parentUid);
        const uint64_t first = uidHash(identity, 0);
        uint64_t& repeat = seen.at(first);
        const uint64_t hash = repeat > 0 ? uidHash(identity, int(repeat)) : first;
        ++repeat;
        uids.at(keyOf(t)) = hash;
        setUidText(todo.uid, hash);
        dropBlank(todo.summary);
        dropBlank(todo.contact);
        takeValues(*t, todo);
        writeTodo(out, todo, stamp, stampIsPlain);
        if (out.size() >= chunkSize) {
            sink(out);
            out.clear();
        }
    }
    out += icsCalendarEnd;
    sink(out);
}

std::string exportIcs(const ExportSource& source, const std::string& stamp) {
    std::string all;
    exportIcs(source, stamp, [&](std::string_view chunk) { all += chunk; });
    return all;
}

}  // namespace files
