// The program-wide settings, in three parts by who keeps them: the user's options, the state of
// this run, and the list view's own state. One instance of each for the run.
#pragma once

#include <cstdint>

#include "screen/options.h"

// Rows of the task-per-row table: the tallest screen (60 graphics rows of the 8x8 font) + 1.
constexpr int maxScreenRows = 61;

// What the general options, the colours and the task file hold. The colour table and the rows
// wanted are the screen's part, which the screen reads from here.
struct Settings : screen::ScreenOptions {
    using Colours = screen::ColourClass;
    uint8_t displayLevel = 10;      // deepest level shown; 1 shows master tasks only
    int16_t indentPerLevel = 2;     // columns of indentation per level below 1
    bool autoCalc = true;           // roll-up after every change ("Auto"/"Manul")
    bool verifyFileActions = true;  // ask before a file action discards changes
    uint8_t yearFlags = 0x01;       // two bits per date column: Start, Due, Created, Done
    int16_t defaultDueDays = 0;     // days from today to a new task's due date; 0 = no dates
    bool insertOn = true;           // field editing inserts ("Insrt"/"Ovrw")
    bool twoLineHeader = false;     // column headings on two lines
};
extern Settings settings;

// The state of this run, never saved. Today's date is the dates module's (dates::today).
struct RunState {
    bool modified = false;      // changed since loaded or saved
    bool diagramShown = false;  // the timeline diagram is on screen
};
extern RunState runState;

// The list view's own state. Only the list view (src/view, which holds the instance) changes
// it; the message box and the choice list read where the list lies and where its cursor is.
struct ListViewState {
    uint8_t firstListRow = 3;             // screen row of the first task: 3 + twoLineHeader
    int16_t cursorRow = 3;                // screen row of the current task
    int16_t cursorCol = 0;                // screen column of the text cursor in the edited field
    int16_t rowTask[maxScreenRows] = {};  // number of the task shown on each row, 0 for none
};
extern ListViewState listView;
