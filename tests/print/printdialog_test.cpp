// Screen tests of the printer definition and page options dialogs: typed codes, the file
// actions, the page-option limits, the margin warning and Cancel.
#include "print/printdialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_harness.h"

namespace {

namespace fs = std::filesystem;

bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

class PrintDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("PATH", "/usr/bin:/bin", 1);
        printerDef = PrinterDef{};
        pageOptions = PageOptions{};
        std::strcpy(headerText, "Quillon");
    }

    // Plays the script into the dialog; true when the dialog was closed by it.
    bool run(const std::string& script, Command (*dialog)(Command)) {
        startProgram(script);
        [[maybe_unused]] LeftOpen leftOpen;
        bool closed = runUntilIdle([&] { dialog(0); });
        screen_ = currentScreen();
        return closed;
    }

    ScratchDirectory work_;
    const fs::path dir_ = work_.path();
    ScreenDump screen_;
};

// Page options.

struct LimitCase {
    const char* name;
    const char* keys;  // from the page header item, in overwrite mode
    const char* message;
};

// clang-format off
//  name               keys                                   message
const LimitCase limitCases[] = {
    {"LengthTooSmall", "Tab \"39\" Enter",                    "Page Length too small."},
    {"LengthTooLarge", "Tab \"136\" Enter",                   "Page Length too large."},
    {"TopTooLarge",    "Tab Tab \"21\" Enter",                "Top Margin too large."},
    {"CpiTooSmall",    "Tab Tab Tab Tab Tab Tab \"5\" Del Enter", "Char's per inch too small."},
    {"WidthTooSmall",  "Tab Tab Tab Tab Tab Tab Tab \"39\" Enter", "Page width too small."},
};
// clang-format on

class PageLimits : public PrintDialogs, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PageLimits, AValueOutsideItsLimitsKeepsTheDialogOpenWithItsMessage) {
    EXPECT_FALSE(run(GetParam().keys, print::setPageOptions));
    EXPECT_TRUE(holds(screen_, GetParam().message)) << screen_.text();
    EXPECT_TRUE(holds(screen_, " Set Page Options "));
}

