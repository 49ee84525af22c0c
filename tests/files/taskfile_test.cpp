// The task file's bytes: hand-written files read and written byte for byte, round trips of every
// field, and every kind of damage the reader must refuse or mend.
#include "files/taskfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/history.h"
#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "files/fixtures.h"
#include "files/taskcommands.h"
#include "view/layout.h"

namespace {

using fixture::Bytes;
using fixture::Record;

// The Input lies over the caller's bytes, so no file is opened. The result comes back as the
// return value, while the tasks, repairs, stage and fields are left in `file` for the test to look
// at.
files::ReadResult readBytes(const Bytes& bytes, files::LoadedFile& file) {
    files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return files::readTaskFile(in, file);
}

// Follows the next links until null, so a null head gives an empty vector. The tests use it for
// the list and for the filtered tasks alike, which are two separate chains.
std::vector<const Task*> chain(const Task* task) {
    std::vector<const Task*> tasks;
    for (; task; task = task->next)
        tasks.push_back(task);
    return tasks;
}

// The program's list as the tests build it: defaults, then tasks at the given levels.
class TaskFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The task list, the settings and the column layout are globals shared by the whole test
        // program. Each test starts from the same state, whatever an earlier one left there.
        if (taskList.count > 0) core::releaseAll();
        settings = Settings{};
        // A fixed day, 20 December 2026 with years counted from 1900, keeps the tests independent
        // of the day they are run on.
        dates::setToday(Date{12, 20, 126});
        view::initColumnLayout();
    }
    void TearDown() override { core::releaseAll(); }

    // Appends at the end of the list, so tasks must be added in outline order. The assigned-to
    // text stays the single blank that initTask gives it. The current task is put back to 1 on
    // every call, so a test that wants another sets it after its last addTask. The list owns the
    // task that is returned.
    Task* addTask(int level, const char* description) {
        EXPECT_TRUE(core::appendTask());
        Task* task = taskList.tail;
        core::initTask(task);
        task->level = uint8_t(level);
        task->allow = 1.5f;
        task->completed = 0.5f;
        task->number = 7;
        core::setDescription(task, description);
        taskList.current = 1;
        return task;
    }

    // Writes the global list through the overload without counts. Filtered tasks come from a chain
    // of the caller's, which must already be apart from the list.
    Bytes written(const Task* filtered = nullptr) {
        Bytes out;
        files::Output output(out);
        EXPECT_TRUE(files::writeTaskFile(output, taskList.head, filtered, files::currentFields()));
        return out;
    }
};

// The parts add up to 22 bytes before the tasks, 68 for the record and 340 after it, 430 in all.
// Other tests cut and patch the same file by these offsets.
TEST_F(TaskFile, OneTaskIsWrittenByteForByteAndHasTheLengthOfItsParts) {
    addTask(1, "Plan");
    Bytes out = written();
    EXPECT_EQ(out, fixture::oneTask());
    // Header, count, current, top row, page options, one record with "Plan" and " ", diagram
    // flag, headings, four arrays, year flags, display level.
    EXPECT_EQ(out.size(),
              size_t(7 + 2 + 2 + 2 + 9 + (57 + 2 + 5 + 2 + 2) + 2 + 208 + 32 * 4 + 1 + 1));
}

TEST_F(TaskFile, ANewTaskStoresItsBlankTextsWithLengthTwo) {
    EXPECT_TRUE(core::appendTask());
    core::initTask(taskList.tail);
    taskList.current = 1;
    Bytes out = written();
    // The first text begins at 7 + 6 + 9 + 57 = 79. Each text is a two-byte length, the blank and
    // its zero, so the two of them take 8 bytes. The length counts the zero, hence 2 for one
    // blank.
    Bytes texts = out.substr(7 + 6 + 9 + 57, 8);
    EXPECT_EQ(texts, fixture::text(" ") + fixture::text(" "));
}

