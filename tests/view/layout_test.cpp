// The column layout: the two default layouts, the slot operations that keep headings with their
// fields, the heading lines and their drawing.
#include "view/layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/screen_harness.h"

namespace {

// The field in each slot from the left. FID_LAST is the end marker: the eleven fields before it
// are shown and those behind it are hidden.
const std::vector<FieldId> textOrder = {FID_ABC,         FID_HASSUB,    FID_START,     FID_DUE,
                                        FID_ALLOW,       FID_COMPLETED, FID_REMAINING, FID_PRIORITY,
                                        FID_DESCRIPTION, FID_ASSIGNED,  FID_CREATED,   FID_LAST,
                                        FID_CRITPATH,    FID_DIAGRAM,   FID_DONEDATE,  FID_DONE};
// Here the marker stands in slot 7, so seven columns are shown.
const std::vector<FieldId> diagramOrder = {
    FID_ABC,      FID_START,    FID_DUE,       FID_ALLOW,     FID_PRIORITY, FID_DESCRIPTION,
    FID_DIAGRAM,  FID_LAST,     FID_COMPLETED, FID_REMAINING, FID_ASSIGNED, FID_CREATED,
    FID_CRITPATH, FID_DONEDATE, FID_DONE,      FID_HASSUB};

std::vector<FieldId> fieldsBySlot() {
    std::vector<FieldId> fields;
    for (int s = 0; s < savedSlots; ++s)
        fields.push_back(view::fieldAtSlot(s));
    return fields;
}

// Asking for one more than the shown columns also gives the start of the end marker's slot, which
// is the right edge of the last column.
std::vector<int> starts(int count) {
    std::vector<int> result;
    for (int s = 0; s < count; ++s)
        result.push_back(view::slotStart(s));
    return result;
}

std::string line(int number) {
    // One more than the widest line, for the closing null. The return makes a string of it before
    // the buffer goes away.
    char buffer[maxHeaderWidth + 1];
    view::composeHeaderLine(buffer, number);
    return buffer;
}

// Every field's heading is the one that stood with it before.
void expectHeadingsFollowFields(const std::vector<std::string>& headingOfField) {
    // Goes by field and not by slot, so the check holds however the fields were moved.
    for (int f = 0; f < fieldCount; ++f) {
        EXPECT_EQ(view::slotHeading(view::fieldSlot(FieldId(f))), headingOfField[f])
            << "field " << f;
    }
}

// Indexed by field number. It has to be called before the layout is changed, so that the headings
// can be compared afterwards.
std::vector<std::string> headingsOfFields() {
    std::vector<std::string> result;
    for (int f = 0; f < fieldCount; ++f)
        result.push_back(view::slotHeading(view::fieldSlot(FieldId(f))));
    return result;
}

class Layout : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings and the layout are shared by all tests, and some tests exchange or damage
        // them, so each one starts from the default again.
        settings.twoLineHeader = false;
        view::initColumnLayout();
    }
};

TEST_F(Layout, DefaultTextLayoutShowsElevenColumnsToTheScreenEdge) {
    EXPECT_EQ(view::shownCount(), 11);
    EXPECT_EQ(fieldsBySlot(), textOrder);
    EXPECT_EQ(starts(12), (std::vector<int>{0, 2, 4, 13, 19, 23, 27, 32, 35, 59, 73, 80}));
    EXPECT_EQ(view::rightEdge(), 80);
    const int description = view::fieldSlot(FID_DESCRIPTION);
    EXPECT_EQ(view::slotStart(description), 35);
    // A column ends just before the next one starts: Description runs from 35 to 58, as the next
    // slot starts at 59.
    EXPECT_EQ(view::slotStart(description + 1) - 1, 58);
    EXPECT_STREQ(view::slotHeading(description), "Description");
    EXPECT_STREQ(view::slotHeading(view::fieldSlot(FID_CRITPATH)), "Crit. Path");
    // Slot 16 lies behind the sixteen slots that hold fields, and its heading is empty.
    EXPECT_STREQ(view::slotHeading(16), "");
}

TEST_F(Layout, DiagramLayoutWaitsAsideAndExchangesBothWays) {
    const std::vector<std::string> headings = headingsOfFields();
    view::exchangeLayouts();
    EXPECT_EQ(view::shownCount(), 7);
    EXPECT_EQ(fieldsBySlot(), diagramOrder);
    EXPECT_EQ(starts(8), (std::vector<int>{0, 2, 11, 17, 20, 22, 50, 80}));
    expectHeadingsFollowFields(headings);

    // A second exchange must bring back the first layout whole: order, start columns and headings.
    view::exchangeLayouts();
    EXPECT_EQ(fieldsBySlot(), textOrder);
    EXPECT_EQ(starts(12), (std::vector<int>{0, 2, 4, 13, 19, 23, 27, 32, 35, 59, 73, 80}));
    expectHeadingsFollowFields(headings);
}

