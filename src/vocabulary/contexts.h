// The help contexts by name, and the stack of them that tells which topic F1 shows: each screen
// pushes its context while it is open. The vocabulary of every layer: this header depends on
// nothing of the program; the viewer above it is reached through a hook.
#pragma once

namespace help {

// Every help context the program pushes. A new screen adds its row to helpContexts as well.
enum HelpContext : int {
    HELP_START = 1,       // pushed at start-up, under everything else
    HELP_DIALOG = 3,      // any dialog while it runs
    HELP_LIST = 5,        // the list loop
    HELP_DATE_ENTRY = 6,  // typing a date
    HELP_VIEW_MENU = 7,
    HELP_TASKS_MENU = 8,
    HELP_FILE_MENU = 9,
    HELP_PRINT = 10,      // the Print pull-down and printing
    HELP_SORT_MENU = 11,  // the Sort/Filter pull-down
    HELP_OPTIONS_MENU = 12,
    HELP_GENERAL_OPTIONS = 13,
    HELP_START_SECOND = 14,  // pushed at start-up after HELP_START
    HELP_START_THIRD = 15,   // pushed at start-up last
    HELP_REARRANGE = 31,     // the Rearrange Fields mode
};

struct HelpContextRow {
    HelpContext context;
    const char* what;
};

// clang-format off
//  context                what it covers
inline constexpr HelpContextRow helpContexts[] = {
    {HELP_START,           "start-up"},
    {HELP_DIALOG,          "dialogs"},
    {HELP_LIST,            "the task list"},
    {HELP_DATE_ENTRY,      "date entry"},
    {HELP_VIEW_MENU,       "the View menu"},
    {HELP_TASKS_MENU,      "the Tasks menu"},
    {HELP_FILE_MENU,       "the File menu"},
    {HELP_PRINT,           "printing"},
    {HELP_SORT_MENU,       "the Sort/Filter menu"},
    {HELP_OPTIONS_MENU,    "the Options menu"},
    {HELP_GENERAL_OPTIONS, "general options"},
    {HELP_START_SECOND,    "start-up, second"},
    {HELP_START_THIRD,     "start-up, third"},
    {HELP_REARRANGE,       "rearranging fields"},
    {HelpContext(0),       nullptr},
};
// clang-format on

// True for a context that has a row in helpContexts.
constexpr bool knownHelpContext(int context) {
    for (const HelpContextRow* row = helpContexts; row->what != nullptr; ++row) {
        if (row->context == context) return true;
    }
    return false;
}

// Pushes a context; a full stack first forgets its oldest entry. Gives the new depth.
int pushHelp(int context);
// Removes the topmost entry equal to `context` (the top one when none is), giving the context
// that is then current.
int popHelp(int context);
int currentHelp();  // the context on top, 0 when the stack is empty
int helpDepth();
// The entry at a 1-based position from the bottom (the top is at helpDepth()); 0 outside.
int helpAt(int position);

// F1: the help viewer on the context on top. The viewer installs itself; until then F1 shows
// nothing.
using HelpViewer = void (*)();
void setHelpViewer(HelpViewer viewer);
void showContextHelp();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetHelp();

}  // namespace help
