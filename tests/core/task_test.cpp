// The task list: lookups by position, new tasks and their defaults, insertion, the task limit
// and releasing the list.
#include "core/task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "support/list_fixture.h"

namespace {

class TaskListTest : public KeptMessagesFixture {
  protected:
    void SetUp() override {
        KeptMessagesFixture::SetUp();
        // With 0, initTask leaves start and due empty; the test that wants dates sets its own
        // number of days.
        settings.defaultDueDays = 0;
    }

    // A list with the given outline levels; masters and their marks follow from the levels.
    std::vector<Task*> build(const std::vector<int>& levels) {
        std::vector<Task*> tasks;
        for (int level : levels) {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be
            // used in a function that returns the tasks.
            EXPECT_TRUE(core::appendTask());
            Task* task = taskList.tail;
            // The level and master have to be set after initTask, which resets the task to level 1
            // with no master.
            core::initTask(task);
            task->level = uint8_t(level);
            // The master is the nearest earlier task one level up. For levels 1, 2, 3, 1 the third
            // task finds the second; the fourth looks for level 0, finds none and keeps its null
            // master.
            for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
                if ((*it)->level == level - 1) {
                    task->master = *it;
                    (*it)->setHasSubtasks(true);
                    break;
                }
            }
            tasks.push_back(task);
        }
        taskList.current = 1;
        return tasks;
    }

    // The chain from the head, checked against the tail and the count on the way.
    static std::vector<Task*> chain() {
        std::vector<Task*> tasks;
        const Task* prev = nullptr;
        for (Task* t = taskList.head; t; t = t->next) {
            EXPECT_EQ(t->prev, prev);
            tasks.push_back(t);
            prev = t;
        }
        // prev now holds the last task seen, or null for an empty list, so the tail must match it
        // in both cases.
        EXPECT_EQ(taskList.tail, prev);
        EXPECT_EQ(int(tasks.size()), taskList.count);
        return tasks;
    }
};

TEST_F(TaskListTest, TaskAtKeepsPositionsWithinTheList) {
    std::vector<Task*> tasks = build({1, 1, 1, 1, 1, 1, 1});
    // Positions outside 1 to 7 are clamped: 0 and -3 give the first task, 12 gives the last.
    EXPECT_EQ(core::taskAt(0), tasks.front());
    EXPECT_EQ(core::taskAt(-3), tasks.front());
    EXPECT_EQ(core::taskAt(1), tasks.front());
    EXPECT_EQ(core::taskAt(7), tasks.back());
    EXPECT_EQ(core::taskAt(7 + 5), tasks.back());
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(core::taskAt(n), tasks[n - 1]) << n;
}

TEST_F(TaskListTest, TaskAtOfAnEmptyListIsNull) {
    EXPECT_EQ(core::taskAt(1), nullptr);
    EXPECT_EQ(core::currentTask(), nullptr);
}

// With the chain cut between two tasks, each side is reachable only from its own end, so a
// lookup that starts at the wrong end finds nothing.
TEST_F(TaskListTest, TaskAtWalksFromTheNearerEnd) {
    struct Case {
        int count;
        int n;  // the chain is cut just before or after this task, towards the far end
        bool fromTail;
    };
    // clang-format off
    //      count  n   from the tail
    const Case cases[] = {
        { 8,    4,  false },
        { 8,    5,  true  },
        { 7,    3,  false },
        { 7,    4,  true  },   // 4 is more than 7 / 2
        { 7,    5,  true  },
        { 2,    2,  true  },
    };
    // clang-format on
    for (const Case& c : cases) {
        // build appends to whatever list exists, so the tasks of the previous case must go first.
        core::releaseAll();
        std::vector<Task*> tasks = build(std::vector<int>(size_t(c.count), 1));
        Task* target = tasks[size_t(c.n - 1)];
        // The cut lies just before the target if the walk should come from the tail, otherwise
        // just after it. For 8 tasks, n = 4 and n = 5 both cut between the fourth and fifth task,
        // which pins the switch at n > count / 2. Neither before nor after may be null, so a new
        // case must not use position 1 from the tail or the last position from the head.
        Task* before = c.fromTail ? target->prev : target;
        Task* after = before->next;
        before->next = nullptr;
        after->prev = nullptr;
        EXPECT_EQ(core::taskAt(c.n), target) << c.n << " of " << c.count;
        // The links are restored before the next releaseAll, which needs the whole chain to reach
        // every task.
        before->next = after;
        after->prev = before;
    }
}

