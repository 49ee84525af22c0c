// The imports read from a file or a pipe a window at a time: whatever the window's size, a file
// or a pipe gives what the same text in memory gives, tasks and refusals alike; a file that
// cannot be read is refused.
#include "files/importtext.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/task.h"
#include "files/fileio.h"
#include "files/import.h"
#include "files/taskfile.h"
#include "support/scratch_dir.h"

namespace {

// Each importer is reduced to one string by outcome(), and the tests compare that string for the
// same text read from memory, a file and a pipe, so one equality covers tasks and refusals alike.
// The day is 20 December 2026, the year counted from 1900. It is fixed so that nothing the
// importers derive from it changes with the day the tests run.
const Date today{12, 20, 126};

using Import = std::function<bool(files::ImportText&, files::Imported&, std::string&)>;

// The three wrappers give the importers one signature, so a table of cases can hold any of them.
// The CSV and Taskwarrior imports also need today's date, which is bound here.
const Import csv = [](files::ImportText& text, files::Imported& result, std::string& error) {
    return files::importCsv(text, today, result, error);
};
// The JSON import takes no date, so its result depends on the text alone.
const Import json = [](files::ImportText& text, files::Imported& result, std::string& error) {
    return files::importJson(text, result, error);
};
const Import taskwarrior = [](files::ImportText& text, files::Imported& result,
                              std::string& error) {
    return files::importTaskwarrior(text, today, result, error);
};

// What an import made, as the task file it writes, or its refusal.
std::string outcome(const Import& import, files::ImportText& text) {
    // Made anew for every import, so nothing from an earlier one can reach the comparison.
    files::Imported result;
    std::string error;
    if (!import(text, result, error)) {
        // A refusal must leave no task list behind, even when the fault comes after tasks that
        // were already read.
        EXPECT_EQ(result.file.list, nullptr);
        return "refused: " + error;
    }
    // Writing the task file turns the list, the filtered tasks and the field layout into bytes, so
    // a difference in any stored value shows up without comparing the structures member by member.
    std::string bytes;
    files::Output out(bytes);
    EXPECT_TRUE(
        files::writeTaskFile(out, result.file.list, result.file.filtered, result.file.fields));
    // The count of missing characters is not among the arguments of the writer, so it is appended
    // to be compared too.
    return bytes + "\nmissing " + std::to_string(result.missingCharacters);
}

// This gives the reference result: no descriptor and no window are involved.
std::string fromMemory(const Import& import, const std::string& text) {
    files::ImportText memory(text);
    return outcome(import, memory);
}

// The name is relative and the same each time, so callers hold a ScratchDirectory while they use
// this, and each call replaces the text of the one before.
std::string fromFile(const Import& import, const std::string& text, size_t window) {
    writeFile("import.txt", text);
    const int fd = ::open("import.txt", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    files::ImportText file(fd, window);
    // The import has to finish before the descriptor is closed below, since the text is read from
    // it on demand.
    const std::string got = outcome(import, file);
    ::close(fd);
    return got;
}

// The same through a pipe, which cannot go back; the text fits in the pipe's buffer.
std::string fromPipe(const Import& import, const std::string& text, size_t window) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // Nothing reads the pipe yet and there is only this thread, so a text larger than the pipe's
    // buffer would block here for good. The returned length also shows that the whole text went
    // in.
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), ssize_t(text.size()));
    ::close(ends[1]);
    // The write end is closed by now. While it stayed open, a reader that had emptied the pipe
    // would wait for more instead of seeing the end of the text.
    files::ImportText pipe(ends[0], window);
    const std::string got = outcome(import, pipe);
    ::close(ends[0]);
    return got;
}

// The UTF-8 byte-order mark is three bytes long, so windows of one and two bytes cut it apart.
const std::string mark = "\xEF\xBB\xBF";

