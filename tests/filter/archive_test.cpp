// The filter logic file and the archive file: their bytes, written by hand from the format
// tables, and what their readers make of good and bad files.
#include "filter/archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "support/list_fixture.h"
#include "support/outline.h"
#include "view/layout.h"

namespace {

// Bytes from a text of hex pairs; blanks, line breaks and comments after '#' are skipped.
std::string hex(const char* text) {
    std::string out;
    // Holds the first digit of a pair until the second comes, -1 when none waits, so 5 and 1 give
    // 0x51. Blanks may stand between them, and a lone digit at the end is dropped.
    int high = -1;
    for (const char* p = text; *p; ++p) {
        if (*p == '#') {
            while (*p && *p != '\n')
                ++p;
            // Without this the loop's own step would go past the ending zero.
            if (!*p) break;
            continue;
        }
        // Capital letters count as digits; small ones are skipped like blanks.
        int v = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out += char(high << 4 | v);
            high = -1;
        }
    }
    return out;
}

// An open stream over the bytes, closed on destruction.
class Stream {
  public:
    // Going back to the start lets the reader see the bytes, and C requires such a step between
    // writing and reading one stream. Closing a tmpfile also deletes it.
    explicit Stream(const std::string& bytes) : file_(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file_);
        std::rewind(file_);
    }
    ~Stream() { std::fclose(file_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    std::FILE* get() const { return file_; }

  private:
    std::FILE* file_;
};

filter::FileRead readLogic(const std::string& bytes) {
    Stream in(bytes);
    return filter::readLogicFile(in.get());
}

filter::FileRead readArchive(const std::string& bytes, int& appended) {
    Stream in(bytes);
    return filter::readArchiveFile(in.get(), appended);
}

// The criteria as the logic file would hold them, to compare two states.
std::string criteriaState() {
    return filter::logicFileBytes();
}

// The rows and the done join of that state.
std::string rowsState() {
    std::string bytes = criteriaState();
    // Eight rows of eight bytes and the done join make 65. They are cut from the end, because the
    // value texts before them vary in length.
    return bytes.substr(bytes.size() - 65);
}

class FilterFiles : public ListFixture {
  protected:
    // Criteria unlike those of start-up in every part the file keeps.
    static void changeCriteria() {
        Task& first = filter::firstValue();
        first.due = Date{3, 1, 126};
        first.number = 5;
        first.setAbc(2);
        filter::setValueDescription(first, "rep");
        filter::setValueAssigned(first, "ann");
        filter::secondValue().start = Date{12, 31, 99};
        filter::setValueDescription(filter::secondValue(), "");
        filter::filterRows()[4].joinAll = 1;
        filter::filterRows()[4].secondOp = 5;
        filter::filterRows()[7].joinBoth = 1;
        filter::setDoneJoin(filter::DONE_AND);
    }
};

// Text lengths and date parts take two bytes, low byte first; years count from 1900. After the
// 7-byte header a value record has 57 fixed bytes and two texts whose length counts the zero. The
// first texts start at 64, the second record at 76, the rows at 139, and the file has 204 bytes.
const char changedLogicFile[] = R"(
    51 4C 46 31 2E 30 00                     # "QLF" "1.0" 0
    # First value record: flags (B), state, level, reserved
    02 00 01 00
    00 00 00 00 00 00                        # start
    00 00 00 00 00 00                        # created
    03 00 01 00 7E 00                        # due 3-1-2026
    00 00 00 00 00 00                        # done date
    00 00 00 00  00 00 00 00                 # allow, completed
    05                                       # number
    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   # links
    04 00 72 65 70 00                        # "rep"
    04 00 61 6E 6E 00                        # "ann"
    # Second value record
    00 00 01 00
    0C 00 1F 00 63 00                        # start 12-31-1999
    00 00 00 00 00 00  00 00 00 00 00 00  00 00 00 00 00 00
    00 00 00 00  00 00 00 00  00
    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
    01 00 00                                 # ""
    01 00 00                                 # ""
    # Rows: joinAll, key, firstOp, joinBoth, secondOp
    00 0B 00 01 00 01 04 00                  # done date
    00 01 00 01 00 01 04 00                  # start
    00 02 00 01 00 01 04 00                  # due
    00 09 00 01 00 01 04 00                  # created
    01 07 00 02 00 01 05 00                  # description: And, "=", And, "<>"
    00 08 00 02 00 01 04 00                  # assigned to
    00 06 00 03 00 01 04 00                  # priority
    00 00 00 02 00 01 00 00                  # ABC
    02                                       # done join And
)";

