// The whole program run on a key script through the harness: the exit status, the message of a
// bad script, the dump, the screenshot, and the clock a run starts at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/screen_harness.h"

TEST(Harness, ABadScriptIsReportedWithItsPositionAndNothingIsDrawn) {
    RunResult r = runQuillon("Enter\n  Entr");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.stderrText.find("keys.txt:2:3: unknown key \"Entr\""), std::string::npos)
        << r.stderrText;
    EXPECT_EQ(r.dumpText, "");
}

TEST(Harness, AUsedUpScriptEndsTheRunWithTheScreenDumped) {
    RunResult r = runQuillon("wait:1");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    ASSERT_EQ(r.screen.rowCount(), 25);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(r.screen.row(row).size(), 80u);
        EXPECT_EQ(r.screen.attrs[row].size(), 80u);
    }
    EXPECT_NE(r.screen.row(0).find("QUILLON"), std::string::npos);
}

TEST(Harness, TheScreenshotIsWrittenBesideTheDump) {
    std::string shot = "/tmp/quillon-harness-" + std::to_string(getpid()) + ".png";
    RunResult r = runQuillon("", {"--screenshot", shot});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    std::ifstream in(shot, std::ios::binary);
    std::string magic(4, '\0');
    in.read(magic.data(), 4);
    EXPECT_EQ(magic, "\x89PNG");
    std::remove(shot.c_str());
}

TEST(Harness, TheClockOfAScriptedRunStartsWhereTheCommandLineSays) {
    RunResult march = runQuillon("", {}, "2026-03-07 10:00:00");
    RunResult november = runQuillon("", {}, "2026-11-23 10:00:00");
    ASSERT_EQ(march.status, 0) << march.stderrText;
    ASSERT_EQ(november.status, 0) << november.stderrText;
    // The title line shows today; the rest of the line stays the same.
    EXPECT_NE(march.screen.row(0), november.screen.row(0));
    EXPECT_EQ(march.screen.row(0).substr(0, 40), november.screen.row(0).substr(0, 40));
}

TEST(Harness, WithoutAStartTimeTheClockStartsAtTheSystemTimeOnAWholeSecond) {
    // The clock the run reads (time() may lag it by a few milliseconds).
    auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec);
    };
    const int64_t before = now();
    startHeadless("");
    const int64_t micros = platform::calendarSeconds();
    const int64_t after = now();
    EXPECT_GE(micros, before);
    EXPECT_LE(micros, after);
    // Whole seconds: ticks then count from the same place in every run.
    const platform::LocalTime t = platform::localTime();
    EXPECT_EQ(platform::biosTicks(),
              static_cast<uint32_t>((t.hour * 3600.0 + t.minute * 60.0 + t.second) *
                                    platform::ticksPerSecond));
}

TEST(Harness, ABadClockTimeIsRefused) {
    for (const char* bad :
         {"2026-02-30 10:00:00", "2026-03-07 25:00:00", "tomorrow", "2026-03-07 10:00"}) {
        RunResult r = runQuillon("", {}, bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.stderrText.find("bad --clock time"), std::string::npos) << r.stderrText;
    }
}

// Whatever stops the dump or the screenshot from being written is said, with the file's name,
// and the run ends with a non-zero status.
TEST(Harness, AnOutputThatCannotBeWrittenIsReportedAndFailsTheRun) {
    struct Case {
        const char* option;
        const char* path;
        const char* says;
    };
    const Case cases[] = {
        {"--dump", "/nonexistent-quillon-dir/screen.dump", "No such file or directory"},
        {"--dump", "/dev/full", "No space left on device"},
        {"--screenshot", "/dev/full", "No space left on device"},
        {"--dump", "/proc/screen.dump", ""},  // a directory nobody can write in
        {"--screenshot", "/nonexistent-quillon-dir/shot.png", "No such file or directory"},
    };
    for (const Case& c : cases) {
        RunResult r = runQuillon("", {c.option, c.path});
        EXPECT_EQ(r.status, 1) << c.option << " " << c.path;
        std::string what = std::string(c.option) == "--dump" ? "dump" : "screenshot";
        EXPECT_NE(
            r.stderrText.find("quillon: cannot write the " + what + " " + c.path + ": " + c.says),
            std::string::npos)
            << r.stderrText;
    }
}

TEST(Harness, AFullDiskLeavesTheOldDumpAsItWasAndNoPartOfTheNewOne) {
    std::string dir = "/tmp/quillon-full-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    { std::ofstream(dir + "/screen.dump") << "OLD"; }
    { std::ofstream(dir + "/keys.txt") << ""; }
    // The file size limit stands in for a full disk: writes past 1 KB fail (the signal that
    // would end the process is ignored, as a full disk sends none).
    std::string command = "cd " + dir + " && sh -c 'ulimit -f 2; trap \"\" XFSZ; exec " +
                          QUILLON_BINARY +
                          " --script keys.txt --dump screen.dump' 2> stderr.txt; echo $? > status";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto read = [&](const std::string& name) {
        std::ifstream in(dir + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read("status"), "1\n");
    // The name given relative to where the program started is named from there.
    EXPECT_NE(read("stderr.txt").find("cannot write the dump " + dir + "/screen.dump: File too large"),
              std::string::npos)
        << read("stderr.txt");
    EXPECT_EQ(read("screen.dump"), "OLD");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 4) << "a temporary file was left behind";
    std::filesystem::remove_all(dir);
}

TEST(Harness, ADumpToAFullStandardOutputIsReported) {
    std::string dir = "/tmp/quillon-stdout-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    { std::ofstream(dir + "/keys.txt") << ""; }
    std::string command = "cd " + dir + " && " + QUILLON_BINARY +
                          " --script keys.txt > /dev/full 2> stderr.txt; echo $? > status";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream status(dir + "/status"), err(dir + "/stderr.txt");
    std::string s(std::istreambuf_iterator<char>(status), {});
    std::string e(std::istreambuf_iterator<char>(err), {});
    EXPECT_EQ(s, "1\n");
    EXPECT_NE(e.find("cannot write the dump to standard output"), std::string::npos) << e;
    std::filesystem::remove_all(dir);
}
