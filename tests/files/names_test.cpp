// File names on Linux: wildcards and name lookups without regard to letter case, and the places
// settings and help files are found in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/filename.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A pattern has to cover the whole name: *a*b*c takes xaxxbxxc but not xaxxbxxcx, whose last x
// nothing matches. A question mark stands for exactly one character, so in jbs.txt it uses up the
// b and the pattern's B then meets the s. The empty pattern matches the empty name.
TEST(FileNames, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // clang-format off
    const Case cases[] = {
        {"*.QLN",    "jobs.qln",      true},
        {"*.QLN",    "JOBS.QLN",      true},
        {"*.QLN",    "jobs.qln.bak",  false},
        {"*.qln",    "a.b.QLN",       true},
        {"J?BS.*",   "jobs.txt",      true},
        {"J?BS.*",   "jbs.txt",       false},
        {"*",        "anything",      true},
        {"*a*b*c",   "xaxxbxxc",      true},
        {"*a*b*c",   "xaxxbxxcx",     false},
        {"jobs",     "JOBS",          true},
        {"jobs",     "jobs2",         false},
        {"?",        "",              false},
        {"",         "",              true},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(files::wildcardMatch(c.pattern, c.name), c.matches)
            << c.pattern << " / " << c.name;
}

TEST(FileNames, BackslashesAreTakenAsSlashes) {
    EXPECT_EQ(files::slashedName("C:\\TASKS\\JOBS.QLN"), "C:/TASKS/JOBS.QLN");
    EXPECT_EQ(files::slashedName("plain.qln"), "plain.qln");
}

// A fresh directory that is also the current one while the test runs.
class FileNamesOnDisk : public ::testing::Test {
  protected:
    // Makes the directories above the file too, so a test can name a deep path at once. The stream
    // is a temporary, closed at the end of its statement, so the file is complete when this
    // returns.
    static void touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    ScratchDirectory work_;
    // Initialized from work_, so it must stay declared after it.
    const fs::path root_ = work_.path();
};

TEST_F(FileNamesOnDisk, NamesAreFoundWithoutRegardToCasePreferringTheExactOne) {
    touch(root_ / "jobs.qln");
    EXPECT_EQ(files::findIgnoringCase(".", "JOBS.QLN"), "jobs.qln");
    // Needs a file system that tells case apart: this makes a second file beside jobs.qln, and the
    // exact name must now win over the one found before.
    touch(root_ / "JOBS.QLN");
    EXPECT_EQ(files::findIgnoringCase(".", "JOBS.QLN"), "JOBS.QLN");
    EXPECT_EQ(files::findIgnoringCase(".", "other.qln"), "");
}

TEST_F(FileNamesOnDisk, SettingsAndHelpFilesAreLookedForInTheirOrder) {
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // The empty entry between the two colons must not stop the search before it gets to bin2.
    setenv("PATH", ((root_ / "bin1").string() + "::" + (root_ / "bin2").string()).c_str(), 1);
    fs::create_directory(root_ / "work");
    // A current directory of its own, still empty, so that nothing is found there until the test
    // puts a file in it.
    fs::current_path(root_ / "work");
    files::setDataDirectory((root_ / "share").string());

    // The copies are added from the last place searched to the first and none is removed, so each
    // new one must hide those before it: bin2, bin1, the configuration directory, then the current
    // directory.
    touch(root_ / "bin2" / "qlncolor.def");
    EXPECT_EQ(files::findAlongPath("qlncolor.def"), (root_ / "bin2" / "qlncolor.def").string());
    touch(root_ / "bin1" / "qlncolor.def");
    EXPECT_EQ(files::findAlongPath("qlncolor.def"), (root_ / "bin1" / "qlncolor.def").string());
    touch(root_ / "config" / "quillon" / "qlncolor.def");
    EXPECT_EQ(files::findAlongPath("qlncolor.def"),
              (root_ / "config" / "quillon" / "qlncolor.def").string());
    touch(root_ / "work" / "qlncolor.def");
    EXPECT_EQ(files::findAlongPath("qlncolor.def"), (root_ / "work" / "qlncolor.def").string());
    EXPECT_EQ(files::findAlongPath("missing.def"), "");

    // Help files: the data directory, not the configuration directory, before PATH.
    touch(root_ / "config" / "quillon" / "qln.hlp");
    // All three copies are in place before the first lookup, so only the order of the search can
    // decide which one is returned.
    touch(root_ / "bin1" / "qln.hlp");
    touch(root_ / "share" / "qln.hlp");
    EXPECT_EQ(files::findAlongPath("qln.hlp", files::SearchFor::help),
              (root_ / "share" / "qln.hlp").string());
    EXPECT_EQ(files::findAlongPath("qln.hlp"), (root_ / "config" / "quillon" / "qln.hlp").string());
}

TEST_F(FileNamesOnDisk, TheConfigurationDirectoryIsMadeWhenMissing) {
    setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);
    EXPECT_EQ(files::configDirectory(), (root_ / "cfg" / "quillon").string());
    // Neither cfg nor quillon existed, so asking for the name must have made both levels.
    EXPECT_TRUE(fs::is_directory(root_ / "cfg" / "quillon"));
    // Without the variable the directory falls back to .config under HOME.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", root_.c_str(), 1);
    EXPECT_EQ(files::configDirectory(), (root_ / ".config" / "quillon").string());
}

}  // namespace
