// The filtered-out tasks' chain and its count.
#include "filter/filtered.h"

#include "core/task.h"

namespace filter {

namespace {
Task* first = nullptr;
Task* last = nullptr;
int count = 0;
}  // namespace

int filteredCount() { return count; }

Task* filteredFirst() { return first; }

void setFilteredFirst(Task* chain) {
    first = chain;
    last = nullptr;
    count = 0;
    for (Task* t = chain; t; t = t->next) {
        last = t;
        ++count;
    }
}

}  // namespace filter
