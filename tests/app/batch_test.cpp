// Export and import runs of the program, each output read by a real reader of its format:
// Python's csv and json modules, python3-icalendar, and Taskwarrior itself for its export.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/screen_harness.h"

namespace {

// A plan imported from CSV: the test's own starting point in every format.
const char* const planCsv =
    "Level,Description,Assigned to,Start,Due,ABC,Allow,Completed,Done?,Done\r\n"
    "1,Build the shed,Zo\xC3\xAB,2026-12-01,2027-01-15,A,10,4,N,\r\n"
    "2,\"Walls, north\",,2026-12-02,2027-01-05,B,6,4,N,\r\n"
    "2,Roof,,,2027-01-10,C,4,4,Y,2026-12-19\r\n"
    "1,\"Say \"\"hi\"\"\",,,,,0,0,N,\r\n";

class Batch : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        dir = makeTempDir();
        writeFile(dir + "/plan.csv", planCsv);
        ProcessResult r = quillon({"--import", "csv", "plan.csv", "--output", "PLAN.QLN"});
        ASSERT_EQ(r.status, 0) << r.stderrText;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The arguments are taken by value, so the binary's path can be put in front without changing
    // the caller's list, such as the one in a Case.
    ProcessResult quillon(std::vector<std::string> args) {
        args.insert(args.begin(), QUILLON_BINARY);
        return runProgram(args, dir);
    }
    // The whole check is one -c argument. A failed assert or import ends Python with a traceback
    // on standard error before the last line prints "ok", so comparing standard output with "ok\n"
    // covers every assert, and the traceback becomes the failure message.
    ProcessResult python(const std::string& program) {
        // Debian's own Python, which has the Debian packages' modules whatever else is on PATH.
        return runProgram({"/usr/bin/python3", "-c", program}, dir);
    }
};

