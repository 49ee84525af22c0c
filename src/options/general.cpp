// " Set General Options ": roll-up, the level shown, the year display, default due dates, the
// file-action prompt, heading lines, indentation and screen rows; and the redraws they ask for.
#include <cstdio>
#include <cstring>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/choices.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/listview.h"
#include "view/redraw.h"
#include "vocabulary/contexts.h"

namespace options {

namespace {

constexpr int maxIndent = 10;
constexpr int yearColumns = 4;
const char windowRowsText[] =
    "The window decides the rows here.\xa0\rMake it taller or shorter.\xa0";

// The dialog edits bytes; flags and year bits are copied in and out around it.
uint8_t autoCalcMark, verifyMark, twoLineMark;
// The index picks the bit pair in yearFlags. The form's order fixes the meaning: 0 Start, 1 Due, 2
// Created, 3 Done.
uint8_t yearMarks[yearColumns];

// lastRow counts from 0, so a lastRow of 24 means 25 rows.
int currentRows() {
    return screen::lastRow + 1;
}

// Checks that correct a setting after it was typed call this, so that the field on the screen
// agrees with the stored value.
void drawNumber(const DialogItem& item, int value) {
    // Twelve bytes hold the longest 32-bit value, -2147483648, with its terminator.
    char text[12];
    std::snprintf(text, sizeof text, "%d", value);
    screen::putField(text, item.maxLen, item.row, item.col, settings.colours.dialog);
}

// Level 0 would hide even the masters, so it is raised to 1 without a message. The command is
// passed on unchanged, so the user's move still goes through.
Command levelCheck(Command result, DialogItem** current) {
    if (settings.displayLevel == 0) {
        settings.displayLevel = 1;
        drawNumber(**current, 1);
    }
    return result;
}

// Caps the indent at maxIndent: a typed 15 becomes 10, is redrawn and explained. Unlike rowsCheck
// it then returns the command as it came.
Command indentCheck(Command result, DialogItem** current) {
    if (settings.indentPerLevel > maxIndent) {
        settings.indentPerLevel = maxIndent;
        drawNumber(**current, maxIndent);
        dialog::msgBox("Indent can not be more than 10.");
    }
    return result;
}

// Shift+F1 on the rows item: the counts this display offers.
Command offerRows(DialogItem& item) {
    if (screen::screenInfo.adapter != screen::ADAPTER_VGA) {
        dialog::msgBox("Sorry, additional rows are not available on this computer system.");
        // The dialog stays open, so that nothing typed into it is lost.
        return 0;
    }
    const bool graphics = screen::graphicsText != 0;
    const char* const graphicsRows[] = {"30", "60", ""};
    const char* const textRows[] = {"25", "43/50", ""};
    int chosen = dialog::chooseFromList(graphics ? graphicsRows : textRows, 8, " Rows ");
    // A negative answer counts as the first entry, which gives 30 rows in graphics and 25 in text.
    if (chosen < 0) chosen = 0;
    if (graphics)
        settings.rowsWanted = int16_t(chosen == 0 ? 30 : 60);
    else
        settings.rowsWanted = int16_t(chosen == 0 ? 25 : 50);
    drawNumber(item, settings.rowsWanted);
    return CMD_DOWN;
}

// The rows a text mode offers on this adapter for a typed count.
int16_t textModeRows(int wanted) {
    // Rounds up to the next text size: 25 or less gives 25, 26 to 49 gives 43, and 50 or more
    // gives 50.
    int rows = wanted >= 50 ? 50 : wanted > 25 ? 43 : 25;
    // VGA and EGA each get their own dense mode. A typed 30 first becomes 43, then 50 on VGA,
    // while EGA keeps 43; a typed 50 on EGA drops to 43.
    if (rows == 43 && screen::screenInfo.adapter == screen::ADAPTER_VGA) rows = 50;
    if (rows == 50 && screen::screenInfo.adapter == screen::ADAPTER_EGA) rows = 43;
    return int16_t(rows);
}

// Where the display decides the screen's size (a terminal window), the rows are the window's:
// the item says so and shows them again.
Command windowRows(Command result, DialogItem& item) {
    if (result != CMD_CHOICES && settings.rowsWanted == currentRows()) return result;
    settings.rowsWanted = int16_t(currentRows());
    drawNumber(item, settings.rowsWanted);
    dialog::msgBox(windowRowsText);
    return 0;
}

Command rowsCheck(Command result, DialogItem** current) {
    if (result == CMD_DONE) return result;
    if (platform::displaySetsSize()) return windowRows(result, **current);
    if (result == CMD_CHOICES) return offerRows(**current);
    if (result == CMD_DONE) return result;
    if (settings.rowsWanted == currentRows() || screen::graphicsText) return result;
    const int16_t rows = textModeRows(settings.rowsWanted);
    if (rows == settings.rowsWanted) return result;
    settings.rowsWanted = rows;
    drawNumber(**current, rows);
    dialog::msgBox("Graphics mode uses 30 or 60 rows.\xa0\rText uses 25,43 or 50.\xa0");
    return 0;
}

// clang-format off
//  row col  prev next up down kind       width maxLen var                        callback     help                                                                       label
DialogItem generalItems[] = {
    {5,  18, 11, 1,  11, 1,  ITEM_MARK, 1, 1, &autoCalcMark,              nullptr,     "Automatically adds sub's times and adjusts dates and ABC priorities.",    "Auto. sum sub's times and dates?"},
    {7,  47, 0,  2,  0,  2,  ITEM_BYTE, 2, 4, &settings.displayLevel,     levelCheck,  "Level of subordinate tasks to display.  1 displays masters only.",        "Level of sub's displayed?"},
    {9,  13, 1,  3,  1,  5,  ITEM_MARK, 1, 1, &yearMarks[0],              nullptr,     "Display year with the Start date display?",                               "Display Start year"},
    {9,  38, 2,  4,  1,  5,  ITEM_MARK, 1, 1, &yearMarks[1],              nullptr,     "Display year with the Due date?",                                         "Due year"},
    {9,  52, 3,  5,  1,  5,  ITEM_MARK, 1, 1, &yearMarks[2],              nullptr,     "Display year with the Created date?",                                     "Created year"},
    {10, 32, 4,  6,  3,  6,  ITEM_MARK, 1, 1, &yearMarks[3],              nullptr,     "Display year with the Done date?",                                        "Done year"},
    {11, 55, 5,  7,  5,  7,  ITEM_INT,  2, 2, &settings.defaultDueDays,   nullptr,     "Days until initial Due dates in new tasks (0 for no default dates).",     "Days to allow for default dates:"},
    {13, 18, 6,  8,  6,  8,  ITEM_MARK, 1, 1, &verifyMark,                nullptr,     "Select if you want to verify changes before proceeding.",                 "Prompt to verify before file action."},
    {15, 30, 7,  9,  7,  9,  ITEM_MARK, 1, 1, &twoLineMark,               nullptr,     "Use two lines for field coulmn headings.  Toggles to single line.",       "Two-line header?"},
    {17, 42, 8,  10, 8,  10, ITEM_INT,  2, 2, &settings.indentPerLevel,   indentCheck, "Number of spaces to be indented for sub-task display.",                   "Spaces indented for subtasks:"},
    {18, 46, 9,  11, 9,  11, ITEM_INT,  3, 4, &settings.rowsWanted,       rowsCheck,   "Rows to display, hardware permitting, use shift F1 for choices.",         "Number of rows to use in display:"},
    {21, 13, 0,  9,  9,  0,  ITEM_BUTTONS, 0, 0, nullptr,                 nullptr,     nullptr,                                                                   ""},
};
// clang-format on

// The dialog runs in the options' own help context. The engine pushes the context of dialogs
// when the box opens; this one goes above it, so that F1 shows the options' topic and Prev the
// one on dialogs.
bool helpPushed = false;

void pushOptionsHelp(const DialogSpec&) {
    help::pushHelp(help::HELP_GENERAL_OPTIONS);
    helpPushed = true;
}

const DialogSpec generalForm = {4, 10, 22, generalItems, pushOptionsHelp, " Set General Options "};

Command runOptionsDialog() {
    helpPushed = false;
    const Command result = dialog::runDialog(generalForm);
    // A box that could not open pushed nothing, and a pop would take someone else's context.
    if (helpPushed) help::popHelp(help::HELP_GENERAL_OPTIONS);
    helpPushed = false;
    return result;
}

// Everything the dialog can change, to take back on Cancel.
struct Saved {
    // These three are edited through the mark bytes, while displayLevel, defaultDueDays and
    // indentPerLevel are typed straight into settings.
    bool autoCalc, verifyFileActions, twoLineHeader;
    uint8_t displayLevel, yearFlags;
    int16_t defaultDueDays, indentPerLevel;
};

// The values are matched to Saved by position, so the order here must follow the order of its
// fields; two swapped flags would still compile. rowsWanted is left out because setGeneralOptions
// takes it from the screen again on Cancel.
Saved saveOptions() {
    return {settings.autoCalc,      settings.verifyFileActions, settings.twoLineHeader,
            settings.displayLevel,  settings.yearFlags,         settings.defaultDueDays,
            settings.indentPerLevel};
}

// Cancel needs this because the number fields write into settings while the dialog is open, so
// their old values are gone by the time it closes.
void restoreOptions(const Saved& s) {
    settings.autoCalc = s.autoCalc;
    settings.verifyFileActions = s.verifyFileActions;
    settings.twoLineHeader = s.twoLineHeader;
    settings.displayLevel = s.displayLevel;
    settings.yearFlags = s.yearFlags;
    settings.defaultDueDays = s.defaultDueDays;
    settings.indentPerLevel = s.indentPerLevel;
}

// Must run before the dialog opens, or the marks would show what the previous use left in them.
void loadMarks() {
    autoCalcMark = settings.autoCalc;
    verifyMark = settings.verifyFileActions;
    twoLineMark = settings.twoLineHeader;
    // Any nonzero pair shows as a mark. With yearFlags 0x41, the pairs from the lowest up are 1,
    // 0, 0, 1, so Start and Done are marked.
    for (int i = 0; i < yearColumns; ++i)
        yearMarks[i] = ((settings.yearFlags >> (2 * i)) & 3) != 0;
}

// Runs only once the dialog is accepted. Until then the marks have not touched settings.
void storeMarks() {
    settings.autoCalc = autoCalcMark != 0;
    settings.verifyFileActions = verifyMark != 0;
    settings.twoLineHeader = twoLineMark != 0;
    uint8_t flags = 0;
    for (int i = 0; i < yearColumns; ++i) {
        // Writes 1 into the column's pair. Marks on columns 0 and 2 give 0x01 | 0x10 = 0x11.
        if (yearMarks[i]) flags = uint8_t(flags | (1 << (2 * i)));
    }
    settings.yearFlags = flags;
}

// The task on the first list row, or the nearest one above it that the level shows.
int firstRowTask() {
    int n = listView.rowTask[listView.firstListRow];
    // A row without a valid task number falls back to the current task.
    if (n <= 0 || n > taskList.count) n = taskList.current;
    const Task* task = core::taskAt(n);
    // The number and the pointer step back together. The walk also stops at the head of the list,
    // so the first task can be returned whatever its level.
    while (task != nullptr && task->prev != nullptr && task->level > settings.displayLevel) {
        task = task->prev;
        --n;
    }
    return n;
}

void redrawScreen(int fromTask) {
    screen::scrollArea(0, 0, 0, screen::lastRow - 1, screen::screenWidth - 1,
                       settings.colours.normal, 6);
    view::requestTitleLine();
    view::requestHeadings();
    view::requestListFrom(fromTask);
}

// Switches to the rows wanted; false when they are those of the screen already.
bool changeRows() {
    if (settings.rowsWanted == currentRows()) return false;
    const int first = firstRowTask();
    screen::mousePointer(2);
    int16_t rows = screen::setRows(settings.rowsWanted);
    if (rows == 0) {
        char message[80];
        std::snprintf(message, sizeof message,
                      "This system does not support %u row display.\xa0\rWill use 25.\xa0",
                      unsigned(settings.rowsWanted));
        dialog::msgBox(message);
        rows = screen::setRows(25);
        if (rows == 0) rows = int16_t(currentRows());
    }
    settings.rowsWanted = rows;
    if (screen::graphicsText) {
        platform::setbkcolor((settings.colours.normal >> 4) & 7);
        screen::startGraphicsText();
    } else {
        screen::mouseInit(screen::screenInfo);
    }
    screen::lastRow = uint8_t(settings.rowsWanted - 1);
    view::fitRows();
    screen::scrollArea(0, 0, 0, screen::lastRow, screen::screenWidth - 1, settings.colours.normal,
                       6);
    screen::scrollArea(0, screen::lastRow, 0, screen::lastRow, screen::screenWidth - 1,
                       settings.colours.editLine, 6);
    screen::showInsertState(runState.insertOn);
    screen::showAutoMode(settings.autoCalc);
    redrawScreen(first);
    // The pointer comes back over the screen drawn at its new size.
    view::presentRedraws();
    screen::mousePointer(1);
    return true;
}

// The heading height has to be set before the redraw, which draws the headings and then the list.
void changeHeadingLines(int fromTask) {
    view::setHeadingLines(1 + settings.twoLineHeader);
    redrawScreen(fromTask);
}

bool shown(const Task* task, int level) {
    return task->level <= level;
}

}  // namespace

int headingLines() {
    return settings.twoLineHeader + 1;
}

Command setGeneralOptions(Command) {
    const Saved before = saveOptions();
    loadMarks();
    settings.rowsWanted = int16_t(currentRows());
    if (runOptionsDialog() == CMD_DONE) {
        // Cancel takes back everything typed.
        restoreOptions(before);
        settings.rowsWanted = int16_t(currentRows());
        return CMD_DONE;
    }
    storeMarks();
    screen::showAutoMode(settings.autoCalc);
    if ((before.displayLevel == 1) != (settings.displayLevel == 1)) view::setLevelsItem();
    const int first = firstRowTask();
    bool redrawn = changeRows();
    if (settings.twoLineHeader != before.twoLineHeader) {
        changeHeadingLines(first);
        redrawn = true;
    }
    if (!redrawn && (settings.yearFlags != before.yearFlags ||
                     settings.indentPerLevel != before.indentPerLevel)) {
        view::requestListFrom(first);
        redrawn = true;
    }
    if (!redrawn) {
        applyDisplayLevel(before.displayLevel);
    } else if (settings.displayLevel != before.displayLevel) {
        // The screen was drawn afresh: the cursor goes to its first task, which the level shows.
        taskList.current = int16_t(first);
        view::setCursorRow(listView.firstListRow);
    }
    return CMD_DONE;
}

void applyDisplayLevel(int oldLevel) {
    const int level = settings.displayLevel;
    if (level == oldLevel || taskList.count <= 0) return;
    int first = listView.rowTask[listView.firstListRow];
    if (first <= 0 || first > taskList.count) first = taskList.current;
    const int rows = screen::lastRow - listView.firstListRow;
    int filled = 0;
    int n = first;
    for (const Task* task = core::taskAt(first); task != nullptr && filled < rows;
         task = task->next, ++n) {
        if (level < oldLevel) {
            if (!shown(task, oldLevel)) continue;
            if (shown(task, level)) {
                ++filled;
                continue;
            }
            if (n != first) {
                view::requestShowFrom(first);
                return;
            }
            // The first row's task is hidden now: the list goes on from the next one shown.
            int next = n + 1;
            for (const Task* t = task->next; t != nullptr && !shown(t, level); t = t->next)
                ++next;
            if (next > taskList.count) {
                next = n;
                for (const Task* t = task; t->prev != nullptr && !shown(t, level); t = t->prev)
                    --next;
            }
            view::requestShowFrom(next);
            return;
        }
        if (!shown(task, level)) continue;
        if (!shown(task, oldLevel)) {
            view::requestShowFrom(first);
            return;
        }
        ++filled;
    }
}

}  // namespace options
