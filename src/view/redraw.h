// What a command asks the list view to draw again. The request is kept until the list loop
// presents it, once, after the command: a command that changes the list several times draws it
// once, and no module but the view draws the list, its headings or the title line.
#pragma once

struct Task;

namespace view {

// The list with task n on the first list row, as redrawFrom draws it. The rows are laid out at
// once (rowOf, the cursor and a display level raised for a hidden task n tell the new places
// straight away, and the status line is cleared); they are drawn when the redraws are presented.
// A later request for the list replaces an earlier one.
void requestListFrom(int n);
// The same for a caller that holds task n itself.
void requestListFrom(Task* task, int n);
// Task n becomes the current task, on the first list row with the cursor on it.
void requestShowFrom(int n);
// The column headings, and the diagram's scale beside them.
void requestHeadings();
// The title line with the menu bar.
void requestTitleLine();

// Draws what was asked for since the last time: the title line, the headings, then the list.
// The list loop calls it after every command; a command that asks a question or shows a message
// after asking for a redraw calls it first, so that the list behind the question shows the
// change.
void presentRedraws();

// Forgets what was asked for, for a run that starts again in the same process.
void resetRedraws();

}  // namespace view