TEST_F(TaskFile, HandWrittenFilesReadBackAndWriteTheSameBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<int> listLevels;
        std::vector<int> filteredLevels;
    };
    Record plain;
    // A master's flags carry its has-sub-tasks mark (0x04) besides priority A.
    auto at = [](unsigned level, bool next, unsigned flags = 0x01) {
        // A fresh Record on each call leaves all other fields at the fixture's defaults.
        Record r;
        r.level = level;
        r.next = next;
        r.flags = flags;
        return fixture::record(r);
    };
    // Levels 1, 2, 2, 3, 1. The first and third records have a deeper one after them and so must
    // be stored with 0x05: the reader rebuilds the marks, and a wrong one here would come out
    // changed when the file is written again.
    Bytes master = at(1, true, 0x05) + at(2, true) + at(2, true, 0x05) + at(3, true) + at(1, false);
    // The second record's zero link ends the list, and the last two are the filtered tasks. The
    // third has no next link although a filtered task follows it, since the same bytes must come
    // out again and the writer links only the list's own records.
    Bytes filtered = at(1, true) + at(1, false) + at(1, false, 0x05) + at(2, false);
    const Case cases[] = {
        {"one task", fixture::oneTask(), {1}, {}},
        {"master with sub-tasks", fixture::file(5, 2, 1, master), {1, 2, 2, 3, 1}, {}},
        {"filtered tasks follow the list's last", fixture::file(4, 1, 1, filtered), {1, 1}, {1, 2}},
        {"saved with the diagram shown",
         fixture::file(1, 1, 1, fixture::record(plain), fixture::diagramModeTail()),
         {1},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files::LoadedFile file;
        ASSERT_EQ(readBytes(c.bytes, file), files::ReadResult::ok);
        EXPECT_EQ(file.repairs, 0u);
        std::vector<int> levels, filteredLevels;
        for (const Task* t : chain(file.list))
            levels.push_back(t->level);
        for (const Task* t : chain(file.filtered))
            filteredLevels.push_back(t->level);
        EXPECT_EQ(levels, c.listLevels);
        EXPECT_EQ(filteredLevels, c.filteredLevels);
        EXPECT_EQ(file.listCount, int(c.listLevels.size()));
        EXPECT_EQ(file.filteredCount, int(c.filteredLevels.size()));
        // The tail is kept apart from the chain and handed to adoptList by other tests, so it has
        // to be the very last record of the list.
        EXPECT_EQ(file.listTail, chain(file.list).back());

        Bytes out;
        files::Output output(out);
        // Written with the fields that were read, not the program's current ones. Otherwise the
        // current task, the diagram flag and the layouts of the file would not come back.
        ASSERT_TRUE(files::writeTaskFile(output, file.list, file.filtered, file.fields));
        EXPECT_EQ(out, c.bytes);
    }
}

// Each case sets one byte of the link, so a reader that looked at only part of the four bytes
// would end the list too early in one of them. With a link of all zeros the list has 1 task and
// the other 2 are filtered.
TEST_F(TaskFile, OnlyANextLinkZeroInAllFourBytesEndsTheList) {
    // Three records; the first one's next link as stored decides where the list ends.
    struct Case {
        Bytes link;
        int listCount;
    } cases[] = {
        {Bytes{1, 0, 0, 0}, 3},          {Bytes{0, 1, 0, 0}, 3}, {Bytes{0, 0, 1, 0}, 3},
        {Bytes{0, 0, 0, char(0x80)}, 3}, {Bytes{0, 0, 0, 0}, 1},
    };
    Record r;
    r.next = true;
    for (const Case& c : cases) {
        Bytes first = fixture::record(r);
        // The next link takes bytes 49 to 52 of the 57-byte fixed part. Replacing four bytes with
        // four leaves everything behind them in place.
        first.replace(49, 4, c.link);
        r.next = true;
        Bytes records = first + fixture::record(r);
        r.next = false;
        records += fixture::record(r);
        r.next = true;
        files::LoadedFile file;
        ASSERT_EQ(readBytes(fixture::file(3, 1, 1, records), file), files::ReadResult::ok);
        // The link's bytes are turned into ints so that a failure prints numbers instead of
        // unprintable characters.
        EXPECT_EQ(file.listCount, c.listCount) << int(c.link[2]) << " " << int(c.link[3]);
        EXPECT_EQ(file.filteredCount, 3 - c.listCount);
    }
}

TEST_F(TaskFile, MastersAndTheirMarksAreRebuiltFromTheLevels) {
    Record r;
    auto at = [&](unsigned level, bool next) {
        r.level = level;
        r.next = next;
        // Every record claims sub-tasks, so a reader that trusted the stored mark would fail for
        // the last four tasks.
        r.flags = 0x05;  // a has-sub-tasks mark on every record, right or wrong
        return fixture::record(r);
    };
    Bytes bytes = fixture::file(
        6, 1, 1,
        at(1, true) + at(2, true) + at(3, true) + at(2, true) + at(1, true) + at(1, false));
    files::LoadedFile file;
    ASSERT_EQ(readBytes(bytes, file), files::ReadResult::ok);
    std::vector<const Task*> t = chain(file.list);
    ASSERT_EQ(t.size(), 6u);
    // The levels are 1, 2, 3, 2, 1, 1. The fourth task goes back to level 2, so its master is the
    // first task and not the third just before it. The last two are masters of nothing and have
    // none themselves.
    const Task* masters[] = {nullptr, t[0], t[1], t[0], nullptr, nullptr};
    const bool hasSubs[] = {true, true, false, false, false, false};
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i]->master, masters[i]) << i;
        EXPECT_EQ(t[i]->hasSubtasks(), hasSubs[i]) << i;
        EXPECT_EQ(t[i]->prev, i ? t[i - 1] : nullptr) << i;
    }
}

