// One sync: the state of the last one, the task file now and the collection now give what each
// side must learn; the server is written first, the task file and the state last, together.
#include "sync/sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

#include "core/task.h"
#include "files/fileio.h"
#include "files/icalendar.h"
#include "files/import.h"
#include "files/taskfile.h"
#include "sync/dav.h"

namespace caldav {

namespace {

constexpr int64_t orderGap = 1 << 16;

// ---- the state beside the task file --------------------------------------------------------------

struct Entry {
    std::string uid, href, etag, parent, values;
    int64_t order = 0;
};

struct State {
    bool present = false;
    std::string url, token;
    std::vector<Entry> entries;                 // in the list's order
    std::map<std::string, std::string> others;  // resources that hold no to-do: href to ETag
};

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(unescaped(line.substr(from, tab - from)));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

const char stateHeading[] = "quillon-sync 1";

State readState(const std::string& path) {
    State state;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return state;
        throw SyncError(path + ": " + std::strerror(errno));
    }
    std::string line;
    if (!std::getline(in, line) || line != stateHeading)
        throw SyncError(path + ": not a sync state of this version");
    state.present = true;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> f = fieldsOf(line);
        if (f[0] == "url" && f.size() == 2) {
            state.url = f[1];
        } else if (f[0] == "token" && f.size() == 2) {
            state.token = f[1];
        } else if (f[0] == "other" && f.size() == 3) {
            state.others[f[1]] = f[2];
        } else if (f[0] == "task" && f.size() == 7) {
            Entry e{f[1], f[2], f[3], f[5], f[6], std::strtoll(f[4].c_str(), nullptr, 10)};
            state.entries.push_back(std::move(e));
        } else {
            throw SyncError(path + ": line " + std::to_string(number) + " cannot be read");
        }
    }
    return state;
}

std::string stateText(const State& state) {
    std::string out = std::string(stateHeading) + "\n";
    out += "url\t" + escaped(state.url) + "\n";
    out += "token\t" + escaped(state.token) + "\n";
    for (const Entry& e : state.entries)
        out += "task\t" + escaped(e.uid) + "\t" + escaped(e.href) + "\t" + escaped(e.etag) + "\t" +
               std::to_string(e.order) + "\t" + escaped(e.parent) + "\t" + escaped(e.values) + "\n";
    for (const auto& [href, etag] : state.others)
        out += "other\t" + escaped(href) + "\t" + escaped(etag) + "\n";
    return out;
}

// ---- the values of a task, as both sides compare them ------------------------------------------

