// The recovery file: written with the unsaved list when the program is ended from outside, and
// offered at the next start with the same task file.
#include <csignal>

#include "files/commands_fixture.h"
#include "files/fixtures.h"

namespace {

class Recovery : public FileCommands {};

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