TEST_F(TaskFile, EveryFieldSurvivesARoundTrip) {
    // With its zero the text is 301 bytes long, more than one byte can count, so both bytes of the
    // stored length are needed.
    Task* task = addTask(1, std::string(300, 'd').c_str());
    // The byte 0x94 is above 127 and must pass through unchanged, neither converted nor taken as a
    // negative number.
    core::setAssignedTo(task, "Anna-Lena Sch\x94n");
    task->flags = 0xFB;  // C, critical path 15, marked; the sub-task mark is rebuilt
    task->state = TASK_DONE;
    task->start = Date{2, 29, 124};   // 2024, a leap day
    task->due = Date{12, 31, 179};    // 2079
    task->created = Date{1, 1, 100};  // 2000
    task->doneDate = Date{7, 4, 99};  // 1999
    task->allow = 0.1f;
    task->completed = -1234.5f;
    task->number = 255;
    Task* sub = addTask(2, "sub");
    sub->allow = 3.4e38f;
    view::setSlotHeading(3, "Thirteen char");
    settings.yearFlags = 0x55;
    settings.displayLevel = 3;
    pageOptions.pageLength = 40;
    // Set after the last addTask, which puts the current task back to 1.
    taskList.current = 2;

    Bytes out = written();
    files::LoadedFile file;
    ASSERT_EQ(readBytes(out, file), files::ReadResult::ok);
    std::vector<const Task*> t = chain(file.list);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->flags, 0xFF);  // the mark of a master is set by the outline
    EXPECT_EQ(t[0]->state, TASK_DONE);
    EXPECT_EQ(t[0]->start, (Date{2, 29, 124}));
    EXPECT_EQ(t[0]->due, (Date{12, 31, 179}));
    EXPECT_EQ(t[0]->created, (Date{1, 1, 100}));
    EXPECT_EQ(t[0]->doneDate, (Date{7, 4, 99}));
    // Floats are compared exactly on purpose: 0.1 has no exact binary form, yet the stored bits
    // must come back as they were.
    EXPECT_EQ(t[0]->allow, 0.1f);
    EXPECT_EQ(t[0]->completed, -1234.5f);
    EXPECT_EQ(t[0]->number, 255);
    EXPECT_EQ(std::string(t[0]->description), std::string(300, 'd'));
    EXPECT_STREQ(t[0]->assignedTo, "Anna-Lena Sch\x94n");
    EXPECT_EQ(t[1]->allow, 3.4e38f);
    EXPECT_EQ(t[1]->master, t[0]);
    EXPECT_STREQ(file.fields.headings[3], "Thirteen char");
    EXPECT_EQ(file.fields.yearFlags, 0x55);
    EXPECT_EQ(file.fields.displayLevel, 3);
    EXPECT_EQ(file.fields.pageOptions[0], 40);
    EXPECT_EQ(file.fields.current, 2);
    // A heading of 13 characters fills its cell without a terminating zero.
    size_t headings = out.size() - 2 - 128 - 208;
    EXPECT_EQ(out.substr(headings + 3 * 13, 13), "Thirteen char");
}

