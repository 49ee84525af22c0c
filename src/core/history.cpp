// The undo history: a step is what one command changed, found by comparing the list with what it
// was when the step opened, and kept as the other side of each change, so that undo and redo are
// the same exchange.
#include "core/history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/outline.h"
#include "core/settings.h"
#include "core/filteredlist.h"

namespace core {

namespace {

using Places = std::unordered_map<const Task*, filter::TakenFrom>;

constexpr const char nothingToUndo[] = "Nothing to undo.";
constexpr const char nothingToRedo[] = "Nothing to redo.";

// The general options that change how the list shows and that the task file keeps.
struct ListOptions {
    uint8_t displayLevel = 0;
    int16_t indentPerLevel = 0;
    uint8_t yearFlags = 0;
    bool operator==(const ListOptions&) const = default;
};

ListOptions currentOptions() {
    return {settings.displayLevel, settings.indentPerLevel, settings.yearFlags};
}

void setOptions(const ListOptions& options) {
    settings.displayLevel = options.displayLevel;
    settings.indentPerLevel = options.indentPerLevel;
    settings.yearFlags = options.yearFlags;
}

// A run of a chain that a step changed: the tasks around it stay, the run is exchanged.
struct Segment {
    bool changed = false;
    Task* before = nullptr;    // the task in front of the run, null at the head
    Task* after = nullptr;     // the task behind it, null at the end
    std::vector<Task*> other;  // what the run holds on the other side of the step
    size_t length = 0;         // how many tasks the run holds now
    size_t start = 0;          // where the run began when the step closed
};

// A task's fields on the other side of a step. Its texts are the step's own, and only there
// when they changed.
struct FieldChange {
    Task* task = nullptr;
    Task other;
    bool description = false;
    bool assigned = false;
};

struct KeptStep {
    std::string what;
    bool counted = true;
    int count = 0;
    Segment list, filtered;
    std::vector<FieldChange> fields;
    // Tasks out of both chains once the step is done (removed) or undone (added): the step
    // holds them and frees them when it goes.
    std::vector<Task*> removed, added;
    bool optionsChanged = false;
    ListOptions options;
    std::vector<std::pair<size_t, std::string>> kept;  // by keeper
    bool placesChanged = false;
    Places places;
    size_t bytes = 0;
};

// What the list was when the outermost open step began.
struct Snapshot {
    std::string what;
    bool counted = true;
    bool wide = true;
    Task* within = nullptr;
    int depth = 1;
    std::vector<Task*> listBefore, filteredBefore;
    std::vector<std::pair<Task*, Task>> images;
    int16_t count = 0;
    ListOptions options;
    std::vector<std::string> kept;
    Places places;
    // Freed and replaced while the step is open; the step decides at its close.
    std::vector<Task*> freedTasks;
    std::vector<char*> replacedTexts;
};

std::vector<KeptState> keepers;
// The steps, oldest first. Never destroyed: at the program's end the tasks a step holds stay
// reachable, as the list's do.
std::deque<std::unique_ptr<KeptStep>>& steps = *new std::deque<std::unique_ptr<KeptStep>>;
size_t applied = 0;  // steps[0, applied) are done
size_t heldBytes = 0;
uint64_t droppedSteps = 0;  // steps dropped from the front since the history began
uint64_t savedAt = 0;       // position of the saved list: droppedSteps + applied then
bool savedReachable = true;
std::unique_ptr<Snapshot>& snapshot = *new std::unique_ptr<Snapshot>;
// A field edit's step set aside while a command run from inside the edit (Shift+Down marks)
// takes a step of its own; it goes on when that one closes.
struct SetAside {
    std::string what;
    bool counted = true;
    Task* within = nullptr;
    int depth = 0;
};
std::unique_ptr<SetAside> setAside;

// The tasks of a chain in order; `count` is how many it is said to hold, so that the order is
// made in one allocation.
std::vector<Task*> chainOrder(Task* head, int count) {
    std::vector<Task*> order;
    order.reserve(size_t(std::max(count, 0)));
    for (Task* t = head; t; t = t->next)
        order.push_back(t);
    return order;
}

bool sameFields(const Task& a, const Task& b) {
    return a.flags == b.flags && a.state == b.state && a.level == b.level &&
           a.reserved == b.reserved && a.start == b.start && a.created == b.created &&
           a.due == b.due && a.doneDate == b.doneDate &&
           std::bit_cast<uint32_t>(a.allow) == std::bit_cast<uint32_t>(b.allow) &&
           std::bit_cast<uint32_t>(a.completed) == std::bit_cast<uint32_t>(b.completed) &&
           a.number == b.number && a.master == b.master;
}

bool sameText(const char* a, const char* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return std::strcmp(a, b) == 0;
}

size_t textBytes(const char* text) {
    return text ? std::strlen(text) + 1 : 0;
}

size_t taskBytes(const Task* task) {
    return sizeof(Task) + textBytes(task->description) + textBytes(task->assignedTo);
}

// The run where two orders differ, after their common beginning and end.
void diffOrders(const std::vector<Task*>& before, const std::vector<Task*>& after, Segment& seg) {
    const size_t n = before.size(), m = after.size();
    size_t p = 0;
    while (p < n && p < m && before[p] == after[p])
        ++p;
    size_t s = 0;
    while (s < n - p && s < m - p && before[n - 1 - s] == after[m - 1 - s])
        ++s;
    if (p == n && p == m) return;
    seg.changed = true;
    seg.before = p > 0 ? before[p - 1] : nullptr;
    seg.after = s > 0 ? before[n - s] : nullptr;
    seg.other.assign(before.begin() + long(p), before.end() - long(s));
    seg.length = m - p - s;
    seg.start = p;
}

// The tasks a run holds now, from the task behind `before`.
std::vector<Task*> runNow(const Segment& seg, Task* head) {
    std::vector<Task*> run;
    run.reserve(seg.length);
    Task* t = seg.before ? seg.before->next : head;
    for (size_t i = 0; i < seg.length && t; ++i, t = t->next)
        run.push_back(t);
    return run;
}

// Exchanges a run with its other side, given what it holds now; gives how many tasks the chain
// gained. Both chains' runs are read before either is relinked, since a task may move between
// them.
int exchangeRun(Segment& seg, std::vector<Task*>& now, Task*& head, Task*& tail) {
    if (!seg.changed) return 0;
    std::vector<Task*>& other = seg.other;
    if (other.empty()) {
        (seg.before ? seg.before->next : head) = seg.after;
        (seg.after ? seg.after->prev : tail) = seg.before;
    } else {
        chainInOrder(other.data(), int(other.size()), seg.before);
        other.back()->next = seg.after;
        (seg.before ? seg.before->next : head) = other.front();
        (seg.after ? seg.after->prev : tail) = other.back();
    }
    const int gained = int(other.size()) - int(now.size());
    seg.length = other.size();
    other.swap(now);
    return gained;
}

void exchangeFields(FieldChange& change) {
    Task& task = *change.task;
    Task& other = change.other;
    std::swap(task.flags, other.flags);
    std::swap(task.state, other.state);
    std::swap(task.level, other.level);
    std::swap(task.reserved, other.reserved);
    std::swap(task.start, other.start);
    std::swap(task.created, other.created);
    std::swap(task.due, other.due);
    std::swap(task.doneDate, other.doneDate);
    std::swap(task.allow, other.allow);
    std::swap(task.completed, other.completed);
    std::swap(task.number, other.number);
    std::swap(task.master, other.master);
    if (change.description) std::swap(task.description, other.description);
    if (change.assigned) std::swap(task.assignedTo, other.assignedTo);
}

// The first task of the list, in list order, that the step touched; 0 for none.
int firstTouched(const KeptStep& step) {
    std::unordered_set<const Task*> touched;
    for (const FieldChange& change : step.fields)
        touched.insert(change.task);
    if (step.list.changed) {
        const Task* t = step.list.before ? step.list.before->next : taskList.head;
        if (!t) t = step.list.before;
        if (t) touched.insert(t);
    }
    if (touched.empty()) return 0;
    int n = 1;
    for (const Task* t = taskList.head; t; t = t->next, ++n) {
        if (touched.count(t)) return n;
    }
    return 0;
}

void exchange(KeptStep& step) {
    filter::FilteredChain& held = filter::filteredChain;
    std::vector<Task*> listRun =
        step.list.changed ? runNow(step.list, taskList.head) : std::vector<Task*>{};
    std::vector<Task*> heldRun =
        step.filtered.changed ? runNow(step.filtered, held.first) : std::vector<Task*>{};
    taskList.count =
        int16_t(taskList.count + exchangeRun(step.list, listRun, taskList.head, taskList.tail));
    held.count += exchangeRun(step.filtered, heldRun, held.first, held.last);
    for (FieldChange& change : step.fields)
        exchangeFields(change);
    if (step.optionsChanged) {
        const ListOptions now = currentOptions();
        setOptions(step.options);
        step.options = now;
    }
    for (auto& [keeper, bytes] : step.kept) {
        std::string now = keepers[keeper].save();
        keepers[keeper].restore(bytes);
        bytes.swap(now);
    }
    if (step.placesChanged) std::swap(step.places, held.places);
    if (taskList.current > taskList.count) taskList.current = taskList.count;
    if (taskList.current < 1 && taskList.count > 0) taskList.current = 1;
    recordsMoved();
}

// A step that goes frees what only it holds: the tasks out of the chains on its side and the
// texts of the other side.
void release(KeptStep& step, bool done) {
    for (Task* task : done ? step.removed : step.added)
        releaseTask(task);
    for (FieldChange& change : step.fields) {
        if (change.description) releaseText(change.other.description);
        if (change.assigned) releaseText(change.other.assignedTo);
    }
}

void dropOldest() {
    heldBytes -= steps.front()->bytes;
    release(*steps.front(), applied > 0);
    steps.pop_front();
    if (applied > 0) --applied;
    ++droppedSteps;
    if (savedAt < droppedSteps) savedReachable = false;
}

void dropRedoSide() {
    while (steps.size() > applied) {
        heldBytes -= steps.back()->bytes;
        release(*steps.back(), false);
        steps.pop_back();
    }
    if (savedAt > droppedSteps + applied) savedReachable = false;
}

uint64_t position() {
    return droppedSteps + applied;
}

void takeSnapshot(Snapshot& snap, Task* within) {
    snap.wide = within == nullptr;
    snap.count = taskList.count;
    snap.options = currentOptions();
    for (const KeptState& keeper : keepers)
        snap.kept.push_back(keeper.save());
    if (snap.wide) {
        snap.listBefore = chainOrder(taskList.head, taskList.count);
        snap.filteredBefore = chainOrder(filter::filteredChain.first, filter::filteredChain.count);
        snap.images.reserve(snap.listBefore.size() + snap.filteredBefore.size());
        for (Task* t : snap.listBefore)
            snap.images.emplace_back(t, *t);
        for (Task* t : snap.filteredBefore)
            snap.images.emplace_back(t, *t);
        snap.places = filter::filteredChain.places;
        return;
    }
    Task* root = within;
    while (root->master)
        root = root->master;
    const Task* end = groupEnd(root);
    for (Task* t = root; t != end; t = t->next)
        snap.images.emplace_back(t, *t);
}

// A set of tasks for the questions a step's close asks about thousands of them: one table of
// slots, open addressing, with no allocation per task.
class TaskSet {
  public:
    explicit TaskSet(size_t most) {
        size_t size = 16;
        while (size < 2 * most)
            size *= 2;
        slots_.assign(size, nullptr);
    }
    template <class It>
    void add(It first, It last) {
        for (; first != last; ++first)
            add(*first);
    }
    // True when the task was not held before.
    bool add(Task* task) {
        size_t at = slotOf(task);
        while (slots_[at] != nullptr && slots_[at] != task)
            at = (at + 1) & (slots_.size() - 1);
        const bool added = slots_[at] == nullptr;
        slots_[at] = task;
        return added;
    }
    bool holds(const Task* task) const {
        for (size_t at = slotOf(task); slots_[at] != nullptr; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] == task) return true;
        }
        return false;
    }