TEST_F(FilterFiles, LogicFileHoldsTheCriteriaByteForByte) {
    changeCriteria();
    EXPECT_EQ(filter::logicFileBytes(), hex(changedLogicFile));
}

TEST_F(FilterFiles, LogicFileReadsBackTheSameCriteria) {
    changeCriteria();
    std::string saved = criteriaState();
    filter::resetCriteria();
    ASSERT_EQ(readLogic(hex(changedLogicFile)), filter::FileRead::ok);
    EXPECT_EQ(criteriaState(), saved);
    EXPECT_STREQ(filter::firstValue().description, "rep");
    EXPECT_EQ(filter::secondValue().start, (Date{12, 31, 99}));
    EXPECT_EQ(filter::doneJoin(), filter::DONE_AND);
}

TEST_F(FilterFiles, ALogicFileEndingAfterTheValuesKeepsTheRows) {
    std::string bytes = hex(changedLogicFile);
    size_t valuesEnd = bytes.size() - 8 * 8 - 1;
    // This row and the done join differ from the file's, so rows taken over from a cut file would
    // show.
    filter::filterRows()[2].joinAll = 1;
    filter::setDoneJoin(filter::DONE_NOT);
    std::string rowsBefore = rowsState();
    // The cuts are at 139, 152 and 203 bytes: no rows, one row and part of the next, and eight
    // rows without the done join. The cut that does replace the rows comes last, as rowsBefore
    // would not hold after it.
    for (size_t cut : {valuesEnd, valuesEnd + 13, valuesEnd + 64}) {
        ASSERT_EQ(readLogic(bytes.substr(0, cut)), filter::FileRead::ok) << cut;
        EXPECT_STREQ(filter::firstValue().assignedTo, "ann");
        std::string rows = rowsState();
        if (cut < valuesEnd + 64) {
            EXPECT_EQ(rows, rowsBefore) << cut;
        } else {
            EXPECT_EQ(rows.substr(0, 64), bytes.substr(valuesEnd, 64));
            EXPECT_EQ(filter::doneJoin(), filter::DONE_NOT);
        }
    }
}

TEST_F(FilterFiles, ABadLogicFileLeavesTheCriteria) {
    std::string good = hex(changedLogicFile);
    std::string wrongKind = good, wrongVersion = good;
    wrongKind[2] = 'N';
    wrongVersion[5] = '1';
    // A short header or a wrong kind or version is incompatible, even for an empty file; behind
    // the header a missing byte is a read error. The cut at 67 leaves a length of 4 and one
    // letter, the cut at 100 is 24 bytes into the second record. In the last case the literals are
    // apart because "\xffabc" would be read as one long escape.
    struct {
        const char* name;
        std::string bytes;
        filter::FileRead expected;
    } cases[] = {
        {"empty", "", filter::FileRead::incompatible},
        {"short header", good.substr(0, 5), filter::FileRead::incompatible},
        {"other kind", wrongKind, filter::FileRead::incompatible},
        {"version 1.1", wrongVersion, filter::FileRead::incompatible},
        {"no values", good.substr(0, 7), filter::FileRead::readError},
        {"inside the first record", good.substr(0, 40), filter::FileRead::readError},
        {"inside a text", good.substr(0, 67), filter::FileRead::readError},
        {"inside the second record", good.substr(0, 100), filter::FileRead::readError},
        {"a text longer than the file",
         good.substr(0, 64) + "\xff\xff"
                              "abc",
         filter::FileRead::readError},
    };
    // One snapshot serves every case, since none may change the criteria. The cut in the second
    // record shows that a complete first value is not taken over by itself.
    std::string before = criteriaState();
    for (const auto& c : cases) {
        EXPECT_EQ(readLogic(c.bytes), c.expected) << c.name;
        EXPECT_EQ(criteriaState(), before) << c.name;
    }
}

