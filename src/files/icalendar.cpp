// iCalendar to-dos through libical: the values of a task as a VTODO, a calendar written and
// read, and the outline that RELATED-TO draws.
#include "files/icalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "core/task.h"
#include "files/export.h"
#include "files/icswriter.h"
#include "platform/platform.h"

namespace files {

namespace {

// Converts between the program's to-do values and iCalendar text. On the way out, a to-do becomes
// a libical component, unless its stamp is plain, in which case it is written as text directly; an
// existing calendar can instead have just the program's own properties swapped. On the way in, the
// parsed tree is walked and each VTODO turned into values, which can then be put into a task,
// while the master UIDs are turned separately into an ordered list with levels. Components
// returned as bare pointers belong to the caller, and libical strings made for output must be
// freed.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Date counts years from 1900 and libical from 0, so 124 becomes 2024. is_date makes the value a
// plain day without a time, which dayOf takes back with no time zone shift.
icaltimetype dateValue(const Date& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year + 1900;
    t.month = d.month;
    t.day = d.day;
    t.is_date = 1;
    return t;
}

// The property belongs to the component once added, so nothing is freed here.
void addX(icalcomponent* todo, const char* name, const std::string& value) {
    icalproperty* p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(todo, p);
}

icalcomponent* todoComponent(const Todo& t, const std::string& stamp) {
    icalcomponent* c = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(c, icalproperty_new_uid(t.uid.c_str()));
    icalcomponent_add_property(c, icalproperty_new_dtstamp(icaltime_from_string(stamp.c_str())));
    icalcomponent_add_property(c, icalproperty_new_summary(t.summary.c_str()));
    if (!t.contact.empty())
        icalcomponent_add_property(c, icalproperty_new_contact(t.contact.c_str()));
    if (isCalendarDay(t.start)) icalcomponent_add_property(c, icalproperty_new_dtstart(dateValue(t.start)));
    if (isCalendarDay(t.due)) icalcomponent_add_property(c, icalproperty_new_due(dateValue(t.due)));
    if (t.done && isCalendarDay(t.doneDate)) {
        // COMPLETED is a time in UTC: the start of the local day, which reads back as that day.
        std::tm local{};
        // tm_year counts from 1900 as Date does and is taken as it is, but tm_mon starts at 0.
        // With tm_isdst at -1, mktime finds out itself whether summer time held that day. Two
        // hours ahead of UTC, 10 May becomes 22:00 UTC on 9 May, and dayOf turns that back into 10
        // May.
        local.tm_year = t.doneDate.year;
        local.tm_mon = t.doneDate.month - 1;
        local.tm_mday = t.doneDate.day;
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        icalcomponent_add_property(c, icalproperty_new_completed(icaltime_from_timet_with_zone(
                                          when, 0, icaltimezone_get_utc_timezone())));
    }
    // A is the most urgent: 1, 5 and 9 are the high, medium and low of calendar programs.
    static const int priorities[] = {0, 1, 5, 9};
    // The check keeps the index inside the table; 0 (no priority) writes no property. readTodo
    // maps 1, 5 and 9 back to 1, 2 and 3, so the letter survives the round trip.
    if (t.abc > 0 && t.abc <= 3)
        icalcomponent_add_property(c, icalproperty_new_priority(priorities[t.abc]));
    const int percent = percentComplete(t);
    icalcomponent_add_property(
        c, icalproperty_new_status(t.done         ? ICAL_STATUS_COMPLETED
                                   : percent > 0 ? ICAL_STATUS_INPROCESS
                                                 : ICAL_STATUS_NEEDSACTION));
    // readTodo does not take the percentage back: the completed amount returns through
    // X-QUILLON-COMPLETED.
    icalcomponent_add_property(c, icalproperty_new_percentcomplete(percent));
    // What no standard property holds travels in the program's own, for the way back.
    if (std::string d; appendCompactDate(d, t.created)) addX(c, "X-QUILLON-CREATED", d);
    if (t.allow != 0) addX(c, "X-QUILLON-ALLOW", floatText(t.allow));
    if (t.completed != 0) addX(c, "X-QUILLON-COMPLETED", floatText(t.completed));
    if (t.number != 0) addX(c, "X-QUILLON-NUMBER", std::to_string(t.number));
    if (t.critPath != 0) addX(c, "X-QUILLON-CRITPATH", std::to_string(t.critPath));
    // 0 is a valid place in the list, so hasOrder decides here and not the value.
    if (t.hasOrder) addX(c, "X-QUILLON-ORDER", std::to_string(t.order));
    if (!t.parentUid.empty()) {
        icalproperty* related = icalproperty_new_relatedto(t.parentUid.c_str());
        icalproperty_add_parameter(related, icalparameter_new_reltype(ICAL_RELTYPE_PARENT));
        icalcomponent_add_property(c, related);
    }
    return c;
}

// ---- reading ---------------------------------------------------------------------------------

// The plan keeps calendar days: a date is taken as it is, a time in UTC or in a time zone as
// the local day it falls on, a floating time as the day it names.
bool dayOf(icaltimetype t, Date& out) {
    // Cleared first, so that a false return leaves an empty date and never an old one.
    out = Date{};
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return false;
    int year = t.year, month = t.month, day = t.day;
    // Only a time tied to a zone can fall on another local day; plain dates and floating times
    // skip the conversion.
    if (!t.is_date && (t.zone != nullptr || icaltime_is_utc(t))) {
        const std::time_t when = icaltime_as_timet_with_zone(t, t.zone);
        std::tm local{};
        if (localtime_r(&when, &local) == nullptr) return false;
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
    }
    // Tested after the conversion, since the shift to local time can cross a year's end: 31
    // December 1979 at 23:00 UTC is accepted where the local clock is an hour or more ahead. The
    // years 1980 to 2079 are stored as 80 to 179.
    if (year < 1980 || year > 2079 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    out = {uint16_t(month), uint16_t(day), uint16_t(year - 1900)};
    return true;
}

// libical gives null for a missing text, which std::string cannot be built from.
std::string textOf(const char* text) { return text ? text : ""; }

// The first property of that name wins. The text returned belongs to the component and lives no
// longer than it does.
const char* xValue(icalcomponent* c, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char* x = icalproperty_get_x_name(p);
        if (x && strcasecmp(x, name) == 0) return icalproperty_get_x(p);
    }
    return nullptr;
}

// The whole text must be the number: "12x", " 12" and an empty text are refused. On false, out
// keeps its value.
template <class T>
bool numberOf(const char* text, T low, T high, T& out) {
    if (text == nullptr) return false;
    std::string_view s(text);
    T value{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
    // infinity falls outside the limits given.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(value >= low && value <= high))
        return false;
    out = value;
    return true;
}

void readTimes(icalcomponent* c, Todo& t) {
    float f = 0;
    if (numberOf<float>(xValue(c, "X-QUILLON-ALLOW"), -1e30f, 1e30f, f)) t.allow = f;
    if (numberOf<float>(xValue(c, "X-QUILLON-COMPLETED"), -1e30f, 1e30f, f)) t.completed = f;
    int n = 0;
    // The upper limit matches the uint8_t that applyTodo narrows the number to.
    if (numberOf(xValue(c, "X-QUILLON-NUMBER"), 0, 255, n)) t.number = n;
    if (numberOf(xValue(c, "X-QUILLON-CRITPATH"), 0, 15, n)) t.critPath = n;
    long long order = 0;
    if (numberOf<long long>(xValue(c, "X-QUILLON-ORDER"), 0, INT64_MAX, order)) {
        t.hasOrder = true;
        t.order = order;
    }
}

// The program's own date goes first; CREATED serves when it is missing or unusable. When neither
// gives a day, created stays empty and applyTodo keeps the task's date.
void readCreated(icalcomponent* c, Todo& t) {
    if (const char* d = xValue(c, "X-QUILLON-CREATED")) {
        icaltimetype day = icaltime_from_string(d);
        if (dayOf(day, t.created)) return;
    }
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CREATED_PROPERTY))
        dayOf(icalproperty_get_created(p), t.created);
}

// The master a to-do names: RELATED-TO without RELTYPE or with RELTYPE=PARENT.
std::string parentOf(icalcomponent* c) {
    // Links of other kinds, such as CHILD or SIBLING, are passed over, and the first parent link
    // counts.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RELATEDTO_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_RELATEDTO_PROPERTY)) {
        icalparameter* type = icalproperty_get_first_parameter(p, ICAL_RELTYPE_PARAMETER);
        if (type == nullptr || icalparameter_get_reltype(type) == ICAL_RELTYPE_PARENT)
            return textOf(icalproperty_get_relatedto(p));
    }
    return "";
}

