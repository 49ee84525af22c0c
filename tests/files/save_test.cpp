// Saving the list: the file written, the questions before an existing file is replaced, a
// protected file, and a failure at every system call of a save leaving the old file as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "files/commands_fixture.h"
#include "files/fixtures.h"

namespace {

// Makes the n-th system call of the file layer fail (counting from 1); 0 fails none. Counts
// every call so that a test can learn how many calls a save takes.
int failAt = 0;
int calls = 0;

bool failNow() {
    return ++calls == failAt;
}
int failingOpen(const char* path, int flags, mode_t mode) {
    if (failNow()) return errno = EACCES, -1;
    return files::systemFileOps().open(path, flags, mode);
}
ssize_t failingRead(int fd, void* out, size_t n) {
    if (failNow()) return errno = EIO, -1;
    return files::systemFileOps().read(fd, out, n);
}
ssize_t failingWrite(int fd, const void* data, size_t n) {
    if (failNow()) return errno = ENOSPC, -1;
    return files::systemFileOps().write(fd, data, n);
}
int failingFsync(int fd) {
    if (failNow()) return errno = EIO, -1;
    return files::systemFileOps().fsync(fd);
}
int failingClose(int fd) {
    int result = files::systemFileOps().close(fd);
    if (failNow()) return errno = EIO, -1;
    return result;
}
int failingRename(const char* from, const char* to) {
    if (failNow()) return errno = EXDEV, -1;
    return files::systemFileOps().rename(from, to);
}

void installFailures(int n) {
    failAt = n;
    calls = 0;
    files::fileOps() = {failingOpen,  failingRead,  failingWrite,
                        failingFsync, failingClose, failingRename};
}

class Save : public FileCommands {
  protected:
    // The list of the one-task fixture: "Plan", allow 1.5, completed 0.5, number 7.
    void likeFixture() {
        Task* task = taskList.head;
        task->created = Date{12, 20, 126};
        task->allow = 1.5f;
        task->completed = 0.5f;
        task->number = 7;
        runState.modified = true;
    }
};

TEST_F(Save, WritesTheFileSaysSoAndClearsTheChangedMark) {
    start("");
    likeFixture();
    ScreenDump shown = run([] { files::saveTaskFile(); });
    EXPECT_EQ(read("JOBS.QLN"), fixture::oneTask());
    EXPECT_EQ(statusLine(shown).substr(0, 28), "JOBS.QLN successfully saved.");
    EXPECT_FALSE(runState.modified);
    EXPECT_EQ(entries(), std::vector<std::string>{"JOBS.QLN"});
}

mode_t openedWith = 0;
int recordingOpen(const char* path, int flags, mode_t mode) {
    openedWith = mode;
    return files::systemFileOps().open(path, flags, mode);
}

// The new file is never, even for a moment, readable by more than the old one was.
TEST_F(Save, TheNewFileIsMadeWithTheOldFilesMode) {
    start("");
    likeFixture();
    write("JOBS.QLN", fixture::oneTask());
    ASSERT_EQ(::chmod("JOBS.QLN", 0600), 0);
    files::fileOps().open = recordingOpen;
    settings.verifyFileActions = false;
    run([] { files::saveTaskFile(); });
    EXPECT_EQ(openedWith, mode_t(0600));
    struct stat st {};
    ASSERT_EQ(::stat("JOBS.QLN", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A save or a start ended by a kill leaves its hidden file of task data behind; the next save
// or start of that file takes away those whose process is gone, and nothing else.
TEST_F(Save, TemporariesOfSavesWhoseProcessIsGoneAreRemoved) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child), alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {".JOBS.QLN." + gone + ".3.tmp",
                                            ".JOBS.QLN.recovered." + gone + ".1.tmp"};
    const std::vector<std::string> kept = {
        ".JOBS.QLN." + alive + ".1.tmp",   // its process still runs
        ".OTHER.QLN." + gone + ".1.tmp",  // another file's
        ".JOBS.QLN." + gone + ".tmp",     // not the name a save gives
        ".JOBS.QLN.x" + gone + ".1.tmp",
    };
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "start" : "save");
        for (const std::string& name : stale)
            write(name, "task data");
        for (const std::string& name : kept)
            write(name, "task data");
        start("");
        likeFixture();
        settings.verifyFileActions = false;
        if (atStart) {
            write("JOBS.QLN", fixture::oneTask());
            run([] { files::startWithTaskFile("JOBS.QLN"); });
        } else {
            run([] { files::saveTaskFile(); });
            // The recovery file's own are left to its next write or the next start.
            EXPECT_TRUE(std::filesystem::exists(stale[1]));
            std::filesystem::remove(stale[1]);
        }
        EXPECT_FALSE(std::filesystem::exists(stale[0]));
        EXPECT_FALSE(std::filesystem::exists(stale[1]));
        for (const std::string& name : kept)
            EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
}

TEST_F(Save, AsksBeforeReplacingAnExistingFileOnlyWithVerificationOn) {
    struct Case {
        const char* file;  // each case its own, never saved before
        bool verify;
        const char* script;
        bool replaced;
    };
    const Case cases[] = {
        {"YES.QLN", true, "\"y\"", true},
        {"NO.QLN", true, "\"n\"", false},
        {"ESC.QLN", true, "Esc", false},
        // Without verification there is no question: a script without keys is enough.
        {"OFF.QLN", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, "old");
        start(c.script);
        files::setCurrentFileName(c.file);
        likeFixture();
        settings.verifyFileActions = c.verify;
        bool finished = runUntilIdle([] { files::saveTaskFile(); });
        EXPECT_TRUE(finished);
        EXPECT_EQ(read(c.file) == fixture::oneTask(), c.replaced);
        EXPECT_EQ(runState.modified, !c.replaced);
    }
    write("ASKED.QLN", "old");
    start("");
    files::setCurrentFileName("ASKED.QLN");
    runState.modified = true;
    ScreenDump shown = run([] { files::saveTaskFile(); });
    EXPECT_TRUE(holds(shown, "ASKED.QLN already exists, overwrite?")) << shown.text();
}

TEST_F(Save, AProtectedFileIsNotTouchedAndTheNameIsAskedForAgain) {
    struct Step {
        const char* script;
        const char* shows;
    };
    const Step steps[] = {
        {"", "JOBS.QLN is protected, can't"},
        {"Enter", "Can't open JOBS.QLN"},
        // Type-ahead is dropped with each message box: the answers wait for their box.
        {"Enter wait:0.1 Enter", "Save File Name"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.script);
        write("JOBS.QLN", "old");
        ::chmod("JOBS.QLN", 0444);
        start(s.script);
        likeFixture();
        settings.verifyFileActions = false;
        ScreenDump shown = run([] { files::saveTaskFile(); });
        EXPECT_TRUE(holds(shown, s.shows)) << shown.text();
        EXPECT_EQ(read("JOBS.QLN"), "old");
        EXPECT_TRUE(runState.modified);
    }
    // A new name given in the dialog is saved to.
    start(
        "Enter wait:0.1 Enter wait:0.1 Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace "
        "BSpace \"NEW.QLN\" Enter");
    likeFixture();
    settings.verifyFileActions = false;
    run([] { files::saveTaskFile(); });
    EXPECT_EQ(read("NEW.QLN"), fixture::oneTask());
    EXPECT_STREQ(files::currentFileName(), "NEW.QLN");
}

TEST_F(Save, APipeOrDeviceTheNameLeadsToIsNeverReplaced) {
    // Renaming over what the link names would put a plain file in place of the pipe (or, for
    // a user who may write in /dev, of a device such as /dev/full).
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ASSERT_EQ(::symlink("pipe", "JOBS.QLN"), 0);
    start("");
    likeFixture();
    settings.verifyFileActions = false;
    ScreenDump shown = run([] { files::saveTaskFile(); });
    EXPECT_TRUE(holds(shown, "Can't open JOBS.QLN")) << shown.text();
    struct stat st;
    ASSERT_EQ(::lstat("pipe", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(runState.modified);
}

TEST_F(Save, AFailureAtAnySystemCallLeavesTheOldFileAndTheChangedMark) {
    // Learn how many calls a save makes with a small buffer, so that it writes many times.
    files::setBufferSize(16);
    // A file of its own, so that the file under test was never saved by this run.
    start("");
    files::setCurrentFileName("COUNT.QLN");
    likeFixture();
    settings.verifyFileActions = false;
    installFailures(0);
    run([] { files::saveTaskFile(); });
    const int total = calls;
    ASSERT_GT(total, 20);
    ASSERT_EQ(read("COUNT.QLN"), fixture::oneTask());
    std::filesystem::remove("COUNT.QLN");
    write("JOBS.QLN", "old contents");
    ::chmod("JOBS.QLN", 0640);

    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(total));
        files::fileOps() = files::systemFileOps();
        write("JOBS.QLN", "old contents");
        start("");
        likeFixture();
        settings.verifyFileActions = false;
        installFailures(n);
        ScreenDump shown = run([] { files::saveTaskFile(); });
        // The first call opens the new file; it failing is an open that failed.
        const char* message = n == 1 ? "Can't open JOBS.QLN" : "Error writing to JOBS.QLN";
        EXPECT_TRUE(holds(shown, message)) << shown.text();
        EXPECT_EQ(read("JOBS.QLN"), "old contents");
        EXPECT_TRUE(runState.modified);
        EXPECT_EQ(entries(), std::vector<std::string>{"JOBS.QLN"});
    }
    // A save that succeeds keeps the mode of the file it replaces.
    files::fileOps() = files::systemFileOps();
    start("");
    likeFixture();
    settings.verifyFileActions = false;
    run([] { files::saveTaskFile(); });
    struct stat st;
    ASSERT_EQ(::stat("JOBS.QLN", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Save, AFileChangedOnDiskSinceItWasSavedIsReplacedOnlyWhenTheUserSaysSo) {
    for (const char* answer : {"\"n\"", "\"y\""}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove("JOBS.QLN");
        start(answer);
        likeFixture();
        settings.verifyFileActions = false;
        run([] { files::saveTaskFile(); });
        ASSERT_EQ(read("JOBS.QLN"), fixture::oneTask());
        // Another program writes the file; the list changes and is saved again.
        write("JOBS.QLN", "someone else's");
        runState.modified = true;
        EXPECT_TRUE(runUntilIdle([] { files::saveTaskFile(); }));
        bool yes = std::string(answer) == "\"y\"";
        EXPECT_EQ(read("JOBS.QLN"), yes ? fixture::oneTask() : "someone else's");
        EXPECT_EQ(runState.modified, !yes);
    }
    write("JOBS.QLN", "changed again");
    runState.modified = true;
    ScreenDump shown = run([] { files::saveTaskFile(); });
    EXPECT_TRUE(holds(shown, "JOBS.QLN was changed on disk since it was")) << shown.text();
    EXPECT_TRUE(holds(shown, "read or saved.  Overwrite it?"));
}

TEST_F(Save, SaveAsAsksForTheNameAndWritesUnderIt) {
    struct Case {
        const char* script;
        const char* file;  // written, or null
        Command result;
    };
    const Case cases[] = {
        {"Esc", nullptr, CMD_DONE},
        {"Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace \"other.qln\" Enter",
         "other.qln", CMD_ENTER | CMD_END_FLAG},
        // Accepting an empty name cancels.
        {"Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace Enter", nullptr,
         CMD_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove("other.qln");
        start(c.script);
        likeFixture();
        Command result = 0;
        ScreenDump shown = run([&] { result = files::saveTaskFileAs(); });
        EXPECT_EQ(result, c.result);
        if (c.file) {
            EXPECT_EQ(read(c.file), fixture::oneTask());
            EXPECT_STREQ(files::currentFileName(), c.file);
        } else {
            EXPECT_EQ(entries(), std::vector<std::string>{});
            EXPECT_STREQ(files::currentFileName(), "JOBS.QLN");
        }
    }
}

// The dialog's code goes on to the list only when the file was written: a save given up after
// the name was accepted ends the command there.
TEST_F(Save, SaveAsThatWritesNothingEndsWithDone) {
    write("other.qln", "old contents");
    ASSERT_EQ(::chmod("other.qln", 0444), 0);
    // The name, then the protected file's message, the failed open's and the dialog again.
    start("Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace \"other.qln\" Enter "
          "wait:0.1 Enter wait:0.1 Enter wait:0.1 Esc");
    likeFixture();
    settings.verifyFileActions = false;
    Command result = 0;
    ScreenDump shown = run([&] { result = files::saveTaskFileAs(); });
    EXPECT_EQ(result, CMD_DONE) << shown.text();
    EXPECT_EQ(read("other.qln"), "old contents");
    EXPECT_TRUE(runState.modified);
}

}  // namespace
