// Task files through the program's own keys: the file named on the command line, F8, Shift+F8,
// Ctrl+F8 and the question Get file asks about unsaved changes.
#include <sys/stat.h>

#include "files/commands_fixture.h"
#include "files/fixtures.h"

namespace {

class TaskFileKeys : public FileCommands {
  protected:
    // The first task's description as the file at path holds it; empty when it cannot be read.
    static std::string firstDescription(const std::string& path) {
        std::string bytes = read(path);
        files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        files::LoadedFile file;
        if (files::readTaskFile(in, file) != files::ReadResult::ok) return "";
        return file.list->description;
    }
};

TEST_F(TaskFileKeys, AFileNamedOnTheCommandLineIsReadFromItsDirectory) {
    std::filesystem::create_directory(root_ / "plans");
    write((root_ / "plans" / "JOBS.QLN").string(), fixture::oneTask());
    // A backslash is taken as a slash.
    RunResult r = runQuillon("", {root_.string() + "/plans\\JOBS.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.screen.row(3).substr(35, 4), "Plan");
    EXPECT_EQ(r.screen.row(24).substr(0, 32), "JOBS.QLN successfully retrieved.");
}

TEST_F(TaskFileKeys, ANewNameOnTheCommandLineStartsAnEmptyListThatF8SavesUnderIt) {
    // Another task file beside it is not offered in its place.
    write((root_ / "OTHER.QLN").string(), fixture::oneTask());
    const std::string path = (root_ / "NEW.QLN").string();
    RunResult started = runQuillon("", {path});
    ASSERT_EQ(started.status, 0) << started.stderrText;
    const std::string said = "NEW.QLN is a new file: F8 saves the list under that name.";
    EXPECT_EQ(started.screen.row(24).substr(0, said.size()), said);
    EXPECT_FALSE(holds(started.screen, "Choose File")) << started.screen.text();

    RunResult saved = runQuillon("\"Plan\" Enter F8", {path});
    ASSERT_EQ(saved.status, 0) << saved.stderrText;
    EXPECT_EQ(saved.screen.row(24).substr(0, 27), "NEW.QLN successfully saved.");
    EXPECT_EQ(firstDescription(path), "Plan");
}

TEST_F(TaskFileKeys, APipeNamedOnTheCommandLineIsRefusedWithoutWaitingForAWriter) {
    // Waiting for a writer would hang the program before its first screen, deaf to Ctrl+C;
    // the run is bounded so that such a wait fails the test instead of stopping it.
    const std::string pipe = (root_ / "PIPE.QLN").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string keys = (root_ / "keys.txt").string();
    const std::string dump = (root_ / "screen.dump").string();
    write(keys, "");
    ProcessResult r = runProgram(
        {"timeout", "-s", "KILL", "20", QUILLON_BINARY, "--script", keys, "--dump", dump, pipe},
        root_.string());
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ScreenDump shown = parseDump(read(dump));
    EXPECT_TRUE(holds(shown, "Can't open PIPE.QLN")) << shown.text();
}

// A write past the file-size limit fails as any write does: the signal it raises must not end
// the program with the edits, and the old file stays as it was.
TEST_F(TaskFileKeys, ASaveOverTheFileSizeLimitFailsWithTheWriteErrorAndKeepsTheList) {
    const std::string path = (root_ / "BIG.QLN").string();
    fixture::Bytes records;
    constexpr unsigned count = 200;  // about 13 KB
    for (unsigned i = 0; i < count; ++i) {
        fixture::Record r;
        r.description = "Task number " + std::to_string(i);
        r.next = i + 1 < count;
        records += fixture::record(r);
    }
    const fixture::Bytes original = fixture::file(count, 1, 1, records);
    write(path, original);
    const std::string keys = (root_ / "keys.txt").string();
    const std::string dump = (root_ / "screen.dump").string();
    write(keys, "\"New \" Enter F8 \"y\"");
    // dash counts the limit in blocks of 512 bytes: 8 KB, more than the dump takes.
    ProcessResult r = runProgram({"sh", "-c", "ulimit -f 16 && exec \"$0\" \"$@\"", QUILLON_BINARY,
                                  "--script", keys, "--dump", dump, path},
                                 root_.string());
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ScreenDump shown = parseDump(read(dump));
    EXPECT_TRUE(holds(shown, "Error writing to BIG.QLN")) << shown.text();
    EXPECT_TRUE(holds(shown, "New Task number 0")) << shown.text();
    EXPECT_EQ(read(path), original);
}

TEST_F(TaskFileKeys, F8SavesShiftF8AsksForANameAndCtrlF8ReadsAFile) {
    const std::string path = (root_ / "JOBS.QLN").string();
    write(path, fixture::oneTask());
    // Typed at the start of the description, then saved over the file after the question.
    RunResult saved = runQuillon("\"New \" Enter F8 \"y\"", {path});
    ASSERT_EQ(saved.status, 0) << saved.stderrText;
    EXPECT_EQ(firstDescription(path), "New Plan");
    EXPECT_EQ(saved.screen.row(24).substr(0, 28), "JOBS.QLN successfully saved.");

    RunResult savedAs = runQuillon(
        "S-F8 Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace "
        "\"copy.qln\" Enter",
        {path});
    ASSERT_EQ(savedAs.status, 0) << savedAs.stderrText;
    EXPECT_EQ(firstDescription((root_ / "copy.qln").string()), "New Plan");

    write((root_ / "other.qln").string(), fixture::oneTask());
    RunResult got = runQuillon(
        "C-F8 Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace "
        "BSpace \"OTHER\" Enter",
        {path});
    ASSERT_EQ(got.status, 0) << got.stderrText;
    EXPECT_EQ(got.screen.row(3).substr(35, 4), "Plan");
    EXPECT_EQ(got.screen.row(24).substr(0, 33), "other.qln successfully retrieved.");
}

TEST_F(TaskFileKeys, GetFileAsksAboutUnsavedChangesOnlyWithVerificationOn) {
    struct Case {
        bool modified;
        bool verify;
        bool asks;
    };
    const Case cases[] = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.modified) + std::to_string(c.verify));
        start("");
        runState.modified = c.modified;
        settings.verifyFileActions = c.verify;
        ScreenDump shown = run([] { app::dispatch(CMD_GET_FILE); });
        EXPECT_EQ(holds(shown, "Lose current changes?"), c.asks) << shown.text();
        EXPECT_EQ(holds(shown, "Retrieve File Name"), !c.asks);
    }
}

}  // namespace
