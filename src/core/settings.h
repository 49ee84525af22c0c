// The program-wide settings, in two parts by who keeps them: the user's options and the state of
// this run. One instance of each for the run. The list view keeps its own state
// (core/listviewstate.h).
#pragma once

#include <cstdint>

#include "screen/options.h"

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
    bool twoLineHeader = false;     // column headings on two lines
};
extern Settings settings;

// The state of this run, never saved. Today's date is the dates module's (dates::today).
struct RunState {
    bool modified = false;      // changed since loaded or saved
    bool diagramShown = false;  // the timeline diagram is on screen
    bool insertOn = true;       // field editing inserts ("Insrt"/"Ovrw"); never saved
};
extern RunState runState;
