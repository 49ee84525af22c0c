// The screenshot of a scripted run in the diagram, compared with a reference picture that was
// made once and checked by eye. QUILLON_UPDATE_REFERENCE=1 writes the reference anew.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/settings.h"
#include "core/task.h"
#include "diagram/diagram.h"
#include "dialog/message.h"
#include "files/fileio.h"
#include "files/taskcommands.h"
#include "files/taskfile.h"
#include "platform/fonts/fonts.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "support/screen_harness.h"
#include "view/redraw.h"
#include "vocabulary/dates.h"

namespace {

const std::string referencePath =
    std::string(QUILLON_SOURCE_DIR) + "/tests/diagram/reference/small_plan.png";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Picture readPicture(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        picture.rgb.clear();
        return picture;
    }
    picture.width = int(image.width);
    picture.height = int(image.height);
    return picture;
}

struct Step {
    int level;
    const char* description;
    int start, due;  // days from 1 June 2026; -1 none
    float allow, completed;
    int critPath;
    bool done;
};

// clang-format off
//  level description         start due  allow done crit done?
const Step smallPlan[] = {
    {1, "Move the office",     0,   60,  40,   10,  0,   false},
    {2, "Find a new place",    0,   14,  8,    8,   1,   true},
    {2, "Sign the lease",      10,  20,  2,    0,   1,   false},
    {2, "Pack",                30,  50,  12,   2,   0,   false},
    {3, "Order boxes",         -1,  31,  1,    0,   0,   false},
    {2, "Moving day",          55,  58,  8,    0,   2,   false},
    {1, "Paint the walls",     40,  -1,  6,    0,   0,   false},
    {1, "Tax return",          -1,  -1,  5,    1,   0,   false},
    {0, nullptr,               0,   0,   0,    0,   0,   false},
};
// clang-format on

Date planDay(int offset) {
    Date date{6, 1, 126};
    dates::addDays(date, offset);
    return date;
}

void buildPlan() {
    Task* masters[8] = {};
    Task* task = taskList.head;
    for (const Step* step = smallPlan; step->description != nullptr; ++step) {
        if (task == nullptr) {
            ASSERT_TRUE(core::appendTask());
            task = taskList.tail;
            core::initTask(task);
        }
        task->level = uint8_t(step->level);
        task->master = step->level > 1 ? masters[step->level - 1] : nullptr;
        if (task->master != nullptr) task->master->setHasSubtasks(true);
        masters[step->level] = task;
        core::setDescription(task, step->description);
        task->start = step->start < 0 ? Date{} : planDay(step->start);
        task->due = step->due < 0 ? Date{} : planDay(step->due);
        task->allow = step->allow;
        task->completed = step->completed;
        task->setCritPath(step->critPath);
        task->setDone(step->done);
        task = task->next;
    }
}

// A few pixels may move with the rounding of a label; a lost bar or a shifted scale may not.
void expectLikeReference(const std::string& shot) {
    const Picture got = readPicture(shot), want = readPicture(referencePath);
    ASSERT_EQ(got.width, 640);
    ASSERT_EQ(got.height, 480);
    ASSERT_EQ(want.width, got.width) << "no reference picture at " << referencePath;
    ASSERT_EQ(want.height, got.height);
    int differing = 0;
    for (size_t i = 0; i < got.rgb.size(); i += 3) {
        if (got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] ||
            got.rgb[i + 2] != want.rgb[i + 2])
            ++differing;
    }
    EXPECT_LE(differing, 64) << "pixels unlike the reference; the screenshot is " << shot;
}

TEST(DiagramScreenshot, ASmallPlanLooksAsTheReferencePicture) {
    settings = Settings{};
    startHeadless("Down Down");
    app::installHooks();
    app::startUp();
    dates::setToday(planDay(0));
    buildPlan();
    taskList.current = 1;
    diagram::enterDiagram();
    view::presentRedraws();
    runUntilIdle([] { app::listLoop(CMD_START); });

    const std::string shot = testing::TempDir() + "diagram_small_plan.png";
    platform::writeScreenshot(shot, platform::currentFrame());
    if (std::getenv("QUILLON_UPDATE_REFERENCE") != nullptr)
        std::filesystem::copy_file(shot, referencePath,
                                   std::filesystem::copy_options::overwrite_existing);

    expectLikeReference(shot);
}

