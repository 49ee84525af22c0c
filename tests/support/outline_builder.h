// Outlines written as text for the core tests: "a -b --c -d e" is a with sub-tasks b (which has
// c) and d, then e; a trailing '*' marks a task. shape() reads the list back the same way.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/outline.h"
#include "core/settings.h"
#include "core/task.h"
#include "support/list_fixture.h"

namespace outline_test {

// Replaces the list with the outline; masters and their "+" follow from the levels.
inline void build(const std::string& text) {
    core::releaseAll();
    std::istringstream in(text);
    std::string word;
    std::vector<Task*> lastAt(core::maxLevel + 2, nullptr);
    while (in >> word) {
        ASSERT_TRUE(core::appendTask());
        Task* task = taskList.tail;
        core::initTask(task);
        size_t level = word.find_first_not_of('-') + 1;
        bool marked = word.back() == '*';
        std::string name = word.substr(level - 1, word.size() - level + 1 - (marked ? 1 : 0));
        task->level = uint8_t(level);
        task->master = level > 1 ? lastAt[level - 1] : nullptr;
        if (task->master != nullptr) task->master->setHasSubtasks(true);
        task->setMarked(marked);
        core::setDescription(task, name.c_str());
        lastAt[level] = task;
    }
    taskList.current = 1;
    ASSERT_EQ(core::outlineFault(), "");
}

inline std::string shape() {
    std::string out;
    for (const Task* t = taskList.head; t != nullptr; t = t->next) {
        if (!out.empty()) out += ' ';
        out += std::string(size_t(t->level - 1), '-') + t->description;
        if (t->marked()) out += '*';
    }
    return out;
}

// The task with the given description.
inline Task* named(const std::string& name) {
    for (Task* t = taskList.head; t != nullptr; t = t->next) {
        if (name == t->description) return t;
    }
    ADD_FAILURE() << "no task " << name;
    return nullptr;
}

// Answers the questions from a script, in order, and notes which were asked; with the script
// used up it answers Yes.
class ScriptedHost : public core::OutlineHost {
  public:
    explicit ScriptedHost(std::vector<int> answers = {}) : answers_(std::move(answers)) {}

    int confirmDelete(Task* task) override { return ask("delete ", task); }
    int deleteSubtasks(Task* task) override { return ask("subtasks ", task); }
    int confirmSubtask(Task* task) override { return ask("subtask ", task); }
    int confirmMaster(Task* task) override { return ask("master ", task); }
    void deleted(const core::Deletion& deletion) override {
        lastDeletion = deletion;
        ++deletions;
    }
    void subordinated(Task*, Task*, bool moved) override {
        ++subordinations;
        lastMoved = moved;
    }
    void refused() override { ++refusals; }

    std::vector<std::string> asked;
    core::Deletion lastDeletion;
    int deletions = 0;
    int subordinations = 0;
    bool lastMoved = false;
    int refusals = 0;

  private:
    int ask(const char* what, Task* task) {
        asked.push_back(what + std::string(task->description));
        if (next_ >= answers_.size()) return core::ANSWER_YES;
        return answers_[next_++];
    }
    std::vector<int> answers_;
    size_t next_ = 0;
};

class OutlineTest : public ListFixture {};

}  // namespace outline_test