TEST_F(Layout, ApplyFieldOrderMovesRenamedHeadingsWithTheirFields) {
    // Names that differ from the defaults show that the headings were moved and not just set up
    // again for the new order.
    view::setSlotHeading(view::fieldSlot(FID_DESCRIPTION), "Job");
    view::setSlotHeading(view::fieldSlot(FID_HASSUB), "Subs");
    const std::vector<std::string> headings = headingsOfFields();
    // Indexed by field and holding the wanted slot, so it is diagramOrder turned round:
    // Description is the sixth entry there, and its element becomes 5.
    int16_t wanted[fieldCount];
    for (int s = 0; s < fieldCount; ++s)
        wanted[diagramOrder[s]] = int16_t(s);

    ASSERT_TRUE(view::applyFieldOrder(wanted));
    EXPECT_EQ(fieldsBySlot(), diagramOrder);
    expectHeadingsFollowFields(headings);
    EXPECT_STREQ(view::slotHeading(5), "Job");
    EXPECT_STREQ(view::slotHeading(15), "Subs");
    // The start columns belong to the slots, not to the fields.
    EXPECT_EQ(view::slotStart(5), 23);
}

TEST_F(Layout, ApplyFieldOrderRefusesAnOrderThatIsNotAPermutation) {
    int16_t wanted[fieldCount];
    for (int f = 0; f < fieldCount; ++f)
        wanted[f] = int16_t(f);
    wanted[3] = 4;  // slot 4 twice, slot 3 never
    EXPECT_FALSE(view::applyFieldOrder(wanted));
    // The slots run from 0 to 15, so 16 is the first number past them.
    wanted[3] = 16;
    EXPECT_FALSE(view::applyFieldOrder(wanted));
    // A refused order must leave the layout as it was, without a part of the change applied.
    EXPECT_EQ(fieldsBySlot(), textOrder);
}

TEST_F(Layout, SwapSlotsExchangesFieldsAndHeadingsButNotStarts) {
    view::swapSlots(2, 8);
    EXPECT_EQ(view::fieldAtSlot(2), FID_DESCRIPTION);
    EXPECT_EQ(view::fieldAtSlot(8), FID_START);
    EXPECT_STREQ(view::slotHeading(2), "Description");
    EXPECT_STREQ(view::slotHeading(8), "Start");
    // The starts stay with the slots, so Description now begins at column 4 and Start at 35.
    EXPECT_EQ(view::slotStart(2), 4);
    EXPECT_EQ(view::slotStart(8), 35);
    // Swapping with the end marker hides a field and shows another.
    view::swapSlots(10, 11);
    // The end marker has moved to slot 10, which leaves slots 0 to 9 on the screen and Created
    // hidden behind it.
    EXPECT_EQ(view::shownCount(), 10);
    EXPECT_EQ(view::fieldAtSlot(11), FID_CREATED);
}

TEST_F(Layout, FieldAtSlotPrefersTheHighestFieldAndFallsBackToAbc) {
    ColumnLayout& layout = view::columnLayout();
    // A damaged order: Allow and Created both claim slot 4, so no field holds slot 10.
    layout.fieldSlot[FID_ALLOW] = 4;
    layout.fieldSlot[FID_CREATED] = 4;
    // Both fields claim the slot, and the one with the higher number wins.
    EXPECT_EQ(view::fieldAtSlot(4), FID_CREATED);
    EXPECT_EQ(view::fieldAtSlot(10), FID_ABC);
    EXPECT_EQ(view::fieldAtSlot(3), FID_DUE);
    // Abc really holds slot 0, so the same answer means a true holder here and an empty slot in
    // the check of slot 10.
    EXPECT_EQ(view::fieldAtSlot(0), FID_ABC);
}

TEST_F(Layout, InsertWidthDependsOnTheFieldInTheSlot) {
    // clang-format off
    //  field             width
    const std::pair<FieldId, int> cases[] = {
        {FID_ABC,         2},  {FID_START,    5}, {FID_DUE,       5}, {FID_ALLOW,  4},
        {FID_COMPLETED,   4},  {FID_REMAINING, 4}, {FID_PRIORITY, 4}, {FID_DESCRIPTION, 30},
        {FID_ASSIGNED,    8},  {FID_CREATED,  5}, {FID_CRITPATH,  1}, {FID_DONEDATE, 5},
        {FID_DONE,        2},  {FID_HASSUB,   1}, {FID_DIAGRAM,   20},
    };
    // clang-format on
    for (const auto& [field, width] : cases)
        EXPECT_EQ(view::insertWidth(view::fieldSlot(field)), width) << "field " << field;
    // The width must follow the field: slot 0 had 2 with Abc and has 20 once Diagram stands there.
    view::swapSlots(view::fieldSlot(FID_DIAGRAM), 0);
    EXPECT_EQ(view::insertWidth(0), 20);
}