// The same plan saved as a task file with the diagram shown, given to the program on its
// command line, with the same keys on the same day: the program's own screenshot is the picture.
TEST(DiagramScreenshot, AScriptedRunOfTheSavedPlanGivesTheSamePicture) {
    settings = Settings{};
    startHeadless("");
    dialog::installMessageHooks();
    app::startUp();
    dates::setToday(planDay(0));
    buildPlan();
    taskList.current = 1;
    diagram::enterDiagram();
    view::presentRedraws();
    std::string bytes;
    files::Output out(bytes);
    ASSERT_TRUE(files::writeTaskFile(out, taskList.head, nullptr, files::currentFields()));
    ASSERT_TRUE(out.flush());
    const std::string plan = testing::TempDir() + "diagram_small_plan.qln";
    std::ofstream(plan, std::ios::binary) << bytes;

    const std::string shot = testing::TempDir() + "diagram_small_plan_run.png";
    std::remove(shot.c_str());
    const RunResult run =
        runQuillon("Down Down", {"--screenshot", shot, plan}, "2026-06-01 09:00:00");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    expectLikeReference(shot);
}

// The program run on its own with a key script: Ctrl+F2 shows the diagram, and the screenshot
// is the framebuffer, in which every text cell is its glyph in its colours.
TEST(DiagramScreenshot, TheScreenshotOfAScriptedRunIsTheFramebuffer) {
    const std::string shot = testing::TempDir() + "diagram_scripted_run.png";
    std::remove(shot.c_str());
    const RunResult run = runQuillon("C-F2", {"--screenshot", shot});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const Picture picture = readPicture(shot);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    ASSERT_EQ(run.screen.rowCount(), 30);  // the 8x16 font in 480 lines
    static const uint8_t rgb[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    // The title line and the headings, cell by cell. Colour 0 shows the background that
    // setbkcolor gave the graphics screen: the Normal colour's blue.
    int cellsChecked = 0;
    for (int row : {0, 2}) {
        for (int col = 0; col < 48; ++col) {
            const uint8_t ch = uint8_t(run.screen.row(row)[size_t(col)]);
            const uint8_t attr = run.screen.attr(row, col);
            for (int line = 0; line < 16; ++line) {
                const uint8_t bits = platform::font8x16[ch * 16 + line];
                for (int bit = 0; bit < 8; ++bit) {
                    int colour = (bits & (0x80 >> bit)) ? attr & 15 : (attr >> 4) & 7;
                    if (colour == 0) colour = 1;
                    const size_t at = (size_t(row * 16 + line) * 640 + size_t(col * 8 + bit)) * 3;
                    ASSERT_EQ(picture.rgb[at], rgb[colour][0]) << "row " << row << " col " << col;
                    ASSERT_EQ(picture.rgb[at + 1], rgb[colour][1]);
                    ASSERT_EQ(picture.rgb[at + 2], rgb[colour][2]);
                }
            }
            ++cellsChecked;
        }
    }
    EXPECT_EQ(cellsChecked, 96);
}

// A headless run given a screen of 80 x 24 or 80 x 25 shows the diagram in as many rows: the
// graphics screen takes them in the 8x16 font, and each task's bar stands in its own row.
class DiagramInASizedScreen : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Rows, DiagramInASizedScreen, ::testing::Values(24, 25));

TEST_P(DiagramInASizedScreen, BarsStandInTheRowsOfTheirTasks) {
    const int rows = GetParam();
    const std::string dir = makeTempDir();
    std::string csv = "Description,Start,Due\n";
    for (int i = 1; i <= 30; ++i)
        csv += "Task " + std::to_string(i) + ",2027-01-" + std::to_string(10 + i % 10) +
               ",2027-02-" + std::to_string(10 + i % 10) + "\n";
    std::ofstream(dir + "/plan.csv") << csv;
    ProcessResult made =
        runProgram({QUILLON_BINARY, "--import", "csv", "plan.csv", "--output", "PLAN.QLN"}, dir);
    ASSERT_EQ(made.status, 0) << made.stderrText;
    const std::string shot = testing::TempDir() + "diagram_sized_" + std::to_string(rows) + ".png";
    std::remove(shot.c_str());
    const RunResult run =
        runQuillon("C-F2", {"--size", "80x" + std::to_string(rows), "--screenshot", shot, "--clock",
                            "2027-01-04 09:00:00", dir + "/PLAN.QLN"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    ASSERT_EQ(run.screen.rowCount(), rows);
    const Picture picture = readPicture(shot);
    ASSERT_EQ(picture.width, 640);
    auto yellowIn = [&](int row) {
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 400; x < 640; ++x) {
                const size_t at = (size_t(y) * 640 + size_t(x)) * 3;
                if (picture.rgb[at] == 0xFF && picture.rgb[at + 1] == 0xFF &&
                    picture.rgb[at + 2] == 0x55)
                    return true;
            }
        return false;
    };
    for (int row = 3; row < rows - 1; ++row) {
        EXPECT_NE(run.screen.row(row).find("Task " + std::to_string(row - 2)), std::string::npos)
            << run.dumpText;
        EXPECT_TRUE(yellowIn(row)) << "row " << row;
    }
    // Nothing is drawn below the status line's row.
    EXPECT_FALSE(yellowIn(rows));
    EXPECT_NE(run.screen.row(rows - 1).find("Insrt"), std::string::npos) << run.dumpText;
}

}  // namespace
