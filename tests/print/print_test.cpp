// Printing the task list into file ports, the spooler and the parallel-port device, compared
// byte for byte with printouts written out by hand.
#include "print/print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "screen/modes.h"
#include "support/dialog_left_open.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_harness.h"
#include "view/layout.h"

namespace {

namespace fs = std::filesystem;

using Outline = outline::Row;

std::string blanks(int n) {
    return std::string(size_t(n), ' ');
}

// Each test prints in a directory of its own, with the program started headless.
class Printing : public ::testing::Test {
  protected:
    void SetUp() override {
        // No settings file of the user's may take part.
        setenv("HOME", dir_.c_str(), 1);
        startProgram("");
        printerDef = PrinterDef{};
        pageOptions = PageOptions{};
    }

    void build(const std::vector<Outline>& outline) { outline::build(outline); }

    void numbered(int count, int level = 1) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i)
            names.push_back("Task " + std::to_string(i));
        std::vector<Outline> outline;
        for (const std::string& name : names)
            outline.push_back({level, name.c_str()});
        build(outline);
    }

    // Two narrow columns, so that a printout stays short: the A-B-C letter in 0-2 and the
    // description in 3-19.
    void narrowColumns() {
        int16_t order[fieldCount];
        int next = 3;
        for (int f = 0; f < fieldCount; ++f)
            order[f] = int16_t(next++);
        order[FID_ABC] = 0;
        order[FID_DESCRIPTION] = 1;
        order[FID_LAST] = 2;
        next = 3;
        for (int f = 0; f < fieldCount; ++f) {
            if (f != FID_ABC && f != FID_DESCRIPTION && f != FID_LAST) order[f] = int16_t(next++);
        }
        ASSERT_TRUE(view::applyFieldOrder(order));
        ColumnLayout& layout = view::columnLayout();
        layout.slotStart[0] = 0;
        layout.slotStart[1] = 3;
        for (int slot = 2; slot < slotCount; ++slot)
            layout.slotStart[slot] = 20;
    }

    std::string printInto(const char* port, int levelLimit = print::allLevels) {
        std::snprintf(printerDef.portName, sizeof printerDef.portName, "%s", port);
        EXPECT_EQ(print::printTasks(levelLimit), CMD_DONE);
        return readFile(dir_ / port);
    }

    // Prints with a message expected: the script runs out while the message box is open.
    ScreenDump printShowingMessage(int levelLimit = print::allLevels) {
        [[maybe_unused]] LeftOpen leftOpen;
        runUntilIdle([&] { print::printTasks(levelLimit); });
        return currentScreen();
    }

    ScratchDirectory work_;
    const fs::path dir_ = work_.path();
};

bool holds(const ScreenDump& screen, const std::string& text) {
    return screen.text().find(text) != std::string::npos;
}

// The page header of the narrow printout below: page width 40, margins 2 left and 3 right, so
// the header lines are 37 wide; 5 March 2027 at (37 - 2) * 4 / 5 = 28.
// clang-format off
const std::string narrowHeader =
    "\033@"                                       // initialise
    "\033E"                                       // bold on
    + blanks(25) + "March- 5-27 " + "\n\r\n\r"    // the date line
    + blanks(14) + "Quillon" + "\n\r\n\r"         // title at (37 - 2 - 7) / 2
    + "  " + "ABC" + blanks(37) + "\r\n"          // even slots, 40 wide after the margin
    + "\033-1"                                    // underline on
    + "  " + "   Description" + blanks(26) + "\r\n"
    + "\033-0"                                    // underline off
    + "\033F"                                     // bold off
    + "\r";
// clang-format on

