// Screen tests of the colours and general options dialogs: colour steps and shortcuts, the
// colour file they keep, the checks of the general options and the redraws after them.
#include "options/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/menus.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "files/settingsfiles.h"
#include "screen/modes.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_harness.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace {

namespace fs = std::filesystem;

using Outline = outline::Row;

// The text must stand on one row of the screen to be found, so a message that wraps is looked for
// in pieces.
bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

class Options : public ::testing::Test {
  protected:
    void SetUp() override { setenv("PATH", "/usr/bin:/bin", 1); }

    // displayRows: the rows the pretend display shows at once (0 for any).
    void start(const std::string& script, platform::Adapter adapter = platform::Adapter::vga,
               int displayRows = 0) {
        startProgram(script, adapter, displayRows);
    }

    void build(const std::vector<Outline>& outline) { showOutline(outline); }

    // Runs the command on the script, then draws what it asked for as the list loop does; true
    // when it returned before the script ran out.
    bool run(Command (*command)(Command)) {
        [[maybe_unused]] LeftOpen leftOpen;
        bool done = runUntilIdle([&] {
            // Redraws are presented only once the command has returned. When the script runs out
            // inside the dialog, that step is not reached and screen_ shows the dialog still open.
            command(0);
            view::presentRedraws();
        });
        screen_ = currentScreen();
        return done;
    }

    ScratchDirectory work_;
    const fs::path dir_ = work_.path();
    ScreenDump screen_;
};

// Colours.

constexpr int sampleCol = 46;

struct StepCase {
    const char* name;
    const char* keys;  // from the first item
    // Colour bytes with the background in the high half and the text in the low half.
    uint8_t before, after;
};

// clang-format off
//  name                    keys                                     Normal before  after
const StepCase stepCases[] = {
    {"TextUpWraps",         "\"+\"",                                 0x1F,          0x10},
    {"TextDownWraps",       "\"-\"",                                 0x10,          0x1F},
    {"BackgroundUpWraps",   "Down \"+\"",                            0x7F,          0x0F},
    {"BackgroundDownWraps", "Down \"-\"",                            0x07,          0x77},
    {"CtrlPlusSteps",       "C-KP+ C-KP+",                           0x17,          0x19},
    {"StepsAddUp",          "\"+\" \"+\" Down \"-\"",                0x17,          0x09},
};
// clang-format on

class ColourSteps : public Options, public ::testing::WithParamInterface<StepCase> {};

// A step changes one half of the byte and wraps inside it: text F goes on to 0 without touching
// the background (0x1F to 0x10), and the background goes from 7 to 0 (0x7F to 0x0F). The last case
// takes text 7 up to 9, then background 1 down to 0: 0x17, 0x19, 0x09.
TEST_P(ColourSteps, ChangeTheNormalColourLive) {
    const StepCase& c = GetParam();
    start(c.keys);
    settings.colours.normal = c.before;
    EXPECT_FALSE(run(options::setColours));
    EXPECT_EQ(settings.colours.normal, c.after);
    EXPECT_EQ(screen_.row(3).substr(sampleCol, 8), " NORMAL ");
    EXPECT_EQ(screen_.attr(3, sampleCol), c.after);
}

