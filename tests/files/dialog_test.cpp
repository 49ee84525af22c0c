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

    // The dialog box as shown, the working directory (a new one every run) written as DIR and
    // blanks up to its length, so that what follows it keeps its place; the cursor marker (_)
    // after it goes with it.
    Picture dialogBox(ScreenDump shown) const {
        const std::string directory = root_.string();
        for (std::string& row : shown.rows) {
            size_t at;
            while ((at = row.find(directory)) != std::string::npos) {
                const bool marker = row.compare(at + directory.size(), 1, "_") == 0;
                std::string stand = marker ? "DIR_" : "DIR";
                stand.resize(directory.size() + (marker ? 1 : 0), ' ');
                row.replace(at, stand.size(), stand);
            }
        }
        return shown.picture(8, 10, 8, 60);
    }
};

// The dialog on JOBS.QLN in the working directory.
const char* const dialogOnJobs = R"(
┌───────────────────Retrieve File Name─────────────────────┐
│                                                          │
│  Directory: DIR                                          │
│   File: JOBS.QLN                                         │
│                                                          │
├──────────────────────────────────────────────────────────┤
│    [Accept]            [Cancel]               [ Help ]   │
└──────────────────────────────────────────────────────────┘)";

TEST_F(FileDialog, ShowsTheCurrentDirectoryAndTheNameUnderItsTitle) {
    start("");
    std::string name = "JOBS.QLN";
    ScreenDump shown;
    ask(name, &shown);
    EXPECT_EQ(dialogBox(shown), picture(dialogOnJobs));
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

// The one file tree is drive C. Another letter, whatever the low bits of its code, names a
// drive that is not ready: the message, and the dialog stays open where it was.
TEST_F(FileDialog, OnlyDriveCIsTheRootAndAnotherDriveIsNotReady) {
    struct Case {
        const char* typed;
        bool root;
    };
    const Case cases[] = {{"C:", true}, {"c:", true}, {"D:", false},
                          {"d:\\\\TASKS", false}, {"S:", false}, {"#:", false}};
    const size_t n = root_.string().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::filesystem::current_path(root_);
        start(erase(n) + "\"" + c.typed + "\" Enter");
        std::string name = "JOBS.QLN";
        ScreenDump shown;
        const Command result = ask(name, &shown);
        EXPECT_EQ(here(), c.root ? "/" : root_.string());
        EXPECT_EQ(holds(shown, "Disk drive not ready."), !c.root) << shown.text();
        EXPECT_EQ(holds(shown, "Please check and try again."), !c.root);
        if (c.root) {
            EXPECT_EQ(result, CMD_ENTER | CMD_END_FLAG);
        }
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

    // After the message the dialog is still open, the current directory in its item, the
    // marker after it.
    start(erase(root_.string().size()) + "\"" + missing + "\" Enter wait:0.1 Enter");
    ask(name, &shown);
    EXPECT_EQ(dialogBox(shown), picture(R"(
┌───────────────────Retrieve File Name─────────────────────┐
│                                                          │
│  Directory: DIR_                                         │
│   File: JOBS.QLN                                         │
│                                                          │
├──────────────────────────────────────────────────────────┤
│    [Accept]            [Cancel]               [ Help ]   │
└──────────────────────────────────────────────────────────┘)"));
}

TEST_F(FileDialog, TheChooserOffersTheMatchingFilesAndGivesTheChosenName) {
    for (const char* name : {"b.qln", "A.QLN", "c.Qln", "notes.txt", ".hidden.qln"})
        write(name, "x");
    std::filesystem::create_directory(root_ / "dir.qln");
    start("Tab S-F1");
    std::string name = "*.QLN";
    ScreenDump shown;
    ask(name, &shown);
    // Sorted whatever the case; no other name, no hidden file, no directory.
    EXPECT_EQ(shown.picture(4, 31, 7, 17), picture(R"(
┌─ Choose File ─┐
│ A.QLN         │
│ b.qln         │
│ c.Qln         │
│               │
│               │
└───────────────┘)"));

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
    EXPECT_EQ(shown.picture(4, 18, 7, 43), picture(R"(
┌────────────── Choose File ──────────────┐
│ ..                                      │
│ alpha                                   │
│ beta                                    │
│                                         │
│                                         │
└─────────────────────────────────────────┘)"));

    // "..", "alpha", "beta": the second is alpha; leaving the chooser changes to it.
    start("S-F1 Down Enter Esc");
    ask(name);
    EXPECT_EQ(here(), (root_ / "alpha").string());
}

}  // namespace