INSTANTIATE_TEST_SUITE_P(PrintDialogs, PageLimits, ::testing::ValuesIn(limitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintDialogs, MarginsNarrowerThanTheListAskFirst) {
    // 80 less margins 4 and 3 leaves 73 columns for a list 80 wide.
    EXPECT_FALSE(run("Enter", print::setPageOptions));
    EXPECT_TRUE(holds(screen_, "Warning, Not enough space between margins, continue?"));
    // No keeps the dialog open.
    EXPECT_FALSE(run("Enter \"N\"", print::setPageOptions));
    EXPECT_TRUE(holds(screen_, " Set Page Options "));
    EXPECT_FALSE(holds(screen_, "Warning, Not enough space"));
}

TEST_F(PrintDialogs, AWideEnoughPageIsAcceptedAsTyped) {
    // Page width 120 leaves 113 columns: no question.
    EXPECT_TRUE(run("Tab \"60\" Tab Tab Tab Tab Tab Tab \"120\" Enter", print::setPageOptions));
    EXPECT_EQ(pageOptions.pageLength, 60);
    EXPECT_EQ(pageOptions.pageWidth, 120);
    EXPECT_FALSE(holds(screen_, " Set Page Options "));
    // The editor's insert mode is back.
    EXPECT_TRUE(runState.insertOn);
}

TEST_F(PrintDialogs, CancelBringsEveryPageOptionBack) {
    EXPECT_TRUE(
        run("\"Report\" Tab \"50\" Tab \"0\" Tab \"9\" Tab \"0\" Tab \"0\" Tab \"8\" "
            "Tab \"99\" Tab \"x\" Tab \"x\" Esc",
            print::setPageOptions));
    const PageOptions defaults;
    EXPECT_EQ(std::memcmp(&pageOptions, &defaults, sizeof defaults), 0);
    EXPECT_STREQ(headerText, "Quillon");
}

// The printer definition.

// Deletes the ten characters of "qlnprn.ptd" in the file name item.
const std::string clearFileName = "Del Del Del Del Del Del Del Del Del Del";

TEST_F(PrintDialogs, TypedCodesBecomeTheirBytes) {
    EXPECT_TRUE(
        run("Tab \"27 'E'\" Tab \"1bh 46h\" Tab \"27 \\\"-1\\\"\" Tab Esc", print::installPrinter));
    EXPECT_STREQ(printerDef.boldOn, "\033E");
    EXPECT_STREQ(printerDef.boldOff, "\033F");
    EXPECT_STREQ(printerDef.underlineOn, "\033-1");
    EXPECT_STREQ(printerDef.boldOnText, "27 'E'");
}

TEST_F(PrintDialogs, TwentyCodesAreTooMany) {
    EXPECT_FALSE(run("Tab \"1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2\"", print::installPrinter));
    EXPECT_TRUE(holds(screen_, "Input string is too long."));
    EXPECT_EQ(std::strlen(printerDef.boldOn), 19u);
}

TEST_F(PrintDialogs, SaveAsDefaultNamesTheDefaultFileAndSavesIt) {
    // The file name is changed, then "Save as default" (row 18, column 12) is clicked.
    EXPECT_FALSE(run(
        "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab " + clearFileName + " \"other.ptd\" click:18,12",
        print::installPrinter));
    EXPECT_EQ(screen_.row(16).substr(48, 10), "qlnprn.ptd");
    EXPECT_EQ(screen_.row(18).substr(52, 1), " ");  // "Load file" is no longer chosen

    // The dialog keeps "Save as default" chosen from one opening to the next.
    std::strcpy(printerDef.printerName, "");
    EXPECT_TRUE(run("\"Laser\" Enter", print::installPrinter));
    const fs::path saved = dir_ / "config" / "quillon" / "qlnprn.ptd";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(readFile(saved).substr(6 + 10, 6), std::string("Laser\0", 6));
    EXPECT_TRUE(holds(screen_, "Successfully saved qlnprn.ptd"));
}

TEST_F(PrintDialogs, LoadFileShowsTheLoadedCodesAndStaysOpen) {
    std::ofstream(dir_ / "mine.ptd", std::ios::binary) << std::string(
        "PD1.0\0"
        "\033E\0"
        "\0\0\0\0"
        "27 'E'\0"
        "\0\0\0\0"
        "Dot matrix\0"
        "lpt2:\0"
        "\1\0",
        6 + 3 + 4 + 7 + 4 + 11 + 6 + 2);
    EXPECT_FALSE(
        run("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab " + clearFileName + " \"mine.ptd\" Enter",
            print::installPrinter));
    EXPECT_STREQ(printerDef.printerName, "Dot matrix");
    EXPECT_STREQ(printerDef.portName, "lpt2:");
    // The dialog shows the loaded codes (no form feed now), no action is chosen any more and the
    // cursor (_) waits on "Save as default"; the directory row between changes every run.
    EXPECT_EQ(screen_.picture(5, 10, 9, 60), picture(R"(
┌────────────────── Define New Printer ────────────────────┐
│                                                          │
│     Printer name: Dot matrix                             │
│ Start Bold: 27 'E'          Stop Bold:                   │
│Start Underline:                 Stop Undln:              │
│  Initialize Printer:                                     │
│             (•) Carriage return on each line?            │
│                 ( ) FF at page end?                      │
│             Printer Port: lpt2:                          │)"));
    EXPECT_EQ(screen_.picture(16, 10, 7, 60), picture(R"(
│           File to store definition: mine.ptd             │
│                                                          │
│(_) Save as default  ( ) Save as shown  ( ) Load file     │
│                                                          │
├──────────────────────────────────────────────────────────┤
│    [Accept]            [Cancel]               [ Help ]   │
└──────────────────────────────────────────────────────────┘)"));
    EXPECT_TRUE(holds(screen_, "Successfully loaded mine.ptd"));
}

TEST_F(PrintDialogs, AMissingFileIsNotLoaded) {
    EXPECT_FALSE(run(
        "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab " + clearFileName + " \"none.ptd\" Enter Enter",
        print::installPrinter));
    EXPECT_TRUE(holds(screen_, "Could not load file.")) << screen_.text();
    EXPECT_STREQ(printerDef.portName, "lpt1:");
}

// Shift+F1 in the two items that name the settings file.

const std::string toDirectory = "Tab Tab Tab Tab Tab Tab Tab Tab Tab ";
const std::string toFileName = toDirectory + "Tab ";

TEST_F(PrintDialogs, ShiftF1InTheFileItemChoosesAmongTheMatchingFiles) {
    std::ofstream(dir_ / "laser.ptd") << "x";
    std::ofstream(dir_ / "dots.ptd") << "x";
    fs::create_directory(dir_ / "kept.ptd");
    const std::string typed = toFileName + clearFileName + " \"*.ptd\" S-F1";
    EXPECT_FALSE(run(typed, print::installPrinter));
    EXPECT_EQ(screen_.picture(4, 31, 6, 17), picture(R"(
┌─ Choose File ─┐
│ dots.ptd      │
│ laser.ptd     │
│               │
│               │
└───────────────┘)"));

    EXPECT_FALSE(run(typed + " Down Enter", print::installPrinter));
    EXPECT_EQ(screen_.picture(16, 10, 1, 60),
              picture("│           File to store definition: laser.ptd            │"));

    // Esc in the chooser cancels the dialog; with nothing to choose the cursor goes to the
    // directory item.
    EXPECT_TRUE(run(typed + " Esc", print::installPrinter));
    EXPECT_FALSE(run(toFileName + clearFileName + " \"*.none\" S-F1", print::installPrinter));
    EXPECT_EQ(screen_.row(24).substr(0, 18), "No Matching Files.");
    EXPECT_EQ(screen_.row(1).substr(0, 10), "Directory:");
}

TEST_F(PrintDialogs, ShiftF1InTheDirectoryItemChoosesADirectoryAndGoesThere) {
    fs::create_directory(dir_ / "kept");
    std::ofstream(dir_ / "file.ptd") << "x";
    EXPECT_FALSE(run(toDirectory + "S-F1", print::installPrinter));
    EXPECT_EQ(screen_.picture(4, 18, 6, 43), picture(R"(
┌────────────── Choose File ──────────────┐
│ ..                                      │
│ kept                                    │
│                                         │
│                                         │
└─────────────────────────────────────────┘)"));

    EXPECT_FALSE(run(toDirectory + "S-F1 Down Enter", print::installPrinter));
    EXPECT_EQ(fs::current_path(), dir_ / "kept");
    EXPECT_EQ(screen_.picture(1, 0, 1, 80), picture("Directory: " + (dir_ / "kept").string()));
}

TEST_F(PrintDialogs, AMissingDirectoryIsReportedAndTheCurrentOneComesBack) {
    std::string erase = "End";
    for (size_t i = 0; i < dir_.string().size(); ++i)
        erase += " BSpace";
    EXPECT_FALSE(run(toDirectory + erase + " \"/nowhere\" Tab", print::installPrinter));
    EXPECT_TRUE(holds(screen_, "/nowhere does not exist.")) << screen_.text();
    EXPECT_EQ(fs::current_path(), dir_);
    EXPECT_FALSE(
        run(toDirectory + erase + " \"/nowhere\" Tab wait:0.1 Enter", print::installPrinter));
    EXPECT_EQ(screen_.picture(1, 0, 1, 80), picture("Directory: " + dir_.string()));
}

}  // namespace