TEST_F(Printing, TwoPagesWithEveryOptionOnMatchTheHandWrittenPrintout) {
    build({{1, "Plan"}, {2, "Design"}, {1, "Build"}, {1, "Ship"}});
    core::taskAt(3)->setAbc(3);
    core::taskAt(4)->setAbc(0);
    narrowColumns();
    dates::setToday(Date{3, 5, 127});
    pageOptions = PageOptions{13, 4, 2, 2, 3, 10, 40, 1, 1};
    std::strcpy(printerDef.initCodes, "\033@");
    std::strcpy(printerDef.boldOn, "\033E");
    std::strcpy(printerDef.boldOff, "\033F");
    std::strcpy(printerDef.underlineOn, "\033-1");
    std::strcpy(printerDef.underlineOff, "\033-0");

    // Lines are counted from 4 + 3 = 7; the last line for tasks is 13 - 2 - 2 = 9: three tasks
    // fill a page. The page number is centred in (40 - 2 - 3 - 3) / 2 - 1 = 15 blanks.
    // clang-format off
    const std::string expected =
        "\n\r\n\r" + narrowHeader                 // top margin 4: two empty lines
        + "  A  Plan" + blanks(13) + "\r\n"
        + "       Design" + blanks(9) + "\r\n"    // a sub-task, indented by 2
        + "  C  Build" + blanks(12) + "\r\n"
        + "\n\r" + blanks(15) + "Page 1"
        + "\n\r\n\r" + narrowHeader
        + "     Ship" + blanks(13) + "\r\n"       // the last page is not full: no number
        + "\x0c";
    // clang-format on
    EXPECT_EQ(printInto("out.txt"), expected);
}

TEST_F(Printing, WithoutCodesDateOrPageNumbersOnlyTheLinesAndTheirEndsRemain) {
    build({{1, "Plan"}, {1, "Ship"}});
    narrowColumns();
    pageOptions = PageOptions{13, 2, 2, 0, 3, 10, 40, 0, 0};
    printerDef.crEachLine = 0;
    printerDef.formFeedAtEnd = 0;
    // Top margin 2 gives no empty lines; left margin 0 is printed as 1; the header still ends
    // with its carriage return.
    // The title goes at (37 - 1 - 7) / 2 = 14.
    const std::string expected = blanks(14) + "Quillon" + "\n\n" + " ABC" + blanks(37) + "\n" +
                                 " " + "   Description" + blanks(26) + "\n" + "\r" + " A  Plan" +
                                 blanks(13) + "\n" + " A  Ship" + blanks(13) + "\n";
    EXPECT_EQ(printInto("out.txt"), expected);
    EXPECT_EQ(pageOptions.marginLeft, 1);
}

TEST_F(Printing, InMemoryThePrintoutIsThePortsBytesOrATextFileOfThem) {
    // A text with a letter beyond ASCII and one of the glyphs code page 437 keeps among its
    // control bytes: the text form shows both in UTF-8, and only its line ends change.
    build({{1, "Plan \x89 \x0d"}, {2, "Ship"}});
    narrowColumns();
    dates::setToday(Date{3, 5, 127});
    pageOptions = PageOptions{13, 4, 2, 2, 3, 10, 40, 1, 1};
    const std::string port = printInto("out.txt");
    std::string bytes;
    ASSERT_TRUE(print::printAllInto(bytes, false));
    EXPECT_EQ(bytes, port);

    // The carriage returns of the line ends go; the one in the text is a note (\u266a).
    std::string expected = port;
    const size_t plan = expected.find("Plan \x89 \x0d");
    ASSERT_NE(plan, std::string::npos);
    expected.replace(plan, 8, "Plan \xC3\xAB \xE2\x99\xAA");
    std::erase(expected, '\r');
    std::string text;
    ASSERT_TRUE(print::printAllInto(text, true));
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find('\f'), std::string::npos);  // page feeds stay
}

