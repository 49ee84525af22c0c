// The built program in a tmux window: the window's rows are the screen's, from the title line
// down to the status line, whatever General Options asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

// The program alone in a window of 80 x rows, with a configuration directory of its own.
class Window : public TmuxServer {
  public:
    explicit Window(int rows) {
        start("main", rows, "env XDG_CONFIG_HOME=" + dir() + " " + QUILLON_BINARY);
    }
    // Opens the general options and asks for 50 rows in place of 25.
    void askForFiftyRows() {
        ASSERT_TRUE(waitForText("Description")) << screen();
        keys({"M-o"});
        ASSERT_TRUE(waitForText("General Options")) << screen();
        keys({"g"});
        ASSERT_TRUE(waitForText("Set General Options")) << screen();
        for (int i = 0; i < 10; ++i)
            keys({"Tab"});
        keys({"DC", "DC", "5", "0", "Enter"});
    }
};

TEST(RowsInTmux, FiftyRowsFillAFiftyRowWindow) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Window w(50);
    ASSERT_NO_FATAL_FAILURE(w.askForFiftyRows());
    ASSERT_TRUE(w.waitFor([&] {
        std::vector<std::string> rows = w.lines();
        return rows.size() == 50 && rows[49].find("Insrt") != std::string::npos &&
               rows[24].find("Insrt") == std::string::npos;
    })) << w.screen();
    std::vector<std::string> rows = w.lines();
    EXPECT_NE(rows[0].find("QUILLON"), std::string::npos);
    EXPECT_NE(rows[2].find("Description"), std::string::npos);
}

// The window decides: forty rows from the start, and the option says so when asked for more.
TEST(RowsInTmux, AWindowOfFortyRowsHasFortyAndTheOptionSaysTheWindowDecides) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Window w(40);
    ASSERT_NO_FATAL_FAILURE(w.askForFiftyRows());
    ASSERT_TRUE(w.waitForText("The window decides the rows here.")) << w.screen();
    std::vector<std::string> rows = w.lines();
    ASSERT_EQ(rows.size(), 40u) << w.screen();
    EXPECT_NE(rows[39].find("Insrt"), std::string::npos) << w.screen();
    w.keys({"Enter"});  // the message goes; the item shows the window's rows again
    EXPECT_TRUE(w.waitForText("Number of rows to use in display: 40")) << w.screen();
}

}  // namespace
