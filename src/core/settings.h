// The program-wide settings and view state that the modules share; one instance for the run.
#pragma once

#include <cstdint>

#include "dates/dates.h"

constexpr int maxScreenRows = 51;  // rows of the task-per-row table (up to 50 rows + 1)

struct Settings {
    // The list and its options.
    uint8_t displayLevel = 10;     // deepest level shown; 1 shows master tasks only
    int16_t indentPerLevel = 2;    // columns of indentation per level below 1
    bool autoCalc = true;          // roll-up after every change ("Auto"/"Manul")
    bool modified = false;         // changed since loaded or saved
    bool verifyFileActions = true; // ask before a file action discards changes
    uint8_t yearFlags = 0x01;      // two bits per date column: Start, Due, Created, Done
    int16_t defaultDueDays = 0;    // days from today to a new task's due date; 0 = no dates
    bool insertOn = true;          // field editing inserts ("Insrt"/"Ovrw")
    bool diagramShown = false;     // the timeline diagram is on screen
    Date today;                    // taken once at start-up
    bool twoLineHeader = false;    // column headings on two lines
    int16_t rowsWanted = 25;       // screen rows asked for in the general options

    // The colour table, in the order the colour classes lie in memory.
    struct Colours {
        uint8_t messages = 0x40;   // message boxes and yes/no prompts
        uint8_t help = 0x1E;       // help viewer, calendar
        uint8_t dialog = 0x70;     // inside of dialogs and choice lists
        uint8_t editLine = 0x3F;   // status line, edit line, indicators
        uint8_t dialogFrame = 0x70;
        uint8_t normal = 0x17;     // task list, clearing the screen
        uint8_t mainMenu = 0x70;   // menu bar and pull-downs, diagram labels
    } colours;

    // The list view.
    uint8_t firstListRow = 3;      // screen row of the first task: 3 + twoLineHeader
    int16_t cursorRow = 3;         // screen row of the current task
    int16_t cursorCol = 0;         // screen column of the text cursor in the edited field
    int16_t rowTask[maxScreenRows] = {};  // number of the task shown on each screen row, 0 for none
};

extern Settings settings;
