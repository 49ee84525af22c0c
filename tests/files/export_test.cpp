// The exports and imports: a task file through JSON and back byte for byte, CSV quoting and
// columns, the iCalendar to-dos, and the imports' refusals.
#include "files/export.h"

#include <gtest/gtest.h>

#include <string>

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
    auto at = [](unsigned level, bool next, unsigned flags, const std::string& text) {
        Record r;
        r.level = level;
        r.next = next;
        r.flags = flags;
        r.description = text;
        r.assigned = "Zo\x89 \"Z\", QA";  // Zoë
        return fixture::record(r);
    };
    Bytes list = at(1, true, 0x05 | 0x08, "Build the shed") + at(2, true, 0x06 | 0x80, "Walls") +
                 at(3, true, 0x03, "Planks, 40\x9C") + at(2, false, 0x02, "Roof");
    Bytes filtered = at(1, false, 0x05, "Old plan") + at(2, false, 0x01, "Old step");
    // Dates of the first record: start 2026-12-01, due 2027-01-15, done 2026-12-19.
    list.replace(4, 6, fixture::u16(12) + fixture::u16(1) + fixture::u16(126));
    list.replace(16, 6, fixture::u16(1) + fixture::u16(15) + fixture::u16(127));
    list.replace(22, 6, fixture::u16(12) + fixture::u16(19) + fixture::u16(126));
    list[1] = 1;  // done
    return fixture::file(6, 2, 1, list + filtered, fixture::diagramModeTail());
}

struct Loaded {
    files::LoadedFile file;
    explicit Loaded(const Bytes& bytes) {
        files::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(files::readTaskFile(in, file), files::ReadResult::ok);
    }
    files::ExportSource source() const { return {file.list, file.filtered, &file.fields}; }
};

Bytes written(const files::LoadedFile& file) {
    Bytes out;
    files::Output output(out);
    EXPECT_TRUE(files::writeTaskFile(output, file.list, file.filtered, file.fields));
    return out;
}

TEST(ExportJson, ATaskFileComesBackByteForByte) {
    const Bytes original = planFile();
    Loaded loaded(original);
    const std::string json = files::exportJson(loaded.source());
    EXPECT_NE(json.find("\"description\": \"Planks, 40\xC2\xA3\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"start\": \"2026-12-01\""), std::string::npos);
    EXPECT_NE(json.find("\"filtered\": [\n    {\"level\": 1, \"description\": \"Old plan\""),
              std::string::npos);

    files::Imported imported;
    std::string error;
    ASSERT_TRUE(files::importJson(json, imported, error)) << error;
    EXPECT_EQ(imported.missingCharacters, 0);
    EXPECT_EQ(written(imported.file), original);
}

TEST(ImportJson, RefusesWhatNoTaskFileCouldHold) {
    const std::string good = files::exportJson(Loaded(planFile()).source());
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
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
    const std::string csv = files::exportCsv(loaded.source());
    // The default text layout shows ABC, Has sub?, Start, Due, Allow, Completed, Remaining,
    // Priority, Description, Assigned to and Created.
    EXPECT_EQ(csv,
              "Task,Level,Master,ABC,Has sub?,Start,Due,Allow,Completed,Remaining,Priority,"
              "Description,Assigned to,Created\r\n"
              "1,1,,A,+,,,1.5,0.5,1,7,\"Say \"\"hi\"\", then go\",,2026-12-20\r\n"
              "2,2,1,A,,,,1.5,0.5,1,7,Line\xC3\xA9,,2026-12-20\r\n");
}

TEST(ExportIcs, OneTodoPerTaskWithItsMasterAndStableUids) {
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
