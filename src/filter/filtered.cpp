// The filtered-out tasks' chain and the commands that move tasks into it and back, find the
// tasks that match and delete the filtered ones.
#include "filter/filtered.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/listviewstate.h"
#include "core/outline.h"
#include "core/rollup.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "filter/criteria.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "sort/sort.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace filter {

namespace {

const char noMatchText[] = "No match to the filter criteria.  Repeat to search from the top.";
const char foundText[] = "Task found matching the filter criteria.";
const char listFullText[] = "The list is full.  Need to delete at least one task.";

// The held tasks, as the filtered list keeps them.
Task*& first = filteredChain.first;
Task*& last = filteredChain.last;
int& count = filteredChain.count;
FilteredItemsHook filteredItemsHook = nullptr;
const Task*& findPosition = filteredChain.findPosition;

// The task made to keep the list from becoming empty when every task was taken out, as it was
// made: Filter Off may let it go when the list could not hold it beside the returned tasks.
Task* placeholder = nullptr;
uint8_t placeholderImage[taskRecordSize];

bool untouchedPlaceholder() {
    if (!placeholder || taskList.count != 1 || taskList.head != placeholder) return false;
    uint8_t image[taskRecordSize];
    packTask(*placeholder, image);
    return std::memcmp(image, placeholderImage, taskRecordSize) == 0 &&
           std::strcmp(placeholder->description, " ") == 0 &&
           std::strcmp(placeholder->assignedTo, " ") == 0;
}

void limitCurrent() {
    if (taskList.current > taskList.count) taskList.current = taskList.count;
}

void appendGroup(Task* head, Task* tail) {
    core::chainBehind(first, last, head, tail);
}

void followFiltered() {
    if (filteredItemsHook) filteredItemsHook(count > 0);
}

// The list is sorted and shown from task 1, as after every filter and filter off.
void sortAndShow() {
    sort::sortCommand(CMD_SORT);
}

// A task taken out together with the deeper tasks behind it.
struct Group {
    Task* first;
    Task* last;
    int count;
};

// The filtered tasks by their groups, in the order they were taken out.
std::vector<Group> filteredGroups() {
    std::vector<Group> groups;
    for (Task* t = first; t; t = t->next) {
        if (groups.empty() || t->level <= 1) {
            groups.push_back({t, t, 1});
        } else {
            groups.back().last = t;
            ++groups.back().count;
        }
    }
    return groups;
}

// Puts each group back where it was taken out, the last taken first, so that a group whose place
// was behind a group taken out later finds it again. A group whose place is gone stays out.
// Gives the masters that got a sub-task back.
std::vector<Task*> returnToPlaces(const std::vector<Group>& groups, std::vector<bool>& returned) {
    std::unordered_set<const Task*> listed;
    for (Task* t = taskList.head; t; t = t->next)
        listed.insert(t);
    auto inList = [&](const Task* t) { return !t || listed.count(t) > 0; };
    std::vector<Task*> masters;
    for (size_t i = groups.size(); i-- > 0;) {
        const Group& g = groups[i];
        auto place = filteredChain.places.find(g.first);
        if (place == filteredChain.places.end()) continue;
        const TakenFrom& from = place->second;
        if (!inList(from.before) || !inList(from.master)) continue;
        if (!core::putBack(g.first, g.last, g.count, from.before, from.master)) continue;
        returned[i] = true;
        for (Task* t = g.first;; t = t->next) {
            listed.insert(t);
            if (t == g.last) break;
        }
        if (from.master) masters.push_back(from.master);
    }
    return masters;
}

}  // namespace

void setFilteredItemsHook(FilteredItemsHook hook) {
    filteredItemsHook = hook;
}

Task* takeOut(Task* task, int& counter) {
    runState.modified = true;
    task->setMarked(false);
    if (task == findPosition) findPosition = nullptr;
    const int level = task->level;

    Task* groupLast = task;
    int size = 1;
    if (task->hasSubtasks()) {
        for (Task* t = task->next; t && t->level > level; t = t->next) {
            t->level = uint8_t(t->level - level + 1);
            t->setMarked(false);
            if (t == findPosition) findPosition = nullptr;
            ++size;
            groupLast = t;
        }
    }
    Task* before = task->prev;
    Task* after = groupLast->next;
    filteredChain.places[task] = TakenFrom{before, task->master};
    core::takeOut(task, groupLast, size);
    counter += size;
    count += size;
    if (taskList.count == 0 && core::appendTask()) {
        core::initTask(taskList.tail);
        placeholder = taskList.tail;
        packTask(*placeholder, placeholderImage);
    }
    limitCurrent();

    Task* master = task->master;
    if (master && before == master && (!after || after->level < level))
        master->setHasSubtasks(false);
    task->level = 1;
    task->master = nullptr;

    appendGroup(task, groupLast);
    limitCurrent();
    return after;
}

