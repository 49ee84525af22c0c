// The diagram command from the keyboard and the View menu, run as the program with a key script:
// Ctrl+F2 and the menu item switch to the diagram and back, and the item's name follows.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_harness.h"

namespace {

bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

struct CommandCase {
    const char* name;
    const char* script;
    bool diagram;  // the diagram is on screen at the end
};

class DiagramCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DiagramCommand, SwitchesBetweenTheListAndTheDiagram) {
    const CommandCase& c = GetParam();
    const RunResult run = runQuillon(c.script);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    if (c.diagram) {
        // The 640 by 480 screen holds 30 rows; the diagram layout puts Description at 22.
        EXPECT_EQ(run.screen.rowCount(), 30);
        EXPECT_EQ(run.screen.row(2).substr(22, 11), "Description");
    } else {
        EXPECT_EQ(run.screen.rowCount(), 25);
        EXPECT_EQ(run.screen.row(2).substr(35, 11), "Description");
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, DiagramCommand,
                         ::testing::Values(CommandCase{"CtrlF2", "C-F2", true},
                                           CommandCase{"CtrlF2Twice", "C-F2 C-F2", false},
                                           CommandCase{"ViewMenu", "M-v Down Enter", true},
                                           CommandCase{"ViewMenuThenCtrlF2", "M-v Down Enter C-F2",
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiagramCommand, TheViewMenuItemReadsRestoreMaximumTextWhileTheDiagramShows) {
    RunResult run = runQuillon("M-v");
    EXPECT_TRUE(holds(run.screen, "Diagram timeline"));
    run = runQuillon("C-F2 M-v");
    EXPECT_TRUE(holds(run.screen, "Restore maximum text"));
    EXPECT_FALSE(holds(run.screen, "Diagram timeline"));
    run = runQuillon("C-F2 C-F2 M-v");
    EXPECT_TRUE(holds(run.screen, "Diagram timeline"));
}

TEST(DiagramCommand, AnAdapterWithoutGraphicsSaysSoAndStaysInText) {
    const RunResult run = runQuillon("C-F2", {"--adapter", "cga"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.screen.rowCount(), 25);
    EXPECT_TRUE(holds(run.screen, "Sorry, this program does not support"));
}

}  // namespace
