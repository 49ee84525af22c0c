// Screen tests of the Rearrange Fields mode and the rename dialog: the heading rows and the
// layout's numbers after each key, the Ins list, the messages, the mouse, and a random walk of
// keys that must leave a layout a task file can keep.
#include "view/rearrange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "files/fileio.h"
#include "files/taskcommands.h"
#include "files/taskfile.h"
#include "support/program_run.h"
#include "view/layout.h"

namespace {

// A copy of one column's place in the heading row, taken from the layout after the keys have run.
// Being a plain value, it keeps its numbers when a later run in the same test starts the program
// again and changes the layout.
struct Column {
    FieldId field;
    int start, width;
};

// Asks the view for the slot's numbers at the moment of the call, so it must come after the run it
// is to judge. Tests usually pass slotOf(field), because a slot number alone names a different
// field once keys have moved or hidden columns.
Column columnAt(int slot) {
    return {view::fieldAtSlot(slot), view::slotStart(slot), view::slotWidth(slot)};
}

// Hidden fields have slots too, behind the end marker FID_LAST. At the start the eleven shown
// fields hold slots 0 to 10, the marker 11, and Crit. Path, Diagram, Done and Done? 12 to 15.
int slotOf(FieldId field) { return view::fieldSlot(field); }

// Starts the program afresh with the script as its keys, then runs the mode on it. When the keys
// run out before one ends the mode, `finished` is false and `screen` shows the mode still open;
// that is how tests look at a selection or a list in progress. Tests may call this several times,
// since each call begins from the starting layout again.
CommandRun rearrange(const std::string& script) {
    startProgram(script);
    return runCommandOpen([] { return view::rearrangeFields(CMD_REARRANGE); });
}

// The heading row of the one-line layout.
std::string headingRow(const ScreenDump& s) { return s.row(2); }

TEST(Rearrange, ShowsItsHelpBoxAndMarksTheDescriptionHeading) {
    CommandRun run = rearrange("");
    ASSERT_FALSE(run.finished);
    const ScreenDump& s = run.screen;
    EXPECT_NE(s.text().find("REARRANGE FIELD DISPLAY"), std::string::npos);
    EXPECT_NE(s.text().find("ENTER to accept.  Esc to cancel."), std::string::npos);
    // "Description" in the menu's inverse colour from column 35, the marker at column 58.
    EXPECT_EQ(headingRow(s).substr(35, 11), "Description");
    EXPECT_EQ(s.attr(2, 35), screen::reverseAttr(settings.colours.mainMenu));
    // The cast matters: where char is signed, a byte of 222 would compare as a negative number.
    // Column 58 is the last one of Description, which starts at 35 and is 24 wide.
    EXPECT_EQ(uint8_t(headingRow(s)[58]), 222);
    // The column just left of the heading keeps the plain menu colour, so the mark begins at 35
    // and not earlier.
    EXPECT_EQ(s.attr(2, 34), settings.colours.mainMenu);
}

// The selection steps back with Left, Backspace and Shift+Tab, from the first slot to the last.
TEST(Rearrange, KeysSelectThePreviousAndNextHeading) {
    // The mode opens on Description in slot 8, so one step back is Priority in slot 7 and one step
    // on is Assigned to in slot 9. The Home and End rows check the wrap: back from ABC leads to
    // Created, the last shown field, and passes over the end marker and the hidden fields.
    const std::pair<const char*, FieldId> cases[] = {
        {"S-Tab", FID_PRIORITY},  {"BSpace", FID_PRIORITY}, {"Left", FID_PRIORITY},
        {"Home S-Tab", FID_CREATED}, {"Tab", FID_ASSIGNED},   {"End Tab", FID_ABC},
    };
    const uint8_t marked = screen::reverseAttr(settings.colours.mainMenu);
    for (const auto& [script, field] : cases) {
        SCOPED_TRACE(script);
        CommandRun run = rearrange(script);
        ASSERT_FALSE(run.finished);
        const int col = view::slotStart(slotOf(field));
        EXPECT_EQ(run.screen.attr(2, col), marked);
        // None of the cases ends on Description, so this checks that its heading at column 35 lost
        // the mark when the selection moved away.
        EXPECT_EQ(run.screen.attr(2, 35), col == 35 ? marked : settings.colours.mainMenu);
    }
}

// Created, the last shown column, takes up what is freed: its 7 columns and Description's 24 make
// 31, and 49 + 31 is the edge at 80. Assigned to keeps its width of 14 and only moves left.
TEST(Rearrange, DeletingDescriptionClosesTheGapAndTheLastColumnReachesTheEdge) {
    CommandRun run = rearrange("Del Enter");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, CMD_ENTER);
    Column assigned = columnAt(slotOf(FID_ASSIGNED)), created = columnAt(slotOf(FID_CREATED));
    EXPECT_EQ(assigned.start, 35);
    EXPECT_EQ(assigned.width, 14);
    EXPECT_EQ(created.start, 49);
    EXPECT_EQ(created.width, 31);
    EXPECT_EQ(slotOf(FID_DESCRIPTION), 15);  // offered last by Ins
    EXPECT_EQ(headingRow(run.screen).substr(35, 11), "Assigned to");
}

