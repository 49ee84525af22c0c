// The file-name dialog and the chooser on the screen: the items, directory changes and their
// messages, and the lists of files and directories offered with Shift+F1.
#include <unistd.h>

#include "files/commands_fixture.h"

namespace {

// Keys that empty an item holding n characters.
std::string erase(size_t n) {
    std::string keys = "End";
    for (size_t i = 0; i < n; ++i)
        keys += " BSpace";
    return keys + " ";
}

class FileDialog : public FileCommands {
  protected:
    // Runs the dialog on name; the result, with name as the dialog left it.
    Command ask(std::string& name, ScreenDump* shown = nullptr) {
        char buffer[files::fileTextMax + 1];
        std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
        Command result = 0xFFFF;
        files::setFileDialogTitle("Retrieve File Name");
        ScreenDump screen = run([&] { result = files::askFileName(buffer); });
        if (shown) *shown = screen;
        name = buffer;
        return result;
    }
    std::string here() const { return std::filesystem::current_path().string(); }
};

TEST_F(FileDialog, ShowsTheCurrentDirectoryAndTheNameUnderItsTitle) {
    start("");
    std::string name = "JOBS.QLN";
    ScreenDump shown;
    ask(name, &shown);
    EXPECT_NE(shown.row(8).find("Retrieve File Name"), std::string::npos);
    EXPECT_EQ(shown.row(10).substr(13, 10), "Directory:");
    EXPECT_EQ(shown.row(10).substr(24, root_.string().size()), root_.string());
    EXPECT_EQ(shown.row(11).substr(14, 5), "File:");
    EXPECT_EQ(shown.row(11).substr(20, 15), "JOBS.QLN       ");
    EXPECT_EQ(statusLine(shown).substr(0, 41), "Enter desired directory, such as C:\\TASKS");
}

TEST_F(FileDialog, ALongNameScrollsWithinTheFileItem) {
    const std::string longName = "a-task-file-with-a-long-linux-name.qln";
    start("Tab " + erase(8) + "\"" + longName + "\" Enter");
    std::string name = "JOBS.QLN";
    EXPECT_EQ(ask(name), CMD_ENTER | CMD_END_FLAG);
    EXPECT_EQ(name, longName);
}

TEST_F(FileDialog, DirectoriesChangeWhenTheItemIsLeftOrTheDialogAccepted) {
    std::filesystem::create_directory(root_ / "tasks");
    const std::string tasks = (root_ / "tasks").string();
    struct Case {
        const char* name;
        std::string script;
        std::string directory;  // current afterwards
        Command result;
    };
    const size_t n = root_.string().size();
    const Case cases[] = {
        {"left with Tab", erase(n) + "\"" + tasks + "\" Tab Esc", tasks, CMD_DONE},
        {"accepted", erase(n) + "\"" + tasks + "\" Enter", tasks, CMD_ENTER | CMD_END_FLAG},
        {"backslashes", erase(n) + "\"" + root_.string() + "\\\\tasks\" Enter", tasks,
         CMD_ENTER | CMD_END_FLAG},
        {"a drive letter alone is the root", erase(n) + "\"C:\" Enter", "/",
         CMD_ENTER | CMD_END_FLAG},
        {"cancelled before leaving the item", erase(n) + "\"" + tasks + "\" Esc", root_.string(),
         CMD_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::current_path(root_);
        start(c.script);
        std::string name = "JOBS.QLN";
        EXPECT_EQ(ask(name), c.result);
        EXPECT_EQ(here(), c.directory);
    }
}

TEST_F(FileDialog, AMissingDirectoryIsReportedAndTheItemShowsTheCurrentOneAgain) {
    const std::string missing = (root_ / "nowhere").string();
    start(erase(root_.string().size()) + "\"" + missing + "\" Enter");
    std::string name = "JOBS.QLN";
    ScreenDump shown;
    ask(name, &shown);
    // The message wraps the long path at 40 columns.
    EXPECT_TRUE(holds(shown, "/nowhere does")) << shown.text();
    EXPECT_TRUE(holds(shown, "not exist."));
    EXPECT_TRUE(holds(shown, "Please reenter."));
    EXPECT_EQ(here(), root_.string());

    // After the message the dialog is still open, the current directory in its item.
    start(erase(root_.string().size()) + "\"" + missing + "\" Enter wait:0.1 Enter");
    ask(name, &shown);
    EXPECT_EQ(shown.row(10).substr(24, root_.string().size()), root_.string());
    EXPECT_NE(shown.row(8).find("Retrieve File Name"), std::string::npos);
}

TEST_F(FileDialog, TheChooserOffersTheMatchingFilesAndGivesTheChosenName) {
    for (const char* name : {"b.qln", "A.QLN", "c.Qln", "notes.txt", ".hidden.qln"})
        write(name, "x");
    std::filesystem::create_directory(root_ / "dir.qln");
    start("Tab S-F1");
    std::string name = "*.QLN";
    ScreenDump shown;
    ask(name, &shown);
    EXPECT_TRUE(holds(shown, " Choose File "));
    std::string list = shown.text();
    size_t a = list.find("A.QLN"), b = list.find("b.qln"), c = list.find("c.Qln");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    for (const char* absent : {"notes.txt", ".hidden", "dir.qln"})
        EXPECT_EQ(list.find(absent), std::string::npos) << absent;

    // The chosen name goes into the item, editing stays there, Enter accepts it.
    start("Tab S-F1 Down Enter Enter");
    name = "*.QLN";
    EXPECT_EQ(ask(name), CMD_ENTER | CMD_END_FLAG);
    EXPECT_EQ(name, "b.qln");

    // A pattern with a directory keeps it in front of the chosen name.
    std::filesystem::create_directory(root_ / "sub");
    write((root_ / "sub" / "x.qln").string(), "x");
    start("Tab S-F1 Enter Enter");
    name = "sub\\*.QLN";
    EXPECT_EQ(ask(name), CMD_ENTER | CMD_END_FLAG);
    EXPECT_EQ(name, "sub/x.qln");
}

TEST_F(FileDialog, TheChooserOffersAtMostAHundredFiles) {
    for (int i = 0; i < 105; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.qln", i);
        write(name, "x");
    }
    start("Tab S-F1 C-End Enter Enter");
    std::string name = "*.qln";
    EXPECT_EQ(ask(name), CMD_ENTER | CMD_END_FLAG);
    EXPECT_EQ(name, "f099.qln");
}

TEST_F(FileDialog, NothingToChooseOrAChooserLeftWithEsc) {
    struct Case {
        const char* name;
        const char* script;
        Command result;
        const char* status;  // on the status line, or null
    };
    write("one.qln", "x");
    const Case cases[] = {
        // No match: a message, and editing goes on in the directory item.
        {"no match", "Tab S-F1", 0xFFFF, "No Matching Files."},
        {"no match, then Esc", "Tab S-F1 Esc", CMD_DONE, nullptr},
        // Esc in the chooser cancels the whole dialog.
        {"chooser left with Esc", "Tab S-F1 Esc", CMD_DONE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.script);
        std::string name = std::string(c.name).rfind("no match", 0) == 0 ? "*.none" : "*.qln";
        ScreenDump shown;
        EXPECT_EQ(ask(name, &shown), c.result);
        if (c.status) {
            EXPECT_EQ(statusLine(shown).substr(0, 18), c.status);
            // The cursor went back to the directory item: its help is not on the status line,
            // but its text is on the edit line.
            EXPECT_EQ(shown.row(1).substr(0, 10), "Directory:");
        }
    }
}

TEST_F(FileDialog, TheDirectoryChooserListsDirectoriesAndMovesIntoTheChosenOne) {
    std::filesystem::create_directory(root_ / "alpha");
    std::filesystem::create_directory(root_ / "beta");
    write("file.qln", "x");
    start("S-F1");
    std::string name = "JOBS.QLN";
    ScreenDump shown;
    ask(name, &shown);
    std::string text = shown.text();
    EXPECT_NE(text.find(".."), std::string::npos);
    EXPECT_NE(text.find("alpha"), std::string::npos);
    EXPECT_NE(text.find("beta"), std::string::npos);
    EXPECT_EQ(text.find("file.qln"), std::string::npos);

    // "..", "alpha", "beta": the second is alpha; leaving the chooser changes to it.
    start("S-F1 Down Enter Esc");
    ask(name);
    EXPECT_EQ(here(), (root_ / "alpha").string());
}

}  // namespace
