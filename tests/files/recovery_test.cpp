// The recovery file: written with the unsaved list when the program is ended from outside, and
// offered at the next start with the same task file.
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include "app/app.h"
#include "files/commands_fixture.h"
#include "files/fixtures.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "support/module_reset.h"
#include "support/program_run.h"

namespace {

// Four seconds of waiting, as the program waits before it writes the recovery file.
constexpr uint32_t fourSeconds = uint32_t(4 * platform::ticksPerSecond);

class Recovery : public FileCommands {
  protected:
    void TearDown() override {
        screen::setIdleTask(nullptr, 0);
        FileCommands::TearDown();
    }
    // The first task's description in the recovery file; "(none)" when there is no such file,
    // "(unreadable)" when it is not a sound task file.
    static std::string recovered() {
        if (!std::filesystem::exists("JOBS.QLN.recovered")) return "(none)";
        std::string bytes = read("JOBS.QLN.recovered");
        files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        files::LoadedFile file;
        if (files::readTaskFile(in, file) != files::ReadResult::ok) return "(unreadable)";
        return file.list->description;
    }
    static unsigned modeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    }
    // The list loop on the script, with the recovery file kept up to date as the program does.
    void runWaiting(const std::string& script) {
        resetModuleState();
        start(script);
        screen::setIdleTask(files::keepRecoveryUpToDate, fourSeconds);
        runListLoop();
    }
};

// A crash or a kill -9 runs no handler: the recovery file must already hold the list.
TEST_F(Recovery, IsKeptUpToDateWhileTheProgramWaitsAndGoesWithASave) {
    struct Case {
        const char* script;
        std::string holds;
    };
    const Case cases[] = {
        {"\"New \" Enter wait:3.5", "(none)"},        // not yet: the last key was just typed
        {"\"New \" Enter wait:4.5", "New Plan"},
        {"\"New \" wait:4.5", "New Plan"},           // typed into the field, not yet kept
        {"\"New \" wait:5 \"X\" wait:5", "New XPlan"},  // and again after a change
        {"wait:5", "(none)"},                        // nothing to recover
        {"\"New \" Enter wait:5 F8", "(none)"},      // the save makes it unneeded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove("JOBS.QLN.recovered");
        std::filesystem::remove("JOBS.QLN");
        runWaiting(c.script);
        EXPECT_EQ(recovered(), c.holds);
    }
    // A clean exit leaves nothing behind either.
    EXPECT_THROW(runWaiting("\"New \" Enter wait:5 M-f \"x\" \"y\""), platform::ProgramEnded);
    EXPECT_EQ(recovered(), "(none)");
}

