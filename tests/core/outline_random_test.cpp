// Long seeded runs of mixed outline operations with random answers, the whole outline checked
// after every step; and the loops over the marked tasks, which go on from where they found the
// last one, compared with the plain loops that look for every marked task from the head.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/history.h"
#include "core/outline.h"
#include "core/rollup.h"
#include "files/fileio.h"
#include "files/taskfile.h"
#include "core/filteredlist.h"
#include "support/outline_builder.h"

namespace {

using namespace outline_test;

// Answers every question at random, from its own seeded sequence.
class RandomHost : public core::OutlineHost {
  public:
    // The answers come from this seed alone, so two hosts made with the same seed give the same
    // sequence of answers, as compareLoops needs.
    explicit RandomHost(unsigned seed) : random_(seed) {}
    int confirmDelete(Task*) override { return answer(); }
    int deleteSubtasks(Task*) override { return answer(); }
    int confirmSubtask(Task*) override { return answer(); }
    int confirmMaster(Task*) override { return answer(); }
    void subordinated(Task*, Task*, bool) override { subordinated_ = true; }

    // Whether a task was made subordinate since the last call.
    bool tookOne() {
        // The flag is cleared as it is read, so each call reports only on the time since the one
        // before.
        const bool took = subordinated_;
        subordinated_ = false;
        return took;
    }

  private:
    int answer() {
        const int pick = int(random_() % 8);
        // Of the eight equally likely picks, 0 to 4 mean yes, 5 and 6 no, and 7 cancel, so that
        // long loops over the marks usually get some way before they are cancelled.
        return pick < 5 ? core::ANSWER_YES : pick < 7 ? core::ANSWER_NO : core::ANSWER_CANCEL;
    }
    std::mt19937 random_;
    bool subordinated_ = false;
};

// The loops written the plain way: the first marked task is looked for from the head each time.
void plainMoveMarked(Task* current) {
    // The first marked task goes to the current one and each later one to the task moved just
    // before it, so target has to follow the moves.
    Task* target = current;
    while (Task* task = core::firstMarked()) {
        core::moveBlock(task, target);
        target = task;
        task->setMarked(false);
    }
}

// Pairs the marked tasks in list order with consecutive tasks from target on. It ends when either
// side runs out; with three marks and two tasks left from target, the third mark stays.
void plainCopyMarked(Task* target) {
    for (; target != nullptr; target = target->next) {
        Task* source = core::firstMarked();
        if (source == nullptr) break;
        // The mark goes before the copy, so the next search from the head finds another source.
        source->setMarked(false);
        core::copyTask(source, target, core::CopyOptions{});
    }
}

void plainDeleteMarked(Task* current, core::OutlineHost& host) {
    // Without marks the command falls back to the current task alone, and its answer doesn't
    // matter here.
    if (!core::anyMarked()) {
        core::deleteTask(current, host);
        return;
    }
    while (Task* task = core::firstMarked()) {
        const int answer = core::deleteTask(task, host);
        // Cancel ends the whole loop and leaves the remaining marks, this task's included.
        if (answer == core::ANSWER_CANCEL) break;
        // A task that was kept must lose its mark, or firstMarked would return it again without
        // end. After answer 1 the pointer is not used any more.
        if (answer != 1) task->setMarked(false);
        // The last task of the list stays, marked or not.
        if (taskList.count == 1 && answer == 1) break;
    }
}

void plainMakeMarkedSubordinate(Task* current, RandomHost& host) {
    Task* master = current;
    if (!core::anyMarked()) {
        // With nothing marked, the current task goes under the one before it, so the head of the
        // list has no master to go to.
        if (current->prev == nullptr) return;
        current->setMarked(true);
        master = current->prev;
    }
    while (Task* task = core::firstMarked()) {
        // Unmarked before the host is asked, so a refused task is not left marked when the loop
        // stops.
        task->setMarked(false);
        core::makeSubordinate(master, task, host);
        // The loop learns of success only through the host's subordinated() call; the first task
        // that isn't taken ends it.
        if (!host.tookOne()) break;
    }
}

class RandomOutline {
  public:
    // The list grows towards `goal` tasks and stays around it.
    RandomOutline(unsigned seed, int goal) : random_(seed), host_(seed * 7919u + 1u), goal_(goal) {}

