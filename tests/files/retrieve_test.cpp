// Getting a task file: names completed and found without regard to case, the chooser when no
// file has the name, the file put in place of the list, and every way a read can fail leaving
// the list in memory as it was.
#include <cerrno>
#include <cstring>

#include "core/listviewstate.h"
#include "files/commands_fixture.h"
#include "files/fixtures.h"
#include "filter/filtered.h"
#include "screen/modes.h"
#include "view/layout.h"

namespace {

using fixture::Bytes;
using fixture::Record;

// Builds a file of three records. Only the first has its next mark set, so the list ends at
// "Second" and the record after it, "Held out", is read as a filtered task. The current task is
// number 2.
Bytes twoTasksAndOneFiltered() {
    Record a, b, c;
    a.description = "First";
    a.next = true;
    b.description = "Second";
    c.description = "Held out";
    return fixture::file(3, 2, 1, fixture::record(a) + fixture::record(b) + fixture::record(c));
}

class Retrieve : public FileCommands {
  protected:
    // Walks the next links from the head and ends each description with a semicolon, so the sample
    // file gives "First;Second;". Filtered tasks are kept apart from this chain and do not appear,
    // which lets one comparison check both content and order.
    std::string descriptions() const {
        std::string text;
        for (Task* t = taskList.head; t; t = t->next)
            text += std::string(t->description) + ";";
        return text;
    }
};

TEST_F(Retrieve, NamesAreCompletedAndFoundWithoutRegardToCase) {
    struct Case {
        const char* present;  // the file on disk
        const char* given;
        const char* opened;  // the current file name afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"JOBS.QLN", "JOBS",     "JOBS.QLN"},
        {"JOBS.QLN", "JOBS.",    "JOBS.QLN"},
        {"JOBS.QLN", "jobs",     "JOBS.QLN"},
        {"jobs.qln", "JOBS.QLN", "jobs.qln"},
        {"JOBS.TXT", "JOBS.TXT", "JOBS.TXT"},
        {"JOBS.TXT", "jobs.txt", "JOBS.TXT"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.present) + " as " + c.given);
        // A file left from the case before could match the name given now, so the directory is
        // emptied first. With an old JOBS.QLN still there, the fourth case would not have to look
        // past case to find jobs.qln.
        for (const std::string& name : entries())
            std::filesystem::remove(name);
        write(c.present, twoTasksAndOneFiltered());
        start("");
        ScreenDump shown = run([&] { files::retrieveTaskFile(c.given); });
        EXPECT_STREQ(files::currentFileName(), c.opened);
        EXPECT_EQ(descriptions(), "First;Second;");
        // The text " successfully retrieved." is 24 characters long, so for JOBS.QLN the first 8 +
        // 24 = 32 columns of the status line are compared.
        EXPECT_EQ(statusLine(shown).substr(0, std::strlen(c.opened) + 24),
                  std::string(c.opened) + " successfully retrieved.");
    }
}