TEST(Rearrange, TheInsListOffersTheHiddenFieldsInSlotOrder) {
    CommandRun run = rearrange("Ins");
    ASSERT_FALSE(run.finished);
    const std::string text = run.screen.text();
    // The two Done fields differ only in what follows the word, so the searches carry the space
    // and the question mark to tell them apart.
    const size_t crit = text.find("Crit. Path"), diagram = text.find("Diagram"),
                 doneDate = text.find("Done "), done = text.find("Done?");
    ASSERT_NE(crit, std::string::npos);
    EXPECT_LT(crit, diagram);
    EXPECT_LT(diagram, doneDate);
    EXPECT_LT(doneDate, done);
    EXPECT_NE(text.find(" Field Names "), std::string::npos);
}

// The first Enter takes the top entry of the list, Crit. Path, and the second accepts the layout.
// The new column goes in front of the selected one and pushes the rest right by its width of 1;
// Created pays for it, going from 7 to 6, so the right edge stays at 80.
TEST(Rearrange, InsertingCritPathAtDescriptionTakesItsWidthFromTheLastColumn) {
    CommandRun run = rearrange("Ins Enter Enter");
    ASSERT_TRUE(run.finished);
    Column crit = columnAt(slotOf(FID_CRITPATH)), description = columnAt(slotOf(FID_DESCRIPTION)),
           created = columnAt(slotOf(FID_CREATED));
    EXPECT_EQ(crit.start, 35);
    EXPECT_EQ(crit.width, 1);
    EXPECT_EQ(description.start, 36);
    EXPECT_EQ(description.width, 24);
    EXPECT_EQ(created.width, 6);
    EXPECT_EQ(view::rightEdge(), 80);
}

TEST(Rearrange, TheDiagramFieldWantsDiagramMode) {
    // Down goes from Crit. Path to Diagram, the second hidden field.
    CommandRun run = rearrange("Ins Down Enter");
    EXPECT_NE(run.screen.text().find("Switch to diagram mode to display the"),
              std::string::npos);
    EXPECT_EQ(slotOf(FID_DIAGRAM), 13);  // nothing moved
}

