// Screen tests of the " Filter Criteria " dialog: what it shows from the criteria, and how each
// kind of item turns its text back into the criteria.
#include <gtest/gtest.h>

#include <string>

#include "dates/calendar.h"
#include "dates/dateentry.h"
#include "dialog/dialog.h"
#include "filter/criteria.h"
#include "support/program_run.h"
#include "view/layout.h"

namespace {

// Drives the criteria dialog with keys and mouse clicks, then compares the screen with the
// criteria or the criteria with what was typed. open returns the screen even while the dialog
// waits, and finish runs a script that ends the dialog; both start the program anew but leave the
// criteria alone, so a second open shows what an earlier finish stored. Clicks and screen checks
// use the same row and column numbers, so moving an item in the dialog means changing both.
class CriteriaDialog : public ::testing::Test {
  protected:
    // Criteria outlive a dialog, so a test must not inherit what the one before typed.
    void SetUp() override { filter::resetCriteria(); }
    void TearDown() override { core::releaseAll(); }

    static CommandRun open(const std::string& script) {
        startProgram(script);
        return runCommandOpen([] { return filter::editFilterCriteria(CMD_FILTER_LOGIC); });
    }
    static CommandRun finish(const std::string& script) {
        startProgram(script);
        return runCommand([] { return filter::editFilterCriteria(CMD_FILTER_LOGIC); });
    }
    static std::string at(const ScreenDump& s, int row, int col, int width) {
        return s.row(row).substr(size_t(col), size_t(width));
    }
    // Returns the live row and not a copy, so a check after the dialog sees what was stored.
    static filter::FilterRow& row(int r) { return filter::filterRows()[r]; }
};

TEST_F(CriteriaDialog, ShowsTheStartUpCriteriaUnderTheColumnHeadings) {
    CommandRun run = open("");
    ASSERT_FALSE(run.finished);
    const ScreenDump& s = run.screen;
    EXPECT_NE(s.row(3).find(" Filter Criteria "), std::string::npos);
    struct {
        int row, col;
        const char* text;
    } cells[] = {
        {4, 9, "Or "},  {4, 30, "< "},   {4, 42, "And"},  {4, 48, "> "},   {4, 61, "Or "},
        {6, 30, "< "},  {12, 7, "Or "},  {12, 30, "= "},  {13, 25, "And"}, {13, 30, "> "},
        {18, 30, "<="}, {18, 33, "0  "}, {19, 58, "Or "}, {19, 63, "= "},  {19, 66, " "},
    };
    for (const auto& c : cells)
        EXPECT_EQ(at(s, c.row, c.col, int(std::string(c.text).size())), c.text)
            << c.row << "," << c.col;
    // Built from the view's own heading, so the check follows a change of that name.
    const std::string start = std::string(view::defaultHeading(FID_START)) + " Date";
    EXPECT_EQ(at(s, 6, 13, int(start.size())), start);
    const std::string description = view::defaultHeading(FID_DESCRIPTION);
    EXPECT_EQ(at(s, 12, 11, int(description.size())), description);
    EXPECT_EQ(s.row(screen::lastRow).substr(0, 46),
              "Choose And/Or for this field, or use shift F1.");
}

TEST_F(CriteriaDialog, AnOperatorIsBuiltFromItsCharacters) {
    // The characters add up regardless of order: "=>" is 2 plus 4, giving 6. A repeated one counts
    // once, so "<<" is 1; an unknown one is skipped, so "x<" is 1; and blanks give 0.
    struct {
        const char* typed;
        uint16_t op;
        const char* shown;
    } cases[] = {{"=>", 6, ">="}, {"<>", 5, "<>"}, {"x<", 1, "< "},
                 {"  ", 0, "  "}, {"<<", 1, "< "}, {"=", 2, "= "}};
    for (const auto& c : cases) {
        filter::resetCriteria();
        // The first operator of the done-date row, typed over.
        // Two characters move on to the date after the operator: C-End goes to the buttons.
        CommandRun run = finish("click:4,30 Del Del \"" + std::string(c.typed) + "\" C-End Enter");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(row(0).firstOp, c.op) << c.typed;
        // Opening the dialog again shows the operator rewritten from its number, so "=>" comes
        // back as ">=".
        CommandRun again = open("");
        EXPECT_EQ(at(again.screen, 4, 30, 2), c.shown) << c.typed;
    }
}

TEST_F(CriteriaDialog, JoinsDoneJoinAndLetterTakeTheirLetters) {
    // Join of row 0: "and"; done join: "not"; the ABC letter (the last item): "b".
    CommandRun run =
        finish("Del Del Del \"and\" click:4,61 Del Del Del \"not\" click:19,66 Del \"b\" Enter");
    ASSERT_TRUE(run.finished);
    // Enter ends the dialog with the sort menu as its result, whereas cancelling gives CMD_DONE.
    EXPECT_EQ(run.result, CMD_MENU_SORT);
    EXPECT_EQ(row(0).joinAll, 1);
    EXPECT_EQ(filter::doneJoin(), filter::DONE_NOT);
    // Letters are stored as numbers counted from a as 1, so "b" becomes 2.
    EXPECT_EQ(filter::firstValue().abc(), 2);
}

TEST_F(CriteriaDialog, TheDoneJoinIsReadLetterByLetter) {
    // The start-up join is Or, so "xyz" giving Not is a result of reading the text and not an old
    // value left in place. "tod" shows that a word need not be spelled right to give And, and
    // upper and lower case count alike.
    struct {
        const char* typed;
        uint8_t join;
    } cases[] = {{"And", filter::DONE_AND},
                 {"or", filter::DONE_OR},
                 {"NoT", filter::DONE_NOT},
                 {"xyz", filter::DONE_NOT},
                 {"tod", filter::DONE_AND}};
    for (const auto& c : cases) {
        filter::resetCriteria();
        CommandRun run = finish("click:4,61 Del Del Del \"" + std::string(c.typed) + "\" Enter");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(filter::doneJoin(), c.join) << c.typed;
    }
}

TEST_F(CriteriaDialog, ChoiceListsFillTheItem) {
    // The join list's second entry, then the done join's third.
    CommandRun run =
        finish("Del Del Del \"a\" S-F1 Down Enter click:4,61 S-F1 Down Down Enter Enter");
    ASSERT_TRUE(run.finished);
    // Or is also the start-up value, so the script types over the item first; the 0 then has to
    // come from the list.
    EXPECT_EQ(row(0).joinAll, 0);
    EXPECT_EQ(filter::doneJoin(), filter::DONE_NOT);
    // Esc in the join list picks And.
    filter::resetCriteria();
    run = finish("S-F1 Esc Enter");
    // The join was Or after the reset, so Esc in this list does not just close it but changes the
    // item.
    EXPECT_EQ(row(0).joinAll, 1);
}

TEST_F(CriteriaDialog, EscInTheOperatorListCancelsTheDialogButKeepsWhatWasLeft) {
    CommandRun run = finish("Del Del Del \"And\" click:4,30 S-F1 Esc");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, CMD_DONE);
    // Clicking on another item already stored the join. Cancelling afterwards does not take it
    // back, while the operator, where Esc was pressed, keeps its start-up value.
    EXPECT_EQ(row(0).joinAll, 1);
    EXPECT_EQ(row(0).firstOp, filter::opLess);
}