// A printout made in memory, whole or a chunk at a time, holds the port's bytes page for page:
// every page's header, with its codes, its date and the left margin of 0 printed as 1, as the
// first page has it.
TEST_F(Printing, EveryPageInMemoryHasTheHeaderThePortPrintsOnIt) {
    numbered(300);
    dates::setToday(Date{3, 5, 127});
    pageOptions = PageOptions{20, 4, 2, 0, 3, 10, 60, 1, 1};
    std::strcpy(printerDef.initCodes, "\033@");
    std::strcpy(printerDef.boldOn, "\033E");
    std::strcpy(printerDef.boldOff, "\033F");
    const std::string port = printInto("out.txt");
    pageOptions.marginLeft = 0;
    std::string bytes;
    ASSERT_TRUE(print::printAllInto(bytes, false));
    EXPECT_TRUE(bytes == port);
    // Three codes of two bytes on each page, under each page's title.
    size_t pages = 0;
    for (size_t at = port.find("Quillon"); at != std::string::npos;
         at = port.find("Quillon", at + 1))
        ++pages;
    EXPECT_GT(pages, 10u);
    EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\033')), 3 * pages);
    pageOptions.marginLeft = 0;
    std::string chunks;
    ASSERT_TRUE(print::printAllInto([&](std::string_view chunk) { chunks += chunk; }, false));
    EXPECT_TRUE(chunks == port);
}

// Bytes that are not printable ASCII turn into their glyphs wherever they stand in a line,
// also among long runs of plain text; the bytes beside them stay as they are.
TEST_F(Printing, EveryByteBeyondPlainTextIsTurnedWhereverItStands) {
    const char odd[] = {'\x1f', '\x7f', '\x80', '\xff'};
    std::vector<std::string> texts;
    for (int at = 0; at < 16; ++at) {
        std::string text = "~ abcdefghijklmnopqrstuv";
        text[size_t(at)] = odd[at % 4];
        texts.push_back(text);
    }
    std::vector<Outline> outline;
    for (const std::string& text : texts)
        outline.push_back({1, text.c_str()});
    build(outline);
    dates::setToday(Date{3, 5, 127});
    // Two margins put the odd bytes in every eight of a line's second run of 32.
    for (int margin : {4, 12}) {
        pageOptions.marginLeft = uint8_t(margin);
        std::string port;
        ASSERT_TRUE(print::printAllInto(port, false));
        std::string expected;
        for (char c : port) {
            if (c == '\r') continue;
            const bool isOdd = std::find(std::begin(odd), std::end(odd), c) != std::end(odd);
            expected += isOdd ? platform::glyphUtf8(uint8_t(c)) : std::string(1, c);
        }
        std::string text;
        ASSERT_TRUE(print::printAllInto(text, true));
        EXPECT_EQ(text, expected) << "margin " << margin;
    }
}

// A line is passed over sixteen bytes at a time, the last sixteen overlapping the ones before:
// an odd byte is found at every place of a line, the last ones included, whatever its length.
TEST_F(Printing, AnOddByteIsTurnedAtEveryPlaceOfALineOfAnyLength) {
    std::vector<std::string> texts;
    for (int at = 0; at < 40; ++at) {
        std::string text(40, 'x');
        text[size_t(at)] = '\x89';
        texts.push_back(text);
    }
    std::vector<Outline> outline;
    for (const std::string& text : texts)
        outline.push_back({1, text.c_str()});
    build(outline);
    dates::setToday(Date{3, 5, 127});
    // The description alone, as the row's last column.
    int16_t order[fieldCount];
    int next = 1;
    for (int f = 0; f < fieldCount; ++f)
        order[f] = int16_t(f == FID_DESCRIPTION ? 0 : f == FID_LAST ? 1 : ++next);
    ASSERT_TRUE(view::applyFieldOrder(order));
    ColumnLayout& layout = view::columnLayout();
    for (int slot = 0; slot < slotCount; ++slot)
        layout.slotStart[slot] = int16_t(slot == 0 ? 0 : 41);
    for (int margin = 1; margin <= 17; ++margin) {
        pageOptions.marginLeft = uint8_t(margin);
        std::string port;
        ASSERT_TRUE(print::printAllInto(port, false));
        ASSERT_EQ(std::count(port.begin(), port.end(), '\x89'), 40);
        std::string expected;
        for (char c : port) {
            if (c == '\r') continue;
            expected += c == '\x89' ? std::string("\xC3\xAB") : std::string(1, c);
        }
        std::string text;
        ASSERT_TRUE(print::printAllInto(text, true));
        EXPECT_EQ(text, expected) << "margin " << margin;
    }
}