int applyFilter() {
    int moved = 0;
    for (Task* t = taskList.head; t;)
        t = matchesFilter(*t) ? takeOut(t, moved) : t->next;
    return moved;
}

int removeFilter() {
    if (!first) return 0;
    // The task made when everything was taken out goes again unless somebody typed into it.
    const bool dropPlaceholder = untouchedPlaceholder();
    if ((dropPlaceholder ? 0 : taskList.count) + count > maxTasks) {
        dialog::msgBox(listFullText);
        return 0;
    }
    if (dropPlaceholder) core::releaseAll();
    placeholder = nullptr;
    const std::vector<Group> groups = filteredGroups();
    std::vector<bool> returned(groups.size(), false);
    const std::vector<Task*> masters = returnToPlaces(groups, returned);
    // The rest come back at the end of the list as top-level tasks.
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!returned[i]) core::appendChain(groups[i].first, groups[i].last, groups[i].count);
    }
    for (Task* master : masters)
        core::rollUp(master, nullptr);
    if (taskList.current < 1) taskList.current = 1;
    int back = count;
    first = last = nullptr;
    count = 0;
    filteredChain.places.clear();
    return back;
}

int filterMarked() {
    int moved = 0;
    // Tasks before the one taken out hold no mark, so the walk goes on after its group.
    for (Task* t = taskList.head; t;)
        t = t->marked() ? takeOut(t, moved) : t->next;
    return moved;
}

int findNext() {
    Task* start = taskList.head;
    if (findPosition) {
        Task* t = taskList.head;
        while (t && t != findPosition)
            t = t->next;
        // A position no longer in the list starts the search at the top.
        start = t ? t->next : taskList.head;
    }
    int n = 1;
    for (Task* t = taskList.head; t != start; t = t->next)
        ++n;
    for (Task* t = start; t; t = t->next, ++n) {
        if (matchesFilter(*t)) {
            findPosition = t;
            return n;
        }
    }
    findPosition = nullptr;
    return 0;
}

int deleteFiltered() {
    int number = count;
    if (!first) {
        applyFilter();
        sortAndShow();
        followFiltered();
        number = count;
    }
    if (number == 0) return 0;
    // The question stands over the list as the filter left it.
    view::presentRedraws();
    char question[48];
    snprintf(question, sizeof question, "Delete %hu tasks?\xa0",
             static_cast<unsigned short>(number));
    if (dialog::askYesNo(question) != ANSWER_YES) return 0;
    releaseFiltered();
    return number;
}

Command filterCommand(Command) {
    applyFilter();
    sortAndShow();
    followFiltered();
    return CMD_DONE;
}

Command filterOffCommand(Command) {
    if (!first) return CMD_DONE;
    if (removeFilter() > 0) sortAndShow();
    followFiltered();
    return CMD_DONE;
}

Command filterMarkedCommand(Command) {
    filterMarked();
    view::requestListFrom(1);
    followFiltered();
    return CMD_DONE;
}

Command findCommand(Command) {
    int n = findNext();
    if (n == 0) {
        screen::showStatus(noMatchText);
        return CMD_DONE;
    }
    taskList.current = int16_t(n);
    int row = view::rowOf(n);
    if (row < 0) {
        view::requestListFrom(n);
        row = view::rowOf(n);
    }
    if (row >= 0) view::setCursorRow(row);
    screen::showStatus(foundText);
    return CMD_DONE;
}

Command deleteFilteredCommand(Command) {
    int deleted = deleteFiltered();
    char message[32];
    snprintf(message, sizeof message, "%u tasks deleted.\xa0", static_cast<unsigned>(deleted));
    screen::showStatus(message);
    followFiltered();
    return CMD_DONE;
}

// The tasks filtered out are freed; the placeholder went with the list it stood in.
void resetFiltered() {
    clearFiltered();
    placeholder = nullptr;
}

}  // namespace filter