TEST_F(CriteriaDialog, TextsAndNumbersEditTheValues) {
    // The number item starts out showing 0 in a field of three characters, so three Dels clear it
    // before 12 is typed.
    CommandRun run = finish("click:12,33 \"rep\" click:18,33 Del Del Del \"12\" Enter");
    ASSERT_TRUE(run.finished);
    EXPECT_STREQ(filter::firstValue().description, "rep");
    EXPECT_EQ(filter::firstValue().number, 12);
}

TEST_F(CriteriaDialog, TheCalendarNamesTheTwoDatesFirstAndSecond) {
    dates::resetCalendar();
    // Installs the calendar as the dialog's date editor. The setting is global, so it is cleared
    // again at the end of the test.
    dialog::setDateEntry(dates::editDate);
    // On the start row's First date: the calendar, "First" there, two days on "Second".
    CommandRun open = this->open("click:6,33 C-F1 \"f\" Right Right");
    EXPECT_NE(open.screen.text().find("First"), std::string::npos);
    EXPECT_NE(open.screen.text().find("Second"), std::string::npos);
    dialog::setDateEntry(nullptr);
}

TEST_F(CriteriaDialog, TheCalendarSetsBothDatesOfARow) {
    dates::resetCalendar();
    dialog::setDateEntry(dates::editDate);
    // "f" marks the day the calendar stands on, two Rights move on two days, "s" marks the second
    // date and Enter returns to the dialog. The last click ends the dialog with the same result as
    // Enter.
    CommandRun run = finish("click:6,33 C-F1 \"f\" Right Right \"s\" Enter click:21,12");
    // Cleared before the assertion, which returns from the test on failure and would leave the
    // editor installed.
    dialog::setDateEntry(nullptr);
    ASSERT_TRUE(run.finished);
    Date first = filter::firstValue().start;
    Date expected = first;
    // The starting day is not fixed, so the expected second date is worked out from the first,
    // which also holds across the end of a month.
    dates::addDays(expected, 2);
    // Guards the comparison below, which would prove little if no date had been set.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(filter::secondValue().start, expected);
    // The due date belongs to another row and must stay empty.
    EXPECT_TRUE(filter::firstValue().due.empty());
    EXPECT_EQ(run.result, CMD_MENU_SORT);
}

}  // namespace