TEST_F(TaskListTest, IndexOfFindsOnlyTasksInTheList) {
    std::vector<Task*> tasks = build({1, 2, 2, 1});
    for (size_t i = 0; i < tasks.size(); ++i)
        EXPECT_EQ(core::indexOf(tasks[i]), int(i) + 1);
    // This task is not linked into the list; 0 can mean not found because positions start at 1.
    Task stranger;
    EXPECT_EQ(core::indexOf(&stranger), 0);
    EXPECT_EQ(core::indexOf(nullptr), 0);
}

TEST_F(TaskListTest, CurrentTaskFollowsCurrent) {
    std::vector<Task*> tasks = build({1, 1, 1});
    taskList.current = 2;
    EXPECT_EQ(core::currentTask(), tasks[1]);
    EXPECT_EQ(core::taskCount(), 3);
}

TEST_F(TaskListTest, AppendLinksAtTheTail) {
    ASSERT_TRUE(core::appendTask());
    Task* first = taskList.tail;
    EXPECT_EQ(taskList.head, first);
    ASSERT_TRUE(core::appendTask());
    Task* second = taskList.tail;
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(taskList.count, 2);
    EXPECT_EQ(chain(), (std::vector<Task*>{first, second}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TaskListTest, NewTaskWithoutDefaultDueDays) {
    ASSERT_TRUE(core::appendTask());
    Task* task = taskList.tail;
    // All bits are set beforehand, so a mark that initTask failed to clear would show up in the
    // checks below.
    task->flags = 0xFF;
    task->state = 0xFF;
    core::initTask(task);
    EXPECT_EQ(task->abc(), 1);
    EXPECT_FALSE(task->hasSubtasks());
    EXPECT_EQ(task->critPath(), 0);
    EXPECT_FALSE(task->marked());
    EXPECT_FALSE(task->done());
    EXPECT_EQ(task->level, 1);
    EXPECT_TRUE(task->start.empty());
    EXPECT_TRUE(task->due.empty());
    EXPECT_TRUE(task->doneDate.empty());
    EXPECT_EQ(task->created, dates::today());
    EXPECT_EQ(task->allow, 0.0f);
    EXPECT_EQ(task->completed, 0.0f);
    EXPECT_EQ(task->number, 0);
    EXPECT_EQ(task->master, nullptr);
    // A new text is a single space, not null, so it can be read as a string at once.
    EXPECT_STREQ(task->description, " ");
    EXPECT_STREQ(task->assignedTo, " ");
    EXPECT_NE(task->description, task->assignedTo);  // two blocks, replaced one by one
}

// The start is the day after today and the due date is today plus the default days: from 1-30 with
// 3 days, start 1-31 and due 2-2. The cases cross the end of a month, the end of a year and a leap
// day.
TEST_F(TaskListTest, NewTaskDatesWithDefaultDueDays) {
    struct Case {
        Date today;
        Date start;
        Date due;
    };
    // clang-format off
    //      today             start             due
    const Case cases[] = {
        { { 1, 30, 126 },     { 1, 31, 126 },   { 2,  2, 126 } },
        { { 12, 30, 126 },    { 12, 31, 126 },  { 1,  2, 127 } },
        { { 2, 27, 128 },     { 2, 28, 128 },   { 3,  1, 128 } },   // 2028 is a leap year
    };
    // clang-format on
    settings.defaultDueDays = 3;
    for (const Case& c : cases) {
        dates::setToday(c.today);
        ASSERT_TRUE(core::appendTask());
        Task* task = taskList.tail;
        core::initTask(task);
        EXPECT_EQ(task->start, c.start);
        EXPECT_EQ(task->due, c.due);
        EXPECT_EQ(task->created, c.today);
    }
}

TEST_F(TaskListTest, InsertBeforeTakesLevelAndMaster) {
    std::vector<Task*> tasks = build({1, 2, 2});
    taskList.current = 3;
    EXPECT_EQ(core::insertBefore(tasks[2]), CMD_DONE);
    std::vector<Task*> now = chain();
    ASSERT_EQ(now.size(), 4u);
    Task* fresh = now[2];
    EXPECT_EQ(fresh->next, tasks[2]);
    EXPECT_EQ(fresh->level, 2);
    EXPECT_EQ(fresh->master, tasks[0]);
    EXPECT_STREQ(fresh->description, " ");
    // The position stays 3 and so now denotes the new task, while the task that was there has
    // moved to 4.
    EXPECT_EQ(taskList.current, 3);

    // Before the first task the new one becomes the head, with that task's level 1 and null
    // master.
    EXPECT_EQ(core::insertBefore(tasks[0]), CMD_DONE);
    EXPECT_EQ(taskList.head->next, tasks[0]);
    EXPECT_EQ(taskList.head->level, 1);
    EXPECT_EQ(taskList.head->master, nullptr);
}

// With no task to copy from, the new one goes to the end at level 1, although the last task is at
// level 2.
TEST_F(TaskListTest, InsertBeforeNothingAppends) {
    std::vector<Task*> tasks = build({1, 2});
    EXPECT_EQ(core::insertBefore(nullptr), CMD_DONE);
    ASSERT_EQ(chain().size(), 3u);
    EXPECT_EQ(taskList.tail->prev, tasks[1]);
    EXPECT_EQ(taskList.tail->level, 1);
    EXPECT_EQ(taskList.tail->master, nullptr);
}

TEST_F(TaskListTest, InsertAfterTakesTheLevelOfTheNextTask) {
    // 0 A(1), 1 B(2 under A), 2 C(3 under B), 3 D(1)
    struct Case {
        int after;
        int level;
        int master;  // index of the expected master, -1 for none
    };
    // clang-format off
    //      after  level  master
    const Case cases[] = {
        { 0,     2,     0  },   // next is deeper: its level and master
        { 1,     3,     1  },
        { 2,     3,     1  },   // last of a group: the task's own level and master
        { 3,     1,    -1  },   // no next task
    };
    // clang-format on
    for (const Case& c : cases) {
        core::releaseAll();
        std::vector<Task*> tasks = build({1, 2, 3, 1});
        // After A, the next task B is deeper, so the new one becomes B's sister at level 2 under
        // A. After C, the next task D is shallower, so C's own level 3 and master B are used and
        // the new task stays in the group.
        EXPECT_EQ(core::insertAfter(tasks[size_t(c.after)]), CMD_DONE);
        std::vector<Task*> now = chain();
        ASSERT_EQ(now.size(), 5u);
        Task* fresh = now[size_t(c.after) + 1];
        EXPECT_EQ(fresh->prev, tasks[size_t(c.after)]) << c.after;
        EXPECT_EQ(fresh->level, c.level) << c.after;
        EXPECT_EQ(fresh->master, c.master < 0 ? nullptr : tasks[size_t(c.master)]) << c.after;
        EXPECT_EQ(taskList.current, 1);
    }
}

// The counterpart of insertBefore with null: the new task goes to the front instead of the end,
// again at level 1 and without a master.
TEST_F(TaskListTest, InsertAfterNothingMakesANewHead) {
    std::vector<Task*> tasks = build({1, 2});
    EXPECT_EQ(core::insertAfter(nullptr), CMD_DONE);
    ASSERT_EQ(chain().size(), 3u);
    EXPECT_EQ(taskList.head->next, tasks[0]);
    EXPECT_EQ(taskList.head->level, 1);
    EXPECT_EQ(taskList.head->master, nullptr);
}

TEST_F(TaskListTest, TextsAreReplacedByCopies) {
    build({1});
    Task* task = taskList.head;
    std::string text = "Write the report";
    core::setDescription(task, text.c_str());
    // Changing the caller's buffer afterwards shows that the task holds a copy of its own.
    text[0] = 'X';
    EXPECT_STREQ(task->description, "Write the report");
    core::setAssignedTo(task, "Anna");
    core::setAssignedTo(task, "");
    EXPECT_STREQ(task->assignedTo, "");
}

TEST_F(TaskListTest, ListIsRefusedPastItsLimit) {
    for (int i = 0; i < maxTasks; ++i)
        ASSERT_TRUE(core::appendTask()) << i;
    EXPECT_EQ(taskList.count, maxTasks);
    Task* tail = taskList.tail;
    EXPECT_TRUE(messages.empty());

    // The refused append reports through messages and leaves both count and tail as they were.
    EXPECT_FALSE(core::appendTask());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The list is full.  Need to delete at least one task.");
    // 0 is the refusal, as against CMD_DONE; it also comes for the null argument that would
    // otherwise append.
    EXPECT_EQ(core::insertBefore(tail), 0);
    EXPECT_EQ(core::insertAfter(tail), 0);
    EXPECT_EQ(core::insertBefore(nullptr), 0);
    EXPECT_EQ(messages.size(), 1u);  // the inserts leave the message to their callers
    EXPECT_EQ(taskList.count, maxTasks);
    EXPECT_EQ(taskList.tail, tail);
    EXPECT_EQ(tail->next, nullptr);
}

TEST_F(TaskListTest, ReleaseAllEmptiesTheList) {
    build({1, 2, 3, 2, 1});
    core::setDescription(taskList.head, "texts are freed too");
    // A position inside the old list must go back to 0 with it, or it would denote a task that is
    // gone.
    taskList.current = 4;
    core::releaseAll();
    EXPECT_EQ(taskList.head, nullptr);
    EXPECT_EQ(taskList.tail, nullptr);
    EXPECT_EQ(taskList.count, 0);
    EXPECT_EQ(taskList.current, 0);
    // The list starts afresh.
    ASSERT_TRUE(core::appendTask());
    // The first append after a release links both ends to the same task, just as in a new list.
    EXPECT_EQ(taskList.head, taskList.tail);
    EXPECT_EQ(taskList.count, 1);
}

}  // namespace

// Records made in bulk are tasks like any other: their texts are replaced and they are freed one
// by one in any order, and the block's memory goes only with the last of them.
TEST_F(TaskListTest, ABlockLivesUntilItIsClosedAndItsLastRecordIsFreed) {
    const int before = core::liveTaskBlocks();
    core::TaskBlock* block = core::openTaskBlock(3);
    ASSERT_NE(block, nullptr);
    Task* tasks[3];
    for (Task*& t : tasks) {
        t = core::blockTask(block);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->level, 1);
        EXPECT_EQ(t->description, nullptr);
        t->description = core::blockText(block, 6);
        std::memcpy(t->description, "block", 6);
    }
    EXPECT_EQ(core::blockTask(block), nullptr);  // the block is full
    // A text bigger than any chunk the block would make on its own.
    tasks[2]->assignedTo = core::blockText(block, 3 * 1024 * 1024);
    ASSERT_NE(tasks[2]->assignedTo, nullptr);
    tasks[2]->assignedTo[3 * 1024 * 1024 - 1] = '\0';
    const uint64_t changes = core::taskChanges();
    core::freeTask(tasks[1]);
    EXPECT_EQ(core::taskChanges(), changes + 1);
    core::closeTaskBlock(block);
    EXPECT_EQ(core::liveTaskBlocks(), before + 1);
    core::setDescription(tasks[0], "a heap text now");
    core::setAssignedTo(tasks[0], "and this");
    EXPECT_STREQ(tasks[0]->description, "a heap text now");
    EXPECT_STREQ(tasks[2]->description, "block");
    core::freeTask(tasks[2]);
    EXPECT_EQ(core::liveTaskBlocks(), before + 1);
    core::freeTask(tasks[0]);
    EXPECT_EQ(core::liveTaskBlocks(), before);
}

