// The program as a command-line tool: its options, bad key scripts, start-up and ending.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/screen_harness.h"

namespace {

// Runs the program with arguments only (no script), returning status and standard output.
struct Plain {
    // Holds -1 when the pipe could not be opened or the shell did not exit normally; no test
    // expects that value, so such a run cannot pass.
    int status;
    // Standard error is in here too, in the order the two streams were written to the pipe,
    // because the command joins them.
    std::string out;
};

Plain runPlain(const std::string& args) {
    // Input comes from /dev/null, so the program has no terminal to read keys from and cannot wait
    // for someone to type.
    std::string command = std::string(QUILLON_BINARY) + " " + args + " 2>&1 </dev/null";
    Plain result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    size_t n;
    // The pipe is read to its end before pclose waits for the child; waiting first could block for
    // good on a child whose output had filled the pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(CommandLine, HelpAndVersionAnswerLikeCommandLinePrograms) {
    Plain help = runPlain("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: quillon"), std::string::npos);
    // What users of tmux and rxvt-unicode must set for their keys, and the scripted screen size.
    for (const char* told :
         {"XTerm*metaSendsEscape: true", "-searchable-scrollback", "--size COLSxROWS"})
        EXPECT_NE(help.out.find(told), std::string::npos) << told;
    Plain version = runPlain("--version");
    EXPECT_EQ(version.status, 0);
    // Compared whole, unlike the help text, so one extra line, even on standard error, fails the
    // test.
    EXPECT_EQ(version.out, "quillon 1.0\n");
}

TEST(CommandLine, BadArgumentsGiveStatusTwoAndSayWhy) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Some rows pin the order of checks or a limit. The last three name a script, because --size
    // without one gets a different message. "80x25x" begins like a good size, so it shows that
    // text left over after the numbers is refused.
    const Case cases[] = {
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"--adapter vgaa", "unknown adapter \"vgaa\""},
        {"--script", "--script needs a value"},
        {"--dump out.txt", "--dump and --screenshot go with --script"},
        {"one.qln two.qln", "only one task file can be named"},
        {"--script /nonexistent/keys.txt", "/nonexistent/keys.txt: cannot read the key script"},
        {"--script /", "/: is a directory, not a key script"},
        {"--script /dev/zero", "/dev/zero: a key script must be a file or a pipe"},
        {"--clock 2026-01-01", "--clock goes with --script"},
        {"--size 100x40", "--size goes with --script"},
        {"--script /dev/null --size 79x24", "bad --size \"79x24\""},
        {"--script /dev/null --size 80x105", "bad --size \"80x105\""},
        {"--script /dev/null --size 80x25x", "bad --size \"80x25x\""},
    };
    // The checks in the loop are EXPECT and print the arguments, so one failing row is named and
    // the remaining rows still run.
    for (const Case& c : cases) {
        Plain run = runPlain(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << " said: " << run.out;
    }
}

