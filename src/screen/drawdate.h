// Drawing a date on the screen. It sits with the screen, below the dialogs that show dates, and
// apart from the date rules so that they link without the screen.
#pragma once

#include <cstdint>

#include "vocabulary/dates.h"

namespace dates {

// Formats the date and writes it at row and column, cut to width (at most 8 with the year, 5
// without).
void drawDate(int row, int col, const Date& date, bool withYear, uint8_t attr, int width);

}  // namespace dates