// A hang-up while a description is typed into: the text typed since the field was entered is
// part of the list the recovery file keeps.
TEST_F(Recovery, AHangUpWhileATextIsEditedKeepsWhatWasTyped) {
    EXPECT_EXIT(
        {
            start("\"New \" wait:1");
            // The hang-up comes while the field editor waits.
            screen::setIdleTask([] { platform::requestEnd(SIGHUP); }, 1);
            try {
                runListLoop();
            } catch (const platform::EndRequested& end) {
                files::writeRecoveryFile(end.signal);
            }
            std::fprintf(stderr, "recovered: %s\n", recovered().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "recovered: New Plan\n");
}

// The message of a hang-up names the recovery file on the user's terminal: control bytes in
// the name are shown escaped.
TEST_F(Recovery, TheMessageShowsControlBytesOfTheNameEscaped) {
    start("");
    files::setCurrentFileName("\x1B]2;X\x07.QLN");
    runState.modified = true;
    const std::string said = files::writeRecoveryFile(SIGHUP);
    EXPECT_NE(said.find("the list was saved in " + root_.string() + "/\\x1B]2;X\\x07.QLN.recovered\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(std::filesystem::exists(root_ / "\x1B]2;X\x07.QLN.recovered"));
}

// A private plan stays private in its recovery file, and the save's new file is made with the
// mode it keeps, never readable by others on the way.
TEST_F(Recovery, TakesTheTaskFilesModeAndIsPrivateWithoutOne) {
    start("");
    runState.modified = true;
    const mode_t umask = ::umask(022);
    files::writeRecoveryFile(SIGTERM);
    EXPECT_EQ(modeOf("JOBS.QLN.recovered"), 0600u);
    for (unsigned mode : {0600u, 0640u, 0644u}) {
        write("JOBS.QLN", fixture::oneTask());
        ASSERT_EQ(::chmod("JOBS.QLN", mode), 0);
        files::writeRecoveryFile(SIGTERM);
        EXPECT_EQ(modeOf("JOBS.QLN.recovered"), mode) << std::oct << mode;
    }
    ::umask(umask);
}

TEST_F(Recovery, IsWrittenOnlyForUnsavedChangesAndSaysWhere) {
    start("");
    EXPECT_EQ(files::writeRecoveryFile(SIGTERM), "");
    EXPECT_EQ(entries(), std::vector<std::string>{});

    runState.modified = true;
    std::string said = files::writeRecoveryFile(SIGHUP);
    const std::string path = (root_ / "JOBS.QLN.recovered").string();
    EXPECT_EQ(said, "quillon: ended by a hang-up with unsaved changes; the list was saved in " +
                        path + "\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"JOBS.QLN.recovered"});
    EXPECT_NE(files::writeRecoveryFile(SIGTERM).find("ended by a termination signal"),
              std::string::npos);
    EXPECT_NE(files::writeRecoveryFile(SIGINT).find("ended by an interrupt"), std::string::npos);

    // What it holds is the list, as a task file holds it.
    start("\"y\"");
    write("JOBS.QLN", fixture::oneTask());
    files::startWithTaskFile("JOBS.QLN");
    EXPECT_STREQ(taskList.head->description, "Plan");
}

TEST_F(Recovery, IsOfferedAtTheNextStartAndGoesOnceTheListIsSaved) {
    start("");
    core::setDescription(taskList.head, "Unsaved work");
    runState.modified = true;
    files::writeRecoveryFile(SIGTERM);
    write("JOBS.QLN", fixture::oneTask());

    // Asked first; No keeps the file and reads the task file as usual.
    start("\"n\"");
    ScreenDump shown = run([] { files::startWithTaskFile("JOBS.QLN"); });
    EXPECT_STREQ(taskList.head->description, "Plan");
    EXPECT_TRUE(holds(shown, "JOBS.QLN successfully retrieved."));
    EXPECT_TRUE(std::filesystem::exists("JOBS.QLN.recovered"));

    // Yes: the recovered list, marked changed; saving it replaces the task file, whose contents
    // the program knows, and the recovery file goes.
    start("\"y\"");
    settings.verifyFileActions = false;
    shown = run([] { files::startWithTaskFile(nullptr); });
    EXPECT_STREQ(taskList.head->description, "Unsaved work");
    EXPECT_TRUE(runState.modified);
    EXPECT_EQ(statusLine(shown).substr(0, 45), "Recovered list retrieved; save it to keep it.");
    EXPECT_TRUE(runUntilIdle([] { files::saveTaskFile(); }));
    EXPECT_EQ(entries(), std::vector<std::string>{"JOBS.QLN"});
    EXPECT_FALSE(runState.modified);

    // The question, left open on the screen (this leaves the prompt's menu marked open).
    start("");
    core::setDescription(taskList.head, "Unsaved work");
    runState.modified = true;
    files::writeRecoveryFile(SIGTERM);
    start("");
    shown = run([] { files::startWithTaskFile("JOBS.QLN"); });
    EXPECT_TRUE(holds(shown, "Unsaved changes to JOBS.QLN were recovered")) << shown.text();
    EXPECT_TRUE(holds(shown, "when the program was ended.  Retrieve them?"));
}

}  // namespace