// "--" ends the options: a task file whose name starts with a dash is opened, by the program
// and by the export, and a second name after it is still refused.
TEST(CommandLine, AfterTwoDashesANameThatLooksLikeAnOptionIsTheTaskFile) {
    const std::string dir = makeTempDir();
    {
        // These streams are temporaries: they are destroyed at the end of the statement, which
        // flushes and closes the files before the program opens them.
        std::ofstream(dir + "/plan.csv") << "Level,Description\n1,Dash file task\n";
        std::ofstream(dir + "/keys.txt") << "wait:1\n";
    }
    const std::string binary = QUILLON_BINARY;
    // The "./" keeps this name from beginning with a dash, so the set-up does not depend on the
    // behaviour under test. It is an ASSERT because the later runs need the file.
    ASSERT_EQ(runProgram({binary, "--import", "csv", "plan.csv", "--output", "./-dash.QLN"}, dir)
                  .status,
              0);
    ProcessResult shown =
        runProgram({binary, "--script", "keys.txt", "--dump", "d.txt", "--", "-dash.QLN"}, dir);
    EXPECT_EQ(shown.status, 0) << shown.stderrText;
    std::stringstream dump;
    // If the dump was not written, nothing is copied and the text stays empty, so the search below
    // fails instead of passing by accident.
    dump << std::ifstream(dir + "/d.txt").rdbuf();
    EXPECT_NE(dump.str().find("-dash.QLN successfully retrieved."), std::string::npos) << dump.str();
    ProcessResult exported = runProgram({binary, "--export", "csv", "--", "-dash.QLN"}, dir);
    EXPECT_EQ(exported.status, 0) << exported.stderrText;
    EXPECT_NE(exported.stdoutText.find("Dash file task"), std::string::npos);
    // After "--" even "--help" is a name. It therefore counts as the second task file and gives
    // status 2, where the option itself would give the help and status 0.
    ProcessResult two = runProgram({binary, "--", "-dash.QLN", "--help"}, dir);
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.stderrText.find("only one task file can be named"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The task file's directory becomes the current one (so can Save As's): the dump and the
// screenshot named relative to where the program was started still go there.
TEST(CommandLine, RelativeOutputsOfAScriptRunAreWhereTheProgramStarted) {
    const std::string dir = makeTempDir();
    // Only the directory is made. JOBS.QLN does not exist when the program starts, so the run
    // begins with a task file that is yet to be written.
    std::filesystem::create_directory(dir + "/plans");
    std::ofstream(dir + "/keys.txt") << "\"Report\" Enter\n";
    ProcessResult run = runProgram({QUILLON_BINARY, "--script", "keys.txt", "--dump", "d.txt",
                                    "--screenshot", "shot.png", "plans/JOBS.QLN"},
                                   dir);
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(std::filesystem::exists(dir + "/d.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/shot.png"));
    // A dump found here would mean that its relative name was resolved after the change of
    // directory.
    EXPECT_FALSE(std::filesystem::exists(dir + "/plans/d.txt"));
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ATerminalThatCannotShowAFullScreenIsToldSoWithStatusTwo) {
    // An empty TERM and a missing one are separate cases with separate messages: "env TERM=" sets
    // it to nothing, while "env -u TERM" removes it.
    const std::pair<const char*, const char*> cases[] = {
        {"env TERM=dumb", "the terminal (TERM=dumb) cannot show a full screen"},
        {"env TERM=", "TERM is empty"},
        {"env -u TERM", "TERM is not set"},
    };
    for (const auto& [env, says] : cases) {
        // The command is built here and not by runPlain, because the env prefix has to stand
        // before the program's name and runPlain only adds text after it.
        std::string command = std::string(env) + " " + QUILLON_BINARY + " 2>&1 </dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), 2) << env;
        EXPECT_NE(out.find(says), std::string::npos) << env << ": " << out;
        // The refusal must come before anything is sent to set up the screen, so not a single
        // escape character may appear in the output.
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences for " << env;
    }
}

TEST(CommandLine, WithoutATerminalAndWithoutAScriptItSaysSoAndStops) {
    Plain run = runPlain("");
    EXPECT_EQ(run.status, 2);
    // Only the presence of a message is checked, not its wording.
    EXPECT_FALSE(run.out.empty());
}

TEST(KeyScript, AnUnknownTokenIsReportedWithItsPositionBeforeTheScreenIsTouched) {
    RunResult run = runQuillon("Down Down\n  Entr\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderrText.find(":2:3:"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("Entr"), std::string::npos) << run.stderrText;
    EXPECT_TRUE(run.dumpText.empty());
}

TEST(StartUp, TheFirstScreenShowsTheTitleLineIndicatorsAndTheProgramTitle) {
    // An empty script presses no keys, so the dump shows the screen as it stood right after
    // start-up.
    RunResult run = runQuillon("");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const ScreenDump& s = run.screen;
    // An ASSERT, because the checks below index rows up to 24 and would read past a shorter
    // screen.
    ASSERT_EQ(s.rowCount(), 25);
    EXPECT_EQ(s.row(0).substr(32, 9), " QUILLON ");
    EXPECT_EQ(s.attr(0, 33), 0x4E);
    EXPECT_EQ(s.row(24).substr(0, 13), "\"Quillon\" 1.0");
    EXPECT_EQ(s.row(24).substr(68, 5), "Insrt");
    EXPECT_EQ(s.row(24).substr(74, 4), "Auto");
    // Column 70 lies inside "Insrt", which fills columns 68 to 72, just as column 33 above lies
    // inside the title at 32 to 40.
    EXPECT_EQ(s.attr(24, 70), 0x3F);
    EXPECT_EQ(s.attr(10, 10), 0x17);
}

TEST(Exit, AnUnchangedListEndsWithoutAQuestion) {
    // File menu, then x for Exit: the program ends and the screen is cleared.
    RunResult run = runQuillon("M-f \"x\"");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.row(0).find("QUILLON"), std::string::npos);
}

TEST(NewList, AnUnchangedListClearsWithoutAQuestion) {
    // No answer is scripted after the "n". A question would still be on the screen at the end.
    RunResult run = runQuillon("M-f \"n\"");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.row(0).substr(32, 9), " QUILLON ");
    EXPECT_EQ(run.screen.row(24).substr(0, 13), "\"Quillon\" 1.0");
}

}  // namespace