// The export's JSON of a small plan: two tasks, the second filtered out.
std::string exportedJson() {
    std::string text =
        "{\n  \"format\": \"quillon-tasks\",\n  \"version\": 1, \"current\": 1,"
        " \"topRow\": 1,\n  \"pageOptions\": {\"pageLength\": 66, \"topMargin\": 3,"
        " \"bottomMargin\": 3, \"leftMargin\": 5, \"rightMargin\": 5,"
        " \"charactersPerInch\": 10, \"pageWidth\": 85, \"printDate\": 1,"
        " \"printPageNumbers\": 1},\n  \"diagramShown\": 0, \"yearFlags\": 0,"
        " \"displayLevel\": 0,\n  \"headings\": [";
    for (int i = 0; i < 16; ++i)
        text += std::string(i ? ", " : "") + "\"H\\u00e9" + char('a' + i) + "\"";
    // Lists the numbers from 0 to n - 1 as a JSON array: numbers(3) gives "[0, 1, 2]".
    auto numbers = [](int n) {
        std::string list = "[";
        for (int i = 0; i < n; ++i)
            list += std::string(i ? ", " : "") + std::to_string(i);
        return list + "]";
    };
    text += "],\n  \"slotStart\": " + numbers(16) + ", \"fieldSlot\": " + numbers(fieldCount) +
            ",\n  \"asideSlotStart\": " + numbers(16) +
            ", \"asideFieldSlot\": " + numbers(fieldCount) + ",\n";
    // The opening brace and the level are left out, so the same members serve tasks of different
    // levels. The start date is a string and the due date an object, which puts both forms through
    // the reader, and the null dates add a third case.
    const std::string task =
        "\"description\": \"Say \\\"hi\\\" \\u263a\", \"assignedTo\": \"Zo\\u00eb\", "
        "\"start\": \"2026-12-01\", \"due\": {\"month\": 1, \"day\": 15, \"year\": 127}, "
        "\"created\": null, \"doneDate\": null, \"done\": false, \"abc\": \"B\", \"priority\": 7, "
        "\"critPath\": 2, \"allow\": 1.5, \"completed\": 0.25, \"hasSubtasks\": false, "
        "\"marked\": true}";
    text += "  \"tasks\": [\n    {\"level\": 1, " + task + ",\n    {\"level\": 2, " + task +
            "\n  ],\n  \"filtered\": [{\"level\": 1, " + task + "]\n}\n";
    return text;
}

// The "]" inside a string within nested lists would end the list too early for a reader that
// counted brackets without regard to strings. The other values bring in escapes, a negative number
// with an exponent, null, true and an empty description.
const std::string taskwarriorExport =
    "[\n {\"description\": \"Call \\\"Bo\\\"\", \"status\": \"pending\", \"project\": "
    "\"Home.Garden\", \"tags\": [\"a\", [\"b\", {\"c\": \"]\"}]], \"due\": \"20270310T120000Z\"},\n"
    " {\"description\": \"gone\", \"status\": \"deleted\"},\r\n"
    " {\"description\": \"Mow \\u00e9\", \"status\": \"completed\", \"project\": \"Home\", "
    "\"end\": \"20261110T080000Z\", \"priority\": \"L\"},"
    "{\"description\":\"\",\"status\":\"pending\",\"urgency\":-1.5e2,\"x\":null,\"y\":true}\n]";

// Mixes the row ends \r\n, \n and a lone \r, with a blank row, and leaves the last row without
// any. Quotes appear doubled, around a line break, in the middle of a bare field and before
// trailing text.
const std::string csvText =
    "Level,Description,ABC,Due\r\n1,\"Say \"\"hi\"\", then go\",A,2027-03-10\r\n\r\n"
    "2,\"two\nlines\",b,\n2,a\"b\"c,,\r3,\"x\"tail,C,2027-01-01\n1,Caf\xC3\xA9 \xE2\x98\xBA,,";

// Windows from a byte to more than the text, so that every value and row is cut somewhere.
const size_t windows[] = {1, 2, 3, 5, 8, 13, 31, 64, 100000};

