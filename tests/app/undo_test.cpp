// Ctrl+Z and Ctrl+Y played into the list loop: the list drawn again as it was, the cursor on the
// first task the step touched, what was done said on the status line, and typing in a field
// taken back before any step.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/history.h"
#include "core/outline.h"
#include "core/settings.h"
#include "core/task.h"
#include "files/fileio.h"
#include "files/taskcommands.h"
#include "files/taskfile.h"
#include "filter/filtered.h"
#include "support/program_run.h"
#include "support/screen_harness.h"
#include "core/listviewstate.h"

namespace {

// The screen row of task 1 while the list is scrolled to its top; task n then stands on row
// firstRow + n - 1.
constexpr int firstRow = 3;
constexpr int descriptionCol = 35;

// A test calls start, may change tasks directly, and then either plays the script with runListLoop
// or sends commands with app::dispatch.
class Undo : public ::testing::Test {
  protected:
    // May be called again within one test: the run state, the script, the list and the history all
    // begin anew. The current task is counted from 1.
    void start(const std::string& script, const std::vector<outline::Row>& rows, int current = 1) {
        runState = RunState{};
        startProgram(script);
        showOutline(rows, current);
        // The outline is the list as read: the history starts from it.
        core::startHistory();
        // Cleared last, after the list is built, so that a true value seen later comes from what
        // the test did.
        runState.modified = false;
    }

    static std::string status(const ScreenDump& screen) {
        // The insert and calculation modes stand at the right.
        const std::string row = screen.row(screen.rowCount() - 1).substr(0, 60);
        // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is
        // an empty string.
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }

