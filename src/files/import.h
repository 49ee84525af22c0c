// Tasks taken in from other programs: the JSON export read back, CSV from a spreadsheet, and
// the JSON that Taskwarrior's "task export" writes. Texts come in as UTF-8 and are kept in code
// page 437.
#pragma once

#include <string>
#include <string_view>

#include "files/taskfile.h"
#include "vocabulary/dates.h"

namespace files {

// What an import gives: a file's worth of tasks and fields, owned by `file` until taken over.
struct Imported {
    LoadedFile file;
    int missingCharacters = 0;  // characters code page 437 has no equivalent for, shown as '?'
    int skippedComponents = 0;  // iCalendar: events, journals and the like, which are no tasks
};

class ImportText;

// Each refuses what it cannot take with a message that names the task, line or record, and
// leaves `result` empty: more than 32,767 tasks, levels that do not form an outline (a first task
// below level 1, a step deeper by more than one), values out of range. Each reads its text as it
// goes, a window at a time from a file, and meets the task limit while reading.
bool importJson(ImportText& text, Imported& result, std::string& error);
// The same from a text in memory. `room`: how many bytes after the end of the text may be read,
// so that a JSON text with room for the parser's padding is read where it is, not copied.
bool importJson(std::string_view text, Imported& result, std::string& error, size_t room = 0);
// The room after its end that lets a JSON text be read in place.
constexpr size_t jsonReadRoom = 64;
// CSV: a heading row naming the columns ("Task", "Level", "Master" and the fields' headings, as
// the CSV export writes them), one task per row; dates YYYY-MM-DD. New tasks are created today
// where the text does not say otherwise.
bool importCsv(ImportText& text, const Date& today, Imported& result, std::string& error);
bool importCsv(std::string_view text, const Date& today, Imported& result, std::string& error);
// Taskwarrior's "task export": description, scheduled (or wait) as start, due, entry as created,
// end as done date, status, priority H, M and L as A, B and C, and each project (its parts
// split at dots) as a master task of its tasks. Deleted tasks are left out.
bool importTaskwarrior(ImportText& text, const Date& today, Imported& result, std::string& error);
bool importTaskwarrior(std::string_view text, const Date& today, Imported& result,
                       std::string& error, size_t room = 0);

// iCalendar's VTODOs: SUMMARY, CONTACT, DTSTART, DUE, COMPLETED and STATUS, PRIORITY (1 to 4 A,
// 5 B, 6 to 9 C), the times in the program's own properties, and RELATED-TO as the outline: a
// master's tasks under it in the file's order. Other components are counted and passed over; a
// loop of masters is refused, naming a task of it.
bool importIcs(std::string_view text, const Date& today, Imported& result, std::string& error);

// The fields of a new task file: the default layouts and page options.
TaskFileFields newFileFields();

}  // namespace files
