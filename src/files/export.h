// Tasks handed to other programs: CSV for spreadsheets, JSON with every field of a task file,
// and iCalendar to-dos for calendar programs. Texts leave in UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "files/icalendar.h"
#include "files/taskfile.h"

struct Task;

namespace files {

// What an export reads: the list in outline order, the tasks filtered out of it, and the
// fields of the task file they came from (layout, page options and the rest).
struct ExportSource {
    const Task* tasks = nullptr;
    const Task* filtered = nullptr;  // only the JSON export carries them
    const TaskFileFields* fields = nullptr;
};

// One row per task under a heading row: "Task" (its number), "Level", "Master" (the number of
// its master, empty at the top level), then the shown columns of the layout with their
// headings. Quoted as RFC 4180 says, lines ended by CR LF.
std::string exportCsv(const ExportSource& source);
// Where an export's text goes, a chunk at a time, so that it is never held whole.
using ExportSink = std::function<void(std::string_view chunk)>;
void exportCsv(const ExportSource& source, const ExportSink& sink);

// Every field of every task and of the task file, documented in docs/json-format.md; read back
// by importJson into the same task file, byte for byte.
std::string exportJson(const ExportSource& source);
void exportJson(const ExportSource& source, const ExportSink& sink);

// A task text in UTF-8, and as the list shows it: the single blank of an untouched text is no
// text.
std::string utf8(const char* cp437);
std::string shownText(const char* cp437);
// The shortest decimal text that reads back as the same float.
std::string floatText(float value);
// A date that names a calendar day, and that day as YYYY-MM-DD ("" for any other date).
bool isCalendarDay(const Date& d);
std::string isoDate(const Date& d);

// One VTODO per task in a VCALENDAR, written by files/icswriter. `stamp` is the DTSTAMP of
// every to-do, in the form YYYYMMDDTHHMMSSZ.
std::string exportIcs(const ExportSource& source, const std::string& stamp);
void exportIcs(const ExportSource& source, const std::string& stamp, const ExportSink& sink);

}  // namespace files
