// All screen output: text and cells at a position, attributes, scrolling, windows with frames
// and shadows, the status line with its timed message and indicators, and number formatting
// (output.cpp, windows.cpp, statusline.cpp and numbers.cpp).
#pragma once

#include <cstdint>

namespace screen {

// Cell (0,0) of the screen: text memory in text mode, the shadow cells in graphics-text mode.
extern uint16_t* cellBuffer;
// The number of cells the cell buffer holds (text memory, or the shadow cells with their spare
// row); no write goes past it.
int cellCount();

struct WindowData;
using Window = WindowData*;

void putText(int row, int col, uint8_t attr, const char* text);
void putTextNoMouse(int row, int col, uint8_t attr, const char* text);
void putCells(int row, int col, const uint16_t* cells);  // ends at a cell whose character is 0
int putField(const char* text, int width, int row, int col, uint8_t attr);
// Exactly count bytes, with no terminating zero.
void readChars(int row, int col, int count, char* out);
void readAttrs(int row, int col, int count, uint8_t* out);
void readCells(int row, int col, int count, uint16_t* out);
void setAttrs(int row, int col, int count, uint8_t attr);
void fillCells(uint16_t cell, uint16_t* cells, int count);
// direction 6 scrolls up, 7 down; lines 0 clears the rectangle.
void scrollArea(int lines, int top, int left, int bottom, int right, uint8_t attr, int direction);
// Give the saved cells back with putCells and free them with delete[].
uint16_t* saveLine(int row, int colFrom, int colTo, uint8_t attr);
Window openWindow(int top, int left, int bottom, int right, uint8_t fillAttr, uint8_t frameAttr);
void closeWindow(Window window);
// Frees a window whose screen is gone (a run given up while it was open) without drawing.
void discardWindow(Window window);
void drawSeparator(int row, int left, int right, uint8_t innerAttr, uint8_t frameAttr);
uint8_t reverseAttr(uint8_t attr);

void showStatus(const char* text);
void clearStatus();
bool statusShown();
// Seconds the timed status message has left, or a negative value when none is showing.
double statusSecondsLeft();
void showInsertState(bool on);
void showAutoMode(bool on);

// The buffer holds at least width + 2 bytes, and never fewer than 4.
char* formatNumber(char* buffer, float value, int width, int decimals);
char* dupString(const char* text, int size);  // free with delete[]

// The message box is built on this module, so the messages this module shows (and those of the
// display and drive services) reach it through a hook that the dialog module installs. Until then
// such messages are dropped.
using MessageBoxHook = void (*)(const char* text);
void setMessageBoxHook(MessageBoxHook hook);
void showMessageBox(const char* text);
// The way out when a block the screen cannot do without is not to be had (saveLine). Until the
// dialog module installs its own, the program ends with status 1.
using OutOfMemoryHook = void (*)();
void setOutOfMemoryHook(OutOfMemoryHook hook);

// A change of the display's size (a terminal window resized) is taken in the one wait of every
// loop: open windows are lifted off, the screen takes the display's size, the hook draws the
// program's screen again at that size, and the windows go back on at their places, over it.
using ResizeHook = void (*)();
void setResizeHook(ResizeHook hook);
void followDisplaySize();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetOutput();

}  // namespace screen
