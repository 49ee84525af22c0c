// The chain of filtered tasks and its lookups.
#include "core/filteredlist.h"

#include "core/task.h"

namespace filter {

FilteredChain filteredChain;

namespace {

Task*& first = filteredChain.first;
Task*& last = filteredChain.last;
int& count = filteredChain.count;
const Task*& findPosition = filteredChain.findPosition;

}  // namespace

int filteredCount() {
    return count;
}

Task* filteredFirst() {
    return first;
}

void setFilteredFirst(Task* chain) {
    // The filtered tasks are replaced together with the list, where Find stopped.
    findPosition = nullptr;
    filteredChain.places.clear();
    first = chain;
    last = nullptr;
    count = 0;
    for (Task* t = chain; t; t = t->next) {
        last = t;
        ++count;
    }
}

Task* filteredLast() {
    return last;
}

void releaseFiltered() {
    Task* t = first;
    while (t) {
        Task* next = t->next;
        core::freeTask(t);
        t = next;
    }
    first = last = nullptr;
    count = 0;
    filteredChain.places.clear();
}

void clearFiltered() {
    releaseFiltered();
    findPosition = nullptr;
}

}  // namespace filter
