// The libraries that only some runs need (libpng and libchafa with its glib for pictures, libtinfo
// for a terminal) are opened when first used: the program links none of them, a scripted run
// that makes no picture loads none, and one that needs a library it cannot load says which and
// where it comes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/screen_harness.h"

namespace {

const char* const librariesOfSomeRuns[] = {"libpng", "libchafa", "libglib", "libtinfo"};

// What the dynamic loader loaded for a run, as its debugging output names the files.
std::string loadedFiles(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> command = {"/usr/bin/env", "LD_DEBUG=files", QUILLON_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command, dir).stderrText;
}

}  // namespace

TEST(LibrariesOpenedWhenUsed, OnlyTheRunsThatNeedThemLoadThem) {
    ScratchDirectory scratch;
    const std::string dir = scratch.path();
    writeFile(scratch.path() / "keys.txt", "");
    ProcessResult linked = runProgram({"/usr/bin/ldd", QUILLON_BINARY}, dir);
    ASSERT_EQ(linked.status, 0) << linked.stderrText;
    const std::string plain = loadedFiles({"--script", "keys.txt", "--dump", "screen.txt"}, dir);
    ASSERT_NE(plain.find("libstdc++"), std::string::npos) << plain;
    for (const char* library : librariesOfSomeRuns) {
        EXPECT_EQ(linked.stdoutText.find(library), std::string::npos) << library;
        EXPECT_EQ(plain.find(library), std::string::npos) << library;
    }
    const std::string shot = loadedFiles(
        {"--script", "keys.txt", "--dump", "screen.txt", "--screenshot", "shot.png"}, dir);
    EXPECT_NE(shot.find("libpng16.so.16"), std::string::npos) << shot;
    EXPECT_EQ(readFile(scratch.path() / "shot.png").substr(0, 4), "\x89PNG");
}

// A file of that name first on the loader's path that is no library stands in for a missing one.
TEST(LibrariesOpenedWhenUsed, AScreenshotWithoutLibpngSaysSoAndWritesNothing) {
    ScratchDirectory scratch;
    const std::string dir = scratch.path();
    writeFile(scratch.path() / "keys.txt", "");
    std::filesystem::create_directory(scratch.path() / "lib");
    writeFile(scratch.path() / "lib" / "libpng16.so.16", "not a library\n");
    ProcessResult r =
        runProgram({"/usr/bin/env", "LD_LIBRARY_PATH=" + dir + "/lib", QUILLON_BINARY, "--script",
                    "keys.txt", "--dump", "screen.txt", "--screenshot", "shot.png"},
                   dir);
    EXPECT_EQ(r.status, 1);
    const std::string says = "quillon: cannot write the screenshot " + dir +
                             "/shot.png: the PNG library that writes pictures cannot be loaded (" +
                             dir + "/lib/libpng16.so.16: file too short); install Debian's " +
                             "libpng16-16\n";
    EXPECT_EQ(r.stderrText, says);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "shot.png"));
    // The dump does not need the library and is written all the same.
    EXPECT_NE(readFile(scratch.path() / "screen.txt").find("QUILLON"), std::string::npos);
}