TEST(Rearrange, MovesRotateAtTheEndsAndWidthsTravelWithTheirFields) {
    {
        // Moving right from the last place does not swap two neighbours: Created goes to slot 0
        // with its width of 7, and every other column shifts right, so ABC starts at 7.
        CommandRun run = rearrange("End C-Right Enter");  // Created, the last, goes to the front
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(view::fieldAtSlot(0), FID_CREATED);
        EXPECT_EQ(view::slotWidth(0), 7);
        EXPECT_EQ(columnAt(slotOf(FID_ABC)).start, 7);
        EXPECT_EQ(columnAt(slotOf(FID_ABC)).width, 2);
        EXPECT_EQ(view::rightEdge(), 80);
    }
    {
        // The opposite turn. The last slot is found through shownCount() because the slot after it
        // belongs to the end marker, not to a field.
        CommandRun run = rearrange("Home C-Left Enter");  // ABC, the first, goes to the end
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(view::fieldAtSlot(view::shownCount() - 1), FID_ABC);
        EXPECT_EQ(view::slotWidth(view::shownCount() - 1), 2);
        EXPECT_EQ(view::fieldAtSlot(0), FID_HASSUB);
        EXPECT_EQ(view::slotStart(0), 0);
    }
    {
        // Esc changes the result to CMD_DONE, while the move made before it is still in the
        // layout. Description now starts at 35 + 14 = 49, behind the narrower Assigned to.
        CommandRun run = rearrange("C-Right Esc");  // Description trades places with Assigned to
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.result, CMD_DONE);
        EXPECT_EQ(columnAt(slotOf(FID_ASSIGNED)).start, 35);
        EXPECT_EQ(columnAt(slotOf(FID_DESCRIPTION)).start, 49);
        EXPECT_EQ(columnAt(slotOf(FID_DESCRIPTION)).width, 24);
    }
}

TEST(Rearrange, ShiftArrowsResizeUntilTheLastColumnHasNoRoomLeft) {
    // Assigned to (slot 9) widens six times at Created's cost; the seventh finds no room.
    CommandRun run = rearrange("Right S-Right S-Right S-Right S-Right S-Right S-Right S-Right");
    ASSERT_FALSE(run.finished);
    EXPECT_EQ(columnAt(slotOf(FID_ASSIGNED)).width, 20);
    EXPECT_EQ(columnAt(slotOf(FID_CREATED)).width, 1);
    EXPECT_NE(run.screen.text().find("No more room in the header."), std::string::npos);
    // Narrowing gives the room back to the last column: Description goes from 24 to 22, Assigned
    // to starts at 57 instead of 59, and Created grows from 7 to 9.
    CommandRun narrowed = rearrange("S-Left S-Left Enter");
    EXPECT_EQ(columnAt(slotOf(FID_DESCRIPTION)).width, 22);
    EXPECT_EQ(columnAt(slotOf(FID_ASSIGNED)).start, 57);
    EXPECT_EQ(columnAt(slotOf(FID_CREATED)).width, 9);
}

