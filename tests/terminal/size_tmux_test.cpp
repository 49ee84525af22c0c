// The built program in tmux windows of several sizes: the screen is the window, from the title
// line down to the status line on its last row; a resize while a dialog is open reflows the list
// under the dialog and keeps the cursor's task on the screen; the diagram fits the window too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/screen_harness.h"
#include "support/tmux_session.h"

namespace {

// Sixty tasks "Task 1" ... "Task 60" with start dates in January and due dates in March 2027,
// written as PLAN.QLN into dir.
void writePlan(const std::string& dir) {
    std::string csv = "Description,Start,Due\n";
    for (int i = 1; i <= 60; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "Task %d,2027-01-%02d,2027-03-%02d\n", i, i % 28 + 1,
                      i % 28 + 1);
        csv += line;
    }
    FILE* f = std::fopen((dir + "/plan.csv").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(csv.c_str(), f);
    std::fclose(f);
    ProcessResult made =
        runProgram({QUILLON_BINARY, "--import", "csv", "plan.csv", "--output", "PLAN.QLN"}, dir);
    ASSERT_EQ(made.status, 0) << made.stderrText;
}

// The program on PLAN.QLN alone in a window of the given size.
class Window : public TmuxServer {
  public:
    // `environment` adds variables of the program's own (NAME=value ...), `redirect` sends its
    // standard error elsewhere (" 2> err").
    void open(int columns, int rows, const std::string& environment = "",
              const std::string& redirect = "") {
        ASSERT_NO_FATAL_FAILURE(writePlan(dir()));
        start("main", rows,
              "env XDG_CONFIG_HOME=" + dir() + " " + environment + " " + QUILLON_BINARY +
                  " PLAN.QLN" + redirect);
        tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y",
              std::to_string(rows)});
        ASSERT_TRUE(waitFor([&] { return layoutIs(columns, rows); })) << screen();
    }
    void resize(int columns, int rows) {
        tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y",
              std::to_string(rows)});
    }
    // The screen fills the window: title line, headings, a task on every list row, the status
    // line's indicators at the window's right edge on its last row.
    bool layoutIs(int columns, int rows) {
        std::vector<std::string> l = lines();
        if (int(l.size()) != rows) return false;
        const std::string& status = l[size_t(rows - 1)];
        return l[0].find("QUILLON") != std::string::npos &&
               l[2].find("Description") != std::string::npos &&
               status.find("Insrt") == size_t(columns - 12) &&
               status.find("Auto") == size_t(columns - 6);
    }
    // The task shown on a screen row, 0 for none.
    int taskOnRow(int row) {
        std::vector<std::string> l = lines();
        if (row >= int(l.size())) return 0;
        size_t at = l[size_t(row)].find("Task ");
        return at == std::string::npos ? 0 : std::atoi(l[size_t(row)].c_str() + at + 5);
    }
};

class WindowSize : public ::testing::TestWithParam<std::pair<int, int>> {};

INSTANTIATE_TEST_SUITE_P(Tmux, WindowSize,
                         ::testing::Values(std::pair{80, 24}, std::pair{100, 40},
                                           std::pair{132, 43}));

TEST_P(WindowSize, TheScreenIsTheWindow) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const auto [columns, rows] = GetParam();
    Window w;
    ASSERT_NO_FATAL_FAILURE(w.open(columns, rows));
    // Every row between the headings and the status line shows the next task.
    for (int row = 3; row < rows - 1; ++row)
        EXPECT_EQ(w.taskOnRow(row), row - 2) << w.screen();
    // The last column reaches the window's right edge: its heading starts where it did, and
    // the list's cells go on to the last column.
    std::vector<std::string> l = w.lines();
    EXPECT_NE(l[2].find("Create"), std::string::npos) << w.screen();
    // The cursor reaches the last list row, then the list scrolls.
    for (int i = 0; i < rows - 3; ++i)
        w.keys({"Down"});
    ASSERT_TRUE(w.waitFor([&] { return w.taskOnRow(rows - 2) == rows - 2; })) << w.screen();
    EXPECT_EQ(w.taskOnRow(3), 3) << w.screen();
}

