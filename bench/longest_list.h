// What the benchmarks share: the program started headless in their own process, a scratch
// directory, and the longest list a task file can hold.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/task.h"
#include "platform/platform.h"

namespace bench {

// The platform started headless in this process, reading its keys from the script; the
// program's own start-up (hooks, startUp) is the caller's, since not every benchmark wants it.
inline void startHeadless(const char* name, const std::string& script = "") {
    platform::StartOptions options;
    options.headless = true;
    options.inProcess = true;
    options.scriptName = name;
    options.scriptText = script;
    platform::start(options);
}

// One fresh directory for the files of this benchmark program, made the first time it is asked.
inline const std::string& scratchDirectory() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/quillon-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return dir;
}

// Fills the list up to every task a file can hold, starting with the task start-up left where
// there is one. Each task is described by format (a number in it, 30 characters at the most)
// and then handed to shape with its number, for the fields the benchmark wants.
template <class Shape>
void fillLongestList(const char* format, Shape shape) {
    char text[31];
    for (int n = 1; n <= maxTasks; ++n) {
        if (n > 1 || taskList.count == 0) {
            if (!core::appendTask()) break;
            core::initTask(taskList.tail);
        }
        Task* task = taskList.tail;
        std::snprintf(text, sizeof text, format, n);
        core::setDescription(task, text);
        shape(n, task);
    }
    taskList.current = 1;
}

}  // namespace bench