TEST_F(FilterFiles, LogicReaderMendsWhatItCannotUse) {
    std::string bytes = hex(changedLogicFile);
    size_t rows = bytes.size() - 8 * 8 - 1;
    bytes[rows + 1] = 0x33;                                // row 0 names field 0x33
    bytes[rows + 8 + 3] = 9;                               // row 1's first operator 9
    bytes[rows + 8 * 2 + 6] = 7;                           // row 2's second operator 7
    bytes.back() = 3;                                      // no such done join
    bytes.replace(7 + 57, 2, std::string("\x07\x00", 2));  // "rep" without its zero: "rep\0an"
    // A length of 7 also takes in 04 00 61 from the next text, so that text's length is read from
    // 6E 6E, which is 28270, far beyond the file. This fault can't be mended.
    ASSERT_EQ(readLogic(bytes), filter::FileRead::readError);
    bytes = hex(changedLogicFile);
    bytes[rows + 1] = 0x33;
    bytes[rows + 8 + 3] = 9;
    bytes[rows + 8 * 2 + 6] = 7;
    bytes.back() = 3;
    bytes[7 + 57 + 2 + 3] = 'x';  // "repx": the text's last byte becomes its end
    ASSERT_EQ(readLogic(bytes), filter::FileRead::ok);
    // Field 0x33 falls back to this row's own field, done date. The operators become 0, not the 1
    // and 4 that the good file has there, and a done join of 3 becomes Or.
    EXPECT_EQ(filter::filterRows()[0].key, FID_DONEDATE);
    EXPECT_EQ(filter::filterRows()[1].firstOp, 0);
    EXPECT_EQ(filter::filterRows()[2].secondOp, 0);
    EXPECT_EQ(filter::doneJoin(), filter::DONE_OR);
    EXPECT_STREQ(filter::firstValue().description, "rep");
}

TEST_F(FilterFiles, LongValueTextsAreCut) {
    std::string bytes = hex(changedLogicFile);
    std::string text(100, 'q');
    // 0x65 is 101, the letters and the zero. The reader keeps 83 letters but must pass over all
    // 101 bytes, or what follows would be read from the wrong place.
    std::string record = std::string("\x65\x00", 2) + text + '\0';
    bytes.replace(7 + 57, 6, record);
    ASSERT_EQ(readLogic(bytes), filter::FileRead::ok);
    EXPECT_EQ(std::string(filter::firstValue().description), text.substr(0, 83));
}

// Two filtered tasks: a master with priority A and its sub-task, done and marked.
const char archiveBlock[] = R"(
    51 4C 41 31 2E 30 00                     # "QLA" "1.0" 0
    05 00 01 00                              # A, has sub-tasks; level 1
    00 00 00 00 00 00                        # start
    06 00 0F 00 7E 00                        # created 6-15-2026
    00 00 00 00 00 00  00 00 00 00 00 00
    00 00 C0 3F  00 00 00 00                 # allow 1.5, completed 0
    00
    00 00 00 00 00 00 00 00 00 00 00 00      # master, description, assigned to
    01 00 00 00  00 00 00 00                 # next: another task follows; prev
    02 00 6D 00                              # "m"
    02 00 20 00                              # " "
    81 01 02 00                              # A, marked; done; level 2
    00 00 00 00 00 00
    06 00 0F 00 7E 00
    00 00 00 00 00 00
    06 00 0F 00 7E 00                        # done 6-15-2026
    00 00 00 00  00 00 00 00
    07
    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   # the last task
    02 00 73 00                              # "s"
    04 00 62 6F 62 00                        # "bob"
    00 0B 00 01 00 01 04 00  00 01 00 01 00 01 04 00
    00 02 00 01 00 01 04 00  00 09 00 01 00 01 04 00
    00 07 00 02 00 01 04 00  00 08 00 02 00 01 04 00
    00 06 00 03 00 01 04 00  00 00 00 02 00 00 00 00
    01
)";

// Puts the archive block's two tasks into the filtered list.
void filterTwoTasks() {
    // "keep" stays in the list and must not show up in the block.
    std::vector<Task*> tasks = outline::build({{1, "keep"}, {1, "m"}, {2, "s"}});
    tasks[1]->allow = 1.5f;
    tasks[2]->setDone(true);
    // The block has 6-15-2026 as the done date, so the fixture's today has to be that day.
    tasks[2]->doneDate = dates::today();
    tasks[2]->number = 7;
    core::setAssignedTo(tasks[2], "bob");
    int moved = 0;
    // Takes out the master together with its sub-task. They are relinked, not copied, so tasks[2]
    // can still be used afterwards.
    filter::takeOut(tasks[1], moved);
    tasks[2]->setMarked(true);  // as a mark read from a file would stand
}