// 80 x 25, a dialog open, the cursor on the last list row: 120 x 40 shows more of the list under
// the dialog, 80 x 24 starts the list one task lower so that the cursor's task stays; the dialog
// keeps its place through both and gives back the list when it closes.
TEST(WindowResize, ReflowsTheListUnderAnOpenDialog) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Window w;
    ASSERT_NO_FATAL_FAILURE(w.open(80, 25));
    for (int i = 0; i < 20; ++i)
        w.keys({"Down"});
    ASSERT_TRUE(w.waitForText("Description: Task 21")) << w.screen();
    w.keys({"M-o"});
    ASSERT_TRUE(w.waitForText("General Options")) << w.screen();
    w.keys({"g"});
    ASSERT_TRUE(w.waitForText("Set General Options")) << w.screen();
    auto dialogAtItsPlace = [&] {
        std::vector<std::string> l = w.lines();
        return l.size() > 4 && l[4].find("Set General Options") != std::string::npos;
    };

    w.resize(120, 40);
    ASSERT_TRUE(w.waitFor([&] { return w.layoutIs(120, 40) && w.taskOnRow(38) == 36; }))
        << w.screen();
    EXPECT_TRUE(dialogAtItsPlace()) << w.screen();
    EXPECT_EQ(w.taskOnRow(3), 1) << w.screen();
    EXPECT_EQ(w.taskOnRow(23), 21) << w.screen();

    w.resize(80, 24);
    ASSERT_TRUE(w.waitFor([&] { return w.layoutIs(80, 24) && w.taskOnRow(3) == 2; })) << w.screen();
    EXPECT_TRUE(dialogAtItsPlace()) << w.screen();

    w.keys({"Escape"});
    ASSERT_TRUE(w.waitFor([&] { return w.taskOnRow(10) == 9; })) << w.screen();
    EXPECT_EQ(w.screen().find("Set General Options"), std::string::npos) << w.screen();
    EXPECT_EQ(w.taskOnRow(22), 21) << w.screen();
}

// The diagram in a window of 24 or 25 rows: no refusal, the month names as text in the scale,
// and each task's bar drawn in half blocks on its own row.
class DiagramRows : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Tmux, DiagramRows, ::testing::Values(24, 25));

TEST_P(DiagramRows, TheDiagramFitsTheWindow) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const int rows = GetParam();
    Window w;
    ASSERT_NO_FATAL_FAILURE(w.open(80, rows));
    w.keys({"C-F2"});
    // January to March: the first two months get their names (the last one only with two
    // heading lines).
    ASSERT_TRUE(w.waitFor([&] {
        std::vector<std::string> l = w.lines();
        return l.size() > 2 && l[2].find("Jan") != std::string::npos &&
               l[2].find("Feb") != std::string::npos;
    })) << w.screen();
    std::vector<std::string> l = w.lines();
    ASSERT_EQ(int(l.size()), rows) << w.screen();
    EXPECT_EQ(w.screen().find("needs a"), std::string::npos) << w.screen();
    // Every list row shows its task beside a bar of block symbols.
    for (int row = 3; row < rows - 1; ++row) {
        EXPECT_EQ(w.taskOnRow(row), row - 2) << w.screen();
        const std::string& line = l[size_t(row)];
        const size_t description = line.find("Task ");
        const bool bar = line.find("\u2580", description) != std::string::npos ||
                         line.find("\u2584", description) != std::string::npos ||
                         line.find("\u2588", description) != std::string::npos;
        EXPECT_TRUE(bar) << "row " << row << "\n" << w.screen();
    }
}

// Without libchafa (a file of its name first on the loader's path that is no library) the bars
// are still drawn in block symbols, from the cells' colours, and once the terminal is given back
// the missing library is named.
TEST(DiagramWithoutLibchafa, TheBarsAreBlocksAndTheLibraryIsNamedAtTheEnd) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Window w;
    ASSERT_TRUE(std::filesystem::create_directory(w.dir() + "/lib"));
    FILE* fake = std::fopen((w.dir() + "/lib/libchafa.so.0").c_str(), "w");
    ASSERT_NE(fake, nullptr);
    std::fputs("not a library\n", fake);
    std::fclose(fake);
    ASSERT_NO_FATAL_FAILURE(w.open(80, 25, "LD_LIBRARY_PATH=" + w.dir() + "/lib", " 2> err"));
    w.keys({"C-F2"});
    ASSERT_TRUE(w.waitFor([&] {
        return w.lines().size() > 2 && w.lines()[2].find("Jan") != std::string::npos;
    })) << w.screen();
    int barRows = 0;
    std::vector<std::string> l = w.lines();
    for (size_t row = 3; row + 1 < l.size(); ++row) {
        const size_t description = l[row].find("Task ");
        if (description == std::string::npos) continue;
        for (const char* block : {"\u2580", "\u2584", "\u2588"}) {
            if (l[row].find(block, description) != std::string::npos) {
                ++barRows;
                break;
            }
        }
    }
    EXPECT_EQ(barRows, 21) << w.screen();
    EXPECT_EQ(w.file("err"), "");  // nothing is written over the program's screen
    w.keys({"M-f"});
    ASSERT_TRUE(w.waitForText("Exit")) << w.screen();
    w.keys({"x"});
    ASSERT_TRUE(w.waitFor([&] { return !w.file("err").empty(); })) << w.screen();
    EXPECT_EQ(w.file("err"), "quillon: the picture library libchafa cannot be loaded (" + w.dir() +
                                 "/lib/libchafa.so.0: file too short); install Debian's "
                                 "libchafa0\n");
}

}  // namespace