// Counts the printed task lines of each page.
std::vector<int> tasksPerPage(const std::string& printout) {
    std::vector<int> pages;
    std::istringstream lines(printout);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.find("Task ") != std::string::npos) ++count;
        if (line.find("Page ") != std::string::npos) {
            pages.push_back(count);
            count = 0;
        }
    }
    if (count > 0) pages.push_back(count);
    return pages;
}

// Every row of a printout is built as the list builds it: a date with or without its year as
// the column wants, a deeper task moved right by its indent, and a cell cut at the right edge.
TEST_F(Printing, RowsFollowTheLayoutsYearsIndentsAndRightEdge) {
    build({{1, "Plan"}, {2, "Deep task with a long name"}, {1, "Ship"}});
    Task* plan = core::taskAt(1);
    plan->setAbc(1);
    plan->start = Date{12, 1, 2026};
    plan->due = Date{1, 15, 2027};
    core::taskAt(2)->due = Date{1, 5, 2027};
    core::taskAt(3)->due = Date{3, 9, 2027};
    core::taskAt(3)->setAbc(3);
    settings.yearFlags = 1;  // the start column shows the year, the due column does not
    settings.indentPerLevel = 4;
    int16_t order[fieldCount];
    const FieldId shown[] = {FID_ABC, FID_START, FID_DUE, FID_DESCRIPTION, FID_LAST};
    int next = int(std::size(shown));
    for (int f = 0; f < fieldCount; ++f) {
        const auto at = std::find(std::begin(shown), std::end(shown), FieldId(f));
        order[f] = int16_t(at != std::end(shown) ? at - std::begin(shown) : next++);
    }
    ASSERT_TRUE(view::applyFieldOrder(order));
    ColumnLayout& layout = view::columnLayout();
    const int16_t starts[] = {0, 2, 11, 17, 30};
    for (int slot = 0; slot < slotCount; ++slot)
        layout.slotStart[slot] = starts[std::min(slot, 4)];
    pageOptions.showDate = false;
    pageOptions.showPageNumber = false;
    pageOptions.marginLeft = 2;
    std::string printout;
    ASSERT_TRUE(print::printAllInto(printout, true));
    const std::string rows[] = {"A 12- 1-26  1-15 Plan         ", "                1- 5 Deep task",
                                "C           3- 9 Ship         "};
    for (const std::string& row : rows)
        EXPECT_NE(printout.find("\n  " + row + "\n"), std::string::npos) << row << "\n" << printout;
}

TEST_F(Printing, ADefaultPageHoldsFiftyFourTasks) {
    numbered(120);
    const std::string printout = printInto("out.txt");
    EXPECT_EQ(tasksPerPage(printout), (std::vector<int>{54, 54, 12}));
    EXPECT_NE(printout.find("Page 2"), std::string::npos);
    EXPECT_EQ(printout.find("Page 3"), std::string::npos);
    // One form feed, at the very end.
    EXPECT_EQ(printout.find('\x0c'), printout.size() - 1);
}

TEST_F(Printing, TasksLeftOutDoNotCountAsLinesOfThePage) {
    numbered(12);
    pageOptions.pageLength = 13;
    pageOptions.marginTop = 4;
    pageOptions.marginBottom = 2;  // three tasks a page
    for (int n : {2, 3, 5, 8, 9, 11, 12})
        core::taskAt(n)->setMarked(true);
    const std::string printout = printInto("out.txt", print::markedOnly);
    EXPECT_EQ(tasksPerPage(printout), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(printout.find("Task 1 "), std::string::npos);
    EXPECT_NE(printout.find("Task 12"), std::string::npos);
}

TEST_F(Printing, LevelOnePrintsOnlyTheTopLevelTasks) {
    build({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}, {1, "Delta"}});
    settings.displayLevel = 1;
    const std::string printout = printInto("out.txt", settings.displayLevel);
    EXPECT_NE(printout.find("Alpha"), std::string::npos);
    EXPECT_NE(printout.find("Delta"), std::string::npos);
    EXPECT_EQ(printout.find("Beta"), std::string::npos);
    EXPECT_EQ(printout.find("Gamma"), std::string::npos);
}