TEST_F(FilterFiles, ArchiveBlockHoldsTheFilteredTasksByteForByte) {
    filterTwoTasks();
    // The next link is 1 for the first task and 0 for the last; that marks the end of the tasks,
    // as no count is stored. The other links are zero.
    EXPECT_EQ(filter::archiveBlockBytes(), hex(archiveBlock));
}

TEST_F(FilterFiles, AnArchiveOfTwoBlocksIsReadBackWhole) {
    outline::build({{1, "a"}, {2, "b"}});
    int appended = 0;
    // A block carries its own header, rows and done join, so an archive is blocks set end to end.
    std::string twoBlocks = hex(archiveBlock) + hex(archiveBlock);
    ASSERT_EQ(readArchive(twoBlocks, appended), filter::FileRead::ok);
    EXPECT_EQ(appended, 4);
    EXPECT_EQ(outline::descriptions(taskList.head), "a b m s m s");
    EXPECT_EQ(taskList.count, 6);
    EXPECT_EQ(outline::checkList(), "");
    Task* m = taskList.head->next->next;
    EXPECT_EQ(m->level, 1);
    EXPECT_EQ(m->allow, 1.5f);
    EXPECT_STREQ(m->next->assignedTo, "bob");
    EXPECT_TRUE(m->next->done());
    EXPECT_EQ(m->next->number, 7);
}

TEST_F(FilterFiles, ABadArchiveKeepsTheTasksReadBeforeTheFault) {
    std::string block = hex(archiveBlock);
    // Header, fixed record and two texts of four bytes put the second task at 72. Cut 60 bytes
    // later, it has its fixed part and three bytes of its first text, too little to be appended.
    size_t secondTask = 7 + 57 + 4 + 4;
    std::string wrongHeader = block;
    wrongHeader[3] = '2';
    // Unlike in a logic file, incomplete rows are an error here: cut by 10 bytes, the block has 55
    // of the 65 that end it. A bad header is incompatible at the start of the file but a read
    // error after a good block, when tasks have already been appended.
    struct {
        const char* name;
        std::string bytes;
        filter::FileRead expected;
        const char* list;
    } cases[] = {
        {"not an archive", wrongHeader, filter::FileRead::incompatible, "a"},
        {"ends inside the second task", block.substr(0, secondTask + 60),
         filter::FileRead::readError, "a m"},
        {"ends before the rows", block.substr(0, block.size() - 10), filter::FileRead::readError,
         "a m s"},
        {"garbage after a block", block + "QLX1.0", filter::FileRead::readError, "a m s"},
        {"a second block cut short", block + block.substr(0, 20), filter::FileRead::readError,
         "a m s"},
    };
    for (const auto& c : cases) {
        // The list is built anew, so tasks kept from one case don't reach the next.
        outline::build({{1, "a"}});
        int appended = 0;
        EXPECT_EQ(readArchive(c.bytes, appended), c.expected) << c.name;
        EXPECT_EQ(outline::descriptions(taskList.head), c.list) << c.name;
        EXPECT_EQ(outline::checkList(), "") << c.name;
    }
}

TEST_F(FilterFiles, ArchivedLevelsAreBroughtIntoAnOutline) {
    std::string block = hex(archiveBlock);
    std::string deep = block;
    // A level may be at most one deeper than the task before it. After b at level 2 the 4 becomes
    // 3, which makes the archived master a sub-task of b, and 0 becomes 1.
    deep[7 + 2] = 4;           // the master at level 4
    deep[7 + 57 + 8 + 2] = 0;  // its sub-task at level 0
    outline::build({{1, "a"}, {2, "b"}});
    int appended = 0;
    ASSERT_EQ(readArchive(deep, appended), filter::FileRead::ok);
    EXPECT_EQ(outline::checkList(), "");
    std::vector<int> levels;
    for (Task* t : outline::chain(taskList.head))
        levels.push_back(t->level);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 1}));
}

}  // namespace