INSTANTIATE_TEST_SUITE_P(Options, ColourSteps, ::testing::ValuesIn(stepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, TheDialogColourChangesOnlyWhenAcceptedAndIsKeptInTheColourFile) {
    // Down to " Dialog text" (item 4) and one step up.
    start("Down Down Down Down \"+\"");
    EXPECT_FALSE(run(options::setColours));
    // The sample on row 7, four below the first item, shows the step from 0x70 to 0x71 while the
    // setting still holds the old value.
    EXPECT_EQ(screen_.attr(7, sampleCol), 0x71);
    EXPECT_EQ(settings.colours.dialog, 0x70);
    EXPECT_EQ(screen_.attr(2, 30), 0x70);  // the box keeps its colours

    start("Down Down Down Down \"+\" Enter");
    EXPECT_TRUE(run(options::setColours));
    EXPECT_EQ(settings.colours.dialog, 0x71);
    EXPECT_EQ(settings.colours.dialogFrame, 0x71);
    // Accepting gives the frame the same colour as the dialog, and 0x71 stands twice in the file.
    // The length 13 is needed because the expected text holds a zero byte.
    EXPECT_EQ(readFile(dir_ / "config" / "quillon" / "qlncolor.def"),
              std::string("DC1.0\0"
                          "\x40\x71\x3F\x71\x17\x70\x1E",
                          13));
}

TEST_F(Options, BlackAndWhiteThenCancelKeepsTheGreySetWithoutAColourFile) {
    start("click:19,22 Esc");
    // Esc does not undo the grey set by itself: with no colour file to read, the greys stay in
    // force.
    EXPECT_TRUE(run(options::setColours));
    EXPECT_EQ(settings.colours.normal, 0x07);
    EXPECT_EQ(settings.colours.editLine, 0x70);
    EXPECT_EQ(settings.colours.messages, 0x07);
    // The list is drawn again in the new colours.
    EXPECT_EQ(screen_.attr(3, 40), 0x07);
}

TEST_F(Options, BlackAndWhiteThenCancelReloadsTheColourFile) {
    std::ofstream(dir_ / "qlncolor.def", std::ios::binary) << std::string(
        "DC1.0\0"
        "\x40\x70\x3F\x70\x1F\x70\x1E",
        13);
    start("click:19,22 Esc");
    EXPECT_TRUE(run(options::setColours));
    // 0x1F is neither the grey 0x07 nor the default 0x17, so it shows that the colours came from
    // the file.
    EXPECT_EQ(settings.colours.normal, 0x1F);
    EXPECT_EQ(settings.colours.editLine, 0x3F);
}

TEST_F(Options, DefaultColorsTakeBackTheGreySetAndClearItsMark) {
    // The first click picks the grey set and marks it, the second picks the defaults. The dialog
    // stays open, so the blank mark and the sample colours are those it redrew live.
    start("click:19,22 click:19,42");
    EXPECT_FALSE(run(options::setColours));
    EXPECT_EQ(settings.colours.normal, 0x17);
    EXPECT_EQ(settings.colours.help, 0x1E);
    EXPECT_EQ(screen_.row(19).substr(22, 1), " ");
    EXPECT_EQ(screen_.attr(3, sampleCol), 0x17);
    EXPECT_EQ(screen_.attr(13, sampleCol), 0x1E);
}

// General options.

constexpr int levelRow = 7, levelCol = 47;
constexpr int indentRow = 17, indentCol = 42;
constexpr int rowsRow = 18, rowsCol = 46;

TEST_F(Options, ALevelOfNoneShowsOne) {
    // The first Tab reaches the level and two Dels empty it; the last Tab leaves the field, and
    // leaving it turns 0 into 1.
    start("Tab Del Del \"0\" Tab");
    EXPECT_FALSE(run(options::setGeneralOptions));
    EXPECT_EQ(screen_.row(levelRow).substr(levelCol, 2), "1 ");
    EXPECT_EQ(settings.displayLevel, 1);
}

TEST_F(Options, AnIndentAboveTenIsTen) {
    // Nine Tabs lead to the indent. No key follows 11, yet the message is up and both the field
    // and the setting are 10 already.
    start("Tab Tab Tab Tab Tab Tab Tab Tab Tab Del \"11\"");
    EXPECT_FALSE(run(options::setGeneralOptions));
    EXPECT_TRUE(holds(screen_, "Indent can not be more than 10."));
    EXPECT_EQ(screen_.row(indentRow).substr(indentCol, 2), "10");
    EXPECT_EQ(settings.indentPerLevel, 10);
}

struct RowsCase {
    const char* name;
    platform::Adapter adapter;
    const char* typed;
    const char* shown;
};

// clang-format off
//  name        adapter                   typed  shown
const RowsCase rowsCases[] = {
    {"VgaThirty", platform::Adapter::vga, "30",  "50 "},
    {"EgaThirty", platform::Adapter::ega, "30",  "43 "},
    {"VgaFifty",  platform::Adapter::vga, "51",  "50 "},
    {"EgaFifty",  platform::Adapter::ega, "50",  "43 "},
};
// clang-format on

class TextRows : public Options, public ::testing::WithParamInterface<RowsCase> {};

// The counts tried here end at 50 on VGA and at 43 on EGA. 30 is refused as well: the message
// names it as a row count of graphics mode.
TEST_P(TextRows, ACountTheTextModeDoesNotOfferIsRounded) {
    const RowsCase& c = GetParam();
    start(std::string("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"") + c.typed + "\" Tab",
          c.adapter);
    EXPECT_FALSE(run(options::setGeneralOptions));
    EXPECT_TRUE(holds(screen_, "Graphics mode uses 30 or 60 rows.")) << screen_.text();
    EXPECT_EQ(screen_.row(rowsRow).substr(rowsCol, 3), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Options, TextRows, ::testing::ValuesIn(rowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, RowChoicesAreOnlyOfferedOnVga) {
    start("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab S-F1", platform::Adapter::ega);
    EXPECT_FALSE(run(options::setGeneralOptions));
    // The message wraps at 40 columns.
    EXPECT_TRUE(holds(screen_, "Sorry, additional rows"));
    EXPECT_TRUE(holds(screen_, "this computer system."));

    start("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab S-F1");
    EXPECT_FALSE(run(options::setGeneralOptions));
    EXPECT_TRUE(holds(screen_, " Rows "));
    EXPECT_TRUE(holds(screen_, "43/50"));
}

TEST_F(Options, FiftyRowsRedrawTheWholeScreen) {
    start("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"50\" Enter");
    build({{1, "Alpha"}, {1, "Beta"}});
    EXPECT_TRUE(run(options::setGeneralOptions));
    EXPECT_EQ(screen_.rowCount(), 50);
    EXPECT_EQ(screen::lastRow, 49);
    EXPECT_EQ(screen_.row(0).substr(32, 9), " QUILLON ");
    EXPECT_EQ(screen_.row(4).substr(35, 4), "Beta");
    EXPECT_EQ(screen_.row(49).substr(68, 5), "Insrt");
}

TEST_F(Options, MoreRowsThanTheDisplayShowsAreNotOffered) {
    start("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Del Del \"50\" Enter", platform::Adapter::vga,
          40);
    // The display shows 40 rows, fewer than the 50 asked for, so the count falls back to 25. The
    // message is still waiting for a key, so the command has not returned.
    EXPECT_FALSE(run(options::setGeneralOptions));
    EXPECT_TRUE(holds(screen_, "This system does not support 50 row"));
    EXPECT_TRUE(holds(screen_, "Will use 25."));
    EXPECT_EQ(screen::lastRow, 24);
}

TEST_F(Options, LevelOneShowsMastersOnlyAndSwitchesTheTasksMenuItem) {
    start("Tab Del \"1\" Del Enter");
    build({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}, {1, "Delta"}});
    EXPECT_TRUE(run(options::setGeneralOptions));
    EXPECT_EQ(settings.displayLevel, 1);
    EXPECT_EQ(screen_.row(3).substr(35, 5), "Alpha");
    EXPECT_EQ(screen_.row(4).substr(35, 5), "Delta");
    bool itemSwitched = false;
    // Both tables end at a null pointer, the menus at `menu` and the items at `name`. The item's
    // name must now offer the opposite of the level shown.
    for (const menus::PullDown* p = menus::pullDowns(); p->menu != nullptr; ++p) {
        for (const MenuItem* item = p->menu->items; item->name != nullptr; ++item)
            if (item->code == CMD_TOGGLE_LEVELS)
                itemSwitched = std::string(item->name) == "Display all sub-tasks";
    }
    EXPECT_TRUE(itemSwitched);
}

TEST_F(Options, TheYearMarksFollowTheYearFlagsAndWriteThemBack) {
    // The Done year mark (row 10, column 32) is set from the flags and cleared by a click.
    start("click:10,32 Enter");
    settings.yearFlags = 0x41;
    EXPECT_TRUE(run(options::setGeneralOptions));
    // 0x40 is the flag of the Done year: the click takes it out of 0x41 and the other flag comes
    // back unchanged. Below, 0xC0 sets Done again and leaves the Start mark blank.
    EXPECT_EQ(settings.yearFlags, 0x01);

    start("");
    settings.yearFlags = 0xC0;
    EXPECT_FALSE(run(options::setGeneralOptions));
    EXPECT_EQ(screen_.row(9).substr(13, 1), " ");      // Start
    EXPECT_EQ(screen_.row(10).substr(32, 1), "\x07");  // Done
}

TEST_F(Options, TwoHeadingLinesMoveTheListDownARow) {
    // Eight Tabs reach the heading option and x turns it on; the second heading line pushes the
    // first list row from 3 to 4.
    start("Tab Tab Tab Tab Tab Tab Tab Tab \"x\" Enter");
    build({{1, "Alpha"}});
    EXPECT_TRUE(run(options::setGeneralOptions));
    EXPECT_EQ(listView.firstListRow, 4);
    EXPECT_EQ(options::headingLines(), 2);
    EXPECT_EQ(screen_.row(4).substr(35, 5), "Alpha");
}

TEST_F(Options, CancelTakesBackEveryValueTyped) {
    // The Tabs after the numbers make the dialog take them in; the level, for one, is in the
    // settings before the dialog closes. Esc must therefore put the old values back, and most of
    // them are compared with a fresh Settings.
    start(
        "click:5,18 click:13,18 click:15,30 click:7,47 Del Del \"3\" Tab click:11,55 Del \"9\" "
        "Tab Esc");
    EXPECT_TRUE(run(options::setGeneralOptions));
    const Settings defaults;
    EXPECT_EQ(settings.autoCalc, defaults.autoCalc);
    EXPECT_EQ(settings.displayLevel, defaults.displayLevel);
    EXPECT_EQ(settings.defaultDueDays, defaults.defaultDueDays);
    EXPECT_EQ(settings.verifyFileActions, defaults.verifyFileActions);
    EXPECT_EQ(settings.twoLineHeader, defaults.twoLineHeader);
    EXPECT_EQ(settings.indentPerLevel, defaults.indentPerLevel);
    EXPECT_EQ(settings.rowsWanted, 25);
}

// The level shown changes with the cursor on the first list row.

TEST_F(Options, FewerLevelsGoOnFromTheNextShownTaskWhenTheFirstRowsTaskIsHidden) {
    start("");
    build({{1, "Alpha"}, {2, "Beta"}, {2, "Gamma"}, {1, "Delta"}, {1, "Omega"}});
    view::redrawFrom(2);
    settings.displayLevel = 1;
    // The setting is changed first and the level it replaces is passed in. Level 1 hides tasks 2
    // and 3, so the list goes on from task 4.
    options::applyDisplayLevel(10);
    view::presentRedraws();
    ScreenDump screen = currentScreen();
    EXPECT_EQ(taskList.current, 4);
    EXPECT_EQ(listView.cursorRow, 3);
    EXPECT_EQ(screen.row(3).substr(35, 5), "Delta");
    EXPECT_EQ(screen.row(4).substr(35, 5), "Omega");
}

// The Tasks menu's toggle goes the same way.
TEST_F(Options, MastersOnlyFromASubTaskOnTheFirstRowGoesOnFromTheNextMaster) {
    start("");
    build({{1, "Alpha"}, {2, "Beta"}, {2, "Gamma"}, {1, "Delta"}});
    view::redrawFrom(2);
    // Here the command path draws as well: the screen is read with no presentRedraws in between.
    EXPECT_EQ(app::dispatch(CMD_TOGGLE_LEVELS), CMD_DONE);
    EXPECT_EQ(settings.displayLevel, 1);
    EXPECT_EQ(taskList.current, 4);
    EXPECT_EQ(currentScreen().row(3).substr(35, 5), "Delta");
}

TEST_F(Options, MoreLevelsRedrawFromTheFirstRowsTask) {
    start("");
    build({{1, "Alpha"}, {2, "Beta"}, {1, "Delta"}});
    settings.displayLevel = 1;
    view::redrawFrom(1);
    // The cursor is on Delta, yet the redraw starts from the first row's task and moves the cursor
    // to Alpha. Beta then shows two columns further in, 37 instead of 35, for its level.
    taskList.current = 3;
    settings.displayLevel = 10;
    options::applyDisplayLevel(1);
    view::presentRedraws();
    ScreenDump screen = currentScreen();
    EXPECT_EQ(taskList.current, 1);
    EXPECT_EQ(screen.row(4).substr(37, 4), "Beta");
    EXPECT_EQ(screen.row(5).substr(35, 5), "Delta");
}

}  // namespace