    // Gives 0 to n - 1. n must be above zero, so anyTask needs a list with at least one task.
    int below(int n) { return int(random_() % unsigned(n)); }
    Task* anyTask() { return core::taskAt(1 + below(taskList.count)); }

    void newName(Task* task) {
        // The operations pass their result straight in, and it may be null when no task was made.
        if (task == nullptr) return;
        core::setDescription(task, ("t" + std::to_string(++names_)).c_str());
    }

    // One operation of the mix; returns its name for the failure message.
    const char* step() {
        const bool big = taskList.count > goal_;
        // Below the goal, three draws in five are forced to the three inserting cases; the rest
        // use the full mix. Above the goal the inserting cases are skipped, so deletions bring the
        // list back down.
        const bool grow = taskList.count < goal_ && below(5) < 3;
        switch (grow ? below(3) : below(16)) {
            case 0: {
                if (big) return "skip";
                Task* task = anyTask();
                core::insertBefore(task);
                newName(task->prev);
                return "insertBefore";
            }
            case 1: {
                if (big) return "skip";
                Task* task = anyTask();
                core::insertAfter(task);
                newName(task->next);
                return "insertAfter";
            }
            case 2:
                if (big) return "skip";
                newName(core::addSubtask(anyTask()));
                return "addSubtask";
            case 3:
            case 4:
                // Toggles one to six times, since i starts at 0 to 5. The same task may be drawn
                // twice, which undoes its mark.
                for (int i = below(6); i >= 0; --i)
                    core::toggleMark(anyTask());
                return "toggleMark";
            case 5:
                core::deleteTask(anyTask(), host_);
                return "deleteTask";
            case 6:
                core::deleteMarkedOr(anyTask(), host_);
                return "deleteMarked";
            case 7:
                // Both draws may name the same task, or one inside the other's group, and the
                // outline has to stay sound then too.
                core::makeSubordinate(anyTask(), anyTask(), host_);
                return "makeSubordinate";
            case 8:
                core::makeMarkedSubordinate(anyTask(), host_);
                return "makeMarkedSubordinate";
            case 9:
                core::promote(anyTask());
                return "promote";
            case 10:
                // One time in eight the target is null, to cover a move without a target task.
                core::moveBlock(anyTask(), below(8) == 0 ? nullptr : anyTask());
                return "moveBlock";
            case 11:
                core::moveMarked(anyTask());
                return "moveMarked";
            case 12:
                core::copyMarked(anyTask(), core::CopyOptions{});
                return "copyMarked";
            case 13:
                core::calculateAll();
                return "calculateAll";
            case 14:
                // The master is null for a task at the top level, so rollUp is also run without
                // one.
                core::rollUp(anyTask()->master, nullptr);
                return "rollUp";
            default:
                // Marks are cleared in only a quarter of these steps, so that they can pile up for
                // the marked operations.
                if (below(4) == 0) core::unmarkAll();
                return "unmarkAll";
        }
    }

    std::mt19937& random() { return random_; }

  private:
    std::mt19937 random_;
    // The host has its own generator, so the number of questions an operation asks doesn't shift
    // the choice of later operations.
    RandomHost host_;
    int goal_;
    int names_ = 0;
};

using OutlineRandom = OutlineTest;

TEST_F(OutlineRandom, EveryStepOfALongMixKeepsTheOutlineSound) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Each seed starts from a single task, which gives anyTask something to pick; the goals
        // run from 40 tasks for seed 1 to 320 for seed 8.
        build("t0");
        RandomOutline run(seed, 40 * int(seed));
        for (int i = 0; i < 1500; ++i) {
            // The list view puts the cursor anywhere between the operations.
            taskList.current = int16_t(1 + run.below(taskList.count));
            const char* what = run.step();
            const std::string fault = core::outlineFault();
            ASSERT_EQ(fault, "") << "seed " << seed << ", step " << i << ": " << what;
            ASSERT_GE(taskList.current, 0);
            ASSERT_LE(taskList.current, taskList.count);
        }
    }
}