TEST_F(Batch, CsvIsReadByPythonsCsvModule) {
    ProcessResult r = quillon({"--export", "csv", "--output", "plan-out.csv", "PLAN.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ProcessResult check = python(
        "import csv\n"
        "rows = list(csv.DictReader(open('plan-out.csv', newline='', encoding='utf-8')))\n"
        "assert len(rows) == 4, rows\n"
        "assert rows[0]['Description'] == 'Build the shed' and rows[0]['Assigned to'] == 'Zo\\u00eb'\n"
        "assert rows[1]['Description'] == 'Walls, north' and rows[1]['Master'] == '1'\n"
        "assert rows[3]['Description'] == 'Say \"hi\"' and rows[3]['Level'] == '1'\n"
        "assert rows[0]['Due'] == '2027-01-15' and rows[0]['Remaining'] == '6'\n"
        "print('ok')\n");
    EXPECT_EQ(check.stdoutText, "ok\n") << check.stderrText;
}

TEST_F(Batch, JsonIsReadByPythonAndComesBackToTheSameTaskFile) {
    ProcessResult r = quillon({"--export", "json", "--output", "plan.json", "PLAN.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ProcessResult check = python(
        "import json\n"
        "d = json.load(open('plan.json', encoding='utf-8'))\n"
        "assert d['format'] == 'quillon-tasks' and d['version'] == 1\n"
        "t = d['tasks']\n"
        "assert [x['level'] for x in t] == [1, 2, 2, 1]\n"
        "assert t[2]['done'] and t[2]['doneDate'] == '2026-12-19' and t[2]['abc'] == 'C'\n"
        "assert t[0]['allow'] == 10 and t[0]['hasSubtasks']\n"
        "assert len(d['headings']) == 16 and d['filtered'] == []\n"
        "print('ok')\n");
    EXPECT_EQ(check.stdoutText, "ok\n") << check.stderrText;
    r = quillon({"--import", "json", "plan.json", "--output", "AGAIN.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(readFile(dir + "/AGAIN.QLN"), readFile(dir + "/PLAN.QLN"));
}

TEST_F(Batch, IcsIsReadByPythonIcalendar) {
    ProcessResult r = quillon({"--export", "ics", "--output", "plan.ics", "PLAN.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ProcessResult check = python(
        "import icalendar\n"
        "cal = icalendar.Calendar.from_ical(open('plan.ics', 'rb').read())\n"
        "todos = [c for c in cal.walk() if c.name == 'VTODO']\n"
        "assert len(todos) == 4\n"
        "shed, walls, roof = todos[0], todos[1], todos[2]\n"
        "assert str(shed['SUMMARY']) == 'Build the shed'\n"
        "assert int(shed['PRIORITY']) == 1 and int(roof['PRIORITY']) == 9\n"
        "assert str(walls['RELATED-TO']) == str(shed['UID'])\n"
        "assert str(roof['STATUS']) == 'COMPLETED' and int(shed['PERCENT-COMPLETE']) == 40\n"
        "assert str(shed['DTSTART'].dt) == '2026-12-01' and str(shed['DUE'].dt) == '2027-01-15'\n"
        "assert len(set(str(t['UID']) for t in todos)) == 4\n"
        "print('ok')\n");
    EXPECT_EQ(check.stdoutText, "ok\n") << check.stderrText;
    r = quillon({"--export", "ics", "PLAN.QLN"});
    EXPECT_NE(r.stdoutText.find("UID:"), std::string::npos);  // the same UIDs on standard output
    EXPECT_NE(readFile(dir + "/plan.ics").find(r.stdoutText.substr(r.stdoutText.find("UID:"), 30)),
              std::string::npos);
}

TEST_F(Batch, IcsComesBackAsTheSamePlanAndEventsAreCounted) {
    ASSERT_EQ(quillon({"--export", "ics", "--output", "plan.ics", "PLAN.QLN"}).status, 0);
    ProcessResult r = quillon({"--import", "ics", "plan.ics", "--output", "BACK.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(quillon({"--export", "json", "BACK.QLN"}).stdoutText,
              quillon({"--export", "json", "PLAN.QLN"}).stdoutText);
    std::string ics = readFile(dir + "/plan.ics");
    ics.insert(ics.find("BEGIN:VTODO"), "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20261201T100000Z\r\n"
                                         "SUMMARY:Party\r\nEND:VEVENT\r\n");
    writeFile(dir + "/events.ics", ics);
    r = quillon({"--import", "ics", "events.ics", "--output", "EVENTS.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "quillon: skipped 1 calendar component that is no to-do\n");
    writeFile(dir + "/loop.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:a\r\nRELATED-TO:a\r\n"
                                 "SUMMARY:Me\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    r = quillon({"--import", "ics", "loop.ics", "--output", "LOOP.QLN"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.stderrText.find("loop.ics: task \"Me\" (UID a) is its own master"), std::string::npos)
        << r.stderrText;
    EXPECT_FALSE(std::filesystem::exists(dir + "/LOOP.QLN"));
}

TEST_F(Batch, SortAndLevelShapeWhatIsExported) {
    // Sorting and cutting work together in one run: of the four tasks only the two at level 1 may
    // remain, and their order is the reverse of the plan's.
    ProcessResult r = quillon({"--export", "csv", "--sort", "due", "--level", "1", "PLAN.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // "Say hi" has no due date, so it sorts first; the sub-tasks are cut at level 1.
    std::istringstream lines(r.stdoutText);
    std::string heading, first, second, more;
    std::getline(lines, heading);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_NE(first.find("Say"), std::string::npos) << r.stdoutText;
    EXPECT_NE(second.find("Build the shed"), std::string::npos) << r.stdoutText;
    // The line end after the last task does not count as a further line for getline, so the read
    // fails only when the output is the heading and two tasks.
    EXPECT_FALSE(std::getline(lines, more)) << r.stdoutText;
}

TEST_F(Batch, ATaskwarriorExportMovesOver) {
    // A small database made by the real Taskwarrior, in a directory of the test's own.
    writeFile(dir + "/taskrc", "data.location=" + dir + "/taskdata\nconfirmation=off\nverbose=nothing\n");
    auto task = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"task", "rc:" + dir + "/taskrc", "rc.hooks=off"});
        return runProgram(args, dir);
    };
    ASSERT_EQ(task({"add", "Buy seeds", "project:Home.Garden", "priority:H", "due:2027-03-10"}).status, 0);
    ASSERT_EQ(task({"add", "Paint fence", "project:Home", "priority:M"}).status, 0);
    ASSERT_EQ(task({"add", "Call Anna"}).status, 0);
    ProcessResult exported = task({"export"});
    ASSERT_EQ(exported.status, 0) << exported.stderrText;
    writeFile(dir + "/tw.json", exported.stdoutText);

    ProcessResult r = quillon({"--import", "taskwarrior", "tw.json", "--output", "TW.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    r = quillon({"--export", "csv", "TW.QLN"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stdoutText.find("1,1,,,+,,,0,0,0,0,Home,"), std::string::npos) << r.stdoutText;
    EXPECT_NE(r.stdoutText.find(",A,,,2027-03-10,0,0,0,0,Buy seeds,"), std::string::npos)
        << r.stdoutText;
    EXPECT_NE(r.stdoutText.find(",B,,,,0,0,0,0,Paint fence,"), std::string::npos);
    EXPECT_NE(r.stdoutText.find("Call Anna"), std::string::npos);
}

// The calendar's libraries are loaded by the calendar runs only: the program links none of them
// and hands those runs to quillon-calendar beside it, and without that program it says so. The
// ics export needs none of them: it runs alone and writes the same to-dos.
TEST_F(Batch, TheCalendarRunsAreHandedToQuillonCalendar) {
    ProcessResult libraries = runProgram({"/usr/bin/ldd", QUILLON_BINARY}, dir);
    ASSERT_EQ(libraries.status, 0) << libraries.stderrText;
    for (const char* library : {"libical", "libcurl", "libexpat", "libicu"})
        EXPECT_EQ(libraries.stdoutText.find(library), std::string::npos) << library;

    std::filesystem::create_directory(dir + "/alone");
    std::filesystem::copy_file(QUILLON_BINARY, dir + "/alone/quillon");
    const std::string alone = dir + "/alone/quillon";
    writeFile(dir + "/plan.ics", quillon({"--export", "ics", "PLAN.QLN"}).stdoutText);
    ProcessResult exported = runProgram({alone, "--export", "ics", "PLAN.QLN"}, dir);
    EXPECT_EQ(exported.status, 0) << exported.stderrText;
    // The runs may fall in different seconds: the stamps aside, the texts are the same.
    auto unstamped = [](std::string text) {
        for (size_t at = text.find("DTSTAMP:"); at != std::string::npos;
             at = text.find("DTSTAMP:", at + 1))
            text.erase(at + 8, text.find("\r\n", at) - at - 8);
        return text;
    };
    EXPECT_EQ(unstamped(exported.stdoutText), unstamped(readFile(dir + "/plan.ics")));
    EXPECT_NE(exported.stdoutText.find("BEGIN:VTODO"), std::string::npos);
    const std::vector<std::vector<std::string>> calendarRuns = {
        {alone, "--import", "ics", "plan.ics", "--output", "BACK.QLN"},
        {alone, "--sync", "http://127.0.0.1:9/cal/", "PLAN.QLN"}};
    for (const auto& args : calendarRuns) {
        ProcessResult r = runProgram(args, dir);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_EQ(r.stderrText, "quillon: quillon-calendar is missing beside " + alone +
                                    "; --sync and --import ics run in it\n");
        EXPECT_EQ(r.stdoutText, "") << args[1];
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/BACK.QLN"));
    EXPECT_EQ(runProgram({alone, "--export", "csv", "PLAN.QLN"}, dir).status, 0);
}

// A time past a float's range has no form in CSV, JSON or iCalendar: a master that sums two
// huge times is refused by those exports, naming the task, and the JSON import refuses such a
// number rather than keep it as an infinity.
TEST_F(Batch, ATimePastAFloatsRangeIsRefusedNotWritten) {
    writeFile(dir + "/huge.csv",
              "Level,Description,Allow\r\n1,Sum,0\r\n2,a,3e38\r\n2,b,3e38\r\n");
    ASSERT_EQ(quillon({"--import", "csv", "huge.csv", "--output", "HUGE.QLN"}).status, 0);
    // The master sums its sub-tasks (F6), and the list is saved over the file (F8, Yes).
    writeFile(dir + "/keys.txt", "F6 F8 \"y\"\n");
    ProcessResult run = quillon({"--script", "keys.txt", "--dump", "screen.txt", "HUGE.QLN"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    for (const char* format : {"csv", "json", "ics"}) {
        ProcessResult r = quillon({"--export", format, "HUGE.QLN"});
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_NE(r.stderrText.find("HUGE.QLN: task 1 has a time too large to export"),
                  std::string::npos)
            << format << ": " << r.stderrText;
        EXPECT_EQ(r.stdoutText, "") << format;
    }

    std::string json = quillon({"--export", "json", "PLAN.QLN"}).stdoutText;
    const size_t allow = json.find("\"allow\": 10,");
    ASSERT_NE(allow, std::string::npos) << json;
    writeFile(dir + "/huge.json", json.replace(allow, 13, "\"allow\": 3.5e38,"));
    ProcessResult r = quillon({"--import", "json", "huge.json", "--output", "HUGE2.QLN"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.stderrText.find("\"allow\" must be a number"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(std::filesystem::exists(dir + "/HUGE2.QLN"));
}

TEST_F(Batch, AnOutputThatIsAPipeIsWrittenIntoNotReplaced) {
    // The test holds the pipe open for reading and writing, so that the program's open does
    // not wait for a reader; a run that replaced the pipe would leave it empty.
    const std::string pipe = dir + "/out.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // With O_NONBLOCK, reading an empty pipe fails at once, so a run that wrote nothing into it
    // gives a failed test instead of one that hangs.
    const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The pipe is read only after this run has ended, so the whole export has to fit in the pipe's
    // buffer, as this small plan does.
    ProcessResult r = quillon({"--export", "csv", "--output", "out.fifo", "PLAN.QLN"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    char got[4096];
    const ssize_t n = ::read(fd, got, sizeof got);
    ::close(fd);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(got, size_t(n)).substr(0, 11), "Task,Level,");
    struct stat st;
    // lstat looks at the name itself without following a link, so a link put in the pipe's place
    // would be noticed too.
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Batch, AFileCutAfterItsTasksIsExportedWithTheDefaultColumns) {
    const std::string whole = readFile(dir + "/PLAN.QLN");
    ProcessResult sound = quillon({"--export", "csv", "PLAN.QLN"});
    ASSERT_EQ(sound.status, 0) << sound.stderrText;
    // Without the display level, and cut inside the layouts.
    for (size_t cut : {size_t(1), size_t(100)}) {
        writeFile(dir + "/CUT.QLN", whole.substr(0, whole.size() - cut));
        ProcessResult r = quillon({"--export", "csv", "CUT.QLN"});
        ASSERT_EQ(r.status, 0) << r.stderrText;
        EXPECT_EQ(r.stdoutText, sound.stdoutText) << cut;
    }
}

TEST_F(Batch, BadInputIsNamedAndLeavesNoOutputBehind) {
    writeFile(dir + "/broken.QLN", "QLN1.1" + std::string(40, '\0'));
    writeFile(dir + "/plan.QLN", "already here");
    writeFile(dir + "/deep.csv", "Level,Description\n1,a\n3,b\n");
    struct Case {
        std::vector<std::string> args;
        const char* message;
        const char* leftOut;  // a file that must not exist afterwards
    } cases[] = {
        {{"--export", "csv", "missing.QLN"}, "missing.QLN: No such file", nullptr},
        {{"--export", "csv", "broken.QLN"}, "broken.QLN: not a task file", nullptr},
        {{"--export", "xml", "PLAN.QLN"}, "--export takes csv, json, ics", nullptr},
        {{"--export", "csv", "--sort", "colour", "PLAN.QLN"}, "no sort key is called \"colour\"",
         nullptr},
        {{"--export", "csv", "--filter", "nofilter.QLF", "PLAN.QLN"}, "nofilter.QLF:", nullptr},
        {{"--export", "csv", "--level", "0", "PLAN.QLN"}, "--level takes a number", nullptr},
        {{"--export", "csv", "--output", "nodir/out.csv", "PLAN.QLN"},
         "nodir/out.csv: cannot be written", nullptr},
        {{"--import", "csv", "deep.csv", "--output", "DEEP.QLN"}, "deep.csv: line 3: level 3",
         "DEEP.QLN"},
        {{"--import", "csv", "plan.csv"}, "plan.QLN exists already", nullptr},
        {{"--import", "yaml", "plan.csv", "--output", "X.QLN"}, "--import takes csv", "X.QLN"},
    };
    for (const Case& c : cases) {
        ProcessResult r = quillon(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << c.message << " / " << r.stderrText;
        if (c.leftOut) {
            EXPECT_FALSE(std::filesystem::exists(dir + "/" + c.leftOut)) << c.leftOut;
        }
    }
}

}  // namespace

namespace {

// A file name with control bytes in a message on standard error would act on the terminal
// (here: set its title): they are shown escaped, as the script reader shows them.
TEST_F(Batch, FileNamesInMessagesCannotActOnTheTerminal) {
    const std::string hostile = "\x1B]2;X\x07\x9B.QLN";
    const std::string shown = "\\x1B]2;X\\x07\\x9B.QLN";
    writeFile(dir + "/keys", "");
    struct Case {
        std::vector<std::string> args;
        bool namesIt;  // the message shows the whole name
    };
    const Case cases[] = {
        {{"--export", "csv", hostile}, true},
        {{"--import", "csv", hostile}, true},
        {{"--export", "csv", "--output", "no-such-dir/" + hostile, "PLAN.QLN"}, true},
        {{"--script", hostile}, true},
        {{"--script", "keys", "--dump", "no-such-dir/" + hostile}, true},
        {{"--bad\x1B[2J"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ProcessResult r = quillon(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.stderrText.find_first_of("\x1B\x07\r"), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find("\\x1B"), std::string::npos) << r.stderrText;
        if (c.namesIt) {
            EXPECT_NE(r.stderrText.find(shown), std::string::npos) << r.stderrText;
        }
    }
}

TEST_F(Batch, TextIsTheFilePortPrintoutAndPdfHoldsTheSamePages) {
    // Seventy tasks: more than a page of the default page options holds.
    std::string csv = "Level,Description\r\n";
    for (int i = 1; i <= 70; ++i) csv += "1,Task number " + std::to_string(i) + "\r\n";
    writeFile(dir + "/long.csv", csv);
    ASSERT_EQ(quillon({"--import", "csv", "long.csv", "--output", "LONG.QLN"}).status, 0);

    ProcessResult txt = quillon({"--export", "txt", "--output", "long.txt", "LONG.QLN"});
    ASSERT_EQ(txt.status, 0) << txt.stderrText;
    const std::string text = readFile(dir + "/long.txt");
    EXPECT_NE(text.find("Task number 1 "), std::string::npos);
    EXPECT_NE(text.find("Task number 70"), std::string::npos);
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1);  // the feed after the last page
    EXPECT_EQ(text.find('\x0E'), std::string::npos);           // no codes in plain text

    // Letters beyond ASCII come out in UTF-8, as in every other export: ë, and the arrow that
    // code page 437 keeps among its control bytes.
    writeFile(dir + "/marks.csv", "Level,Description\r\n1,Zo\xC3\xAB \xE2\x86\x92 done\r\n");
    ASSERT_EQ(quillon({"--import", "csv", "marks.csv", "--output", "MARKS.QLN"}).status, 0);
    ProcessResult marks = quillon({"--export", "txt", "MARKS.QLN"});
    ASSERT_EQ(marks.status, 0) << marks.stderrText;
    EXPECT_NE(marks.stdoutText.find("Zo\xC3\xAB \xE2\x86\x92 done"), std::string::npos)
        << marks.stdoutText;
    EXPECT_EQ(marks.stdoutText.find('\x1A'), std::string::npos);
    // A text file for scripts and editors: its lines end in LF alone.
    EXPECT_EQ(marks.stdoutText.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("Page 1\n"), std::string::npos);

    ProcessResult pdf = quillon({"--export", "pdf", "--output", "long.pdf", "LONG.QLN"});
    ASSERT_EQ(pdf.status, 0) << pdf.stderrText;
    ProcessResult info = runProgram({"pdfinfo", "long.pdf"}, dir);
    const size_t pages = info.stdoutText.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info.stdoutText;
    EXPECT_EQ(std::stoi(info.stdoutText.substr(pages + 6)), 2) << info.stdoutText;
    ProcessResult words = runProgram({"pdftotext", "-layout", "long.pdf", "-"}, dir);
    EXPECT_NE(words.stdoutText.find("Task number 70"), std::string::npos) << words.stdoutText;
    EXPECT_NE(words.stdoutText.find("Description"), std::string::npos);
    ProcessResult fonts = runProgram({"pdffonts", "long.pdf"}, dir);
    EXPECT_NE(fonts.stdoutText.find("DejaVuSansMono-Bold"), std::string::npos);  // the headings
}

// Standard output is written a chunk at a time: a printout of many chunks arrives whole, as the
// file named by --output holds it, and a device that takes nothing fails the run.
TEST_F(Batch, StandardOutputTakesEveryChunkAndAFullDeviceFailsTheRun) {
    std::string csv = "Level,Description,Assigned To\r\n";
    for (int i = 1; i <= 9000; ++i)
        csv += "1,Task number " + std::to_string(i) + " \xE2\x86\x92 on,Zo\xC3\xAB\r\n";
    writeFile(dir + "/long.csv", csv);
    ASSERT_EQ(quillon({"--import", "csv", "long.csv", "--output", "LONG.QLN"}).status, 0);
    for (const char* format : {"txt", "csv", "json"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("long.") + format;
        ProcessResult written = quillon({"--export", format, "--output", file, "LONG.QLN"});
        ASSERT_EQ(written.status, 0) << written.stderrText;
        ProcessResult shown = quillon({"--export", format, "LONG.QLN"});
        ASSERT_EQ(shown.status, 0) << shown.stderrText;
        EXPECT_GT(shown.stdoutText.size(), size_t(2 * 256 * 1024));
        EXPECT_TRUE(shown.stdoutText == readFile(dir + "/" + file));
        ProcessResult full = runProgram(
            {"/bin/sh", "-c", std::string(QUILLON_BINARY) + " --export " + format +
                                  " LONG.QLN > /dev/full"},
            dir);
        EXPECT_EQ(full.status, 2);
        EXPECT_EQ(full.stderrText, "quillon: standard output: No space left on device\n");
    }
}

}  // namespace

namespace {

// A small Taskwarrior export: a project, a task outside any, one deleted.
const char* const taskwarriorText =
    "[{\"description\": \"Buy seeds\", \"status\": \"pending\", \"project\": \"Home.Garden\","
    " \"priority\": \"H\", \"due\": \"20270310T120000Z\"},\n"
    " {\"description\": \"gone\", \"status\": \"deleted\"},\n"
    " {\"description\": \"Call Anna\", \"status\": \"pending\"}]\n";

// Only the JSON and Taskwarrior imports need simdjson: its reader is a module beside the program
// (or in lib/quillon beside the bin of an installed one), opened by those imports alone. Without
// it they fail naming it, and with one that cannot be loaded they name simdjson's package.
TEST_F(Batch, TheJsonReaderIsAModuleThatOnlyTheJsonImportsOpen) {
    ProcessResult libraries = runProgram({"/usr/bin/ldd", QUILLON_BINARY}, dir);
    ASSERT_EQ(libraries.status, 0) << libraries.stderrText;
    EXPECT_EQ(libraries.stdoutText.find("libsimdjson"), std::string::npos) << libraries.stdoutText;

    ASSERT_EQ(quillon({"--export", "json", "--output", "plan.json", "PLAN.QLN"}).status, 0);
    writeFile(dir + "/tw.json", taskwarriorText);
    const std::filesystem::path built = std::filesystem::path(QUILLON_BINARY).parent_path();
    const std::filesystem::path module = built / "quillon-json.so";
    ProcessResult installed =
        runProgram({"cmake", "--install", built.string(), "--prefix", dir + "/installed"}, dir);
    ASSERT_EQ(installed.status, 0) << installed.stdoutText << installed.stderrText;
    for (const char* folder : {"alone", "beside", "broken"})
        std::filesystem::create_directory(dir + "/" + folder);
    for (const char* folder : {"alone", "beside", "broken"})
        std::filesystem::copy_file(QUILLON_BINARY, dir + "/" + folder + "/quillon");
    std::filesystem::copy_file(module, dir + "/beside/quillon-json.so");
    writeFile(dir + "/broken/quillon-json.so", "not a library\n");

    const struct {
        std::string program;
        const char* refusal;  // null: both imports succeed
    } cases[] = {
        {dir + "/beside/quillon", nullptr},
        {dir + "/installed/bin/quillon", nullptr},
        {dir + "/alone/quillon", "the JSON reader quillon-json.so is missing beside "},
        {dir + "/broken/quillon", "the JSON reader cannot be loaded ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::filesystem::remove(dir + "/OUT.QLN");
        ProcessResult json =
            runProgram({c.program, "--import", "json", "plan.json", "--output", "OUT.QLN"}, dir);
        if (c.refusal == nullptr) {
            EXPECT_EQ(json.status, 0) << json.stderrText;
            EXPECT_EQ(readFile(dir + "/OUT.QLN"), readFile(dir + "/PLAN.QLN"));
        } else {
            EXPECT_EQ(json.status, 2);
            EXPECT_EQ(json.stderrText.find("quillon: plan.json: " + std::string(c.refusal)), 0u)
                << json.stderrText;
            EXPECT_FALSE(std::filesystem::exists(dir + "/OUT.QLN"));
        }
        std::filesystem::remove(dir + "/OUT.QLN");
        ProcessResult tw =
            runProgram({c.program, "--import", "taskwarrior", "tw.json", "--output", "OUT.QLN"}, dir);
        EXPECT_EQ(tw.status, c.refusal ? 2 : 0) << tw.stderrText;
        if (c.refusal != nullptr) {
            EXPECT_NE(tw.stderrText.find(c.refusal), std::string::npos) << tw.stderrText;
        }
        // The other runs never need it.
        EXPECT_EQ(runProgram({c.program, "--export", "csv", "PLAN.QLN"}, dir).status, 0);
        EXPECT_EQ(
            runProgram({c.program, "--import", "csv", "plan.csv", "--output", "CSV.QLN"}, dir).status,
            0);
        std::filesystem::remove(dir + "/CSV.QLN");
    }
    ProcessResult broken =
        runProgram({dir + "/broken/quillon", "--import", "json", "plan.json", "--output", "X.QLN"},
                   dir);
    EXPECT_NE(broken.stderrText.find("); install Debian's libsimdjson"), std::string::npos)
        << broken.stderrText;
}

// A pipe is read a window at a time as a file is: the same text gives the same task file byte
// for byte, garbage is refused, and an input too large for any task list is refused where the
// limit is met, whether it has too many tasks or too many bytes.
TEST_F(Batch, APipeIsImportedAsTheSameFileIs) {
    ASSERT_EQ(quillon({"--export", "json", "--output", "plan.json", "PLAN.QLN"}).status, 0);
    writeFile(dir + "/tw.json", taskwarriorText);
    const std::string program = QUILLON_BINARY;
    auto piped = [&](const std::string& feed, const std::string& format) {
        return runProgram({"/bin/sh", "-c",
                           feed + " | '" + program + "' --import " + format +
                               " /dev/stdin --output PIPED.QLN"},
                          dir);
    };
    const struct {
        const char* format;
        const char* file;
    } same[] = {{"csv", "plan.csv"}, {"json", "plan.json"}, {"taskwarrior", "tw.json"}};
    for (const auto& c : same) {
        SCOPED_TRACE(c.format);
        ProcessResult file = quillon({"--import", c.format, c.file, "--output", "FILE.QLN"});
        ASSERT_EQ(file.status, 0) << file.stderrText;
        ProcessResult pipe = piped(std::string("cat ") + c.file, c.format);
        ASSERT_EQ(pipe.status, 0) << pipe.stderrText;
        EXPECT_EQ(pipe.stderrText, file.stderrText);
        EXPECT_EQ(readFile(dir + "/PIPED.QLN"), readFile(dir + "/FILE.QLN"));
        std::filesystem::remove(dir + "/FILE.QLN");
        std::filesystem::remove(dir + "/PIPED.QLN");
    }

    // Random bytes, a text cut short in a list, and more of either than a task file holds.
    const char* const tooManyRows =
        "{ echo Level,Description; seq 32768 | sed 's/^/1,task /'; }";
    const char* const tooManyBytes =
        "{ printf '[{\"description\": \"a\"},'; head -c 270000000 /dev/zero | tr '\\0' ' '; }";
    const struct {
        const char* format;
        std::string feed;
        const char* message;
    } refused[] = {
        {"csv", "head -c 4096 /dev/urandom", nullptr},
        {"json", "head -c 4096 /dev/urandom", nullptr},
        {"taskwarrior", "head -c 4096 /dev/urandom", nullptr},
        {"json", "head -c 900 plan.json", "at the end of the text"},
        {"csv", tooManyRows, "more than 32767 tasks"},
        {"taskwarrior", tooManyBytes, "larger than any task list can be"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.format) + ": " + c.feed);
        ProcessResult r = piped(c.feed, c.format);
        EXPECT_EQ(r.status, 2) << r.stderrText;
        EXPECT_EQ(r.stderrText.find("quillon: /dev/stdin: "), 0u) << r.stderrText;
        if (c.message != nullptr) {
            EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        }
        EXPECT_FALSE(std::filesystem::exists(dir + "/PIPED.QLN"));
    }
    // Never held whole: refusing 270 MB takes a small part of that.
    ProcessResult peak = runProgram(
        {"/bin/sh", "-c",
         std::string(tooManyBytes) + " | /usr/bin/time -f %M -o peak.txt '" + program +
             "' --import taskwarrior /dev/stdin --output PIPED.QLN"},
        dir);
    EXPECT_EQ(peak.status, 2) << peak.stderrText;
    // time(1) says first that the run failed; its figure is the last line.
    std::string kib = readFile(dir + "/peak.txt");
    kib.erase(0, kib.find_last_of('\n', kib.size() - 2) + 1);
    EXPECT_LT(std::stol(kib), 96 * 1024) << "KiB";
}

}  // namespace
