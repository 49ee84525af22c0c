// The exports and imports: a task file through JSON and back byte for byte, CSV quoting and
// columns, the iCalendar to-dos, and the imports' refusals.
#include "files/export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/task.h"
#include "files/fixtures.h"
#include "files/import.h"
#include "files/taskfile.h"

namespace {

using fixture::Bytes;
using fixture::Record;

// A plan with every field in use: a master with two levels of sub-tasks, texts outside ASCII
// and with quotes and commas, dates after 1999, times, marks, a renamed heading, and two tasks
// filtered out; saved with the diagram shown.
Bytes planFile() {
    // Builds one record, leaving the fields not set here at the fixture's values. The low two bits
    // of flags are the ABC mark, 1 to 3, and 0x04 says the task has sub-tasks, so 0x05 is an A
    // with sub-tasks. The assigned text has quotes and a comma, which CSV must quote.
    auto at = [](unsigned level, bool next, unsigned flags, const std::string& text) {
        Record r;
        r.level = level;
        r.next = next;
        r.flags = flags;
        r.description = text;
        r.assigned = "Zo\x89 \"Z\", QA";  // Zoë
        return fixture::record(r);
    };
    // The levels run 1, 2, 3, 2, so Planks belongs to Walls, while Roof goes back up to the shed.
    Bytes list = at(1, true, 0x05 | 0x08, "Build the shed") + at(2, true, 0x06 | 0x80, "Walls") +
                 at(3, true, 0x03, "Planks, 40\x9C") + at(2, false, 0x02, "Roof");
    Bytes filtered = at(1, false, 0x05, "Old plan") + at(2, false, 0x01, "Old step");
    // Dates of the first record: start 2026-12-01, due 2027-01-15, done 2026-12-19.
    list.replace(4, 6, fixture::u16(12) + fixture::u16(1) + fixture::u16(126));
    // A date is three 16-bit numbers: month, day and year less 1900, so 1, 15, 127 is 2027-01-15.
    // Each replacement puts six bytes in place of six, which keeps the later offsets right.
    list.replace(16, 6, fixture::u16(1) + fixture::u16(15) + fixture::u16(127));
    list.replace(22, 6, fixture::u16(12) + fixture::u16(19) + fixture::u16(126));
    // Goes with the done date set above; the iCalendar test expects both the completed status and
    // its day.
    list[1] = 1;  // done
    return fixture::file(6, 2, 1, list + filtered, fixture::diagramModeTail());
}

// A task file read from bytes and kept for as long as the object lives. source() only hands out
// pointers into it, so a Loaded must outlive any source taken from it.
struct Loaded {
    files::LoadedFile file;
    explicit Loaded(const Bytes& bytes) {
        files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // A constructor cannot use ASSERT, which returns from the function, so a failed read is
        // reported and the test runs on.
        EXPECT_EQ(files::readTaskFile(in, file), files::ReadResult::ok);
    }
    files::ExportSource source() const { return {file.list, file.filtered, &file.fields}; }
};

// Writes a loaded file back to bytes. Comparing these with the original checks every field at
// once, without naming them.
Bytes written(const files::LoadedFile& file) {
    Bytes out;
    files::Output output(out);
    EXPECT_TRUE(files::writeTaskFile(output, file.list, file.filtered, file.fields));
    return out;
}

// The path is bytes, loaded file, JSON, imported file, bytes. Anything the JSON dropped or altered
// would change the final bytes.
TEST(ExportJson, ATaskFileComesBackByteForByte) {
    const Bytes original = planFile();
    Loaded loaded(original);
    const std::string json = files::exportJson(loaded.source());
    // The pound sign is the single byte \x9C in the task file and two bytes of UTF-8 in the JSON.
    EXPECT_NE(json.find("\"description\": \"Planks, 40\xC2\xA3\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"start\": \"2026-12-01\""), std::string::npos);
    EXPECT_NE(json.find("\"filtered\": [\n    {\"level\": 1, \"description\": \"Old plan\""),
              std::string::npos);

    files::Imported imported;
    std::string error;
    ASSERT_TRUE(files::importJson(json, imported, error)) << error;
    // Zero means that no character was lost on the way back from UTF-8 to the file's character
    // set.
    EXPECT_EQ(imported.missingCharacters, 0);
    EXPECT_EQ(written(imported.file), original);
}

TEST(ImportJson, RefusesWhatNoTaskFileCouldHold) {
    // The temporary Loaded lasts to the end of this statement, long enough for exportJson to
    // follow the pointers.
    const std::string good = files::exportJson(Loaded(planFile()).source());
    // Changes the first place where from occurs in a copy of the good export, so each case differs
    // from it in one spot. If from is not found, that is reported and the text comes back
    // unchanged. The last case moves the old list under another key, so the text is still valid
    // JSON and only the type of "tasks" is wrong.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        // A part of the expected message, looked for anywhere in the error. Tasks are counted from
        // 1: with levels 1, 2, 4 the third is refused.
        const char* message;
    } cases[] = {
        {"[]", "one object"},
        {with("quillon-tasks", "other"), "not a Quillon task export"},
        {with("{\"level\": 3", "{\"level\": 4"), "tasks 3: level 4 cannot follow level 2"},
        {with("{\"level\": 1, \"description\": \"Build", "{\"level\": 2, \"description\": \"Build"),
         "tasks 1: level 2 cannot begin a list"},
        {with("\"priority\": 7", "\"priority\": 256"), "\"priority\" must be a whole number"},
        {with("\"abc\": \"A\"", "\"abc\": \"D\""), "\"abc\" must be"},
        {with("\"start\": \"2026-12-01\"", "\"start\": \"2026-13-01\""), "\"start\" must be"},
        {with("\"headings\": [\"ABC\"", "\"headings\": [\"A very long heading\""), "heading 1"},
        {with("\"tasks\": [", "\"tasks\": 5, \"x\": ["), "\"tasks\" must be a list"},
    };
    for (const Case& c : cases) {
        // A new result for each case, so the null list below shows that this very import left
        // nothing half built.
        files::Imported imported;
        std::string error;
        EXPECT_FALSE(files::importJson(c.text, imported, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << " / " << error;
        EXPECT_EQ(imported.file.list, nullptr);
    }
}

TEST(ExportCsv, OneQuotedRowPerTaskUnderTheLayoutsHeadings) {
    Loaded loaded(fixture::file(2, 1, 1, [] {
        Record a, b;
        a.next = true;
        a.flags = 0x05;
        a.description = "Say \"hi\", then go";
        b.level = 2;
        b.description = "Line\x82";  // é
        return fixture::record(a) + fixture::record(b);
    }()));
    // Task counts from 1 and Master gives the task number of the master, so the second row says 1
    // and the first leaves it empty. Only the field with quotes and a comma is quoted, its inner
    // quotes doubled. Rows end in \r\n, and \x82 comes out as UTF-8.
    const std::string csv = files::exportCsv(loaded.source());
    // The default text layout shows ABC, Has sub?, Start, Due, Allow, Completed, Remaining,
    // Priority, Description, Assigned to and Created.
    EXPECT_EQ(csv,
              "Task,Level,Master,ABC,Has sub?,Start,Due,Allow,Completed,Remaining,Priority,"
              "Description,Assigned to,Created\r\n"
              "1,1,,A,+,,,1.5,0.5,1,7,\"Say \"\"hi\"\", then go\",,2026-12-20\r\n"
              "2,2,1,A,,,,1.5,0.5,1,7,Line\xC3\xA9,,2026-12-20\r\n");
}

// The A-B-C column holds the letter, and nothing at all for a task without one.
TEST(ExportCsv, TheAbcColumnHoldsTheLetterOrNothing) {
    Loaded loaded(fixture::file(4, 1, 1, [] {
        Bytes list;
        for (unsigned abc = 0; abc < 4; ++abc) {
            Record r;
            r.next = abc < 3;
            r.flags = abc;
            r.description = "t";
            list += fixture::record(r);
        }
        return list;
    }()));
    const std::string csv = files::exportCsv(loaded.source());
    EXPECT_NE(csv.find("\r\n1,1,,,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n2,1,,A,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n3,1,,B,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n4,1,,C,"), std::string::npos) << csv;
}

// The Master column names the number of the task that a task's master pointer leads to among the
// tasks before it, wherever that task stands: on the path to the task, off it after a deeper
// group, the task itself; a master that follows the task or is no task of the list leaves it
// empty.
TEST(ExportCsv, TheMasterColumnFollowsTheMasterWhereverItStands) {
    Loaded loaded(fixture::file(7, 1, 1, [] {
        Bytes list;
        const unsigned levels[] = {1, 2, 3, 3, 2, 1, 2};
        for (unsigned i = 0; i < 7; ++i) {
            Record r;
            r.level = levels[i];
            r.next = i < 6;
            r.description = "Line\\ " + std::to_string(i + 1);
            list += fixture::record(r);
        }
        return list;
    }()));
    std::vector<Task*> tasks;
    for (Task* t = loaded.file.list; t; t = t->next) tasks.push_back(t);
    ASSERT_EQ(tasks.size(), 7u);
    Task outside;
    tasks[2]->master = tasks[1];  // on the path, as the outline has it
    tasks[3]->master = tasks[2];  // the task before, deeper than the path allows for
    tasks[4]->master = tasks[3];  // a task of the deeper group, off the path
    tasks[5]->master = tasks[5];  // itself
    tasks[6]->master = &outside;  // no task of the list
    tasks[1]->master = tasks[6];  // a task further on
    const std::string csv = files::exportCsv(loaded.source());
    std::vector<std::string> masters;
    for (size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
        const size_t first = csv.find(',', at), second = csv.find(',', first + 1);
        masters.push_back(csv.substr(second + 1, csv.find(',', second + 1) - second - 1));
    }
    EXPECT_EQ(masters, (std::vector<std::string>{"", "", "2", "3", "4", "6", ""})) << csv;
    // A backslash needs no quotes in CSV and an escape in JSON.
    EXPECT_NE(csv.find(",Line\\ 1,"), std::string::npos) << csv;
    const std::string json = files::exportJson(loaded.source());
    EXPECT_NE(json.find("\"description\": \"Line\\\\ 1\""), std::string::npos) << json;
}

TEST(ExportIcs, OneTodoPerTaskWithItsMasterAndStableUids) {
    // COMPLETED is the start of the done day in local time, given in UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    Loaded loaded(planFile());
    const std::string ics = files::exportIcs(loaded.source(), "20261220T120000Z");
    EXPECT_EQ(ics.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
    EXPECT_NE(ics.find("SUMMARY:Planks\\, 40\xC2\xA3\r\n"), std::string::npos);
    EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20261201\r\nDUE;VALUE=DATE:20270115\r\n"),
              std::string::npos);
    EXPECT_NE(ics.find("COMPLETED:20261219T000000Z\r\nPRIORITY:1\r\nSTATUS:COMPLETED\r\n"
                       "PERCENT-COMPLETE:100\r\n"),
              std::string::npos);
    EXPECT_NE(ics.find("PRIORITY:9"), std::string::npos);  // C
    EXPECT_EQ(ics.find("Old plan"), std::string::npos);    // filtered out: not exported
    // Walls and Roof name the shed as their parent; Planks names Walls.
    const std::string shedUid = files::taskUid(*loaded.file.list, "", 0);
    size_t first = ics.find("RELATED-TO;RELTYPE=PARENT:" + shedUid);
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(ics.find("RELATED-TO;RELTYPE=PARENT:" + shedUid, first + 1), std::string::npos);
    EXPECT_EQ(files::exportIcs(loaded.source(), "20261220T120000Z"), ics);
    EXPECT_TRUE(ics.ends_with("END:VCALENDAR\r\n"));
}

}  // namespace

namespace {

// 2026-12-20, given to the imports as the current day so that results do not depend on the clock.
const Date today{12, 20, 126};

// next runs through the tasks of all levels in list order, so the index is the row number less
// one. The pointers lead into the imported list, which must outlive them.
std::vector<const Task*> tasksOf(const files::Imported& imported) {
    std::vector<const Task*> out;
    for (const Task* t = imported.file.list; t; t = t->next) out.push_back(t);
    return out;
}

TEST(ImportCsv, ReadsTheExportBackToTheSameRows) {
    Loaded loaded(planFile());
    files::ExportSource source = loaded.source();
    // Filled from a one-task import and kept outside the block, since blank is gone when the block
    // ends.
    files::TaskFileFields textLayout;
    {
        // The CSV import lays the list out in the default text layout; export in that layout.
        files::Imported blank;
        std::string error;
        ASSERT_TRUE(files::importCsv("Description\r\nx\r\n", today, blank, error)) << error;
        textLayout = blank.file.fields;
    }
    // The plan has a renamed heading and a layout of its own. With those fields the first export
    // could differ from the second in its columns, even if every task came back right.
    source.fields = &textLayout;
    const std::string csv = files::exportCsv(source);
    files::Imported imported;
    std::string error;
    ASSERT_TRUE(files::importCsv(csv, today, imported, error)) << error;
    // No filtered tasks are given, as the CSV import brings back only the list.
    files::ExportSource again{imported.file.list, nullptr, &imported.file.fields};
    EXPECT_EQ(files::exportCsv(again), csv);
    auto tasks = tasksOf(imported);
    // Four of the six tasks: the two filtered out are not in the CSV.
    ASSERT_EQ(tasks.size(), 4u);
    // The master link is rebuilt from the rows; Planks at level 3 falls under Walls, the level 2
    // row before it.
    EXPECT_EQ(tasks[2]->master, tasks[1]);
    EXPECT_TRUE(tasks[0]->hasSubtasks());
    EXPECT_STREQ(tasks[2]->description, "Planks, 40\x9C");
}

TEST(ImportCsv, RefusesRowsItCannotTakeNamingTheLine) {
    struct Case {
        const char* csv;
        const char* message;
    } cases[] = {
        {"Description,Colour\nx,red\n", "line 1: no field is called \"Colour\""},
        {"Level,Description\n1,a\n3,b\n", "line 3: level 3 cannot follow level 1"},
        {"Level,Description\n2,a\n", "line 2: level 2 cannot begin a list"},
        {"Description,Due\n\"a\nb\",2026-02-30\n", "line 2: a date is written"},
        {"Description,ABC\na,D\n", "line 2: ABC takes A, B or C"},
        {"Description,Priority\na\n", "line 2: 1 fields where the heading row has 2"},
        {"Description\n\"open\n", "line 2: a quoted field is not closed"},
        {"Description\n", "no task follows"},
    };
    for (const Case& c : cases) {
        files::Imported imported;
        std::string error;
        EXPECT_FALSE(files::importCsv(c.csv, today, imported, error)) << c.csv;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << " / " << error;
        EXPECT_EQ(imported.file.list, nullptr);
    }
}

TEST(ImportTaskwarrior, ProjectsBecomeMastersAndFieldsFindTheirPlaces) {
    const char* exported = R"([
      {"id":1,"description":"Buy seeds","entry":"20261201T100000Z","status":"pending",
       "project":"Home.Garden","priority":"H","due":"20270310T120000Z","uuid":"a"},
      {"id":0,"description":"Old idea","entry":"20261101T100000Z","status":"deleted","uuid":"b"},
      {"id":0,"description":"Mow","entry":"20261102T100000Z","status":"completed",
       "end":"20261110T120000Z","project":"Home.Garden","priority":"L","uuid":"c"},
      {"id":2,"description":"Caf\u00e9 \u4e2d","entry":"20261103T100000Z","status":"waiting",
       "wait":"20270101T120000Z","uuid":"d"},
      {"id":3,"description":"Paint","entry":"20261104T100000Z","status":"pending",
       "project":"Home","priority":"M","uuid":"e"}
    ])";
    // Taskwarrior's times are UTC; the days are read in the local zone, here UTC too.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ before the import turns times into days.
    tzset();
    files::Imported imported;
    std::string error;
    ASSERT_TRUE(files::importTaskwarrior(exported, today, imported, error)) << error;
    auto t = tasksOf(imported);
    // Five tasks come in and the deleted one is dropped; the masters Home and Garden, made from
    // the project names, bring the four up to six.
    ASSERT_EQ(t.size(), 6u);
    // Home, Garden under it with its two tasks, then Paint in Home, then the task without one.
    std::vector<std::string> described;
    std::vector<int> levels;
    for (const Task* task : t) {
        described.push_back(task->description);
        levels.push_back(task->level);
    }
    EXPECT_EQ(described, (std::vector<std::string>{"Home", "Garden", "Buy seeds", "Mow", "Paint",
                                                   "Caf\x82 ?"}));
    // A dot in a project name goes one level down, so tasks of Home.Garden are at level 3 and
    // those of Home at level 2.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 3, 2, 1}));
    EXPECT_EQ(imported.missingCharacters, 1);
    // The priorities H, M and L become A, B and C, held as 1, 2 and 3.
    EXPECT_EQ(t[2]->abc(), 1);
    EXPECT_EQ(t[3]->abc(), 3);
    EXPECT_EQ(t[4]->abc(), 2);
    EXPECT_EQ(t[2]->due, (Date{3, 10, 127}));
    EXPECT_EQ(t[2]->created, (Date{12, 1, 126}));
    EXPECT_TRUE(t[3]->done());
    // The end time gives the done date, and below, the wait time of the waiting task gives its
    // start.
    EXPECT_EQ(t[3]->doneDate, (Date{11, 10, 126}));
    EXPECT_EQ(t[5]->start, (Date{1, 1, 127}));
    EXPECT_TRUE(t[0]->hasSubtasks());
    EXPECT_TRUE(t[1]->hasSubtasks());
    EXPECT_EQ(t[2]->master, t[1]);
}