// The task file a save would write of the list as it is.
std::string savedBytes() {
    std::string bytes;
    files::Output out(bytes);
    EXPECT_TRUE(
        files::writeTaskFile(out, taskList.head, filter::filteredFirst(), files::TaskFileFields{}));
    // The flush comes before bytes is returned, so the comparison sees the complete file.
    EXPECT_TRUE(out.flush());
    return bytes;
}

TEST_F(OutlineRandom, UndoingEveryStepGivesBackTheFirstFileAndRedoingThemTheLast) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        build("t0");
        // Started after build, so the earliest state undo can reach is the one saved in first.
        core::startHistory();
        const std::string first = savedBytes();
        RandomOutline run(seed, 30 * int(seed));
        for (int i = 0; i < 600; ++i) {
            taskList.current = int16_t(1 + run.below(taskList.count));
            // Lives until the end of the loop body, so the whole operation below falls within one
            // step.
            const core::Step step("change");
            run.step();
        }
        const std::string last = savedBytes();
        const int steps = core::undoSteps();
        // Some operations change nothing, so fewer than 600 steps are expected; the bound keeps
        // the test from passing on a nearly empty history.
        ASSERT_GT(steps, 300) << "seed " << seed;
        for (int i = 0; i < steps; ++i) {
            ASSERT_TRUE(core::undoStep().moved);
            ASSERT_EQ(core::outlineFault(), "") << "seed " << seed << ", undo " << i;
        }
        EXPECT_EQ(savedBytes(), first) << "seed " << seed;
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(core::redoStep().moved);
        EXPECT_EQ(savedBytes(), last) << "seed " << seed;
        EXPECT_EQ(core::outlineFault(), "");
        core::startHistory();
    }
}

// Runs a loop over the marks the quick way and the plain way on the same list and answers.
template <class Quick, class Plain>
void compareLoops(const char* what, Quick quick, Plain plain) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        build("t0");
        RandomOutline run(seed, 20 + 3 * int(seed));
        for (int i = 0; i < 150; ++i)
            run.step();
        // Plenty of marks, some in runs.
        for (Task* t = taskList.head; t != nullptr; t = t->next)
            t->setMarked(run.below(3) == 0);
        // The list is kept as text because the quick loop changes the tasks themselves;
        // build(before) makes it again for the plain loop.
        const std::string before = shape();
        // A position, not a pointer, since the rebuilt list has other tasks at the same places.
        const int current = 1 + run.below(taskList.count);

        // Both hosts get the same seed, so the nth question has the same answer in both loops, and
        // the results match only if they ask in the same order.
        RandomHost quickHost(seed);
        quick(core::taskAt(current), quickHost);
        ASSERT_EQ(core::outlineFault(), "") << what << ", seed " << seed;
        const std::string quickShape = shape();

        build(before);
        RandomHost plainHost(seed);
        plain(core::taskAt(current), plainHost);
        EXPECT_EQ(quickShape, shape()) << what << ", seed " << seed << ", from " << before;
    }
}

TEST_F(OutlineRandom, MarkedLoopsGoOnFromTheLastTaskFoundAsIfTheySearchedFromTheHead) {
    // The move and copy loops take no host, so their lambdas ignore it; the two pairs after them
    // depend on its answers.
    compareLoops(
        "move", [](Task* current, RandomHost&) { core::moveMarked(current); },
        [](Task* current, RandomHost&) { plainMoveMarked(current); });
    compareLoops(
        "copy", [](Task* current, RandomHost&) { core::copyMarked(current, core::CopyOptions{}); },
        [](Task* current, RandomHost&) { plainCopyMarked(current); });
    compareLoops(
        "delete", [](Task* current, RandomHost& host) { core::deleteMarkedOr(current, host); },
        [](Task* current, RandomHost& host) { plainDeleteMarked(current, host); });
    compareLoops(
        "make subordinate",
        [](Task* current, RandomHost& host) { core::makeMarkedSubordinate(current, host); },
        [](Task* current, RandomHost& host) { plainMakeMarkedSubordinate(current, host); });
}

}  // namespace
