// Date entry: each of the month, day and year sub-fields is edited with the field editor; the
// entry fills what is missing from today, steps with Ctrl+keypad plus and minus, and refuses
// months, days and years that make no date.
#include "dates/dateentry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "dialog/editfld.h"
#include "dialog/message.h"
#include "screen/drawdate.h"
#include "vocabulary/contexts.h"

namespace dates {

namespace {

constexpr int partWidth = 2;    // columns of a sub-field in a field wide enough for all parts
constexpr int narrowWidth = 3;  // "/" and two digits, at the field's right end
constexpr int monthDayLength = 3;
constexpr int yearLength = 4;  // "2005" as well as "05"
constexpr int textSize = 8;

constexpr const char* noRoomMessage =
    "Not enough room to display date\xa0\rUse Ctrl F1 to update date.\xa0";
constexpr const char* monthMessage = "Invalid month.  Please enter a number, 1-12";
constexpr const char* dayMessage = "Invalid Day.  Please enter a day less than   ";
constexpr const char* yearMessage = "Invalid Year.  Please enter a 2-digit year ";

// People write "3-15-27", "3/15/2027" or "03.15.27": each of these ends the part it is typed in.
constexpr const char* partSeparators = "-/. ";

constexpr int firstEntryYear = 80;  // 1980
constexpr int lastEntryYear = 179;  // 2079

enum Part { PART_MONTH, PART_DAY, PART_YEAR };

constexpr unsigned partBit(Part part) {
    return 1u << part;
}

// Where each sub-field lies from the field's column, and its label on the edit line.
struct PartInfo {
    int offset;
    int maxLength;
    const char* label;
};

// clang-format off
//  offset  longest text    label
const PartInfo partTable[] = {
    {0,     monthDayLength, "Month:"},  // PART_MONTH
    {3,     monthDayLength, "Day:"},    // PART_DAY
    {6,     yearLength,     "Year:"},   // PART_YEAR
};
// clang-format on

const Date& today() {
    return dates::today();
}

// One run of the entry: the date, where it is shown and what changed in the current step.
struct Entry {
    Date& date;
    const Date before;
    int row;
    int16_t& cursor;
    int col;
    bool withYear;
    uint8_t attr;
    int width;
    bool monthChanged = false;
    bool dayChanged = false;
    bool yearChanged = false;
    // The parts that show a value filled in from today: the first digit typed replaces it.
    unsigned fromToday = 0;
    // The last part was ended by a separator typed in it.
    bool separated = false;
    // A date shown without its year takes one typed after a separator, on the edit line alone.
    bool hiddenYear = false;
    // A year that names no year from 1980 to 2079 is offered again as it was typed.
    char refusedYear[textSize] = "";
};

struct Typed {
    int value = 0;
    int digits = 0;
};

// The number at the start of a sub-field's text, after blanks and the '/' of a narrow field.
Typed readTyped(const char* text) {
    Typed typed;
    while (*text == ' ' || *text == '/')
        ++text;
    for (; *text >= '0' && *text <= '9' && typed.digits < textSize; ++text, ++typed.digits)
        typed.value = typed.value * 10 + (*text - '0');
    return typed;
}

// A month or day below 10 has a blank before it; an empty part is a single blank.
void partText(char* out, unsigned value, bool isYear) {
    if (value == 0) {
        std::snprintf(out, textSize, " ");
    } else if (isYear) {
        std::snprintf(out, textSize, "%02u", value % 100);
    } else {
        std::snprintf(out, textSize, "%2u", value % 1000);
    }
}

bool narrowPart(const Entry& e, Part part) {
    if (part == PART_DAY) return e.width < 5;
    if (part == PART_YEAR) return e.width < 8;
    return false;
}

// Edits one sub-field's text and returns the editor's code, Enter counting as a move right.
// A separator ends the month and the day as a move right; the year takes the rest of what is
// typed. The cursor is kept on the sub-field's own columns, also when a narrow field edits the
// part further right.
Command editPart(Entry& e, Part part, char* text) {
    const PartInfo& info = partTable[part];
    const int partCol = e.col + info.offset;
    dialog::PartEdit how;
    how.replacing = (e.fromToday & partBit(part)) != 0;
    how.separators = part == PART_YEAR ? nullptr : partSeparators;
    Command code;
    if (part == PART_YEAR && !e.withYear) {
        code = dialog::editFieldPart(text, e.row, partCol, e.cursor, 0, info.maxLength, info.label,
                                     how);
    } else if (narrowPart(e, part)) {
        char shown[textSize + 1] = "/";
        std::strncat(shown, text, textSize - 1);
        const int fieldCol = e.col + e.width - narrowWidth;
        int16_t cursor = int16_t(fieldCol + 1 + std::clamp(e.cursor - partCol, 0, 1));
        code = dialog::editFieldPart(shown, e.row, fieldCol, cursor, narrowWidth,
                                     info.maxLength + 1, info.label, how);
        std::memcpy(text, shown, textSize - 1);
        text[textSize - 1] = '\0';
        e.cursor = int16_t(partCol + std::clamp(cursor - fieldCol - 1, 0, 1));
    } else {
        code = dialog::editFieldPart(text, e.row, partCol, e.cursor, partWidth, info.maxLength,
                                     info.label, how);
    }
    e.separated = how.endedBySeparator;
    return code == CMD_ENTER ? CMD_RIGHT_OUT : code;
}

void keepDayInMonth(Date& date) {
    const int length = monthLength(date.month, date.year);
    if (length > 0 && date.day > length) date.day = uint16_t(length);
}

// Ctrl+keypad plus and minus on the day: one day on or back, from today when the date is empty.
void stepDay(Date& date, int step) {
    if (date.empty()) date = today();
    if (step > 0)
        addDays(date, step);
    else
        subtractDays(date, -step);
}

// Ctrl+keypad plus and minus on the month: one month on or back; the day stays in the month.
// An empty date becomes today, with either key.
void stepMonth(Date& date, int step) {
    if (date.empty()) {
        date = today();
        return;
    }
    int month = date.month + step;
    if (month < 1) {
        month = 12;
        --date.year;
    } else if (month > 12) {
        month = 1;
        ++date.year;
    }
    date.month = uint16_t(month);
    keepDayInMonth(date);
}

void stepYear(Date& date, int step) {
    if (date.empty()) {
        date = today();
        return;
    }
    date.year = uint16_t(std::clamp(date.year + step, firstEntryYear, lastEntryYear));
    keepDayInMonth(date);
}

// Ctrl+keypad plus or minus steps the date by the part being edited; false for other codes.
bool stepped(Entry& e, Command code, void (*step)(Date&, int)) {
    if (code != CMD_CTRL_PLUS && code != CMD_CTRL_MINUS) return false;
    step(e.date, code == CMD_CTRL_PLUS ? 1 : -1);
    return true;
}

void storeMonth(Entry& e, const char* text) {
    const int month = std::min(readTyped(text).value, 999);
    if (month != e.date.month) {
        e.monthChanged = true;
        e.fromToday &= ~partBit(PART_MONTH);
    }
    e.date.month = uint16_t(month);
}

void storeDay(Entry& e, const char* text) {
    const int day = std::min(readTyped(text).value, 999);
    if (day != e.date.day) {
        e.dayChanged = true;
        e.fromToday &= ~partBit(PART_DAY);
    }
    e.date.day = uint16_t(day);
}

// False when the text names no year: the message is shown and the text kept for the next try.
bool storeYear(Entry& e, const char* text, const char* offered) {
    if (std::strcmp(text, offered) == 0) return true;
    const int year = typedYear(text);
    if (year < 0) {
        dialog::msgBox(yearMessage);
        std::snprintf(e.refusedYear, sizeof e.refusedYear, "%s", text);
        return false;
    }
    if (year != e.date.year) {
        e.yearChanged = true;
        e.fromToday &= ~partBit(PART_YEAR);
    }
    e.date.year = uint16_t(year);
    return true;
}

// Tab after a number typed in the month or the day goes on to the next part, as Enter does:
// "3" Tab "15" Tab "27" is a whole date. Tab in a part left as it was, or cleared, leaves the
// date.
bool tabAfterTyping(Command code, const char* text, const char* offered) {
    return code == CMD_NEXT_FIELD && std::strcmp(text, offered) != 0 && readTyped(text).digits > 0;
}

Command monthStep(Entry& e) {
    char offered[textSize];
    partText(offered, e.date.month, false);
    char text[textSize];
    std::memcpy(text, offered, sizeof text);
    const Command code = editPart(e, PART_MONTH, text);
    if (stepped(e, code, stepMonth)) return 0;
    if (code == CMD_DONE) return code;
    storeMonth(e, text);
    switch (tabAfterTyping(code, text, offered) ? CMD_RIGHT_OUT : code) {
        case CMD_RIGHT_OUT:
            e.cursor = int16_t(e.col + partTable[PART_DAY].offset);
            return 0;
        case CMD_DOWN:
            e.cursor = int16_t(e.col);
            return code;
        case CMD_PREV_FIELD:
            e.cursor = int16_t(e.col);
            return CMD_LEFT_OUT;
        default:
            return code;
    }
}

Command dayStep(Entry& e) {
    char offered[textSize];
    partText(offered, e.date.day, false);
    char text[textSize];
    std::memcpy(text, offered, sizeof text);
    const Command code = editPart(e, PART_DAY, text);
    if (stepped(e, code, stepDay)) return 0;
    if (code == CMD_DONE) return code;
    storeDay(e, text);
    // "3-15-27" typed into a date shown without its year still gives the year.
    e.hiddenYear = !e.withYear && e.separated;
    const bool onToYear = e.withYear && tabAfterTyping(code, text, offered);
    switch (onToYear ? CMD_RIGHT_OUT : code) {
        case CMD_RIGHT_OUT:
            e.cursor = int16_t(e.col + partTable[PART_YEAR].offset);
            return 0;
        case CMD_LEFT_OUT:
        case CMD_WORD_LEFT_OUT:
            e.cursor = int16_t(e.col + 1);
            return 0;
        case CMD_DOWN:
            e.cursor = int16_t(e.col + partTable[PART_DAY].offset);
            return code;
        default:
            return code;
    }
}

Command yearStep(Entry& e) {
    char offered[textSize];
    partText(offered, e.date.year, true);
    char text[textSize];
    std::snprintf(text, sizeof text, "%s", e.refusedYear[0] != '\0' ? e.refusedYear : offered);
    e.refusedYear[0] = '\0';
    const Command code = editPart(e, PART_YEAR, text);
    if (stepped(e, code, stepYear)) return 0;
    if (code == CMD_DONE) return code;
    if (!storeYear(e, text, offered)) {
        e.cursor = int16_t(e.col + partTable[PART_YEAR].offset);
        return 0;
    }
    switch (code) {
        case CMD_LEFT_OUT:
            e.cursor = int16_t(e.col + partTable[PART_DAY].offset + 1);
            return 0;
        case CMD_DOWN:
            e.cursor = int16_t(e.col + partTable[PART_YEAR].offset);
            return code;
        default:
            return code;
    }
}

// The year of a date shown without it has no columns of its own: the cursor goes back onto the
// day, unless the entry is left to the right.
Command hiddenYearStep(Entry& e) {
    const Command result = yearStep(e);
    if (result != 0 && result != CMD_RIGHT_OUT)
        e.cursor = int16_t(e.col + partTable[PART_DAY].offset);
    return result;
}

void showDayMessage(const Date& date) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", dayMessage);
    const size_t length = std::strlen(text);
    const int limit = std::clamp(monthLength(date.month, date.year) + 1, 0, 99);
    text[length - 2] = limit < 10 ? ' ' : char('0' + limit / 10);
    text[length - 1] = char('0' + limit % 10);
    dialog::msgBox(text);
}

// A day typed into a date without a month is in this month, or in the month before when that
// day of this month is still to come.
void fillMonthForDay(Date& date) {
    const Date& now = today();
    date.month = now.month;
    if (date.day <= now.day) return;
    if (now.month == 1) {
        date.month = 12;
        date.year = uint16_t(now.year - 1);
    } else {
        date.month = uint16_t(now.month - 1);
    }
}

uint16_t& partOf(Date& date, Part part) {
    switch (part) {
        case PART_MONTH:
            return date.month;
        case PART_DAY:
            return date.day;
        default:
            return date.year;
    }
}

// An empty part takes today's value, which the next digit typed there replaces.
void fillFromToday(Entry& e, Part part) {
    uint16_t& value = partOf(e.date, part);
    if (value != 0) return;
    Date now = today();
    value = partOf(now, part);
    e.fromToday |= partBit(part);
}

// The rules that keep a date complete or empty after a sub-field was typed; returns the
// result to go on with (0 keeps the entry open on the bad sub-field).
Command checkTyped(Entry& e, Command result) {
    Date& date = e.date;
    const Date& now = today();
    if (date.month == 13) {
        date.month = 1;
        if (date.year != 0) {
            ++date.year;
        } else {
            date.year = uint16_t(now.year + 1);
            e.fromToday |= partBit(PART_YEAR);
        }
    } else if (date.month > 12) {
        dialog::msgBox(monthMessage);
        e.cursor = int16_t(e.col);
        return 0;
    }
    if (e.monthChanged) {
        if (date.month == 0) {
            date = Date{};
            e.fromToday = 0;
        } else {
            fillFromToday(e, PART_YEAR);
            fillFromToday(e, PART_DAY);
        }
    }
    if (e.dayChanged) {
        if (date.day == 0) {
            date = Date{};
            e.fromToday = 0;
        } else {
            fillFromToday(e, PART_YEAR);
            if (!e.monthChanged && date.month == 0) {
                fillMonthForDay(date);
                e.fromToday |= partBit(PART_MONTH);
            }
        }
    }
    if (e.yearChanged) {
        if (date.year == 0) {
            date = Date{};
            e.fromToday = 0;
        } else {
            // A year typed into an empty date makes it a whole one.
            fillFromToday(e, PART_MONTH);
            fillFromToday(e, PART_DAY);
        }
    }
    const bool typed = e.monthChanged || e.dayChanged || e.yearChanged;
    if (typed && !date.empty() && dateInvalid(date)) {
        showDayMessage(date);
        e.cursor = int16_t(e.col + partTable[PART_DAY].offset + 1);
        return 0;
    }
    return result;
}

Command afterPart(Entry& e, Command result) {
    if (result == CMD_CHOICES) result = CMD_CALENDAR;
    if (result == CMD_DONE) {
        e.date = e.before;
        return result;
    }
    return checkTyped(e, result);
}

Command runEntry(Entry& e) {
    Command result = 0;
    while (result == 0) {
        e.monthChanged = e.dayChanged = e.yearChanged = false;
        const int k = std::max(e.cursor - e.col, 0);
        if (k > 7) return CMD_RIGHT_OUT;
        if (k == 2) {
            e.cursor = int16_t(e.col + 1);
            continue;
        }
        const bool yearTyped = e.withYear || e.hiddenYear;
        if (k == 5) {
            if (!yearTyped) return CMD_RIGHT_OUT;
            e.cursor = int16_t(e.col + partTable[PART_YEAR].offset);
            continue;
        }
        if (k >= 6 && !yearTyped) return CMD_RIGHT_OUT;
        if (k <= 1) {
            result = monthStep(e);
        } else if (k <= 4) {
            result = dayStep(e);
        } else {
            result = e.withYear ? yearStep(e) : hiddenYearStep(e);
        }
        result = afterPart(e, result);
        drawDate(e.row, e.col, e.date, e.withYear, e.attr, e.width);
    }
    return result;
}

}  // namespace

Command editDate(Date& date, int row, int16_t& cursorCol, int col, bool withYear, uint8_t attr,
                 int width) {
    if (width < 3) {
        dialog::msgBox(noRoomMessage);
        return CMD_RIGHT_OUT;
    }
    Entry entry{date, date, row, cursorCol, col, withYear, attr, width};
    help::pushHelp(help::HELP_DATE_ENTRY);
    const Command result = runEntry(entry);
    help::popHelp(help::HELP_DATE_ENTRY);
    // Every change counts, stepped ones included, so that no edited date goes unsaved.
    if (result != CMD_DONE && date != entry.before) runState.modified = true;
    return result;
}

int typedYear(const char* text) {
    const Typed typed = readTyped(text);
    return yearFromEntry(typed.value, typed.digits);
}

}  // namespace dates