std::string dateText(const Date& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

// The shortest decimal text that reads back as the same float.
std::string floatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The values a to-do carries, description first, apart by a byte no text holds.
std::string valuesOf(const files::Todo& t) {
    const std::string sep = "\x1f";
    return t.summary + sep + t.contact + sep + dateText(t.start) + sep + dateText(t.due) + sep +
           dateText(t.created) + sep + (t.done ? "1" : "0") + sep + dateText(t.doneDate) + sep +
           std::to_string(t.abc) + sep + floatText(t.allow) + sep + floatText(t.completed) + sep +
           std::to_string(t.number) + sep + std::to_string(t.critPath);
}

std::string descriptionOf(const std::string& values) { return values.substr(0, values.find('\x1f')); }
std::string createdOf(const std::string& values) {
    size_t at = 0;
    for (int i = 0; i < 4; ++i) at = values.find('\x1f', at) + 1;
    return values.substr(at, values.find('\x1f', at) - at);
}
std::string withoutDescription(const std::string& values) {
    return values.substr(values.find('\x1f'));
}

std::string newUid() {
    std::random_device random;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%08x%08x%08x@quillon", random(), random(), random());
    return buffer;
}

// ---- places in the list ---------------------------------------------------------------------------

// New keys for a sequence, keeping those of the longest run that still rises, so that a move
// changes the key of the moved task alone; -1 is a task without a key.
std::vector<int64_t> placeKeys(const std::vector<int64_t>& old) {
    const size_t n = old.size();
    // Patience sorting: tails[k] is the index ending the best rising run of length k + 1.
    std::vector<size_t> tails, before(n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i) {
        if (old[i] < 0) continue;
        auto at = std::lower_bound(tails.begin(), tails.end(), old[i],
                                   [&](size_t t, int64_t v) { return old[t] < v; });
        if (at != tails.begin()) before[i] = *(at - 1);
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> kept(n, false);
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
        kept[i] = true;
    std::vector<int64_t> keys(n);
    size_t i = 0;
    int64_t low = 0;
    while (i < n) {
        if (kept[i]) {
            low = keys[i] = old[i];
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && !kept[end]) ++end;
        const int64_t count = int64_t(end - i);
        const int64_t high = end < n ? old[end] : low + (count + 1) * orderGap;
        if (high - low <= count) {  // no room between: every task a new key
            for (size_t k = 0; k < n; ++k) keys[k] = int64_t(k + 1) * orderGap;
            return keys;
        }
        for (int64_t k = 1; k <= count; ++k) keys[i + size_t(k) - 1] = low + (high - low) / (count + 1) * k;
        i = end;
    }
    return keys;
}

// ---- one sync ---------------------------------------------------------------------------------

// What the server holds of a task: its values, master and place, or nothing.
struct ServerCopy {
    bool present = false;
    std::string href, etag, parent, values;
    int64_t order = -1;
    files::Todo todo;
    std::string original;  // the calendar data as the server gave it, when it was fetched
};

struct Item {
    Task* task = nullptr;
    std::string uid, href, parent, values;
    int64_t order = -1;
    ServerCopy server;  // what the server will hold unless this item is sent
    bool conflictCopy = false;
    bool parentFromServer = false;  // else the master is the task's in the list
    Task* beside = nullptr;         // a conflict copy: the task it stands beside
};

class Run {
  public:
    Run(const SyncOptions& o, const Date& today)
        : o_(o), today_(today), http_(o.url, o.credentials, o.insecureHttp), cal_(http_) {}
    ~Run() {
        // Until the list is linked anew, the loaded file owns the old chain and the new tasks
        // are owned here; afterwards the chain holds every task kept.
        for (Task* t : relinked_ ? dropped_ : created_) core::freeTask(t);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    SyncReport go();

  private:
    const SyncOptions& o_;
    Date today_;
    Http http_;
    Calendar cal_;
    SyncReport report_;
    files::LoadedFile file_;
    bool hadFile_ = false;
    State state_;
    std::map<std::string, ServerCopy> fetched_;  // href to copy, the to-dos read now
    std::map<std::string, std::string> serverEtags_;
    std::vector<Item> items_;
    std::vector<std::pair<std::string, std::string>> toDelete_;  // href, ETag
    std::string token_;
    int missing_ = 0;
    std::vector<Task*> created_, dropped_;
    bool relinked_ = false;

    void loadTaskFile();
    void readServer();
    void matchLocal();
    void merge();
    void order();
    void send();
    [[noreturn]] void fail412(const std::string& href) {
        throw SyncError(http_.server() + ": sending " + href + ": " + statusText(412));
    }
    void save();
    ServerCopy copyOf(const files::Todo& todo, const std::string& href, const std::string& etag);
    Task* newTask(const files::Todo& todo);
    // A new resource is named by its UID in characters that no server encodes.
    std::string hrefFor(const std::string& uid) const {
        std::string name;
        for (char c : uid) name += std::isalnum(uint8_t(c)) || c == '-' || c == '_' ? c : '-';
        return http_.collectionPath() + name + ".ics";
    }
};

void Run::loadTaskFile() {
    const int fd = ::open(o_.taskFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) throw SyncError(o_.taskFile + ": " + std::strerror(errno));
        file_.fields = files::newFileFields();
        return;
    }
    hadFile_ = true;
    files::ReadResult result;
    {
        files::Input in(fd);
        result = files::readTaskFile(in, file_);
    }
    ::close(fd);
    if (result != files::ReadResult::ok)
        throw SyncError(o_.taskFile + ": not a task file of this version, or unreadable");
}

ServerCopy Run::copyOf(const files::Todo& todo, const std::string& href, const std::string& etag) {
    // The values as a task would hold them, so that what the code page cannot hold is not a
    // change at every sync.
    Task scratch;
    scratch.created = today_;
    int ignored = 0;
    files::applyTodo(todo, scratch, ignored);
    ServerCopy c;
    c.present = true;
    c.href = href;
    c.etag = etag;
    c.parent = todo.parentUid;
    c.order = todo.hasOrder ? todo.order : -1;
    c.todo = files::todoOf(scratch);
    c.todo.uid = todo.uid.empty() ? href : todo.uid;
    c.todo.parentUid = todo.parentUid;
    c.values = valuesOf(c.todo);
    delete[] scratch.description;
    delete[] scratch.assignedTo;
    return c;
}

void Run::readServer() {
    report_.madeCalendar = cal_.ensureExists();
    const Listing listing = cal_.list(state_.present ? state_.token : "");
    token_ = listing.syncToken;
    std::map<std::string, std::string> known;  // href to the ETag the state has
    for (const Entry& e : state_.entries) known[e.href] = e.etag;
    for (const auto& [href, etag] : state_.others) known[href] = etag;
    if (listing.delta) {
        serverEtags_ = known;
        for (const std::string& href : listing.removed) serverEtags_.erase(href);
        for (const auto& [href, etag] : listing.etags) serverEtags_[href] = etag;
    } else {
        serverEtags_ = listing.etags;
    }
    if (serverEtags_.size() > maxItems)
        throw SyncError(http_.server() + ": the calendar holds more than 32767 items");
    std::vector<std::string> wanted;
    for (const auto& [href, etag] : serverEtags_) {
        auto k = known.find(href);
        if (k == known.end() || k->second != etag || etag.empty()) wanted.push_back(href);
    }
    for (auto& [href, item] : cal_.fetch(wanted)) {
        files::ParsedCalendar parsed;
        std::string error;
        if (!files::parseCalendar(item.calendarData, parsed, error) || parsed.todos.empty()) {
            state_.others[href] = item.etag;
            continue;
        }
        state_.others.erase(href);
        fetched_[href] = copyOf(parsed.todos[0], href, item.etag.empty() ? serverEtags_[href] : item.etag);
        fetched_[href].original = std::move(item.calendarData);
    }
    for (auto o = state_.others.begin(); o != state_.others.end();)
        o = serverEtags_.count(o->first) ? std::next(o) : state_.others.erase(o);
}

// Each task of the list finds the entry it was at the last sync, by its values.
void Run::matchLocal() {
    std::vector<Task*> tasks;
    for (Task* t = file_.list; t; t = t->next) tasks.push_back(t);
    items_.resize(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        items_[i].task = tasks[i];
        items_[i].values = valuesOf(files::todoOf(*tasks[i]));
    }
    std::vector<long> base(tasks.size(), -1);
    std::vector<bool> taken(state_.entries.size(), false);
    const std::function<std::string(const std::string&)> keys[] = {
        [](const std::string& v) { return v; },
        [](const std::string& v) { return descriptionOf(v) + '\x1f' + createdOf(v); },
        [](const std::string& v) { return withoutDescription(v); },
    };
    for (const auto& key : keys) {
        std::unordered_map<std::string, std::deque<size_t>> free;
        for (size_t e = 0; e < state_.entries.size(); ++e)
            if (!taken[e]) free[key(state_.entries[e].values)].push_back(e);
        for (size_t i = 0; i < tasks.size(); ++i) {
            if (base[i] >= 0) continue;
            auto f = free.find(key(items_[i].values));
            if (f == free.end() || f->second.empty()) continue;
            base[i] = long(f->second.front());
            taken[f->second.front()] = true;
            f->second.pop_front();
        }
    }
    std::unordered_map<const Task*, size_t> indexOf;
    for (size_t i = 0; i < tasks.size(); ++i) indexOf[tasks[i]] = i;
    // The server's copy as the last sync left it, or as it is now when it changed.
    for (size_t i = 0; i < tasks.size(); ++i) {
        Item& item = items_[i];
        if (base[i] < 0) continue;
        const Entry& e = state_.entries[size_t(base[i])];
        item.uid = e.uid;
        item.href = e.href;
        item.order = e.order;
        auto f = fetched_.find(e.href);
        if (f != fetched_.end()) {
            item.server = f->second;
        } else if (serverEtags_.count(e.href)) {
            item.server.present = true;
            item.server.href = e.href;
            item.server.etag = serverEtags_[e.href];
            item.server.parent = e.parent;
            item.server.values = e.values;
            item.server.order = e.order;
        }
    }
    // Entries no task matched were deleted here.
    for (size_t e = 0; e < state_.entries.size(); ++e) {
        if (taken[e]) continue;
        const Entry& entry = state_.entries[e];
        auto f = fetched_.find(entry.href);
        if (!serverEtags_.count(entry.href)) continue;  // gone on both sides
        const bool changedThere = f != fetched_.end() && (f->second.values != entry.values ||
                                                          f->second.parent != entry.parent);
        if (changedThere) continue;  // the server's change wins over a deletion: it comes back
        toDelete_.push_back({entry.href, serverEtags_[entry.href]});
        fetched_.erase(entry.href);
    }
    for (Item& item : items_)
        if (item.task->master) item.parent = items_[indexOf[item.task->master]].uid;
    // The places the tasks have here now: a moved task gets a new key, the others keep theirs.
    std::vector<int64_t> old;
    for (const Item& item : items_) old.push_back(item.uid.empty() ? -1 : item.order);
    const std::vector<int64_t> places = placeKeys(old);
    for (size_t i = 0; i < items_.size(); ++i) items_[i].order = places[i];
}

Task* Run::newTask(const files::Todo& todo) {
    Task* t = new Task;
    t->created = today_;
    created_.push_back(t);
    files::applyTodo(todo, *t, missing_);
    return t;
}

void Run::merge() {
    std::map<std::string, Entry*> entryByHref;
    for (Entry& e : state_.entries) entryByHref[e.href] = &e;
    std::set<std::string> placed;
    std::vector<Item> added;
    std::vector<Item> kept;
    for (Item& item : items_) {
        if (item.uid.empty()) {
            kept.push_back(std::move(item));
            continue;
        }
        const Entry& base = *entryByHref[item.href];
        placed.insert(item.href);
        const bool valuesHere = item.values != base.values;
        const bool placeHere = item.parent != base.parent || item.order != base.order;
        if (!item.server.present) {
            // Deleted on the server: gone here too, unless it changed here, then sent anew.
            if (valuesHere || placeHere) {
                item.server = ServerCopy{};
                kept.push_back(std::move(item));
            } else {
                ++report_.deletedHere;
                dropped_.push_back(item.task);
            }
            continue;
        }
        // The values and the place are merged apart: a task moved on one side and edited on
        // the other is both moved and edited.
        const bool valuesThere = item.server.values != base.values;
        const bool placeThere = item.server.parent != base.parent ||
                                (item.server.order >= 0 && item.server.order != base.order);
        if (placeThere && !placeHere) {
            item.parent = item.server.parent;
            item.parentFromServer = true;
            if (item.server.order >= 0) item.order = item.server.order;
        }
        if (valuesThere && !valuesHere) {
            files::applyTodo(item.server.todo, *item.task, missing_);
            item.values = item.server.values;
        }
        if ((valuesThere && !valuesHere) || (placeThere && !placeHere)) ++report_.received;
        if (valuesThere && valuesHere && item.server.values != item.values) {
            // Both changed: this side's version stays in place, the server's comes beside it.
            Item copy;
            files::Todo todo = item.server.todo;
            todo.summary += " (server's copy)";
            copy.task = newTask(todo);
            copy.values = valuesOf(files::todoOf(*copy.task));
            copy.beside = item.task;
            copy.order = item.order;
            copy.conflictCopy = true;
            report_.conflicts.push_back(item.server.todo.summary);
            kept.push_back(std::move(item));
            kept.push_back(std::move(copy));
            continue;
        }
        kept.push_back(std::move(item));
    }
    // What the server has that this side has not: another client's tasks, and tasks deleted
    // here that changed there.
    std::unordered_map<std::string, std::deque<size_t>> freshByValues;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].uid.empty() && !kept[i].conflictCopy) freshByValues[kept[i].values].push_back(i);
    for (auto& [href, copy] : fetched_) {
        if (placed.count(href)) continue;
        // A task sent by a run that failed before it saved: the same values, made one again.
        auto same = freshByValues.find(copy.values);
        if (same != freshByValues.end() && !same->second.empty()) {
            Item& fresh = kept[same->second.front()];
            same->second.pop_front();
            fresh.uid = copy.todo.uid;
            fresh.href = href;
            fresh.server = copy;
            continue;
        }
        Item item;
        item.task = newTask(copy.todo);
        item.uid = copy.todo.uid;
        item.href = href;
        item.values = copy.values;
        item.parent = copy.parent;
        item.parentFromServer = true;
        item.order = copy.order;
        item.server = copy;
        ++report_.received;
        added.push_back(std::move(item));
    }
    for (Item& item : added) kept.push_back(std::move(item));
    std::unordered_map<const Task*, std::string> uidOf;
    for (Item& item : kept) {
        if (item.uid.empty()) {
            item.uid = newUid();
            item.href = hrefFor(item.uid);
        }
        uidOf[item.task] = item.uid;
    }
    // The masters of the list's tasks, now that every task has its UID.
    for (Item& item : kept) {
        if (item.parentFromServer) continue;
        const Task* master = (item.beside ? item.beside : item.task)->master;
        auto m = master ? uidOf.find(master) : uidOf.end();
        item.parent = m != uidOf.end() ? m->second : "";
    }
    items_ = std::move(kept);
}