// A list read from a file is one block: any of its tasks may be freed or change its texts on its
// own, and the block goes with the last of them, also when the read failed half way.
TEST_F(TaskFile, TasksReadTogetherAreFreedOneByOne) {
    addTask(1, "one");
    addTask(2, "two");
    addTask(1, "three");
    const Bytes out = written();
    // Tasks made by appendTask do not count as blocks: the number is the same again at the end,
    // when they are gone too.
    const int before = core::liveTaskBlocks();
    {
        files::LoadedFile cut;
        // The header, the first record whole and the second in part.
        EXPECT_EQ(readBytes(out.substr(0, 22 + 57 + 9 + 30), cut), files::ReadResult::readError);
        // The records read before the cut stay with the LoadedFile, and its destructor frees them
        // at the closing brace. The count after it would show a block left behind.
        EXPECT_NE(cut.list, nullptr);
    }
    EXPECT_EQ(core::liveTaskBlocks(), before);
    files::LoadedFile file;
    ASSERT_EQ(readBytes(out, file), files::ReadResult::ok);
    EXPECT_EQ(core::liveTaskBlocks(), before + 1);
    core::releaseAll();
    core::adoptList(file.list, file.listTail, file.listCount);
    // The tasks now belong to the program's list. Without release the LoadedFile would free them a
    // second time when it goes out of scope.
    file.release();
    Task* second = taskList.head->next;
    // A task must be unlinked before it is freed, or its neighbours would still point at it. The
    // arguments are the first and last task of the run and its length. The block stays, since the
    // other two tasks lie in it.
    core::takeOut(second, second, 1);
    core::freeTask(second);
    core::setDescription(taskList.head, "one, edited");
    EXPECT_STREQ(taskList.head->description, "one, edited");
    EXPECT_STREQ(taskList.tail->description, "three");
    EXPECT_EQ(core::liveTaskBlocks(), before + 1);
    core::releaseAll();
    EXPECT_EQ(core::liveTaskBlocks(), before);
}

// The undo history holds a deleted record of a block and a replaced text of it, gives them back,
// and hands them to their block when it lets them go: the block goes with the last of them.
TEST_F(TaskFile, TheHistoryGivesBlockRecordsBackToTheirBlock) {
    addTask(1, "one");
    addTask(1, "two");
    const Bytes out = written();
    const int before = core::liveTaskBlocks();
    files::LoadedFile file;
    ASSERT_EQ(readBytes(out, file), files::ReadResult::ok);
    core::releaseAll();
    core::adoptList(file.list, file.listTail, file.listCount);
    file.release();
    // The history starts only after the list is adopted, so the two steps below are the only ones
    // to undo.
    core::startHistory();
    {
        // The braces bound the Step's life, so the edit and the deletion become two steps that are
        // undone one at a time.
        const core::Step step("edit", true, taskList.head);
        core::setDescription(taskList.head, "one, edited");
    }
    {
        const core::Step step("delete");
        Task* second = taskList.tail;
        core::takeOut(second, second, 1);
        core::freeTask(second);
    }
    // Undone in reverse order: the first call brings back the deleted task, the second the old
    // text.
    core::undoStep();
    core::undoStep();
    ASSERT_EQ(taskList.count, 2);
    EXPECT_STREQ(taskList.head->description, "one");
    EXPECT_STREQ(taskList.tail->description, "two");
    core::redoStep();
    core::redoStep();
    EXPECT_EQ(taskList.count, 1);
    EXPECT_STREQ(taskList.head->description, "one, edited");
    // After the redo the history again holds the deleted record and the replaced text. Starting it
    // anew lets both go; until then the block could not be freed.
    core::startHistory();
    core::releaseAll();
    EXPECT_EQ(core::liveTaskBlocks(), before);
}

// A record goes into the buffer in one piece when it fits and byte by byte when it does not:
// either way, and across every flush, the file holds what the text in memory does.
TEST_F(TaskFile, TheBufferSizeNeverChangesTheBytesWritten) {
    addTask(1, "");
    addTask(2, std::string(150, 'x').c_str());
    core::setAssignedTo(addTask(1, "third"), "Anna");
    const Bytes expected = written();
    // The long record takes 57 + 2 + 151 + 4 = 214 bytes and fits only the buffer of 4096. The
    // third takes 57 + 8 + 7 = 72, so it fits from 100 on but not at 69. Sizes 1 and 8 hold not
    // even the fixed part of a record.
    for (size_t size : {1u, 8u, 67u, 68u, 69u, 100u, 200u, 4096u}) {
        // mkstemp writes the name it chose over the X's, so the template must be made anew for
        // each size.
        char path[] = "/tmp/quillon-taskfile-XXXXXX";
        const int fd = ::mkstemp(path);
        ASSERT_GE(fd, 0);
        files::setBufferSize(size);
        {
            files::Output out(fd);
            EXPECT_TRUE(files::writeTaskFile(out, taskList.head, nullptr, files::currentFields()));
            // Flushed by hand so that a failure to write the last bytes is seen by the test.
            EXPECT_TRUE(out.flush());
        }
        files::setBufferSize(0);
        // lseek to the end gives the file's length. pread then reads from offset 0 whatever the
        // file position is.
        Bytes got(size_t(::lseek(fd, 0, SEEK_END)), '\0');
        EXPECT_EQ(::pread(fd, got.data(), got.size(), 0), ssize_t(got.size()));
        ::close(fd);
        ::unlink(path);
        EXPECT_EQ(got, expected) << "buffer of " << size;
    }
}