  private:
    size_t slotOf(const Task* task) const {
        const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(task));
        return size_t((bits * 0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
    }
    std::vector<Task*> slots_;
};

// Which tasks left both chains and which joined them; only the changed runs can differ.
void findMembers(const Snapshot& snap, KeptStep& step, const std::vector<Task*>& listNow,
                 const std::vector<Task*>& filteredNow) {
    TaskSet wasIn(step.list.other.size() + step.filtered.other.size());
    wasIn.add(step.list.other.begin(), step.list.other.end());
    wasIn.add(step.filtered.other.begin(), step.filtered.other.end());
    TaskSet nowIn((step.list.changed ? step.list.length : 0) +
                  (step.filtered.changed ? step.filtered.length : 0));
    auto addRun = [&](const Segment& seg, const std::vector<Task*>& order) {
        if (!seg.changed) return;
        nowIn.add(order.begin() + long(seg.start), order.begin() + long(seg.start + seg.length));
    };
    addRun(step.list, listNow);
    addRun(step.filtered, filteredNow);
    TaskSet freed(snap.freedTasks.size());
    freed.add(snap.freedTasks.begin(), snap.freedTasks.end());
    for (Task* t : step.list.other)
        if (!nowIn.holds(t)) step.removed.push_back(t);
    for (Task* t : step.filtered.other)
        if (!nowIn.holds(t)) step.removed.push_back(t);
    auto addedIn = [&](const Segment& seg, const std::vector<Task*>& order) {
        if (!seg.changed) return;
        for (size_t i = seg.start; i < seg.start + seg.length; ++i)
            if (!wasIn.holds(order[i])) step.added.push_back(order[i]);
    };
    addedIn(step.list, listNow);
    addedIn(step.filtered, filteredNow);
    // Tasks made and freed while the step was open were never part of the plan.
    TaskSet removed(step.removed.size());
    removed.add(step.removed.begin(), step.removed.end());
    for (Task* t : snap.freedTasks)
        if (!removed.holds(t)) releaseTask(t);
    // A task taken out but not freed is somebody else's; the step does not free it.
    step.count = int(step.removed.size());
    step.removed.erase(std::remove_if(step.removed.begin(), step.removed.end(),
                                      [&](Task* t) { return !freed.holds(t); }),
                       step.removed.end());
}

void findFieldChanges(Snapshot& snap, KeptStep& step) {
    for (auto& [task, image] : snap.images) {
        const bool description = !sameText(image.description, task->description);
        const bool assigned = !sameText(image.assignedTo, task->assignedTo);
        if (!description && !assigned && sameFields(image, *task)) continue;
        FieldChange change;
        change.task = task;
        change.other = image;
        change.other.next = change.other.prev = nullptr;
        change.description = description;
        change.assigned = assigned;
        if (!description) change.other.description = nullptr;
        if (!assigned) change.other.assignedTo = nullptr;
        step.fields.push_back(change);
    }
    // Replaced texts that no change keeps go now.
    std::unordered_set<const char*> keptTexts;
    for (const FieldChange& change : step.fields) {
        if (change.description) keptTexts.insert(change.other.description);
        if (change.assigned) keptTexts.insert(change.other.assignedTo);
    }
    for (char* text : snap.replacedTexts)
        if (!keptTexts.count(text)) releaseText(text);
}

bool samePlaces(const Places& a, const Places& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [task, from] : a) {
        const auto found = b.find(task);
        if (found == b.end() || found->second.before != from.before ||
            found->second.master != from.master)
            return false;
    }
    return true;
}