TEST(ImportTaskwarrior, RefusesWhatIsNotAnExport) {
    // An object in place of a list, an element that is no object, a task without a description, a
    // due date that is no time, and an empty list.
    for (const char* text : {"{}", "[5]", "[{\"status\":\"pending\"}]",
                             "[{\"description\":\"x\",\"due\":\"tomorrow\"}]", "[]"}) {
        files::Imported imported;
        std::string error;
        EXPECT_FALSE(files::importTaskwarrior(text, today, imported, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace

namespace {

TEST(ImportCsv, RefusesMoreTasksThanAListHolds) {
    std::string csv = "Description\n";
    for (int i = 0; i <= maxTasks; ++i) csv += "t\n";
    files::Imported imported;
    std::string error;
    EXPECT_FALSE(files::importCsv(csv, Date{12, 20, 126}, imported, error));
    EXPECT_NE(error.find("line 32769: more than 32767 tasks"), std::string::npos) << error;
    // Cuts off the last row, "t" and its line break, which leaves exactly the 32767 tasks that are
    // allowed.
    csv.resize(csv.size() - 2);
    EXPECT_TRUE(files::importCsv(csv, Date{12, 20, 126}, imported, error)) << error;
    EXPECT_EQ(imported.file.listCount, maxTasks);
}

}  // namespace

namespace {

// "CSV UTF-8" from a spreadsheet, and JSON from some writers, begin with a byte-order mark.
TEST(Import, AByteOrderMarkBeforeTheTextIsNoPartOfIt) {
    const std::string mark = "\xEF\xBB\xBF";
    files::Imported imported;
    std::string error;
    ASSERT_TRUE(files::importCsv(mark + "Level,Description\r\n1,Zo\xC3\xAB\r\n", Date{12, 20, 126},
                                 imported, error))
        << error;
    EXPECT_STREQ(imported.file.list->description, "Zo\x89");

    const std::string json = files::exportJson(Loaded(planFile()).source());
    ASSERT_TRUE(files::importJson(mark + json, imported, error)) << error;
    EXPECT_EQ(written(imported.file), planFile());

    ASSERT_TRUE(files::importTaskwarrior(mark + R"([{"description": "Call", "status": "pending"}])",
                                         Date{12, 20, 126}, imported, error))
        << error;
    EXPECT_STREQ(imported.file.list->description, "Call");

    // A mark anywhere else is a character of the text as before.
    EXPECT_FALSE(files::importCsv("Level," + mark + "Description\r\n1,x\r\n", Date{12, 20, 126},
                                  imported, error));
}

}  // namespace

namespace {

// Tasks are taken as they are read: a list past the limit is refused at the task that passes
// it, tasks Taskwarrior has deleted count for nothing, and a fault of the text is named by line.
TEST(ImportTaskwarrior, MeetsTheTaskLimitWhileReading) {
    auto exportOf = [](int pending, int deleted) {
        std::string text = "[";
        for (int i = 0; i < deleted; ++i) text += R"({"description":"gone","status":"deleted"},)";
        for (int i = 0; i < pending; ++i)
            text += std::string(i ? "," : "") + R"({"description":"t","status":"pending"})";
        return text + "]";
    };
    files::Imported imported;
    std::string error;
    EXPECT_FALSE(files::importTaskwarrior(exportOf(maxTasks + 1, 0), today, imported, error));
    EXPECT_NE(error.find("task 32768: more than 32767 tasks"), std::string::npos) << error;
    EXPECT_EQ(imported.file.list, nullptr);
    ASSERT_TRUE(files::importTaskwarrior(exportOf(maxTasks, 5), today, imported, error)) << error;
    EXPECT_EQ(imported.file.listCount, maxTasks);

    EXPECT_FALSE(files::importTaskwarrior("[{\"description\": \"a\"},\n {\"description\" 1}]",
                                          today, imported, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(files::importJson("{\"format\": \"quillon-tasks\",\n \"version\": 1, x}",
                                   imported, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

}  // namespace

// ---- iCalendar import ------------------------------------------------------------------------

namespace {

const Date icsToday{12, 20, 126};

struct IcsImport {
    files::Imported imported;
    std::string error;
    bool ok;
    explicit IcsImport(const std::string& text)
        : ok(files::importIcs(text, icsToday, imported, error)) {}
    std::vector<const Task*> tasks() const {
        std::vector<const Task*> all;
        for (const Task* t = imported.file.list; t; t = t->next) all.push_back(t);
        return all;
    }
};

std::string calendar(const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// The UIDs are the plan's own from one export to the next and from one version to the next:
// they come from the texts in UTF-8 (a no-break space and an untouched blank included), the
// created date and the master's UID, and tasks alike in every respect are counted apart.
TEST(ExportIcs, TheUidsStayTheSameBytes) {
    auto todo = [](const std::string& uid, const std::string& rest) {
        return std::string("BEGIN:VTODO\r\nUID:") + uid + "\r\n" + rest + "END:VTODO\r\n";
    };
    const std::string twin = "SUMMARY:Twin\r\nX-QUILLON-CREATED:20261202\r\nRELATED-TO:m\r\n";
    IcsImport in(calendar(
        todo("m", "SUMMARY:Shed \xC2\xA0\xC3\xA9\r\nCONTACT:Ann\r\nX-QUILLON-CREATED:20261201\r\n") +
        todo("a", twin) + todo("b", twin) + todo("c", twin) +
        todo("d", "X-QUILLON-CREATED:20270304\r\nRELATED-TO:b\r\n") +
        todo("e", "SUMMARY:\r\nX-QUILLON-CREATED:20270304\r\n")));
    ASSERT_TRUE(in.ok) << in.error;
    const std::string ics =
        files::exportIcs({in.imported.file.list, nullptr, &in.imported.file.fields},
                         "20261220T120000Z");
    std::string uids;
    for (size_t at = ics.find("\r\nUID:"); at != std::string::npos;
         at = ics.find("\r\nUID:", at + 1))
        uids += ics.substr(at + 6, 16) + " ";
    // In outline order: the shed, its three twins with d under the second, and e.
    EXPECT_EQ(uids,
              "8dbb33973532f89a 73dd44e1ba628929 73dd43e1ba628776 dc74f0d83da4b3d3 "
              "73dd42e1ba6285c3 d1c2a6e523936547 ");
    EXPECT_NE(ics.find("RELATED-TO;RELTYPE=PARENT:73dd43e1ba628776@quillon\r\n"),
              std::string::npos);
    EXPECT_EQ(files::taskUid(*in.imported.file.list, "", 0), "8dbb33973532f89a@quillon");
}

TEST(ImportIcs, TheExportComesBackToTheSameTodos) {
    // West of UTC the done day's start is the evening before in UTC, and still reads back.
    setenv("TZ", "America/New_York", 1);
    tzset();
    Loaded loaded(planFile());
    const std::string ics = files::exportIcs(loaded.source(), "20261220T120000Z");
    IcsImport in(ics);
    ASSERT_TRUE(in.ok) << in.error;
    // The same UIDs say the same texts, created dates and masters; the rest is compared whole.
    EXPECT_EQ(files::exportIcs({in.imported.file.list, nullptr, &in.imported.file.fields},
                               "20261220T120000Z"),
              ics);
    auto tasks = in.tasks();
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[2]->master, tasks[1]);
    EXPECT_EQ(tasks[2]->level, 3);
    EXPECT_TRUE(tasks[0]->hasSubtasks());
    EXPECT_EQ(tasks[0]->critPath(), 1);
    EXPECT_EQ(tasks[0]->allow, loaded.file.list->allow);
    EXPECT_STREQ(tasks[2]->description, "Planks, 40\x9C");
    EXPECT_STREQ(tasks[0]->assignedTo, "Zo\x89 \"Z\", QA");
    EXPECT_NE(ics.find("COMPLETED:20261219T050000Z"), std::string::npos);
    EXPECT_EQ(tasks[0]->doneDate, (Date{12, 19, 126}));
}

TEST(ImportIcs, ReadsWhatOtherProgramsWrite) {
    // Folded inside a word and inside a UTF-8 character, escaped commas and semicolons, a time
    // in a zone of the file, a time in UTC, an event and a journal, a to-do without a UID.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string text = calendar(
        "BEGIN:VTIMEZONE\r\nTZID:Test/East\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+1000\r\nTZOFFSETTO:+1000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:e1\r\nDTSTART:20261201T100000Z\r\nSUMMARY:Party\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nUID:p\r\nSUMMARY:Build the sh\r\n ed\\, walls\\; roof\r\n"
        "DUE;TZID=Test/East:20270101T080000\r\nPRIORITY:2\r\nEND:VTODO\r\n"
        "BEGIN:VJOURNAL\r\nUID:j1\r\nSUMMARY:Notes\r\nEND:VJOURNAL\r\n"
        "BEGIN:VTODO\r\nUID:c\r\nRELATED-TO:p\r\nSUMMARY:Zo\xC3\r\n \xAB's part\r\n"
        "DTSTART:20261202T233000Z\r\nSTATUS:COMPLETED\r\nCOMPLETED:20261219T101500Z\r\n"
        "PRIORITY:5\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nSUMMARY:No identifier\r\nPRIORITY:7\r\nEND:VTODO\r\n");
    IcsImport in(text);
    ASSERT_TRUE(in.ok) << in.error;
    EXPECT_EQ(in.imported.skippedComponents, 2);
    auto tasks = in.tasks();
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_STREQ(tasks[0]->description, "Build the shed, walls; roof");
    EXPECT_EQ(tasks[0]->abc(), 1);
    // 08:00 at +10:00 is 22:00 UTC of the day before.
    EXPECT_EQ(tasks[0]->due, (Date{12, 31, 126}));
    EXPECT_EQ(tasks[1]->master, tasks[0]);
    EXPECT_STREQ(tasks[1]->description, "Zo\x89's part");
    EXPECT_EQ(tasks[1]->start, (Date{12, 2, 126}));
    EXPECT_TRUE(tasks[1]->done());
    EXPECT_EQ(tasks[1]->doneDate, (Date{12, 19, 126}));
    EXPECT_EQ(tasks[1]->abc(), 2);
    EXPECT_EQ(tasks[1]->created, icsToday);
    EXPECT_STREQ(tasks[2]->description, "No identifier");
    EXPECT_EQ(tasks[2]->level, 1);
    EXPECT_EQ(tasks[2]->abc(), 3);
    // The same UTC time is the next day further east.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    IcsImport east(text);
    ASSERT_TRUE(east.ok) << east.error;
    EXPECT_EQ(east.tasks()[1]->start, (Date{12, 3, 126}));
    EXPECT_EQ(east.tasks()[0]->due, (Date{1, 1, 127}));
}

TEST(ImportIcs, PrioritiesFindTheirLetters) {
    const struct {
        const char* priority;
        int abc;
    } cases[] = {{"0", 0}, {"1", 1}, {"4", 1}, {"5", 2}, {"6", 3}, {"9", 3}};
    for (const auto& c : cases) {
        IcsImport in(calendar(std::string("BEGIN:VTODO\r\nUID:a\r\nSUMMARY:x\r\nPRIORITY:") +
                              c.priority + "\r\nEND:VTODO\r\n"));
        ASSERT_TRUE(in.ok) << in.error;
        EXPECT_EQ(in.tasks()[0]->abc(), c.abc) << c.priority;
    }
}

TEST(ImportIcs, ChildrenFollowTheirMasterInTheFilesOrder) {
    // Sub-tasks written before their master, a master named that is not in the file.
    IcsImport in(calendar("BEGIN:VTODO\r\nUID:b\r\nRELATED-TO:a\r\nSUMMARY:B\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:c\r\nRELATED-TO:nowhere\r\nSUMMARY:C\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:d\r\nRELATED-TO:a\r\nSUMMARY:D\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:A\r\nEND:VTODO\r\n"));
    ASSERT_TRUE(in.ok) << in.error;
    std::string shape;
    for (const Task* t : in.tasks()) shape += std::to_string(t->level) + t->description;
    EXPECT_EQ(shape, "1C1A2B2D");
}

TEST(ImportIcs, RefusesALoopOfMastersAndWhatHoldsNoTodo) {
    IcsImport loop(calendar("BEGIN:VTODO\r\nUID:a\r\nRELATED-TO:c\r\nSUMMARY:A\r\nEND:VTODO\r\n"
                            "BEGIN:VTODO\r\nUID:b\r\nRELATED-TO:a\r\nSUMMARY:B\r\nEND:VTODO\r\n"
                            "BEGIN:VTODO\r\nUID:c\r\nRELATED-TO:b\r\nSUMMARY:C\r\nEND:VTODO\r\n"));
    EXPECT_FALSE(loop.ok);
    EXPECT_NE(loop.error.find("is its own master through RELATED-TO"), std::string::npos)
        << loop.error;
    EXPECT_NE(loop.error.find("\"A\" (UID a)"), std::string::npos) << loop.error;
    EXPECT_EQ(loop.imported.file.list, nullptr);
    IcsImport self(calendar("BEGIN:VTODO\r\nUID:a\r\nRELATED-TO:a\r\nSUMMARY:A\r\nEND:VTODO\r\n"));
    EXPECT_FALSE(self.ok);
    for (const char* text : {"", "not a calendar", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"}) {
        IcsImport none(text);
        EXPECT_FALSE(none.ok) << text;
        EXPECT_FALSE(none.error.empty());
    }
}

}  // namespace
