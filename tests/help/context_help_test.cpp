// F1 in the running program: the help window shows the topic of what the user is doing, from
// the help files built beside the program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/screen_harness.h"

namespace {

// The title on the help window's top border, row 7.
std::string helpTitle(const ScreenDump& s) {
    const std::string& row = s.row(7);
    size_t from = row.find(' ', 6), to = row.rfind(' ', 73);
    return from == std::string::npos || to <= from ? "" : row.substr(from + 1, to - from - 1);
}

TEST(ContextHelp, F1ShowsTheTopicOfWhatTheUserIsDoing) {
    struct Case {
        const char* script;
        const char* title;
    } cases[] = {
        {"F1", "Working in the list"},
        {"M-f F1", "The File menu"},
        {"M-s F1", "The Sort/Filter menu"},
        {"S-F8 F1", "Dialog boxes"},
        {"F1 Up", "Using the mouse"},     // back along the stack: 15 under 5
        // The general options dialog runs in its own context, above the one of dialogs.
        {"M-o g F1", "General options"},
        {"M-o g F1 Up", "Dialog boxes"},
        {"M-o g Esc F1", "Working in the list"},  // and takes it away when it closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = runQuillon(c.script);
        ASSERT_EQ(r.status, 0) << r.stderrText;
        EXPECT_EQ(helpTitle(r.screen), c.title) << r.screen.text();
    }
}

// The titles of the shipped topics, in their order.
std::vector<std::string> shippedTitles() {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/helpsrc/qln.txt");
    std::vector<std::string> titles;
    const std::string mark = "@topic ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(mark, 0) != 0) continue;
        size_t title = line.find(' ', mark.size());
        if (title != std::string::npos) titles.push_back(line.substr(title + 1));
    }
    return titles;
}

TEST(ContextHelp, TheHelpIndexListsEveryTopicAndOpensTheChosenOne) {
    RunResult r = runQuillon("M-h i");
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.screen.text().find(" Help Topics "), std::string::npos);
    // Every title shows whole in its column of the index, with a blank after it, on the first
    // page or the next (Tab twice pages on).
    const std::string pages = r.screen.text() + runQuillon("M-h i Tab Tab").screen.text();
    const std::vector<std::string> titles = shippedTitles();
    ASSERT_FALSE(titles.empty());
    for (const std::string& title : titles)
        EXPECT_NE(pages.find(title + " "), std::string::npos) << title;
    RunResult opened = runQuillon("M-h i Down Enter");
    EXPECT_EQ(helpTitle(opened.screen), "The task list screen");
}

}  // namespace