TEST_F(Printing, APageIsBegunOnlyForTasksItPrints) {
    numbered(6);
    pageOptions.pageLength = 13;
    pageOptions.marginTop = 4;
    pageOptions.marginBottom = 2;
    for (int n : {1, 2, 3})
        core::taskAt(n)->setMarked(true);
    // Three marked tasks fill the first page; the unmarked rest give no second page.
    const std::string printout = printInto("out.txt", print::markedOnly);
    EXPECT_EQ(printout.find("Quillon"), printout.rfind("Quillon"));
}

TEST_F(Printing, AnyPortTextThatIsNoPrinterIsAFileWithTheSameBytes) {
    build({{1, "Plan"}});
    const std::string file = printInto("out.txt");
    EXPECT_EQ(printInto("COM1:"), file);
    // A file name keeps its capitals on a file system that tells them apart.
    EXPECT_EQ(printInto("Report.TXT"), file);
    EXPECT_TRUE(fs::exists(dir_ / "Report.TXT"));
    // A printout replaces what the file held.
    writeFile(dir_ / "out.txt", std::string(5000, 'x'));
    EXPECT_EQ(printInto("out.txt"), file);
}

// A stand-in for lp that keeps its arguments and its input beside itself.
void installFakeSpooler(const fs::path& bin, int exitStatus = 0) {
    fs::create_directories(bin);
    writeFile(bin / "lp",
              "#!/bin/sh\n"
              "here=$(dirname \"$0\")\n"
              "printf '%s\\n' \"$@\" > \"$here/args\"\n"
              "cat > \"$here/input\"\n"
              "exit " +
                  std::to_string(exitStatus) + "\n");
    chmod((bin / "lp").c_str(), 0755);
}

TEST_F(Printing, PrinterPortsGoToTheSpoolerWholeRawWithCodesPlainWithout) {
    build({{1, "Plan"}, {1, "Ship"}});
    const std::string file = printInto("out.txt");
    const fs::path bin = dir_ / "bin";
    installFakeSpooler(bin);
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    core::notePrinterDefined();

    std::strcpy(printerDef.portName, "LPT1:");
    EXPECT_EQ(print::printTasks(print::allLevels), CMD_DONE);
    EXPECT_EQ(readFile(bin / "args"), "-s\n");
    EXPECT_EQ(readFile(bin / "input"), file);

    std::strcpy(printerDef.boldOn, "\033E");
    std::strcpy(printerDef.portName, "prn:");
    EXPECT_EQ(print::printTasks(print::allLevels), CMD_DONE);
    EXPECT_EQ(readFile(bin / "args"), "-s\n-o\nraw\n");
    EXPECT_EQ(readFile(bin / "input").substr(0, 3), "\n\r\n");
    EXPECT_NE(readFile(bin / "input").find("\033E"), std::string::npos);
}

TEST_F(Printing, AFailingSpoolerIsReportedAsAPrinterNotReady) {
    build({{1, "Plan"}});
    const fs::path bin = dir_ / "bin";
    installFakeSpooler(bin, 1);
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    core::notePrinterDefined();
    std::strcpy(printerDef.portName, "lpt1:");
    EXPECT_TRUE(holds(printShowingMessage(), "Printer not ready."));
}

// The spooler is looked for anew for every printout.
TEST_F(Printing, ASpoolerInstalledAfterAPrinterWasNotReadyIsUsed) {
    build({{1, "Plan"}});
    core::notePrinterDefined();
    std::strcpy(printerDef.portName, "lpt1:");
    setenv("PATH", (dir_ / "bin").c_str(), 1);
    platform::setParallelPortPrefix((dir_ / "none").string());
    startHeadless("Enter");  // takes the message "Printer not ready." away
    EXPECT_EQ(print::printTasks(print::allLevels), CMD_DONE);
    installFakeSpooler(dir_ / "bin");
    setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(print::printTasks(print::allLevels), CMD_DONE);
    EXPECT_NE(readFile(dir_ / "bin" / "input").find("Plan"), std::string::npos);
}