namespace {

// Searches the text of the whole screen, for checks where the row does not matter.
bool screenHas(const ScreenDump& s, const std::string& text) {
    return s.text().find(text) != std::string::npos;
}

TEST(Exit, AChangedListAsksFirstAndOnlyYesQuits) {
    const std::string change = "\"Report\" Enter ";
    // The same change is replayed in three separate runs, because a dump shows only where its
    // script ended: at the question, after Esc, and after "y".
    RunResult asked = runQuillon(change + "M-f \"x\"");
    ASSERT_EQ(asked.status, 0) << asked.stderrText;
    EXPECT_TRUE(screenHas(asked.screen, "Quit without saving?")) << asked.screen.text();

    RunResult kept = runQuillon(change + "M-f \"x\" Esc");
    EXPECT_FALSE(screenHas(kept.screen, "Quit without saving?"));
    EXPECT_EQ(kept.screen.row(0).substr(32, 9), " QUILLON ");
    EXPECT_TRUE(screenHas(kept.screen, "Report"));

    RunResult quit = runQuillon(change + "M-f \"x\" \"y\"");
    EXPECT_FALSE(screenHas(quit.screen, "QUILLON"));
}

TEST(NewList, AChangedListAsksAndNoKeepsTheList) {
    const std::string change = "\"Report\" Enter ";
    // The two "n" keys do different things: the first picks the command in the File menu, the
    // second answers its question with no.
    RunResult kept = runQuillon(change + "M-f \"n\" \"n\"");
    EXPECT_TRUE(screenHas(kept.screen, "Report"));
    RunResult cleared = runQuillon(change + "M-f \"n\" \"y\"");
    EXPECT_FALSE(screenHas(cleared.screen, "Report"));
    EXPECT_EQ(cleared.screen.row(0).substr(32, 9), " QUILLON ");
}

}  // namespace

namespace {

// A press on another title while a pull-down is open is a press on the title line: that
// title's menu opens.
TEST(MenuByMouse, AClickOnAnotherTitleWhileAPullDownIsOpenOpensThatTitle) {
    // The click is given as row, then column: row 0 is the title line, and column 18 falls on the
    // Tasks title while the File menu is still open.
    RunResult run = runQuillon("M-f click:0,18");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(run.screen.row(1).find(" Tasks "), std::string::npos) << run.screen.text();
    EXPECT_NE(run.screen.row(3).find("Insert task ABOVE this one"), std::string::npos);
}

}  // namespace
