// The pop-up choice list: a framed list of texts under a title, in one column or, when long,
// two columns that scroll, from which the user picks one with the keys or the mouse.
#pragma once

#include <cstdint>

namespace dialog {

// What the choice list gives instead of an index.
constexpr int16_t CHOICE_CANCELLED = -27;  // Esc, a click outside the list, or no room to open it
constexpr int16_t CHOICE_PAST_END = -2;    // a click on an empty slot after the last text
constexpr int16_t CHOICE_EMPTY = -1;       // an empty list, which is not shown

// Shows the texts of `list` (ended by the first empty text) in slots `width` columns wide and
// returns the index of the chosen one in the whole list, or one of the CHOICE_ codes above.
int16_t chooseFromList(const char* const* list, int width, const char* title);

// Fills the page of the list that is open, column by column, from `list` (the first text shown);
// slots after the last text are drawn blank. Returns the number of texts drawn.
int drawChoices(const char* const* list, int width);

}  // namespace dialog