// The list in its new order: by place, the masters' tasks under them, and each task's new key.
void Run::order() {
    // Tasks this side has keep their order; a key from the server places a task among them.
    int64_t last = 0;
    for (const Item& item : items_) last = std::max(last, item.order);
    std::vector<size_t> sequence(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        sequence[i] = i;
        if (items_[i].order < 0) items_[i].order = (last += orderGap);
    }
    std::stable_sort(sequence.begin(), sequence.end(),
                     [&](size_t a, size_t b) { return items_[a].order < items_[b].order; });
    std::vector<files::Todo> todos(items_.size());
    for (size_t k = 0; k < sequence.size(); ++k) {
        todos[k].uid = items_[sequence[k]].uid;
        todos[k].parentUid = items_[sequence[k]].parent;
    }
    std::vector<files::OutlinePlace> places;
    std::string error;
    if (!files::outlineOf(todos, true, places, error)) throw SyncError(o_.taskFile + ": " + error);
    std::vector<Item> ordered;
    std::vector<int64_t> old;
    ordered.reserve(items_.size());
    std::vector<int> levels;
    for (const files::OutlinePlace& p : places) {
        ordered.push_back(std::move(items_[sequence[p.todo]]));
        old.push_back(ordered.back().order);
        levels.push_back(p.level);
    }
    const std::vector<int64_t> keys = placeKeys(old);
    std::vector<Task*> masters;
    Task* previous = nullptr;
    file_.list = nullptr;
    for (size_t i = 0; i < ordered.size(); ++i) {
        Item& item = ordered[i];
        item.order = keys[i];
        Task* t = item.task;
        t->level = uint8_t(levels[i]);
        masters.resize(size_t(levels[i]));
        masters.back() = t;
        t->master = levels[i] > 1 ? masters[size_t(levels[i]) - 2] : nullptr;
        core::chainBehind(file_.list, previous, t, t);
    }
    // The master's UID: the nearest earlier task one level up.
    std::vector<const Item*> stack;
    for (Item& item : ordered) {
        stack.resize(size_t(item.task->level));
        stack.back() = &item;
        item.parent = item.task->level > 1 ? stack[size_t(item.task->level) - 2]->uid : "";
    }
    for (Task* t = file_.list; t; t = t->next) t->setHasSubtasks(t->next && t->next->level > t->level);
    file_.listTail = previous;
    file_.listCount = int(ordered.size());
    relinked_ = true;
    items_ = std::move(ordered);
    if (file_.listCount > maxTasks)
        throw SyncError(o_.taskFile + ": the tasks here and on the server are more than 32767");
    if (file_.listCount == 0)
        throw SyncError(o_.taskFile + ": no task is left here or on " + http_.server() +
                        "; nothing is changed");
}