Todo readTodo(icalcomponent* c) {
    Todo t;
    t.uid = textOf(icalcomponent_get_uid(c));
    t.summary = textOf(icalcomponent_get_summary(c));
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CONTACT_PROPERTY))
        t.contact = textOf(icalproperty_get_contact(p));
    if (icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY))
        dayOf(icalcomponent_get_dtstart(c), t.start);
    // Asking for the property first means that only a written DUE counts: a to-do with just
    // DTSTART and DURATION gets no due date.
    if (icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY))
        dayOf(icalcomponent_get_due(c), t.due);
    icalproperty* completed = icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
    icalproperty* status = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY);
    // STATUS decides when present, so NEEDS-ACTION beside a COMPLETED time is not done; COMPLETED
    // alone means done. With STATUS alone, doneDate stays empty.
    t.done = (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED) ||
             (completed && !status);
    if (t.done && completed) dayOf(icalproperty_get_completed(completed), t.doneDate);
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY)) {
        const int priority = icalproperty_get_priority(p);
        // Every priority from 1 to 9 falls into a letter: 1 to 4 give A, 5 gives B, 6 to 9 give C.
        // 0 and anything else give none.
        t.abc = priority >= 1 && priority <= 4 ? 1 : priority == 5 ? 2 : priority >= 6 && priority <= 9 ? 3 : 0;
    }
    readTimes(c, t);
    readCreated(c, t);
    t.parentUid = parentOf(c);
    return t;
}