TEST(ImportText, AFileReadThroughAnyWindowGivesWhatTheTextInMemoryGives) {
    ScratchDirectory scratch;
    const struct {
        const char* name;
        Import import;
        std::string text;
    } cases[] = {
        {"csv", csv, csvText},
        {"csv after a byte-order mark", csv, mark + csvText},
        {"json", json, exportedJson()},
        {"json after a byte-order mark", json, mark + exportedJson()},
        {"taskwarrior", taskwarrior, taskwarriorExport},
    };
    for (const auto& c : cases) {
        const std::string expected = fromMemory(c.import, c.text);
        // Without this check a text refused in every form would still compare equal and the test
        // would pass having imported nothing.
        EXPECT_EQ(expected.rfind("refused", 0), std::string::npos) << c.name << ": " << expected;
        for (size_t window : windows) {
            EXPECT_EQ(fromFile(c.import, c.text, window), expected)
                << c.name << ", window " << window;
            EXPECT_EQ(fromPipe(c.import, c.text, window), expected)
                << c.name << ", pipe, window " << window;
        }
    }
}

// The messages are fragments, looked for in the outcome from memory. The file and pipe outcomes
// must then equal that whole outcome, so line and column may not depend on where a window ends.
TEST(ImportText, FaultsAreNamedByTheirLineWhateverTheWindow) {
    ScratchDirectory scratch;
    const std::string good = exportedJson();
    const struct {
        Import import;
        std::string text;
        const char* message;
    } cases[] = {
        {csv, "Description\nx\n\"open\nquote", "line 3: a quoted field is not closed"},
        {csv, "Level,Description\n1,a\n3,b\n", "line 3: level 3 cannot follow level 1"},
        {taskwarrior, "[{\"description\": \"a\"},\n {\"description\" 1}]",
         "line 2, column 17: The JSON document has an improper structure"},
        {taskwarrior, "[{\"description\": \"a\"},\n\n   5]", "task 2: not an object"},
        {taskwarrior, "[{\"description\": \"a\"},\n {\"description\": \"b\"]", "line 2, column 21"},
        {taskwarrior, "[{\"description\": \"a\"}",
         "at the end of the text: JSON document ended early"},
        {taskwarrior, "[{\"description\": \"a}]", "at the end of the text: A string is opened"},
        {taskwarrior, "[{\"description\": \"a\"},]", "line 1, column 23"},
        {taskwarrior, "{\"description\": \"a\"}", "a Taskwarrior export is a list of tasks"},
        {taskwarrior, "[{\"description\": \"a\"}]\n junk", "line 2, column 2: Unexpected trailing"},
        {json, good + "}", "line 15, column 1: Unexpected trailing"},
        {taskwarrior, " \n ", "at the end of the text"},
        {json, "[]", "the file must hold one object"},
        {json, "{\"format\": \"quillon-tasks\",\n \"version\": 1, x}", "line 2, column 16"},
        {json, good.substr(0, good.size() - 40), "at the end of the text"},
        {json,
         good.substr(0, good.find("\"priority\": 7")) + "\"priority\": 7x" +
             good.substr(good.find("\"priority\": 7") + 13),
         "line 10, column 222: Problem while parsing a number"},
    };
    for (const auto& c : cases) {
        const std::string expected = fromMemory(c.import, c.text);
        EXPECT_NE(expected.find(c.message), std::string::npos) << c.message << " / " << expected;
        for (size_t window : windows) {
            EXPECT_EQ(fromFile(c.import, c.text, window), expected)
                << c.text << ", window " << window;
            EXPECT_EQ(fromPipe(c.import, c.text, window), expected)
                << c.text << ", pipe, window " << window;
        }
    }
}