    // The descriptions of the first rows of the list.
    static std::vector<std::string> described(const ScreenDump& screen, int count) {
        std::vector<std::string> out;
        for (int r = firstRow; r < firstRow + count; ++r) {
            // Ten columns are read, so a longer description comes back cut; a row without a task
            // gives an empty string.
            std::string text = screen.row(r).substr(descriptionCol, 10);
            out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        return out;
    }
};

const std::vector<outline::Row> fiveTasks = {
    {1, "Alpha"}, {1, "Bravo"}, {1, "Charlie"}, {1, "Delta"}, {1, "Echo"}};

// Sets the marks directly and outside a core::Step, so marking here adds nothing for Ctrl+Z to
// take back.
void markTasks(std::initializer_list<int> numbers) {
    for (int n : numbers)
        core::taskAt(n)->setMarked(true);
}

TEST_F(Undo, DeleteOfMarkedTasksComesBackWithTheCursorOnTheFirst) {
    // The cursor starts on task 5, away from the marked tasks 2 to 4. Finding it on task 2
    // afterwards, one row below firstRow, shows that the undo moved it.
    start("C-Del \"y\" \"y\" \"y\" C-z", fiveTasks, 5);
    markTasks({2, 3, 4});
    const ScreenDump screen = runListLoop();
    EXPECT_EQ(status(screen), "Undone: delete of 3 tasks.");
    EXPECT_EQ(described(screen, 5),
              (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_EQ(taskList.count, 5);
    EXPECT_EQ(taskList.current, 2);
    EXPECT_EQ(view::viewState.cursorRow, firstRow + 1);
    // The only step has been undone, so the list is again the one the history started from and
    // counts as unmodified.
    EXPECT_FALSE(runState.modified);
}

TEST_F(Undo, RedoDeletesThemAgain) {
    start("C-Del \"y\" \"y\" \"y\" C-z C-y", fiveTasks, 5);
    markTasks({2, 3, 4});
    const ScreenDump screen = runListLoop();
    EXPECT_EQ(status(screen), "Redone: delete of 3 tasks.");
    // Two tasks are left after the redo; the third row is read as well, to see that it was cleared
    // on the screen.
    EXPECT_EQ(described(screen, 3), (std::vector<std::string>{"Alpha", "Echo", ""}));
    EXPECT_TRUE(runState.modified);
}

TEST_F(Undo, NothingToUndoOrRedoIsSaid) {
    for (const char* key : {"C-z", "C-y"}) {
        start(key, fiveTasks);
        const ScreenDump screen = runListLoop();
        EXPECT_EQ(status(screen),
                  std::string(key) == "C-z" ? "Nothing to undo." : "Nothing to redo.");
        EXPECT_EQ(taskList.count, 5);
    }
}

TEST_F(Undo, WorksBesideTheDiagram) {
    // Nothing is marked, so the delete takes only the current task and asks once, where the three
    // marked tasks above needed three answers.
    start("C-F2 C-Del \"y\" C-z", fiveTasks, 3);
    const ScreenDump screen = runListLoop();
    ASSERT_TRUE(runState.diagramShown);
    EXPECT_EQ(status(screen), "Undone: delete of 1 task.");
    EXPECT_EQ(taskList.count, 5);
    EXPECT_EQ(taskList.current, 3);
    EXPECT_STREQ(core::taskAt(3)->description, "Charlie");
}

TEST_F(Undo, NewListStartsAHistoryOfItsOwn) {
    // The "y" is not for the delete, which gets its answers from its own host below; it answers
    // the question that the new list asks about unsaved changes.
    start("\"y\"", fiveTasks);
    {
        // The step is complete only when this object is destroyed at the closing brace, so the
        // block must end before the history or the modified flag is looked at.
        const core::Step step("delete");
        core::OutlineHost yes;
        core::deleteTask(taskList.head, yes);
    }
    ASSERT_TRUE(runState.modified);
    ASSERT_TRUE(runCommand([] { return app::dispatch(CMD_NEW_LIST); }).finished);
    EXPECT_EQ(core::undoSteps(), 0);
    app::dispatch(CMD_UNDO);
    EXPECT_EQ(status(currentScreen()), "Nothing to undo.");
    // The new list has one task. Five here would mean that the undo had reached back into the list
    // before it.
    EXPECT_EQ(taskList.count, 1);
}

TEST_F(Undo, TypingInAFieldIsTakenBackFirstThenTheStepBeforeIt) {
    // "Alpha" becomes "AlphaX" and is left; then "Y" is typed after "Bravo" and not left.
    start("End \"X\" Down End \"Y\" C-z", fiveTasks);
    ScreenDump screen = runListLoop();
    // "Y" had not become a step, so this undo touches only the field. "AlphaX" stays, because its
    // field was left and is a step already.
    EXPECT_EQ(status(screen), "Undone: typing in the field.");
    EXPECT_EQ(described(screen, 2), (std::vector<std::string>{"AlphaX", "Bravo"}));

    start("End \"X\" Down End \"Y\" C-z C-z", fiveTasks);
    screen = runListLoop();
    EXPECT_EQ(status(screen), "Undone: edit of 1 task.");
    EXPECT_EQ(described(screen, 2), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(taskList.current, 1);
    EXPECT_FALSE(runState.modified);

    // Ctrl+Y gives the typing back while the field is still being edited.
    start("End \"X\" Down End \"Y\" C-z C-y Down", fiveTasks);
    runListLoop();
    EXPECT_STREQ(core::taskAt(2)->description, "BravoY");
}

TEST_F(Undo, EachFieldLeftIsOneStep) {
    start("End \"1\" Down End \"2\" Down C-z", fiveTasks);
    const ScreenDump screen = runListLoop();
    EXPECT_EQ(status(screen), "Undone: edit of 1 task.");
    EXPECT_STREQ(taskList.head->description, "Alpha1");
    EXPECT_STREQ(core::taskAt(2)->description, "Bravo");
    // Two fields were left, which made two steps. The one Ctrl+Z moved the second over to the redo
    // side.
    EXPECT_EQ(core::undoSteps(), 1);
    EXPECT_EQ(core::redoSteps(), 1);
}

// The task file a save would write now, less where the cursor and the first row are, which the
// history does not keep.
std::string savedBytes() {
    files::TaskFileFields fields = files::currentFields();
    fields.current = fields.topRow = 1;
    std::string bytes;
    files::Output out(bytes);
    EXPECT_TRUE(files::writeTaskFile(out, taskList.head, filter::filteredFirst(), fields));
    EXPECT_TRUE(out.flush());
    return bytes;
}

struct CommandCase {
    const char* name;
    Command code;
    const char* script;  // the answers the command asks for
    // Runs before the history is started again, so its changes belong to the starting state and
    // are not undone. It may be null.
    void (*before)();    // done ahead of the command
    const char* text;    // what the undo says
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CommandCase& c) {
    return out << c.name;
}

class UndoCommand : public Undo, public ::testing::WithParamInterface<CommandCase> {};

// Yankee and Xray are subtasks of Zulu. The names run backwards through the alphabet.
const std::vector<outline::Row> masterAndThree = {
    {1, "Zulu"}, {2, "Yankee"}, {2, "Xray"}, {1, "Whisky"}, {1, "Victor"}};

TEST_P(UndoCommand, TheFileASaveWritesIsTheOneBeforeAndRedoTheOneAfter) {
    const CommandCase& c = GetParam();
    start(c.script, masterAndThree, 2);
    if (c.before) c.before();
    // Started a second time because before() may have changed the list since start() did it.
    core::startHistory();
    const std::string before = savedBytes();
    const CommandRun run = runCommand([&] { return app::dispatch(c.code); });
    ASSERT_TRUE(run.finished);
    const std::string after = savedBytes();
    // If the command had changed nothing, the comparisons after undo and redo would hold without
    // proving anything.
    ASSERT_NE(after, before);
    // However many tasks or fields a command changes, it must be one step, so that a single undo
    // takes all of it back.
    ASSERT_EQ(core::undoSteps(), 1);
    app::dispatch(CMD_UNDO);
    EXPECT_EQ(status(currentScreen()), c.text);
    EXPECT_EQ(savedBytes(), before);
    EXPECT_EQ(core::outlineFault(), "");
    app::dispatch(CMD_REDO);
    EXPECT_EQ(savedBytes(), after);
    EXPECT_EQ(core::outlineFault(), "");
}

void markTwo() {
    markTasks({2, 4});
}

// For the commands that need a filter already in place: tasks 2 and 4 are moved out of the list
// before the history starts.
void filterTwo() {
    markTasks({2, 4});
    filter::filterMarked();
}

// Tasks 2 and 3 are the two subtasks of Zulu, so a calculation has times to work on. The changes
// are made before the history starts, which is why undoing the calculation reports one task and
// not three.
void giveTimes() {
    core::taskAt(2)->allow = 3.0f;
    core::taskAt(3)->allow = 1.5f;
    core::taskAt(4)->number = 9;
}

// The count in a text is of tasks, not fields: Detail edits several fields and still says 1 task.
// Rename and Levels change no tasks and so give no count.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoCommand,
    ::testing::Values(
        CommandCase{"Sort", CMD_SORT, "", giveTimes, "Undone: sort of 4 tasks."},
        CommandCase{"FilterMarked", CMD_FILTER_MARKED, "", markTwo,
                    "Undone: filter marked of 2 tasks."},
        CommandCase{"FilterOff", CMD_FILTER_OFF, "", filterTwo, "Undone: filter off of 2 tasks."},
        CommandCase{"DeleteFiltered", CMD_DELETE_FILTERED, "\"y\"", filterTwo,
                    "Undone: delete filtered of 2 tasks."},
        CommandCase{"Calculate", CMD_CALCULATE, "", giveTimes, "Undone: calculate of 1 task."},
        CommandCase{"MarkDone", CMD_MARK_SUBS_DONE, "\"y\"", nullptr,
                    "Undone: mark done of 1 task."},
        CommandCase{"Detail", CMD_ZOOM, "\"a\" Tab Del Del Del \"12\" Tab Tab End \" draft\" Enter",
                    nullptr, "Undone: edit of 1 task."},
        CommandCase{"Rename", CMD_RENAME,
                    "End BSpace BSpace BSpace \"Due\" Enter \"Deadline\" Enter", nullptr,
                    "Undone: rename."},
        CommandCase{"Levels", CMD_TOGGLE_LEVELS, "", nullptr, "Undone: level."}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

}  // namespace