// A calendar's components, or the calendars of a text that holds several.
void readComponents(icalcomponent* root, ParsedCalendar& out) {
    // An XROOT is what libical wraps around several top-level components, so it is entered like a
    // calendar. A VTODO is not entered, so its alarms are not counted as skipped.
    const icalcomponent_kind kind = icalcomponent_isa(root);
    if (kind == ICAL_VTODO_COMPONENT) {
        out.todos.push_back(readTodo(root));
        return;
    }
    if (kind != ICAL_VCALENDAR_COMPONENT && kind != ICAL_XROOT_COMPONENT) {
        ++out.skipped;
        return;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind k = icalcomponent_isa(c);
        // Time zones serve the dates; they are no part of the plan to count.
        if (k == ICAL_VTIMEZONE_COMPONENT) continue;
        readComponents(c, out);
    }
}

}  // namespace

// Empty texts are set as a single space. The created date is replaced only by a known one, while
// the start and due dates are overwritten even by empty ones.
void applyTodo(const Todo& todo, Task& task, int& missing) {
    const std::string summary = platform::utf8ToCp437(todo.summary, &missing);
    const std::string contact = platform::utf8ToCp437(todo.contact, &missing);
    core::setDescription(&task, summary.empty() ? " " : summary.c_str());
    core::setAssignedTo(&task, contact.empty() ? " " : contact.c_str());
    task.start = todo.start;
    task.due = todo.due;
    if (!todo.created.empty()) task.created = todo.created;
    task.setDone(todo.done);
    // A task that is not done keeps no done date, even if the to-do carries one.
    task.doneDate = todo.done ? todo.doneDate : Date{};
    task.setAbc(todo.abc);
    task.allow = todo.allow;
    task.completed = todo.completed;
    task.number = uint8_t(todo.number);
    task.setCritPath(todo.critPath);
}

