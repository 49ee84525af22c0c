// What the files of the screen's output share: the cell buffer written and read a cell at a
// time, the pointer kept off what is drawn, and the pixel bands a rectangle is cut into. For the
// output files only (output.cpp, windows.cpp, statusline.cpp).
#pragma once

#include <cstdint>

#include "screen/input.h"

namespace screen::parts {

// The cells of one screen row in the buffer.
int stride();
uint16_t makeCell(uint8_t ch, uint8_t attr);
// Draws cells of the buffer in pixels in graphics-text mode; elsewhere the buffer is the screen.
void drawCells(int index, int count);
void storeText(int row, int col, uint8_t attr, const char* text, int length);
// A cell on the screen; outside it, a blank.
uint16_t cellAt(int row, int col);
// Puts one cell on the screen; cells right of the last column are not part of it.
void putCell(int row, int col, uint16_t cell);
// Puts a run of cells on one row, as putCell would one after another.
void putCellRun(int row, int col, const uint16_t* cells, int count);
// Reads a run of cells on one row, as cellAt would one after another.
void cellsAt(int row, int col, int count, uint16_t* out);
void blankCells(int row, int col, int count, uint8_t attr);
// The number of bands a pixel rectangle is cut into so that each band's image fits the limit
// and its height fits a byte.
int bandCount(int x0, int y0, int x1, int height, int& bandHeight);

// Back to the start for the windows and the status line.
void resetWindows();
void resetStatus();

// Hides the mouse pointer for the life of the guard when it stands on one of the rows.
class PointerGuard {
  public:
    PointerGuard(int firstRow, int lastRowCovered) {
        int row = mouseRow();
        hidden_ = row >= 0 && row >= firstRow && row <= lastRowCovered;
        if (hidden_) mousePointer(2);
    }
    ~PointerGuard() {
        if (hidden_) mousePointer(1);
    }
    PointerGuard(const PointerGuard&) = delete;
    PointerGuard& operator=(const PointerGuard&) = delete;

  private:
    bool hidden_ = false;
};

}  // namespace screen::parts