// Counts kept by the caller write the same bytes as counts found by walking the chains; a chain
// of another length than its count fails the write instead of giving a file that lies about it.
TEST_F(TaskFile, CountsGivenByTheCallerMustBeTheChainsLengths) {
    addTask(1, "one");
    addTask(1, "two");
    Task* kept = addTask(1, "held out");
    // From here `kept` is a chain of its own with one task, outside the list. TearDown no longer
    // reaches it, so the test has to free it at the end.
    core::takeOut(kept, kept, 1);
    const Bytes expected = written(kept);
    struct Case {
        int listCount, filteredCount;
        bool ok;
    };
    // The chains have 2 and 1 tasks. The last case, 3 and 0, has the right sum but the wrong split
    // and must fail as well: each count is checked against its own chain.
    const Case cases[] = {{2, 1, true}, {1, 1, false}, {3, 1, false},
                          {2, 0, false}, {2, 2, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.listCount) + " + " + std::to_string(c.filteredCount));
        Bytes out;
        files::Output output(out);
        EXPECT_EQ(files::writeTaskFile(output, taskList.head, c.listCount, kept, c.filteredCount,
                                       files::currentFields()),
                  c.ok);
        // Only a successful write has bytes worth comparing; what a refused one left behind is not
        // looked at.
        if (c.ok) {
            EXPECT_EQ(out, expected);
        }
    }
    core::freeTask(kept);
}

// A record is read where it lies in the buffer when it fits there whole, and copied when the
// buffer is smaller; a read may also bring fewer bytes than asked. The tasks come out the same
// whatever the buffer and however the bytes arrive, the filtered ones too.
TEST_F(TaskFile, TheBufferSizeAndShortReadsNeverChangeWhatIsRead) {
    addTask(1, "");
    core::setAssignedTo(addTask(2, std::string(150, 'x').c_str()), "");
    core::setAssignedTo(addTask(1, "third"), "Anna");
    Task* kept = taskList.tail;
    core::takeOut(kept, kept, 1);
    const Bytes bytes = written(kept);
    core::freeTask(kept);
    char path[] = "/tmp/quillon-taskfile-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // Static so that the lambda can use it without a capture, which leaves the lambda convertible
    // to a plain function pointer.
    static size_t readLimit;
    // Calls the system's read directly, since going through fileOps would call this function
    // again. The limit is at least 1: a read of 0 bytes would look like the end of the file.
    files::fileOps().read = [](int fd, void* out, size_t size) -> ssize_t {
        return files::systemFileOps().read(fd, out, std::min(size, readLimit));
    };
    for (size_t limit : {size_t(1), size_t(3), size_t(64 * 1024)}) {
        // The sizes crowd around 57, the fixed part of a record, and 59, where the first text's
        // length ends, so that the buffer's edge falls on and beside these borders. 215 is just
        // enough for the second record: 57 + 153 for its description and at most 3 for the empty
        // text.
        for (size_t size : {1u, 2u, 8u, 56u, 57u, 58u, 59u, 60u, 61u, 64u, 100u, 215u, 4096u}) {
            readLimit = limit;
            files::setBufferSize(size);
            files::LoadedFile file;
            files::ReadResult result;
            ::lseek(fd, 0, SEEK_SET);
            {
                files::Input in(fd);
                result = files::readTaskFile(in, file);
            }
            files::setBufferSize(0);
            SCOPED_TRACE("buffer of " + std::to_string(size) + ", reads of " +
                         std::to_string(limit));
            ASSERT_EQ(result, files::ReadResult::ok);
            const std::vector<const Task*> list = chain(file.list);
            const std::vector<const Task*> filtered = chain(file.filtered);
            ASSERT_EQ(list.size(), 2u);
            ASSERT_EQ(filtered.size(), 1u);
            EXPECT_STREQ(list[0]->description, "");
            EXPECT_STREQ(list[0]->assignedTo, " ");
            EXPECT_EQ(list[1]->level, 2);
            EXPECT_EQ(list[1]->description, std::string(150, 'x'));
            EXPECT_STREQ(list[1]->assignedTo, "");
            EXPECT_STREQ(filtered[0]->description, "third");
            EXPECT_STREQ(filtered[0]->assignedTo, "Anna");
            EXPECT_EQ(filtered[0]->allow, 1.5f);
            EXPECT_EQ(file.fields.displayLevel, files::currentFields().displayLevel);
            // The whole array is compared, including the bytes after each heading's zero. The
            // program's fields have not changed since the file was written, so they serve as the
            // expected values.
            EXPECT_EQ(std::memcmp(file.fields.headings, files::currentFields().headings,
                                  sizeof file.fields.headings),
                      0);
        }
    }
    // The file operations are global, so the system's own must be back before another test reads a
    // file.
    files::fileOps() = files::systemFileOps();
    ::close(fd);
    ::unlink(path);
}