void findOtherChanges(Snapshot& snap, KeptStep& step) {
    if (!(snap.options == currentOptions())) {
        step.optionsChanged = true;
        step.options = snap.options;
    }
    for (size_t i = 0; i < keepers.size() && i < snap.kept.size(); ++i) {
        if (keepers[i].save() != snap.kept[i]) step.kept.emplace_back(i, std::move(snap.kept[i]));
    }
    if (snap.wide && !samePlaces(snap.places, filter::filteredChain.places)) {
        step.placesChanged = true;
        step.places = std::move(snap.places);
    }
}

size_t bytesOf(const KeptStep& step) {
    size_t bytes = sizeof(KeptStep) + step.what.size();
    bytes += (step.list.other.capacity() + step.filtered.other.capacity()) * sizeof(Task*);
    bytes += step.fields.capacity() * sizeof(FieldChange);
    for (const FieldChange& change : step.fields) {
        if (change.description) bytes += textBytes(change.other.description);
        if (change.assigned) bytes += textBytes(change.other.assignedTo);
    }
    for (const Task* t : step.removed)
        bytes += taskBytes(t) + sizeof(Task*);
    for (const Task* t : step.added)
        bytes += taskBytes(t) + sizeof(Task*);
    for (const auto& kept : step.kept)
        bytes += sizeof(kept) + kept.second.size();
    bytes += step.places.size() * (sizeof(Places::value_type) + 2 * sizeof(void*));
    return bytes;
}