TEST_F(Layout, OneHeadingLineCutsEachHeadingToItsColumnLessOne) {
    // One cell of each column stays blank as a gap. Completed has columns 23 to 26, four cells, so
    // three letters remain: "Com".
    EXPECT_EQ(line(0),
              "A H Start    Due   All Com Rema Pr Description             Assigned to   Create ");
    view::exchangeLayouts();
    // Allow has only columns 17 to 19 here and is cut to "Al"; Priority has two cells and keeps
    // one letter.
    EXPECT_EQ(line(0),
              "A Start    Due   Al P Description                 Diagram                       ");
}

TEST_F(Layout, TwoHeadingLinesGiveEachHeadingTheRoomOfTwoColumns) {
    settings.twoLineHeader = true;
    // Even slots go on the first line and odd ones on the second, so a heading may run up to the
    // slot after the next, less one cell. Remaining starts at 27 and slot 8 at 35, which leaves
    // seven letters: "Remaini".
    EXPECT_EQ(line(0),
              "ABC Start          Allow   Remaini Description                           Create ");
    EXPECT_EQ(line(1),
              "  Has sub?   Due       Complete Priority                   Assigned to          ");
}

TEST_F(Layout, HeadingLinesStayInsideTheBufferForAnyLayout) {
    // A layout read from a damaged file: starts out of order, before the screen and beyond it.
    ColumnLayout& layout = view::columnLayout();
    // One value for each of the 17 slots, put straight into the layout because no operation would
    // produce such starts.
    const int16_t damaged[slotCount] = {0,  -40, 200,  7, 3, 3, 500, -1, 30,
                                        31, 90,  9999, 2, 1, 0, 0,   0};
    std::memcpy(layout.slotStart, damaged, sizeof damaged);
    for (bool two : {false, true}) {
        settings.twoLineHeader = two;
        for (int number = 0; number < view::headerLines(); ++number) {
            char buffer[maxHeaderWidth + 8];
            // The buffer is longer than a line may be, and the filling shows any write beyond the
            // closing null.
            std::memset(buffer, '#', sizeof buffer);
            const int width = view::composeHeaderLine(buffer, number);
            EXPECT_EQ(width, maxHeaderWidth);
            EXPECT_EQ(buffer[width], '\0');
            EXPECT_EQ(buffer[width + 1], '#');
            // An equal length means there is no null inside the line, so the whole width is filled
            // even when the starts make no sense.
            EXPECT_EQ(std::strlen(buffer), size_t(width));
        }
    }
}

// Sets up a screen to draw on, besides the layout. It does not set twoLineHeader, so each test has
// to choose it before it draws.
class HeadingDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        startHeadless("");
        screen::videoStartUp();
        // Gives the whole screen the normal colour, so that the cells drawHeader coloured stand
        // out from the rest.
        screen::scrollArea(0, 0, 0, screen::lastRow, 79, settings.colours.normal, 6);
        view::initColumnLayout();
    }
};

TEST_F(HeadingDrawing, OneLineSitsOnTheRowAboveTheListInTheMainMenuColour) {
    settings.twoLineHeader = false;
    // The heading is placed from the first list row upwards: one line goes on row 3 - 1 = 2.
    view::viewState.firstListRow = 3;
    view::drawHeader();
    const ScreenDump screen = currentScreen();
    EXPECT_EQ(screen.row(2),
              "A H Start    Due   All Com Rema Pr Description             Assigned to   Create ");
    for (int col : {0, 35, 79})
        EXPECT_EQ(screen.attr(2, col), settings.colours.mainMenu);
    // The row above the heading and the first list row must stay as they were.
    EXPECT_EQ(screen.row(1), std::string(80, ' '));
    EXPECT_EQ(screen.attr(3, 0), settings.colours.normal);
}

TEST_F(HeadingDrawing, TwoLinesTakeTheTwoRowsAboveTheList) {
    settings.twoLineHeader = true;
    // Two lines need two rows, so they begin on row 4 - 2 = 2 and the list still starts right
    // below them.
    view::viewState.firstListRow = 4;
    view::drawHeader();
    const ScreenDump screen = currentScreen();
    EXPECT_EQ(screen.row(2),
              "ABC Start          Allow   Remaini Description                           Create ");
    EXPECT_EQ(screen.row(3),
              "  Has sub?   Due       Complete Priority                   Assigned to          ");
    EXPECT_EQ(screen.attr(2, 40), settings.colours.mainMenu);
    EXPECT_EQ(screen.attr(3, 40), settings.colours.mainMenu);
    EXPECT_EQ(screen.attr(4, 0), settings.colours.normal);
}

TEST_F(HeadingDrawing, DiagramLayoutHeadingsOnTwoLines) {
    settings.twoLineHeader = true;
    view::viewState.firstListRow = 4;
    // With the starts 0, 2, 11, 17, 20, 22 and 50, Allow on the second line has the room from 17
    // to the start of Description at 22, less one: "Allo".
    view::exchangeLayouts();
    view::drawHeader();
    const ScreenDump screen = currentScreen();
    EXPECT_EQ(screen.row(2),
              "ABC        Due      Priority                      Diagram                       ");
    EXPECT_EQ(screen.row(3),
              "  Start          Allo Description                                               ");
}

}  // namespace