TEST_F(TaskFile, RefusesWhatIsNotATaskFileOfThisVersion) {
    struct Case {
        const char* name;
        Bytes bytes;
        files::ReadResult result;
    };
    Bytes good = fixture::oneTask();
    // Overwrites as many bytes as it is given, so the file keeps its length and all later offsets
    // hold. The kind is at 0, the version at 3, the seventh header byte at 6 and the task count at
    // 7.
    auto patched = [&](size_t at, const Bytes& with) {
        Bytes b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    const Case cases[] = {
        {"version 1.1", patched(3, "1.1"), files::ReadResult::incompatible},
        {"a filter logic file", patched(0, "QLF"), files::ReadResult::incompatible},
        {"lower-case kind", patched(0, "qln"), files::ReadResult::incompatible},
        {"no tasks", patched(7, fixture::u16(0)), files::ReadResult::incompatible},
        {"32768 tasks", patched(7, fixture::u16(32768)), files::ReadResult::incompatible},
        {"65535 tasks", patched(7, fixture::u16(65535)), files::ReadResult::incompatible},
        {"seventh byte not zero", patched(6, "X"), files::ReadResult::ok},
        {"empty file", Bytes(), files::ReadResult::readError},
        {"two records announced, one there", patched(7, fixture::u16(2)),
         files::ReadResult::readError},
        {"description longer than the file", patched(7 + 6 + 9 + 57, fixture::u16(60000)),
         files::ReadResult::readError},
    };
    for (const Case& c : cases) {
        files::LoadedFile file;
        EXPECT_EQ(readBytes(c.bytes, file), c.result) << c.name;
    }
}

TEST_F(TaskFile, AFileCutBeforeTheEndOfItsTasksIsAReadErrorAtTheRightStage) {
    Bytes good = fixture::oneTask();
    const size_t tasksBegin = 22, tasksEnd = 22 + 68;
    // Every length from the bare header up to one byte short of the record's end is tried. A cut
    // at exactly 22 already counts as inTasks: all that comes before the tasks is there and the
    // first record is missing. A cut at 90 is left to the next test, as the tasks are whole there.
    for (size_t length = 7; length < tasksEnd; ++length) {
        files::LoadedFile file;
        ASSERT_EQ(readBytes(good.substr(0, length), file), files::ReadResult::readError) << length;
        EXPECT_EQ(file.stage,
                  length < tasksBegin ? files::LoadedFile::beforeTasks : files::LoadedFile::inTasks)
            << length;
    }
}

TEST_F(TaskFile, AFileCutAfterItsTasksKeepsThemAndWhatWasReadWhole) {
    // Saved with the diagram shown, year flags 0x05 and display level 3.
    Record r;
    r.description = "Plan";
    Bytes tail = fixture::diagramModeTail();
    // Values unlike the defaults 0x01 and 10, so the checks can tell what was kept from what was
    // filled in.
    tail.replace(tail.size() - 2, 2, fixture::u8(0x05) + fixture::u8(3));
    const Bytes good = fixture::file(1, 1, 1, fixture::record(r), tail);
    const size_t tasksEnd = good.size() - tail.size();
    // Each part starts where the one before it ends: 2 bytes of diagram flag, 208 of headings, 128
    // of layout arrays.
    const size_t headings = tasksEnd + 2, layouts = headings + 208, yearFlags = layouts + 128;
    struct Case {
        const char* name;
        size_t length;
        uint16_t diagramShown;
        // Layouts are kept all or none: with only the last byte of the last word missing, all of
        // them go back to the defaults. The flag and the two single bytes are judged one by one,
        // so year flags of 0x05 survive a missing display level.
        bool layouts;  // kept, else repaired to the defaults
        uint8_t yearFlags, displayLevel;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing after the tasks",       tasksEnd,          0, false, 0x01, 10},
        {"half the diagram flag",         tasksEnd + 1,      0, false, 0x01, 10},
        {"cut inside the headings",       headings + 20,     1, false, 0x01, 10},
        {"cut inside the layouts",        layouts + 70,      1, false, 0x01, 10},
        {"the last layout word cut",      yearFlags - 1,     1, false, 0x01, 10},
        {"no year flags",                 yearFlags,         1, true,  0x01, 10},
        {"no display level",              good.size() - 1,   1, true,  0x05, 10},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files::LoadedFile file;
        ASSERT_EQ(readBytes(good.substr(0, c.length), file), files::ReadResult::ok);
        ASSERT_EQ(file.listCount, 1);
        EXPECT_STREQ(file.list->description, "Plan");
        const unsigned layoutRepair = c.layouts ? 0u : unsigned(files::REPAIRED_LAYOUT);
        // The tail mark is set for every cut, even when only the display level is lost. The layout
        // mark joins it only when the layouts were replaced.
        EXPECT_EQ(file.repairs, files::REPAIRED_TAIL | layoutRepair);
        EXPECT_EQ(file.fields.diagramShown, c.diagramShown);
        EXPECT_EQ(file.fields.yearFlags, c.yearFlags);
        EXPECT_EQ(file.fields.displayLevel, c.displayLevel);
        if (c.layouts) {
            EXPECT_STREQ(file.fields.headings[1], "Start");
            EXPECT_EQ(file.fields.activeStart[2], 11);
        }
    }
    files::LoadedFile whole;
    ASSERT_EQ(readBytes(good, whole), files::ReadResult::ok);
    EXPECT_EQ(whole.repairs, 0u);
    EXPECT_EQ(whole.fields.displayLevel, 3);
}

TEST_F(TaskFile, AReadThatFailsAfterTheTasksIsStillAReadError) {
    // Not a file that ends: the disk failed, and reading again may well succeed.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const Bytes good = fixture::oneTask();
    // Ten bytes short is a cut inside the layout arrays. If the file simply ended there, it would
    // be read as ok with repairs.
    const Bytes cut = good.substr(0, good.size() - 10);
    // A few hundred bytes fit into a pipe without a reader, so this write does not block.
    ASSERT_EQ(::write(fds[1], cut.data(), cut.size()), ssize_t(cut.size()));
    ::close(fds[1]);
    // With the write end closed, read returns 0 once the bytes are used up. That 0 is turned into
    // a failure with EIO, so the reader gets all the tasks first and then an error where the end
    // would be.
    files::fileOps().read = [](int fd, void* out, size_t size) -> ssize_t {
        ssize_t n = files::systemFileOps().read(fd, out, size);
        return n == 0 ? (errno = EIO, -1) : n;
    };
    files::LoadedFile file;
    files::ReadResult result;
    {
        files::Input in(fds[0]);
        result = files::readTaskFile(in, file);
    }
    files::fileOps() = files::systemFileOps();
    ::close(fds[0]);
    EXPECT_EQ(result, files::ReadResult::readError);
    EXPECT_EQ(file.stage, files::LoadedFile::afterTasks);
}

TEST_F(TaskFile, MendsLevelsThatDoNotFormAnOutline) {
    struct Case {
        const char* name;
        std::vector<int> stored;  // the last record ends the list
        int filteredFrom;         // index of the first filtered record, or -1
        std::vector<int> read;
    };
    // A level is at least 1 and at most one more than that of the task before it, as mended. So 3,
    // 4, 1 becomes 1, 2, 1: the 4 is measured against the new 1. In the last case the filtered 3
    // starts an outline of its own and becomes 1, and the 2 after it then fits as it is.
    const Case cases[] = {
        {"first task below level 1", {0, 1}, -1, {1, 1}},
        {"first task deeper than 1", {3, 4, 1}, -1, {1, 2, 1}},
        {"a step two levels deeper", {1, 3, 4, 2}, -1, {1, 2, 3, 2}},
        {"filtered tasks begin deeper", {1, 2, 3, 2}, 2, {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes records;
        for (size_t i = 0; i < c.stored.size(); ++i) {
            Record r;
            r.level = unsigned(c.stored[i]);
            // With filteredFrom 2 only record 0 gets a link, so record 1 ends the list. The later
            // records have none either and are still chained together as filtered tasks.
            r.next = c.filteredFrom < 0 ? i + 1 < c.stored.size() : int(i) + 1 < c.filteredFrom;
            records += fixture::record(r);
        }
        files::LoadedFile file;
        ASSERT_EQ(readBytes(fixture::file(unsigned(c.stored.size()), 1, 1, records), file),
                  files::ReadResult::ok);
        EXPECT_TRUE(file.repairs & files::REPAIRED_LEVELS);
        std::vector<int> levels;
        for (const Task* t : chain(file.list))
            levels.push_back(t->level);
        for (const Task* t : chain(file.filtered))
            levels.push_back(t->level);
        EXPECT_EQ(levels, c.read);
        // No filtered task has a master in the list.
        for (const Task* t : chain(file.filtered)) {
            for (const Task* l : chain(file.list))
                EXPECT_NE(t->master, l);
        }
    }
}

TEST_F(TaskFile, MendsLayoutsAndPositionsThatCannotBeShown) {
    Bytes good = fixture::oneTask();
    const size_t tail = good.size() - fixture::textModeTail().size();
    // Past the diagram flag and the headings come two arrays of start columns, one for each
    // layout, then two of field slots. Each has 16 two-byte entries, so slots + 32 is the first
    // slot of the second layout and starts + 22 is entry 11 of the first.
    const size_t starts = tail + 2 + 208, slots = starts + 64;
    struct Case {
        const char* name;
        size_t at;
        Bytes with;
        unsigned repairs;
    };
    const Case cases[] = {
        {"a field slot twice", slots + 2, fixture::u16(0), files::REPAIRED_LAYOUT},
        {"a field slot past 15", slots + 30, fixture::u16(16), files::REPAIRED_LAYOUT},
        {"a negative field slot in the other layout", slots + 32, fixture::u16(0xFFFF),
         files::REPAIRED_LAYOUT},
        {"shown columns out of order", starts + 4, fixture::u16(40), files::REPAIRED_LAYOUT},
        {"a right edge past the widest line", starts + 22, fixture::u16(500),
         files::REPAIRED_LAYOUT},
        {"current task past the list", 9, fixture::u16(9), files::REPAIRED_POSITIONS},
        {"top row 0", 11, fixture::u16(0), files::REPAIRED_POSITIONS},
        {"a right edge of 132", starts + 22, fixture::u16(132), 0},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        b.replace(c.at, c.with.size(), c.with);
        files::LoadedFile file;
        ASSERT_EQ(readBytes(b, file), files::ReadResult::ok) << c.name;
        EXPECT_EQ(file.repairs, c.repairs) << c.name;
        // Holds for all cases: the good file has both at 1, and 1 is also what a bad position is
        // mended to.
        EXPECT_EQ(file.fields.current, 1) << c.name;
        EXPECT_EQ(file.fields.topRow, 1) << c.name;
    }
}

TEST_F(TaskFile, TextsAndHeadingsAreKeptWithinWhatWasStored) {
    Bytes good = fixture::oneTask();
    // The description's zero replaced by a letter, and a heading cell filled to the end.
    Bytes b = good;
    // The offset is that of the zero after "Plan". The stored length of 5 still bounds the text,
    // so the reader has to end it after four characters and drop the X.
    b[7 + 6 + 9 + 57 + 2 + 4] = 'X';
    const size_t headings = good.size() - fixture::textModeTail().size() + 2;
    b.replace(headings, 13, "ABCDEFGHIJKLM");
    files::LoadedFile file;
    ASSERT_EQ(readBytes(b, file), files::ReadResult::ok);
    EXPECT_STREQ(file.list->description, "Plan");
    EXPECT_STREQ(file.fields.headings[0], "ABCDEFGHIJKLM");
    // A stored length of 0 is an empty text.
    b = good;
    // Seven bytes, the length and "Plan" with its zero, give way to a bare length of 0. The file
    // gets 5 bytes shorter, and the assigned-to text follows at once.
    b.replace(7 + 6 + 9 + 57, 7, fixture::u16(0));
    files::LoadedFile empty;
    ASSERT_EQ(readBytes(b, empty), files::ReadResult::ok);
    EXPECT_STREQ(empty.list->description, "");
}

TEST_F(TaskFile, RefusesToWriteMoreTasksThanAFileCanCount) {
    // A chain of maxTasks + 1 records, the list's and the filtered ones together.
    std::vector<Task> tasks(size_t(maxTasks) + 1);
    // All the records share this one text. They are never put into the program's list, so nothing
    // tries to free them or it.
    char blank[] = " ";
    for (size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].description = tasks[i].assignedTo = blank;
        tasks[i].next = i + 1 < tasks.size() ? &tasks[i + 1] : nullptr;
    }
    Bytes out;
    files::Output output(out);
    // Splits the chain into a list of 101 tasks and filtered ones from index 101 on. Neither part
    // is over the limit, only their sum, by one.
    tasks[100].next = nullptr;
    EXPECT_FALSE(files::writeTaskFile(output, &tasks[0], &tasks[101], files::currentFields()));
    // The total has to be checked before the first byte goes out, as not even a header may be
    // written.
    EXPECT_TRUE(out.empty());
}

}  // namespace
