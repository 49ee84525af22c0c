// The history of changes to the plan, for undo and redo. A command opens a step, changes the
// tasks through the task list's operations and closes the step; what the step changed is kept,
// and undo and redo exchange it with what the list holds now.
#pragma once

#include <cstddef>
#include <string>

#include "core/task.h"

namespace core {

// State that a higher layer keeps beside the tasks and a save writes with them (the column
// layouts): it is taken as bytes when a step opens and closes, and given back by undo and redo.
struct KeptState {
    std::string (*save)() = nullptr;
    void (*restore)(const std::string& bytes) = nullptr;
};
// Registered once at start-up; the same state twice is kept once.
void keepWithHistory(KeptState state);

// Opens a step named by what the status line says of it ("delete", "sort"). A counted step's
// text names the tasks it took out, added or changed ("delete of 3 tasks"). With `within`, the
// step watches only the group of that task's outermost master, for a field edit that changes
// that task and its masters; without it, the whole list and the filtered tasks. A step opened
// while another is open is part of that one.
void openStep(const char* what, bool counted, Task* within = nullptr);
// Closes the step; one that changed nothing leaves no trace. Gives whether a step was kept.
bool closeStep();
bool stepOpen();

// A step for the length of a scope.
class Step {
  public:
    explicit Step(const char* what, bool counted = true, Task* within = nullptr) {
        openStep(what, counted, within);
    }
    ~Step() { closeStep(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// What an undo or a redo did, for the screen.
struct HistoryMove {
    bool moved = false;
    std::string text;   // "Undone: delete of 3 tasks.", "Nothing to undo."
    int firstTask = 0;  // 1-based number of the first task the step touched, 0 for none
};
HistoryMove undoStep();
HistoryMove redoStep();

// A new list starts a new history: every kept step is dropped, with the tasks and texts it held.
// onDisk: the list is the one a file holds (false for a recovered or repaired list).
void startHistory(bool onDisk = true);
// The list as it is now is the one on disk (saved or read).
void historySaved();
// Whether the list is as it was when last saved or read, as far as the history can tell.
bool atSavedState();

// The steps that can be undone and redone, and the bytes the history holds.
int undoSteps();
int redoSteps();
size_t historyBytes();
// The most bytes the history keeps; the oldest steps go first.
constexpr size_t historyLimit = 16u << 20;

// Called by the task list's own operations: while a step is open, a task that is freed and a
// text that is replaced are held until the step closes, since the step may keep them.
bool holdFreedTask(Task* task);
bool holdReplacedText(char* text);

}  // namespace core