// A block that hands out nothing goes when it is closed; a closed block hands out nothing.
TEST_F(TaskListTest, AClosedBlockHandsOutNothing) {
    const int before = core::liveTaskBlocks();
    core::TaskBlock* empty = core::openTaskBlock(10);
    ASSERT_NE(empty, nullptr);
    core::closeTaskBlock(empty);
    EXPECT_EQ(core::liveTaskBlocks(), before);
    core::closeTaskBlock(nullptr);

    core::TaskBlock* block = core::openTaskBlock(2);
    Task* kept = core::blockTask(block);
    core::closeTaskBlock(block);
    EXPECT_EQ(core::blockTask(block), nullptr);
    EXPECT_EQ(core::blockText(block, 4), nullptr);
    // A record of a block joins the list and goes with it.
    core::appendChain(kept, kept, 1);
    core::initTask(kept);
    core::releaseAll();
    EXPECT_EQ(core::liveTaskBlocks(), before);
}

// Taking a chain out links its neighbours and keeps its inner links, wherever it stood.
TEST_F(TaskListTest, TakeOutClosesTheGapAtEitherEnd) {
    struct Case {
        const char* name;
        int first, last;  // 0-based positions of the chain in a list of five
    };
    for (const Case& c : {Case{"middle", 1, 3}, Case{"head", 0, 1}, Case{"tail", 3, 4},
                          Case{"whole list", 0, 4}, Case{"one task", 2, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<Task*> tasks = build({1, 1, 1, 1, 1});
        taskList.current = 2;
        const int size = c.last - c.first + 1;
        core::takeOut(tasks[c.first], tasks[c.last], size);
        std::vector<Task*> left(tasks.begin(), tasks.begin() + c.first);
        left.insert(left.end(), tasks.begin() + c.last + 1, tasks.end());
        EXPECT_EQ(chain(), left);
        EXPECT_EQ(taskList.current, 2);
        for (int i = c.first; i < c.last; ++i)
            EXPECT_EQ(tasks[i]->next, tasks[i + 1]);
        // The tasks left go; the chain comes back as the whole list, its outer links cut.
        core::releaseAll();
        core::adoptList(tasks[c.first], tasks[c.last], size);
        EXPECT_EQ(chain(), std::vector<Task*>(tasks.begin() + c.first, tasks.begin() + c.last + 1));
        core::releaseAll();
    }
}

TEST_F(TaskListTest, AdoptListTakesOverAChainAndLeavesCurrent) {
    std::vector<Task*> tasks = build({1, 2, 1});
    taskList.current = 3;
    core::takeOut(tasks[0], tasks[2], 3);
    EXPECT_EQ(taskList.head, nullptr);
    EXPECT_EQ(taskList.tail, nullptr);
    EXPECT_EQ(taskList.count, 0);
    // Put back in another order, as the sort does.
    Task* const order[] = {tasks[2], tasks[0], tasks[1]};
    core::chainInOrder(order, 3, nullptr);
    core::adoptList(order[0], order[2], 3);
    EXPECT_EQ(chain(), std::vector<Task*>(std::begin(order), std::end(order)));
    EXPECT_EQ(taskList.current, 3);
    // An empty list is adopted too.
    core::releaseAll();
    core::adoptList(nullptr, nullptr, 0);
    EXPECT_EQ(chain(), std::vector<Task*>{});
}

TEST_F(TaskListTest, ChainInOrderHangsTheFirstBehindBefore) {
    std::vector<Task*> tasks = build({1, 1, 1, 1});
    Task* const order[] = {tasks[3], tasks[1]};
    core::chainInOrder(order, 2, tasks[0]);
    EXPECT_EQ(tasks[3]->prev, tasks[0]);
    EXPECT_EQ(tasks[3]->next, tasks[1]);
    EXPECT_EQ(tasks[1]->prev, tasks[3]);
    EXPECT_EQ(tasks[1]->next, nullptr);
    EXPECT_EQ(tasks[0]->next, tasks[1]);  // before keeps its own next
    // Mend the list for the release: 0 3 1, then 2 freed apart.
    tasks[0]->next = tasks[3];
    core::freeTask(tasks[2]);
    core::adoptList(tasks[0], tasks[1], 3);
    EXPECT_EQ(chain(), (std::vector<Task*>{tasks[0], tasks[3], tasks[1]}));
}

TEST_F(TaskListTest, CopyFieldsKeepsThePlaceAndTheTexts) {
    std::vector<Task*> tasks = build({1, 2, 2});
    core::setDescription(tasks[2], "kept");
    Task from = *tasks[1];
    from.due = Date{9, 3, 2031};
    from.number = 7;
    from.setAbc(2);
    from.description = nullptr;
    from.master = from.prev = nullptr;
    from.next = tasks[0];
    core::copyFields(tasks[2], from);
    EXPECT_EQ(tasks[2]->due, from.due);
    EXPECT_EQ(tasks[2]->number, 7);
    EXPECT_EQ(tasks[2]->abc(), 2);
    EXPECT_STREQ(tasks[2]->description, "kept");
    EXPECT_EQ(tasks[2]->master, tasks[0]);
    EXPECT_EQ(tasks[2]->prev, tasks[1]);
    EXPECT_EQ(chain(), tasks);
}

TEST(AbcLetterTest, LettersInEitherCaseAndNothingElse) {
    const std::pair<char, int> cases[] = {{'A', 1}, {'b', 2}, {'C', 3}, {'c', 3}, {'D', 0},
                                          {'d', 0}, {'@', 0}, {' ', 0}, {'\0', 0}, {'1', 0}};
    for (auto [letter, abc] : cases)
        EXPECT_EQ(core::abcOfLetter(letter), abc) << "letter " << int(letter);
    std::string shown;
    for (int abc = 0; abc <= 4; ++abc)
        shown += core::abcLetter(abc);
    EXPECT_EQ(shown, " ABC ");
}
