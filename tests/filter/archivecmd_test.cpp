// Screen tests of the four commands of the filter's files, run in a fresh directory: the file
// each writes, what each reads back, and their messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/fileio.h"
#include "filter/archive.h"
#include "filter/criteria.h"
#include "filter/filtered.h"
#include "support/outline.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the commands that save and retrieve filter logic and archives, and compares the files they
// leave behind with the bytes the filter code computes in memory. A test scripts its keys with
// startProgram, prepares the list or the criteria, then calls runCommand where the command is to
// end, or runCommandOpen where the screen is wanted even if a dialog or message still waits. The
// dialogs offer bare file names while the checks look under root_, so both must mean the same
// directory. Criteria, filtered tasks, the add flag and the file operations are global, which is
// why the fixture sets them up and puts them back.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are in the file before a command opens it.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Takes the place of the system write and fails as a full disk does, with -1 and ENOSPC, so not
// one byte reaches the file.
ssize_t failingWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

class FilterFileCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        filter::resetCriteria();
        filter::releaseFiltered();
        // Adding is the starting state here, so a test of replacement has to clear the flag
        // itself.
        filter::addToArchive() = 1;
    }
    void TearDown() override {
        // Undoes the replaced write operation; otherwise later tests in the same process would go
        // on failing to save.
        files::fileOps() = files::systemFileOps();
        filter::releaseFiltered();
        core::releaseAll();
    }

    // A list of three tasks whose second, with its sub-task, is filtered out.
    static void filterOne() {
        // Emptying the filtered list first lets a test call this repeatedly and still hold two
        // tasks, not four.
        filter::releaseFiltered();
        std::vector<Task*> tasks = outline::build({{1, "a"}, {1, "m"}, {2, "s"}, {1, "b"}});
        int moved = 0;
        // Taking out m at level 1 takes its sub-task s at level 2 along, which leaves a and b in
        // the list.
        filter::takeOut(tasks[1], moved);
    }
    static std::string status(const ScreenDump& s) { return s.row(screen::lastRow); }
    static bool shows(const ScreenDump& s, const std::string& text) {
        return s.text().find(text) != std::string::npos;
    }

    ScratchDirectory work_;
    // Must stay declared after work_: members are initialised in order of declaration, and this
    // one reads its path from work_.
    const fs::path root_ = work_.path();
};

