// Keys as a real terminal delivers them to the built program: bursts written into the pane at
// once (tmux's paste-buffer, which brackets nothing), and Alt with the arrows as one key each.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

// The program itself in a session of 80 x 25; a line with its exit status once it ends.
class ProgramInTmux : public TmuxServer {
  public:
    ProgramInTmux() {
        start("main", 25, std::string(QUILLON_BINARY) + "; echo STATUS-$?; sleep 600");
    }

    bool started() {
        return waitFor([&] { return screen().find("Description") != std::string::npos; });
    }

    // The bytes written into the pane in one go, as a terminal without bracketed paste (or a
    // slow link that bunches keys) hands them over.
    void burst(const std::string& bytes) {
        const std::string path = dir() + "/burst";
        std::ofstream(path, std::ios::binary) << bytes;
        tmux({"load-buffer", "-b", "burst", path});
        tmux({"paste-buffer", "-b", "burst", "-d", "-r", "-t", "main"});
    }

    bool shows(const std::string& text) { return screen().find(text) != std::string::npos; }
};

const char ctrlDown[] = "\x1b[1;5B";  // insert a task under this one

TEST(KeysInTmux, ABurstOfFiveHundredKeysArrivesWhole) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTmux t;
    ASSERT_TRUE(t.started()) << t.screen();
    // Twenty tasks of 24 characters, each followed by Ctrl+Down: 500 keys in one write.
    std::string keys;
    for (int i = 1; i <= 20; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "Task %02d abcdefghijklmnop", i);
        keys += line;
        keys += ctrlDown;
    }
    t.burst(keys);
    ASSERT_TRUE(t.waitFor([&] { return t.shows("Task 20 abcdefghijklmnop"); })) << t.screen();
    std::string shown = t.screen();
    for (int i = 1; i <= 20; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "Task %02d abcdefghijklmnop", i);
        EXPECT_NE(shown.find(line), std::string::npos) << line << " is cut\n" << shown;
    }
}

TEST(KeysInTmux, AfterASeventyKilobyteFloodTheMenusStillAnswer) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTmux t;
    ASSERT_TRUE(t.started()) << t.screen();
    // A task list pasted where nothing brackets it: lines of words, each ending in Ctrl+Down,
    // which inserts the next task.
    const char* const words[] = {"plan", "budget", "Anna", "review", "call", "ship", "notes"};
    std::string flood;
    for (int i = 0; flood.size() < 70 * 1024; ++i) {
        flood += words[i % 7];
        flood += i % 6 == 5 ? ctrlDown : " ";
    }
    t.burst(flood + "FLOOD-END");
    // The last task shows its text once the whole flood has been taken.
    ASSERT_TRUE(t.waitFor([&] { return t.shows("FLOOD-END"); }, 60)) << t.screen();
    t.keys({"Escape"});  // the edit of the last task is given up
    ASSERT_TRUE(t.waitFor([&] { return !t.shows("FLOOD-END"); })) << t.screen();
    t.keys({"M-f"});
    ASSERT_TRUE(t.waitFor([&] { return t.shows("Exit"); })) << t.screen();
    t.keys({"x"});
    ASSERT_TRUE(t.waitFor([&] { return t.shows("Quit without saving?"); })) << t.screen();
    t.keys({"y"});
    EXPECT_TRUE(t.waitFor([&] { return t.shows("STATUS-0"); })) << t.screen();
}

// The column where a task's description starts in the list (below the edit line and the
// headings), or npos.
size_t columnOf(TmuxServer& t, const std::string& text) {
    std::vector<std::string> lines = t.lines();
    for (size_t row = 3; row < lines.size(); ++row)
        if (size_t at = lines[row].find(text); at != std::string::npos) return at;
    return std::string::npos;
}

TEST(KeysInTmux, AltRightAndAltLeftMakeSubordinateAndPromote) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTmux t;
    ASSERT_TRUE(t.started()) << t.screen();
    t.burst(std::string("First") + ctrlDown + "Second");
    ASSERT_TRUE(t.waitFor([&] { return t.shows("Second"); })) << t.screen();
    const size_t level1 = columnOf(t, "First");
    ASSERT_EQ(columnOf(t, "Second"), level1);

    t.keys({"M-Right"});  // tmux sends CSI 1;3C
    ASSERT_TRUE(t.waitFor([&] { return columnOf(t, "Second") > level1; })) << t.screen();
    EXPECT_FALSE(t.shows("Get file")) << "the menu bar opened\n" << t.screen();
    t.keys({"M-Left"});
    ASSERT_TRUE(t.waitFor([&] { return columnOf(t, "Second") == level1; })) << t.screen();

    // With Shift as well, and Alt with a letter still opens its menu.
    t.keys({"M-S-Right"});
    ASSERT_TRUE(t.waitFor([&] { return columnOf(t, "Second") > level1; })) << t.screen();
    t.keys({"M-f"});
    EXPECT_TRUE(t.waitFor([&] { return t.shows("Get file"); })) << t.screen();
}

}  // namespace