TEST_F(Printing, WithoutASpoolerTheParallelPortDeviceGetsTheBytes) {
    build({{1, "Plan"}});
    const std::string file = printInto("out.txt");
    setenv("PATH", (dir_ / "nothing").c_str(), 1);
    platform::setParallelPortPrefix((dir_ / "lp").string());
    writeFile(dir_ / "lp1", "");
    core::notePrinterDefined();
    std::strcpy(printerDef.portName, "lpt2:");
    EXPECT_EQ(print::printTasks(print::allLevels), CMD_DONE);
    EXPECT_EQ(readFile(dir_ / "lp1"), file);
}

// The default printer file is read before the first printout to a printer port.
TEST_F(Printing, TheFirstPrintoutToAPrinterReadsTheDefaultPrinterFile) {
    build({{1, "Plan"}});
    const fs::path bin = dir_ / "bin";
    installFakeSpooler(bin);
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    // Start bold ESC E, every other text empty but the port.
    writeFile(dir_ / "qlnprn.ptd", std::string("PD1.0\0", 6) + "\033E" + std::string(11, '\0') +
                                       "lpt1:" + std::string("\0\1\0", 3));
    std::strcpy(printerDef.portName, "lpt1:");
    EXPECT_EQ(print::printTasks(print::allLevels), CMD_DONE);
    EXPECT_EQ(readFile(bin / "args"), "-s\n-o\nraw\n");
    EXPECT_STREQ(printerDef.boldOn, "\033E");
}

// The keys and the Print menu reach the printing.
TEST_F(Printing, F3AndThePrintMenuPrintFromTheList) {
    build({{1, "Alpha"}, {2, "Beta"}});
    std::strcpy(printerDef.portName, "keys.txt");
    startHeadless("F3");
    runUntilIdle([] { app::listLoop(CMD_START); });
    const std::string all = readFile(dir_ / "keys.txt");
    EXPECT_NE(all.find("Beta"), std::string::npos);

    settings.displayLevel = 1;
    fs::remove(dir_ / "keys.txt");
    EXPECT_EQ(app::dispatch(CMD_PRINT_LEVELS), CMD_DONE);
    const std::string levels = readFile(dir_ / "keys.txt");
    EXPECT_NE(levels.find("Alpha"), std::string::npos);
    EXPECT_EQ(levels.find("Beta"), std::string::npos);
}

struct FailureCase {
    const char* name;
    void (*arrange)();
    const char* message;
};

// clang-format off
//  name                   arrange                                                   message
const FailureCase failureCases[] = {
    {"DiagramShown",       [] { screen::graphicsText = 1; },                         "Can't print graphics with this version."},
    {"NoneMarked",         [] {},                                                    "No tasks selected to print."},
    {"MissingDirectory",   [] { std::strcpy(printerDef.portName, "no/such/dir/x"); }, "Error opening file."},
    {"FullDevice",         [] { std::strcpy(printerDef.portName, "/dev/full"); },    "Error:"},
    // Nobody reads the pipe: refused at once, not waited on for ever.
    {"PipeWithoutReader",  [] { ::mkfifo("pipe", 0600); std::strcpy(printerDef.portName, "pipe"); }, "Error opening file."},
    {"NoPrinterAtAll",     [] { std::strcpy(printerDef.portName, "lpt1:");
                                setenv("PATH", "/nonexistent", 1);
                                platform::setParallelPortPrefix("/nonexistent/lp"); }, "Printer not ready."},
};
// clang-format on

class PrintFailure : public Printing, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrintFailure, IsReportedAndStopsThePrintout) {
    const FailureCase& c = GetParam();
    build({{1, "Plan"}});
    std::strcpy(printerDef.portName, "out.txt");
    core::notePrinterDefined();
    c.arrange();
    const int limit = std::string(c.name) == "NoneMarked" ? print::markedOnly : print::allLevels;
    ScreenDump screen = printShowingMessage(limit);
    screen::graphicsText = 0;
    EXPECT_TRUE(holds(screen, c.message)) << screen.text();
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

INSTANTIATE_TEST_SUITE_P(Printing, PrintFailure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