void Run::send() {
    const std::string stamp = [] {
        std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char buffer[20];
        std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
        return std::string(buffer);
    }();
    // Another client's to-do without a place is not rewritten for the place alone.
    auto unchanged = [](const Item& item) {
        const ServerCopy& s = item.server;
        return s.present && s.values == item.values && s.parent == item.parent &&
               (s.order < 0 || s.order == item.order);
    };
    // A change is made to the server's own copy, so that what this program does not hold of
    // a to-do stays on the server.
    std::vector<std::string> originals;
    for (const Item& item : items_)
        if (!unchanged(item) && item.server.present && item.server.original.empty())
            originals.push_back(item.href);
    std::map<std::string, DavItem> got = cal_.fetch(originals);
    for (Item& item : items_) {
        auto g = got.find(item.href);
        if (g == got.end()) continue;
        if (!item.server.etag.empty() && g->second.etag != item.server.etag) fail412(item.href);
        item.server.original = std::move(g->second.calendarData);
    }
    for (Item& item : items_) {
        const ServerCopy& s = item.server;
        if (unchanged(item)) continue;
        files::Todo todo = files::todoOf(*item.task);
        todo.uid = item.uid;
        todo.parentUid = item.parent;
        todo.hasOrder = true;
        todo.order = item.order;
        const std::string text = s.original.empty() ? files::calendarText({todo}, stamp)
                                                    : files::updatedCalendarText(s.original, todo, stamp);
        const std::string etag = cal_.put(item.href, text, s.present ? s.etag : "");
        item.server.present = true;
        item.server.etag = etag;
        ++report_.sent;
    }
    for (const auto& [href, etag] : toDelete_) {
        cal_.remove(href, etag);
        ++report_.deletedThere;
    }
}

