// The pop-up choice list: a framed list of texts under a title, in one column or, when long,
// two columns that scroll, from which the user picks one with the keys or the mouse.
#pragma once

#include <cstdint>

namespace dialog {

// Shows the texts of `list` (ended by the first empty text) in slots `width` columns wide and
// returns the index of the chosen one in the whole list; -27 after Esc, a click outside the list
// or when the list cannot be opened; -2 after a click on an empty slot after the last text; -1
// for an empty list, which is not shown.
int16_t chooseFromList(const char* const* list, int width, const char* title);

// Fills the page of the list that is open, column by column, from `list` (the first text shown);
// slots after the last text are drawn blank. Returns the number of texts drawn.
int drawChoices(const char* const* list, int width);

}  // namespace dialog