// The text is read once, front to back: the members of the root may come in any order, the
// lists before the fields they belong with, and give the same tasks. A text that names another
// format before its tasks is refused as that, whatever its tasks hold.
TEST(ImportText, TheJsonRootsMembersMayComeInAnyOrder) {
    ScratchDirectory scratch;
    const std::string good = exportedJson();
    // The two leading spaces and the quote keep the search from matching "quillon-tasks" in the
    // format value.
    const size_t lists = good.find("  \"tasks\"");
    const size_t filtered = good.find("  \"filtered\"");
    ASSERT_NE(lists, std::string::npos);
    ASSERT_NE(filtered, std::string::npos);
    // The slices keep their separators: head and tasks end in ",\n", while rest ends in "\n"
    // without a comma because it was the last member.
    const std::string head = good.substr(2, lists - 2);  // after "{\n", up to the lists
    const std::string tasks = good.substr(lists, filtered - lists);  // ends in ",\n"
    const std::string rest = good.substr(filtered, good.rfind('}') - filtered);  // "filtered": [...]\n
    // Whichever slice comes last must lose its comma, and rest must gain one when something
    // follows it. Both orders put the format, version and layout after the tasks, so the tasks are
    // met before the text has said what it is.
    const std::string reordered[] = {
        "{" + tasks + rest.substr(0, rest.size() - 1) + ",\n" + head.substr(0, head.size() - 2) +
            "}",
        "{" + rest.substr(0, rest.size() - 1) + ",\n" + tasks + head.substr(0, head.size() - 2) +
            "}",
    };
    const std::string expected = fromMemory(json, good);
    for (const std::string& text : reordered) {
        EXPECT_EQ(fromMemory(json, text), expected) << text;
        // A pipe cannot be read again from the start, so an import that needed a second pass for
        // late members would fail here.
        for (size_t window : windows)
            EXPECT_EQ(fromPipe(json, text, window), expected) << text << ", window " << window;
    }

    // The format comes first here, and the refusal must name it rather than the task that starts
    // at level 9.
    const std::string other = "{\"format\": \"plans\", \"tasks\": [{\"level\": 9}]}";
    EXPECT_EQ(fromMemory(json, other),
              "refused: not a Quillon task export (\"format\": \"quillon-tasks\", \"version\": 1)");
}

TEST(ImportText, AFileThatCannotBeReadIsRefused) {
    ScratchDirectory scratch;
    // A directory can be opened for reading, but read() on it fails, which gives a read error
    // without relying on file permissions.
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const Import& import : {csv, json, taskwarrior}) {
        files::ImportText text(fd);
        EXPECT_EQ(outcome(import, text), "refused: cannot be read");
    }
    ::close(fd);
}

// Levels end at 255, so the parts of a project's name past that are never kept: a name of
// millions of parts is refused where its level runs out, as a short one is.
TEST(ImportTaskwarrior, AProjectDeeperThanAnyLevelIsRefusedWhereTheLevelsEnd) {
    std::string deep;
    // Builds "p1.p2.p3" and so on up to p300. Part n stands at level n, so p255 is the last that
    // fits and p256 is the one named in the refusal.
    for (int i = 1; i <= 300; ++i)
        deep += (i > 1 ? ".p" : "p") + std::to_string(i);
    files::Imported result;
    std::string error;
    const std::string task = "[{\"description\": \"x\", \"status\": \"pending\", \"project\": \"";
    EXPECT_FALSE(files::importTaskwarrior(task + deep + "\"}]", today, result, error));
    EXPECT_EQ(error, "project p256: level 256 cannot follow level 255");
    // Two million dots separate parts that are all empty, so the message has no name after
    // "project", yet it stops at the same level 256.
    EXPECT_FALSE(
        files::importTaskwarrior(task + std::string(2000000, '.') + "\"}]", today, result, error));
    EXPECT_EQ(error, "project : level 256 cannot follow level 255");
    // Both refusals used the same result, and neither may have left a list in it.
    EXPECT_EQ(result.file.list, nullptr);
}

}  // namespace