bool changedNothing(const KeptStep& step) {
    return !step.list.changed && !step.filtered.changed && step.fields.empty() &&
           !step.optionsChanged && step.kept.empty() && !step.placesChanged;
}

void keep(std::unique_ptr<KeptStep> step) {
    dropRedoSide();
    step->bytes = bytesOf(*step);
    heldBytes += step->bytes;
    steps.push_back(std::move(step));
    ++applied;
    runState.modified = true;
    while (heldBytes > historyLimit && !steps.empty())
        dropOldest();
}

std::string stepText(const char* done, const KeptStep& step) {
    std::string text = done + step.what;
    if (step.counted) {
        text += " of " + std::to_string(step.count);
        text += step.count == 1 ? " task" : " tasks";
    }
    return text + ".";
}

HistoryMove move(KeptStep& step, const char* done) {
    exchange(step);
    runState.modified = !atSavedState();
    return {true, stepText(done, step), firstTouched(step)};
}

// A counted step names the tasks it took out, or else those it added, or else those it filtered
// out or back, or else those it moved or changed.
void countTouched(KeptStep& step) {
    if (step.count == 0) step.count = int(step.added.size());
    if (step.count == 0 && step.filtered.changed)
        step.count = int(std::max(step.filtered.other.size(), step.filtered.length));
    if (step.count > 0) return;
    TaskSet touched(step.list.other.size() + step.filtered.other.size() + step.fields.size());
    int count = 0;
    for (Task* t : step.list.other)
        count += touched.add(t);
    for (Task* t : step.filtered.other)
        count += touched.add(t);
    for (const FieldChange& change : step.fields)
        count += touched.add(change.task);
    step.count = count;
}

}  // namespace