TEST_F(Retrieve, TheFileReplacesTheListWithItsFilteredTasksAndPlaces) {
    write("JOBS.QLN", twoTasksAndOneFiltered());
    start("");
    // Set beforehand so that the check below shows the read itself clearing the mark.
    runState.modified = true;
    ScreenDump shown = run([] { files::retrieveTaskFile("JOBS.QLN"); });
    EXPECT_EQ(taskList.count, 2);
    EXPECT_EQ(taskList.current, 2);
    // The filtered record follows "Second" in the file, but must not stay linked to it: the list
    // ends at its tail and the filtered chain starts with no prev.
    EXPECT_EQ(taskList.tail->next, nullptr);
    ASSERT_EQ(filter::filteredCount(), 1);
    EXPECT_STREQ(filter::filteredFirst()->description, "Held out");
    EXPECT_EQ(filter::filteredFirst()->prev, nullptr);
    EXPECT_FALSE(runState.modified);
    // The two tasks of the list, the filtered one not among them, up to the created date.
    EXPECT_EQ(shown.picture(3, 0, 3, 50), picture(R"(
A                  1.5 .5  1.0  7  First
A                  1.5 .5  1.0  7  Second
)"));
    // The first task is drawn on row 3, so the current one, task 2, has the cursor on row 4.
    EXPECT_EQ(listView.cursorRow, 4);
}

TEST_F(Retrieve, TheScreenFollowsTheDiagramFlagAndTheLayoutsStayThoseOfTheFile) {
    Record r;
    r.description = "Bar";
    write("DIAGRAM.QLN", fixture::file(1, 1, 1, fixture::record(r), fixture::diagramModeTail()));
    write("TEXT.QLN", fixture::file(1, 1, 1, fixture::record(r)));
    start("");
    // Read in text mode: the screen goes to graphics mode with the diagram layout active.
    run([] { files::retrieveTaskFile("DIAGRAM.QLN"); });
    EXPECT_TRUE(runState.diagramShown);
    EXPECT_NE(screen::graphicsText, 0);
    EXPECT_EQ(view::fieldSlot(FID_DIAGRAM), 6);
    EXPECT_EQ(view::fieldSlot(FID_LAST), 7);
    // The layout not in use is kept aside. FID_LAST is in slot 7 of the active diagram layout and
    // in slot 11 of the text layout, and the second read below must exchange the two without
    // mixing their slots.
    EXPECT_EQ(view::asideLayout().fieldSlot[FID_LAST], 11);
    // Every heading stayed with its field.
    EXPECT_STREQ(view::slotHeading(view::fieldSlot(FID_DESCRIPTION)), "Description");
    EXPECT_STREQ(view::slotHeading(view::fieldSlot(FID_HASSUB)), "Has sub?");

    // And back: a file saved in text mode, read while the diagram is shown.
    run([] { files::retrieveTaskFile("TEXT.QLN"); });
    EXPECT_FALSE(runState.diagramShown);
    EXPECT_EQ(screen::graphicsText, 0);
    EXPECT_EQ(view::fieldSlot(FID_LAST), 11);
    EXPECT_EQ(view::asideLayout().fieldSlot[FID_DIAGRAM], 6);
    EXPECT_STREQ(view::slotHeading(view::fieldSlot(FID_HASSUB)), "Has sub?");
}

TEST_F(Retrieve, AnUnknownNameOpensTheChooserOnTheTaskFilesThere) {
    // The contents are no task data: the chooser goes by the extension alone, in any case, and
    // opens nothing until a file is picked.
    for (const char* name : {"a.qln", "B.QLN", "c.Qln", "notes.txt"})
        write(name, "x");
    start("");
    ScreenDump shown = run([] { files::retrieveTaskFile("missing.qln"); });
    EXPECT_TRUE(holds(shown, " Choose File ")) << shown.text();
    EXPECT_TRUE(holds(shown, "a.qln"));
    EXPECT_TRUE(holds(shown, "B.QLN"));
    EXPECT_TRUE(holds(shown, "c.Qln"));
    EXPECT_FALSE(holds(shown, "notes.txt"));

    // With no task file left there is nothing to choose from, so a status message takes the place
    // of the chooser and the list from start() stays.
    for (const std::string& name : entries())
        std::filesystem::remove(name);
    start("");
    shown = run([] { files::retrieveTaskFile("missing.qln"); });
    EXPECT_EQ(statusLine(shown).substr(0, 18), "No Matching Files.");
    EXPECT_EQ(descriptions(), "Plan;");
}

TEST_F(Retrieve, EveryFailureKeepsTheListAndSaysWhatHappened) {
    Bytes good = twoTasksAndOneFiltered();
    Bytes wrongVersion = good;
    // The version text takes bytes 3 to 5 of the file; everything after it stays sound, so only
    // the version can be the cause of the refusal.
    wrongVersion.replace(3, 3, "1.1");
    struct Case {
        const char* name;
        Bytes bytes;
        const char* shows;
        const char* second;  // a second line, or null
    };
    // The cuts fall at different stages of the read. In the last case the first 79 bytes are good,
    // then a text length of 9000 is followed by only three bytes, so the read must stop at the end
    // of the data.
    const Case cases[] = {
        {"version 1.1", wrongVersion, "Incompatible file type, or version.", nullptr},
        {"cut before the tasks", good.substr(0, 15), "Error reading JOBS.QLN.", nullptr},
        {"cut in the tasks", good.substr(0, 40), "Error reading JOBS.QLN.",
         "The list is unchanged."},
        {"a text running past the end", good.substr(0, 22 + 57) + fixture::u16(9000) + "abc",
         "Error reading JOBS.QLN.", "The list is unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("JOBS.QLN", c.bytes);
        // Get file: the name typed in the dialog, the message left open for reading.
        start("Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace \"JOBS.QLN\" Enter");
        // The mark must survive a failed read, or the unsaved list could later be taken for a
        // saved one.
        runState.modified = true;
        ScreenDump shown = run([] { files::retrieveTaskFile(); });
        EXPECT_TRUE(holds(shown, c.shows)) << shown.text();
        if (c.second) {
            EXPECT_TRUE(holds(shown, c.second)) << shown.text();
        }
        EXPECT_EQ(descriptions(), "Plan;");
        EXPECT_EQ(filter::filteredCount(), 0);
        EXPECT_TRUE(runState.modified);
    }
}

// Damage behind the last task record loses no task, so the file is opened with the missing parts
// filled in, unlike a cut within the records, which refuses the whole file.
TEST_F(Retrieve, AFileCutAfterItsTasksOpensRepairedAndSavesSound) {
    const Bytes good = twoTasksAndOneFiltered();
    const size_t tasksEnd = good.size() - fixture::textModeTail().size();
    struct Case {
        const char* name;
        size_t length;
        bool atStartUp;
    };
    // The part after the tasks starts with two bytes, then 208 bytes of headings, then the
    // layouts; its last byte is the display level. So tasksEnd + 2 + 30 stops 30 bytes into the
    // headings, and tasksEnd + 2 + 208 + 40 stops 40 bytes into the layouts.
    const Case cases[] = {
        {"without the display level", good.size() - 1, true},
        {"cut inside the headings", tasksEnd + 2 + 30, true},
        {"cut inside the layouts", tasksEnd + 2 + 208 + 40, false},
        {"without the display level, by Get file", good.size() - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("JOBS.QLN", good.substr(0, c.length));
        // Eight backspaces clear the eight characters of the name already in the dialog before the
        // new one is typed.
        start(c.atStartUp ? ""
                          : "Tab End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace "
                            "\"JOBS.QLN\" Enter");
        ScreenDump shown = c.atStartUp ? run([] { files::retrieveTaskFile("JOBS.QLN"); })
                                       : run([] { files::retrieveTaskFile(); });
        EXPECT_EQ(descriptions(), "First;Second;");
        ASSERT_EQ(filter::filteredCount(), 1);
        const std::string repaired = "JOBS.QLN retrieved; damaged parts were repaired.";
        EXPECT_EQ(statusLine(shown).substr(0, repaired.size()), repaired);
        EXPECT_EQ(settings.displayLevel, 10);
        EXPECT_EQ(view::fieldSlot(FID_DESCRIPTION), 8);
        // The list in memory now differs from the damaged file, so it counts as changed although
        // the user edited nothing.
        EXPECT_TRUE(runState.modified);

        // F8 writes the list over the damaged file, as a sound file.
        settings.verifyFileActions = false;
        EXPECT_TRUE(runUntilIdle([] { files::saveTaskFile(); }));
        // Equality byte by byte shows that the repaired parts have the values of the sound file,
        // and that the filtered task was written back too.
        EXPECT_EQ(read("JOBS.QLN"), good) << c.name;
    }
}

TEST_F(Retrieve, AFileThatCannotBeOpenedAsksForTheNameAgain) {
    write("JOBS.QLN", twoTasksAndOneFiltered());
    // The comma sets errno and then yields -1, as a failing open does. The replacement outlasts
    // start(), so both runs below meet it. The file is still found in the directory, which is why
    // the message gives the completed name for "JOBS".
    files::fileOps().open = [](const char*, int, mode_t) { return errno = EACCES, -1; };
    start("");
    ScreenDump shown = run([] { files::retrieveTaskFile("JOBS"); });
    EXPECT_TRUE(holds(shown, "Can't open JOBS.QLN")) << shown.text();
    EXPECT_TRUE(holds(shown, "Please try again."));
    // Enter closes the message box; with no further keys in the script, the dialog that follows
    // stays on the screen to be checked.
    start("Enter");
    shown = run([] { files::retrieveTaskFile("JOBS"); });
    EXPECT_NE(shown.row(8).find("Retrieve File Name"), std::string::npos) << shown.text();
    EXPECT_EQ(descriptions(), "Plan;");
}

TEST_F(Retrieve, AtStartUpADamagedTaskRecordStartsFresh) {
    write("JOBS.QLN", twoTasksAndOneFiltered().substr(0, 40));
    start("");
    // The list holds one task with a blank description instead of "Plan". A list with real text is
    // kept when a named file cannot be read, as the read error test below expects.
    core::setDescription(taskList.head, " ");
    ScreenDump shown = run([] { files::retrieveTaskFile("JOBS.QLN"); });
    EXPECT_TRUE(holds(shown, "Error reading tasks, starting fresh.")) << shown.text();
    EXPECT_EQ(taskList.count, 1);
    // Saving over the damaged file asks first, whatever the verify option says.
    start("\"n\"");
    // With verification off an existing file is normally replaced without a question. The "n" can
    // therefore keep the old bytes only if the damage found by the read is still remembered after
    // the second start().
    settings.verifyFileActions = false;
    runState.modified = true;
    EXPECT_TRUE(runUntilIdle([] { files::saveTaskFile(); }));
    EXPECT_EQ(read("JOBS.QLN"), twoTasksAndOneFiltered().substr(0, 40));
}

TEST_F(Retrieve, AReadErrorAtAnyCallKeepsTheList) {
    files::setBufferSize(8);
    Bytes good = twoTasksAndOneFiltered();
    write("JOBS.QLN", good);
    // Rounds up to whole buffers of 8 bytes and adds the read that returns nothing: 300 bytes
    // would take 38 + 1 = 39 reads.
    const int reads = int((good.size() + 7) / 8) + 1;  // the last read finds the end
    for (int n = 1; n <= reads; ++n) {
        SCOPED_TRACE("failing read " + std::to_string(n));
        start("Enter");
        // Being static, the counter can be used in the lambda without a capture; it keeps its
        // value between passes, so each pass sets it again.
        static int left;
        left = n;
        files::fileOps().read = [](int fd, void* out, size_t size) -> ssize_t {
            // Only the n-th read fails. With n = 3 two reads pass and the third gives EIO; after
            // that the counter is negative and later reads go through.
            if (--left == 0) return errno = EIO, -1;
            return files::systemFileOps().read(fd, out, size);
        };
        run([] { files::retrieveTaskFile("JOBS.QLN"); });
        files::fileOps() = files::systemFileOps();
        // For the read that only finds the end, the result is left open: the call just has to
        // return.
        if (n < reads) {
            EXPECT_EQ(descriptions(), "Plan;");
        }
    }
}

}  // namespace