TEST(Rearrange, WithEveryFieldShownInsOffersNothingAndTheModeEnds) {
    startProgram("Ins");
    // Swaps the end marker step by step from slot 11 to slot 15, which brings the hidden fields in
    // front of it in their old order. shownCount() is read once, before the first swap changes it.
    for (int k = view::shownCount() + 1; k < savedSlots; ++k) view::swapSlots(k - 1, k);
    ASSERT_EQ(view::shownCount(), 15);
    // Runs the command directly, because rearrange() would start the program again and undo the
    // swaps.
    CommandRun run = runCommandOpen([] { return view::rearrangeFields(CMD_REARRANGE); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, CMD_DONE);
}

TEST(Rearrange, APressOnTheHeadingsSelectsAndOneBelowEndsTheMode) {
    // Column 60 lies inside Assigned to, which covers 59 to 72, so Del removes that field and not
    // Description, on which the mode opened.
    CommandRun selected = rearrange("click:2,60 Del Enter");  // Assigned to removed
    ASSERT_TRUE(selected.finished);
    EXPECT_EQ(slotOf(FID_ASSIGNED), 15);
    CommandRun ended = rearrange("click:10,10");
    ASSERT_TRUE(ended.finished);
    EXPECT_EQ(ended.result, CMD_MOUSE_DOWN);
}

TEST(Rearrange, OtherKeysBeepAndChangeNothing) {
    CommandRun run = rearrange("\"x\" F5 Enter");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(columnAt(slotOf(FID_DESCRIPTION)).start, 35);
}

TEST(RenameField, OldNamesMatchByTheirLettersInSlotOrder) {
    startProgram("");
    view::initColumnLayout();
    EXPECT_EQ(view::matchFieldName("Due"), slotOf(FID_DUE));
    // Description in slot 8 contains all the letters of "Done" and comes before the fields headed
    // Done and Done? in slots 14 and 15, so the earlier slot wins over the exact heading.
    EXPECT_EQ(view::matchFieldName("Done"), slotOf(FID_DESCRIPTION));
    EXPECT_EQ(view::matchFieldName("Pri"), slotOf(FID_PRIORITY));
    EXPECT_EQ(view::matchFieldName("Xyz"), -1);
    // The end marker is no field.
    EXPECT_EQ(view::matchFieldName("Last"), -1);
}

// The list offers the fields' headings, shown and hidden, and not the end marker's "Last";
// an entry after the marker names the hidden field it shows.
TEST(RenameField, TheListOffersEveryFieldButNotTheEndMarker) {
    startProgram("S-F1");
    CommandRun list = runCommandOpen([] { return view::renameField(CMD_RENAME); });
    ASSERT_FALSE(list.finished);
    // The box is 18 rows high: two borders, fifteen headings and one blank row. Fifteen is one
    // less than the number of slots, as the marker is left out.
    EXPECT_EQ(list.screen.picture(4, 25, 18, 29), picture(R"(
┌─────── Field Names ───────┐
│ ABC                       │
│ Has sub?                  │
│ Start                     │
│ Due                       │
│ Allow                     │
│ Completed                 │
│ Remaining                 │
│ Priority                  │
│ Description               │
│ Assigned to               │
│ Created                   │
│ Crit. Path                │
│ Diagram                   │
│ Done                      │
│ Done?                     │
│                           │
└───────────────────────────┘)"));

    std::string script = "S-F1";
    // Eleven steps down from ABC reach the twelfth entry, Crit. Path. Its slot is 12 and not 11,
    // since the marker takes slot 11 but no line in the list; the choice must be turned back into
    // a slot with that in mind.
    for (int i = 0; i < 11; ++i) script += " Down";
    startProgram(script + " Enter \"Critical\" Enter");
    CommandRun renamed = runCommandOpen([] { return view::renameField(CMD_RENAME); });
    ASSERT_TRUE(renamed.finished);
    EXPECT_STREQ(view::slotHeading(slotOf(FID_CRITPATH)), "Critical");
    EXPECT_STREQ(view::slotHeading(slotOf(FID_LAST)), "Last");
}

TEST(RenameField, TheNewNameReplacesTheMatchedHeading) {
    // End and three Backspaces delete three characters from the old name's field before "Due" is
    // typed, so the match sees only the typed letters.
    startProgram("End BSpace BSpace BSpace \"Due\" Enter \"Deadline\" Enter");
    CommandRun run = runCommandOpen([] { return view::renameField(CMD_RENAME); });
    ASSERT_TRUE(run.finished);
    EXPECT_STREQ(view::slotHeading(slotOf(FID_DUE)), "Deadline");
    EXPECT_EQ(run.screen.row(2).substr(13, 5), "Deadl");
}

TEST(RenameField, AShortNameOffersTheListAndEscLeavesTheHeadings) {
    // Starting the program and running the command sit in one lambda, so that the keys are in
    // place before the dialog opens. The script ends with the list on the screen.
    CommandRun list = [] {
        startProgram("End BSpace BSpace BSpace \"Du\" Enter");
        return runCommandOpen([] { return view::renameField(CMD_RENAME); });
    }();
    ASSERT_FALSE(list.finished);
    EXPECT_NE(list.screen.text().find(" Field Names "), std::string::npos);
    startProgram("Esc");
    CommandRun cancelled = runCommandOpen([] { return view::renameField(CMD_RENAME); });
    ASSERT_TRUE(cancelled.finished);
    EXPECT_STREQ(view::slotHeading(0), "ABC");
}

// Random keys, seeded: the layout stays one a task file keeps and reads back as it was.
class RearrangeWalk : public ::testing::TestWithParam<int> {};

// Each seed gives one script of 60 random picks and a final Enter. The layout it leaves is checked
// first in memory, then by writing the task file to a string, reading it back and comparing slots
// and starts.
TEST_P(RearrangeWalk, LeavesALayoutThatSurvivesASaveAndARead) {
    const char* const keys[] = {"Left", "Right", "Tab", "S-Tab", "Home", "End", "C-Left",
                                "C-Right", "S-Left", "S-Right", "Del", "Ins Enter",
                                "Ins Down Enter", "BSpace"};
    std::mt19937 random(GetParam());
    std::string script;
    // The generator's numbers are fixed by the C++ standard, and a plain remainder turns them into
    // picks, so a seed gives the same script with any library. That lets a failing script, printed
    // with the failure, be run again.
    for (int i = 0; i < 60; ++i) script += std::string(keys[random() % std::size(keys)]) + " ";
    script += "Enter";
    // The run's outcome is not checked: a walk can leave the mode before its last Enter, as Ins
    // does once every field is shown. The layout must hold up either way.
    rearrange(script);
    const ColumnLayout& layout = view::columnLayout();
    ASSERT_TRUE(view::isFieldOrder(layout.fieldSlot)) << script;
    ASSERT_TRUE(files::layoutUsable(layout.slotStart, layout.fieldSlot)) << script;
    EXPECT_EQ(view::rightEdge(), 80) << script;

    std::string bytes;
    {
        // The inner block ends the Output's life before `bytes` is read, so nothing it might still
        // hold back is missed.
        files::Output out(bytes);
        ASSERT_TRUE(files::writeTaskFile(out, taskList.head, nullptr, files::currentFields()));
    }
    files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    files::LoadedFile file;
    ASSERT_EQ(files::readTaskFile(in, file), files::ReadResult::ok);
    // A read can succeed and still have mended something, so the result ok is not enough; a count
    // of zero shows that the layout was accepted as written.
    EXPECT_EQ(file.repairs, 0u) << script;
    for (int f = 0; f < fieldCount; ++f) EXPECT_EQ(file.fields.activeSlot[f], layout.fieldSlot[f]);
    for (int s = 0; s < savedSlots; ++s) EXPECT_EQ(file.fields.activeStart[s], layout.slotStart[s]);
}

// The end of the range is left out, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, RearrangeWalk, ::testing::Range(1, 21));

}  // namespace

namespace {

// From the list: Ctrl+O starts the mode, Alt+Backspace the rename dialog, and the
// list is shown again under the new headings.
TEST(Rearrange, TheListsKeysReachBothCommands) {
    // These cases go through the whole program and its key handling, not through a direct call as
    // above. The blanks after "Task" check that the longer old heading was wiped and not just
    // written over at its start.
    struct Case {
        const char* script;
        int col;
        const char* heading;
    } cases[] = {
        {"C-o Del Enter", 35, "Assigned to"},
        {"M-BSpace End BSpace BSpace BSpace \"Desc\" Enter \"Task\" Enter", 35, "Task   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = runQuillon(c.script);
        ASSERT_EQ(r.status, 0) << r.stderrText;
        EXPECT_EQ(r.screen.row(2).substr(size_t(c.col), std::strlen(c.heading)), c.heading);
        EXPECT_EQ(r.screen.text().find("REARRANGE"), std::string::npos);  // the help box is gone
    }
}

}  // namespace