void keepWithHistory(KeptState state) {
    for (const KeptState& keeper : keepers)
        if (keeper.save == state.save && keeper.restore == state.restore) return;
    keepers.push_back(state);
}

void openStep(const char* what, bool counted, Task* within) {
    if (snapshot && (within || snapshot->wide || setAside)) {
        // A field edit inside a wider command is watched by that command's step.
        ++snapshot->depth;
        return;
    }
    if (snapshot) {
        // The field edit's step watches only its group: what has changed so far is a step of
        // its own, and the edit's step starts again once the wider one is closed.
        auto aside = std::make_unique<SetAside>(
            SetAside{snapshot->what, snapshot->counted, snapshot->within, snapshot->depth});
        snapshot->depth = 1;
        closeStep();
        setAside = std::move(aside);
    }
    auto snap = std::make_unique<Snapshot>();
    snap->what = what;
    snap->counted = counted;
    snap->within = within;
    takeSnapshot(*snap, within);
    snapshot = std::move(snap);
}

namespace {

void resumeSetAside() {
    if (!setAside || snapshot) return;
    const std::unique_ptr<SetAside> aside = std::move(setAside);
    openStep(aside->what.c_str(), aside->counted, aside->within);
    snapshot->depth = aside->depth;
}

}  // namespace

bool closeStep() {
    if (!snapshot) return false;
    if (--snapshot->depth > 0) return false;
    std::unique_ptr<Snapshot> snap = std::move(snapshot);
    auto step = std::make_unique<KeptStep>();
    step->what = snap->what;
    step->counted = snap->counted;
    if (snap->wide) {
        const std::vector<Task*> listNow = chainOrder(taskList.head, taskList.count);
        const std::vector<Task*> filteredNow =
            chainOrder(filter::filteredChain.first, filter::filteredChain.count);
        diffOrders(snap->listBefore, listNow, step->list);
        diffOrders(snap->filteredBefore, filteredNow, step->filtered);
        findMembers(*snap, *step, listNow, filteredNow);
    } else {
        for (Task* t : snap->freedTasks)
            releaseTask(t);
    }
    findFieldChanges(*snap, *step);
    findOtherChanges(*snap, *step);
    const bool changed = !changedNothing(*step);
    if (changed) {
        countTouched(*step);
        keep(std::move(step));
    }
    resumeSetAside();
    return changed;
}

bool stepOpen() {
    return snapshot != nullptr;
}

HistoryMove undoStep() {
    while (snapshot)
        closeStep();
    if (applied == 0) return {false, nothingToUndo, 0};
    --applied;
    return move(*steps[applied], "Undone: ");
}

HistoryMove redoStep() {
    while (snapshot)
        closeStep();
    if (applied == steps.size()) return {false, nothingToRedo, 0};
    ++applied;
    return move(*steps[applied - 1], "Redone: ");
}

void startHistory(bool onDisk) {
    while (snapshot)
        closeStep();
    while (!steps.empty()) {
        release(*steps.back(), steps.size() <= applied);
        steps.pop_back();
    }
    applied = 0;
    heldBytes = 0;
    droppedSteps = 0;
    savedAt = 0;
    savedReachable = onDisk;
}

void historySaved() {
    savedAt = position();
    savedReachable = true;
}

bool atSavedState() {
    return savedReachable && savedAt == position();
}

int undoSteps() {
    return int(applied);
}

int redoSteps() {
    return int(steps.size() - applied);
}

size_t historyBytes() {
    return heldBytes;
}

bool holdFreedTask(Task* task) {
    if (!snapshot) return false;
    snapshot->freedTasks.push_back(task);
    return true;
}

bool holdReplacedText(char* text) {
    if (!snapshot || !text) return false;
    snapshot->replacedTexts.push_back(text);
    return true;
}

}  // namespace core