namespace {

// A plain stamp is written straight; any other is libical's to write.
void appendTodo(std::string& out, const Todo& todo, const std::string& stamp) {
    if (plainStamp(stamp)) {
        writeTodo(out, todo, stamp);
        return;
    }
    Component c(todoComponent(todo, stamp));
    // The _r form hands over a string of its own, which must be freed once copied.
    char* text = icalcomponent_as_ical_string_r(c.get());
    out += text;
    std::free(text);
}

}  // namespace

// An empty list still gives a complete calendar, with nothing between its begin and end.
std::string calendarText(const std::vector<Todo>& todos, const std::string& stamp) {
    std::string out(icsCalendarBegin);
    for (const Todo& t : todos) appendTodo(out, t, stamp);
    out += icsCalendarEnd;
    return out;
}

std::string updatedCalendarText(const std::string& original, const Todo& todo,
                                const std::string& stamp) {
    Component root(icalparser_parse_string(original.c_str()));
    icalcomponent* old = root ? icalcomponent_get_first_component(root.get(), ICAL_VTODO_COMPONENT)
                              : nullptr;
    if (root && icalcomponent_isa(root.get()) == ICAL_VTODO_COMPONENT) old = root.get();
    // Only a single VCALENDAR with a VTODO directly in it is updated. Unparsable text, a bare
    // VTODO or several calendars in one text give a new calendar. The null test comes first
    // because it also covers a null root.
    if (old == nullptr || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return calendarText({todo}, stamp);
    // The properties the program writes go; the others stay as they were.
    static const icalproperty_kind owned[] = {
        ICAL_UID_PROPERTY,      ICAL_DTSTAMP_PROPERTY,  ICAL_SUMMARY_PROPERTY,
        ICAL_CONTACT_PROPERTY,  ICAL_DTSTART_PROPERTY,  ICAL_DUE_PROPERTY,
        ICAL_COMPLETED_PROPERTY, ICAL_PRIORITY_PROPERTY, ICAL_STATUS_PROPERTY,
        ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_DURATION_PROPERTY};
    // Collected first and removed afterwards, because the component itself keeps the place of the
    // walk, which removing would disturb.
    std::vector<icalproperty*> gone;
    for (icalproperty* p = icalcomponent_get_first_property(old, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(old, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(p);
        bool mine = std::find(std::begin(owned), std::end(owned), kind) != std::end(owned);
        if (kind == ICAL_X_PROPERTY) {
            const char* name = icalproperty_get_x_name(p);
            // 10 is the length of the prefix, so every property under it goes, including those
            // whose value is now zero and will not be written again.
            mine = name && strncasecmp(name, "X-QUILLON-", 10) == 0;
        } else if (kind == ICAL_RELATEDTO_PROPERTY) {
            icalparameter* type = icalproperty_get_first_parameter(p, ICAL_RELTYPE_PARAMETER);
            // The same test as in parentOf: only links that would be read as the master are
            // replaced.
            mine = type == nullptr || icalparameter_get_reltype(type) == ICAL_RELTYPE_PARENT;
        }
        if (mine) gone.push_back(p);
    }
    for (icalproperty* p : gone) {
        icalcomponent_remove_property(old, p);
        // Removing a property only detaches it; from then on it is the caller's to free.
        icalproperty_free(p);
    }
    Component fresh(todoComponent(todo, stamp));
    std::vector<icalproperty*> moved;
    for (icalproperty* p = icalcomponent_get_first_property(fresh.get(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(fresh.get(), ICAL_ANY_PROPERTY))
        moved.push_back(p);
    // A property belongs to one component at a time, so it is detached before it is added. What is
    // left of fresh is freed without touching the moved ones.
    for (icalproperty* p : moved) {
        icalcomponent_remove_property(fresh.get(), p);
        icalcomponent_add_property(old, p);
    }
    char* text = icalcomponent_as_ical_string_r(root.get());
    std::string out = text;
    std::free(text);
    return out;
}

// True means only that something was parsed: a text with a single event gives no to-dos and a
// skipped count of 1.
bool parseCalendar(std::string_view text, ParsedCalendar& out, std::string& error) {
    out = ParsedCalendar{};
    // A string_view need not end in a zero byte, which the parser relies on.
    const std::string copy(text);
    Component root(icalparser_parse_string(copy.c_str()));
    if (!root) {
        error = "no iCalendar data (BEGIN:VCALENDAR) in it";
        return false;
    }
    readComponents(root.get(), out);
    return true;
}

bool outlineOf(const std::vector<Todo>& todos, bool breakLoops, std::vector<OutlinePlace>& order,
               std::string& error) {
    const size_t n = todos.size();
    std::unordered_map<std::string, size_t> byUid;
    for (size_t i = 0; i < n; ++i)
        if (!todos[i].uid.empty()) byUid.emplace(todos[i].uid, i);  // the first of a UID counts
    // -1 marks the top level, for a task that names no master or one not in the list.
    std::vector<long> parent(n, -1);
    for (size_t i = 0; i < n; ++i) {
        auto p = todos[i].parentUid.empty() ? byUid.end() : byUid.find(todos[i].parentUid);
        if (p != byUid.end()) parent[i] = long(p->second);
    }
    // Each chain of masters is walked once: 1 while on the walk, 2 when known to end.
    std::vector<uint8_t> state(n, 0);
    for (size_t i = 0; i < n; ++i) {
        std::vector<size_t> path;
        size_t at = i;
        while (state[at] == 0) {
            state[at] = 1;
            path.push_back(at);
            if (parent[at] < 0) break;
            at = size_t(parent[at]);
        }
        // State 1 with a master means the walk came back to a task on its own path. State 1
        // without one is just the end of the chain, and state 2 is a chain already known to end.
        if (state[at] == 1 && parent[at] >= 0) {
            if (!breakLoops) {
                error = "task \"" + todos[at].summary + "\" (UID " + todos[at].uid +
                        ") is its own master through RELATED-TO";
                return false;
            }
            // Cutting here frees the whole loop. If 0 names 1, 1 names 2 and 2 names 0, the walk
            // returns to 0, which moves to the top; the order becomes 0, 2, 1 at levels 1, 2, 3.
            parent[at] = -1;
        }
        for (size_t p : path) state[p] = 2;
    }
    std::vector<std::vector<size_t>> children(n);
    std::vector<size_t> roots;
    // Going through the indexes upwards keeps tasks under the same master in the order given. With
    // no loops left, every task is reached from a root.
    for (size_t i = 0; i < n; ++i) (parent[i] < 0 ? roots : children[size_t(parent[i])]).push_back(i);
    order.clear();
    order.reserve(n);
    // A stack of its own instead of recursion, so that a long chain of masters cannot exhaust the
    // call stack.
    std::vector<std::pair<size_t, size_t>> stack;  // (task, next child) on the way down
    for (size_t root : roots) {
        order.push_back({root, 1});
        stack.push_back({root, 0});
        while (!stack.empty()) {
            auto& [task, next] = stack.back();
            if (next == children[task].size()) {
                stack.pop_back();
                continue;
            }
            // next is advanced before the push below, which may move the stack's storage and leave
            // the references task and next dangling.
            const size_t child = children[task][next++];
            // The stack holds the chain from the root down to the master, so a root's child gets 1
            // + 1 = 2.
            const int level = int(stack.size()) + 1;
            if (level > 255) {
                error = "task \"" + todos[child].summary + "\" lies deeper than 255 levels";
                // order already holds the tasks placed so far, so it is of use only after a true
                // return.
                return false;
            }
            order.push_back({child, level});
            stack.push_back({child, 0});
        }
    }
    return true;
}

}  // namespace files