TEST_F(FilterFileCommands, SaveLogicWritesTheCriteriaAndRetrieveLogicReadsThemBack) {
    startProgram("Enter");
    // Both changes move the criteria away from the start-up state, so a file holding mere defaults
    // could not pass the comparison after the reset below.
    filter::filterRows()[3].joinAll = 1;
    filter::setValueDescription(filter::firstValue(), "rep");
    CommandRun run = runCommand([] { return filter::saveLogic(CMD_SAVE_LOGIC); });
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.result, CMD_DONE);
    EXPECT_EQ(status(run.screen).substr(0, 12), "Logic saved.");
    std::string saved = filter::logicFileBytes();
    EXPECT_EQ(contents(root_ / "FILT.QLF"), saved);

    // With the criteria reset, the saved bytes can come back only through the file.
    filter::resetCriteria();
    startProgram("Enter");
    run = runCommand([] { return filter::retrieveLogic(CMD_LOAD_LOGIC); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(filter::logicFileBytes(), saved);
}

TEST_F(FilterFileCommands, TheDialogsAreTitledAndStartFromTheirDefaultNames) {
    startProgram("");
    CommandRun run = runCommandOpen([] { return filter::retrieveLogic(CMD_LOAD_LOGIC); });
    EXPECT_TRUE(shows(run.screen, "Filter Logic File Name"));
    EXPECT_TRUE(shows(run.screen, "FILT.QLF"));
    startProgram("");
    // Something must be filtered before the archive command is run, or it shows a message in place
    // of the name dialog.
    filterOne();
    run = runCommandOpen([] { return filter::archiveFiltered(CMD_ARCHIVE); });
    EXPECT_TRUE(shows(run.screen, "Archive File Name"));
    EXPECT_TRUE(shows(run.screen, "ARCHIVE.QLA"));
    // The add check box, on and below the file item.
    EXPECT_EQ(run.screen.row(12).substr(15, 41), "(\x07)  Add filtered to any existing archive");
}

TEST_F(FilterFileCommands, ArchivingTwiceAddsABlockAndRetrievingReadsBoth) {
    for (int i = 0; i < 2; ++i) {
        startProgram("Enter");
        filterOne();
        CommandRun run = runCommand([] { return filter::archiveFiltered(CMD_ARCHIVE); });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(status(run.screen).substr(0, 37), "Filtered tasks successfully archived.");
        EXPECT_EQ(filter::filteredCount(), 2);  // the tasks stay filtered
    }
    std::string block = filter::archiveBlockBytes();
    // Adding appends a whole block without merging. Both rounds filter the same outline, so the
    // file is one block written twice.
    EXPECT_EQ(contents(root_ / "ARCHIVE.QLA"), block + block);

    startProgram("Enter");
    outline::build({{1, "x"}});
    CommandRun run = runCommand([] { return filter::retrieveArchive(CMD_RETRIEVE_ARCHIVE); });
    ASSERT_TRUE(run.finished);
    // Retrieved tasks go behind the existing x, one m and s for each of the two blocks.
    EXPECT_EQ(outline::descriptions(taskList.head), "x m s m s");
    EXPECT_EQ(outline::checkList(), "");
    EXPECT_TRUE(runState.modified);
    // The list starts on screen row 3, so x m s m s fill rows 3 to 7, and row 6 shows the m of the
    // second block.
    EXPECT_EQ(run.screen.row(6).substr(35, 1), "m");
}

TEST_F(FilterFileCommands, WithoutTheAddFlagAnExistingArchiveIsReplacedOnlyAfterYes) {
    write(root_ / "ARCHIVE.QLA", "old");
    filter::addToArchive() = 0;
    // The order matters: "n" leaves the old file in place, so the second round still finds an
    // archive to ask about.
    for (const char* answer : {"n", "y"}) {
        // Enter accepts the offered name, and the next key answers the question about replacing
        // the file.
        startProgram(std::string("Enter ") + answer);
        filterOne();
        CommandRun run = runCommand([] { return filter::archiveFiltered(CMD_ARCHIVE); });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(contents(root_ / "ARCHIVE.QLA"),
                  answer[0] == 'n' ? "old" : filter::archiveBlockBytes());
    }
}

TEST_F(FilterFileCommands, TheCheckBoxTurnsTheAddFlagOff) {
    // Two Tabs lead from the file name to the check box, the blank switches it off, and Enter
    // accepts the dialog.
    startProgram("Tab Tab \" \" Enter");
    filterOne();
    CommandRun run = runCommand([] { return filter::archiveFiltered(CMD_ARCHIVE); });
    ASSERT_TRUE(run.finished);
    // The box's state is stored back in the global flag, so it outlasts the command.
    EXPECT_EQ(filter::addToArchive(), 0);
    EXPECT_EQ(contents(root_ / "ARCHIVE.QLA"), filter::archiveBlockBytes());
}

TEST_F(FilterFileCommands, ArchivingWithNothingFilteredSaysSo) {
    startProgram("");
    CommandRun run = runCommandOpen([] { return filter::archiveFiltered(CMD_ARCHIVE); });
    EXPECT_TRUE(shows(run.screen, "No tasks currently filtered."));
    // The check for filtered tasks comes before the dialog, so no name is asked for.
    EXPECT_FALSE(shows(run.screen, "Archive File Name"));
}

TEST_F(FilterFileCommands, AFileThatCannotBeOpenedShowsTheDialogAgain) {
    // Enter accepts a name that does not exist, and Esc dismisses the message. The command is then
    // back in its dialog, waiting, hence not finished.
    startProgram("Enter Esc");
    CommandRun run = runCommandOpen([] { return filter::retrieveArchive(CMD_RETRIEVE_ARCHIVE); });
    ASSERT_FALSE(run.finished);
    EXPECT_TRUE(shows(run.screen, "Archive File Name"));
    // Without the Esc the message itself stays on the screen, where its text can be checked.
    startProgram("Enter");
    run = runCommandOpen([] { return filter::retrieveArchive(CMD_RETRIEVE_ARCHIVE); });
    EXPECT_TRUE(shows(run.screen, "Can't open ARCHIVE.QLA"));
    // The freshly started program holds one task, so the failed retrieval has added nothing.
    EXPECT_EQ(taskList.count, 1);
    // A pipe of that name, which nobody writes into, is refused at once instead of waited on.
    ASSERT_EQ(::mkfifo((root_ / "ARCHIVE.QLA").c_str(), 0600), 0);
    startProgram("Enter");
    run = runCommandOpen([] { return filter::retrieveArchive(CMD_RETRIEVE_ARCHIVE); });
    EXPECT_TRUE(shows(run.screen, "Can't open ARCHIVE.QLA"));
    EXPECT_EQ(taskList.count, 1);
}

TEST_F(FilterFileCommands, ReadAndWriteFailuresAreReportedAndChangeNothing) {
    write(root_ / "FILT.QLF", "QLF1.1");
    // Differs from the start-up criteria, so a failed read that reset them would be noticed as
    // well as one that overwrote them.
    filter::filterRows()[1].joinAll = 1;
    std::string before = filter::logicFileBytes();
    startProgram("Enter");
    CommandRun run = runCommandOpen([] { return filter::retrieveLogic(CMD_LOAD_LOGIC); });
    EXPECT_TRUE(shows(run.screen, "Incompatible file type, or version."));
    EXPECT_EQ(filter::logicFileBytes(), before);

    // The first 30 bytes of a good file pass the type check but end too early. What was read up to
    // that point must not reach the criteria.
    write(root_ / "FILT.QLF", before.substr(0, 30));
    startProgram("Enter");
    run = runCommandOpen([] { return filter::retrieveLogic(CMD_LOAD_LOGIC); });
    EXPECT_TRUE(shows(run.screen, "Error reading FILT.QLF."));
    EXPECT_EQ(filter::logicFileBytes(), before);

    write(root_ / "FILT.QLF", "kept");
    // Only the write operation is replaced. For "kept" to survive, the save must not empty the
    // existing file before its new bytes are written.
    files::fileOps().write = failingWrite;
    startProgram("Enter");
    run = runCommandOpen([] { return filter::saveLogic(CMD_SAVE_LOGIC); });
    EXPECT_TRUE(shows(run.screen, "Error writing to FILT.QLF."));
    EXPECT_EQ(contents(root_ / "FILT.QLF"), "kept");
}

TEST_F(FilterFileCommands, NamesAreFoundWithoutRegardToCase) {
    // Filtering comes first because the archive's bytes are made from the tasks filtered at that
    // moment.
    filterOne();
    write(root_ / "archive.qla", filter::archiveBlockBytes());
    startProgram("Enter");
    outline::build({{1, "x"}});
    CommandRun run = runCommand([] { return filter::retrieveArchive(CMD_RETRIEVE_ARCHIVE); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(outline::descriptions(taskList.head), "x m s");
}

}  // namespace
