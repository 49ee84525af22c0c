// The whole program run on a key script through the harness: the exit status, the message of a
// bad script, the dump, the screenshot, and the clock a run starts at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>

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
    const int64_t before = std::time(nullptr);
    startHeadless("");
    const int64_t micros = platform::calendarSeconds();
    const int64_t after = std::time(nullptr);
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