void Run::save() {
    State next;
    next.present = true;
    next.url = o_.url;
    // A token from before the sends would list them as news next time; they are known by
    // their ETags then and not fetched again, or fetched and found the same.
    next.token = token_;
    next.others = state_.others;
    for (const Item& item : items_)
        next.entries.push_back({item.uid, item.href, item.server.etag, item.parent, item.values, item.order});
    const std::string stateBytes = stateText(next);
    if (file_.fields.current < 1 || file_.fields.current > file_.listCount) file_.fields.current = 1;
    if (file_.fields.topRow < 1 || file_.fields.topRow > file_.listCount) file_.fields.topRow = 1;
    std::string taskBytes;
    {
        files::Output out(taskBytes);
        if (!files::writeTaskFile(out, file_.list, file_.filtered, file_.fields))
            throw SyncError(o_.taskFile + ": more tasks than a task file can hold");
    }
    // Both files are written whole before either replaces the old one.
    files::PendingSave taskSave, stateSave;
    auto write = [](files::PendingSave& save, const std::string& path, const std::string& bytes) {
        if (!files::beginSave(path, save))
            throw SyncError(path + ": cannot be written (" + std::strerror(errno) + ")");
        files::Output out(save.fd);
        out.put(bytes.data(), bytes.size());
        if (!out.flush()) throw SyncError(path + ": cannot be written (" + std::strerror(errno) + ")");
    };
    write(taskSave, o_.taskFile, taskBytes);
    write(stateSave, stateFileOf(o_.taskFile), stateBytes);
    if (!files::finishSave(taskSave) || !files::finishSave(stateSave))
        throw SyncError(o_.taskFile + ": cannot be saved (" + std::strerror(errno) + ")");
}

SyncReport Run::go() {
    report_.server = http_.server();
    loadTaskFile();
    // A state without its task file speaks of tasks that are not here: they are not deleted
    // on the server, the task file is made from it instead.
    if (hadFile_) state_ = readState(stateFileOf(o_.taskFile));
    if (state_.present && state_.url != o_.url)
        throw SyncError(o_.taskFile + " is synchronised with " + state_.url + ", not " + o_.url +
                        "; remove " + stateFileOf(o_.taskFile) + " to start afresh");
    report_.madeTaskFile = !hadFile_;
    readServer();
    matchLocal();
    merge();
    order();
    send();
    save();
    return report_;
}

}  // namespace

std::string stateFileOf(const std::string& taskFile) { return taskFile + ".sync"; }

SyncReport synchronise(const SyncOptions& options, const Date& today) {
    Run run(options, today);
    return run.go();
}

}  // namespace caldav
