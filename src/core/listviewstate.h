// The list view's own state: where the list starts, where its cursor is and which task each
// row shows. The view keeps it and changes it; other modules read it, and ask the view (the
// functions of view/listview.h) to move the cursor or redraw.
#pragma once

#include <cstdint>

// Rows of the task-per-row table: the tallest screen (104 text rows in a tall terminal) + 1.
constexpr int maxScreenRows = 105;

struct ListViewState {
    uint8_t firstListRow = 3;             // screen row of the first task: 3 + twoLineHeader
    int16_t cursorRow = 3;                // screen row of the current task
    int16_t cursorCol = 0;                // screen column of the text cursor in the edited field
    int16_t rowTask[maxScreenRows] = {};  // number of the task shown on each row, 0 for none
};

// Read only outside the view; the message box and the choice list keep clear of the cursor.
extern const ListViewState& listView;

namespace view {
// The same state, to change: the view's own files, and tests that set up a screen.
extern ListViewState viewState;
}  // namespace view
