// Display detection, the description of the current screen, the number of text rows, and the
// switch between text mode and graphics-text mode.
#pragma once

#include <cstdint>

namespace screen {

// Display adapter classes, from the graphics library's detection.
enum AdapterKind : int16_t {
    ADAPTER_NONE = 0,
    ADAPTER_CGA = 1,
    ADAPTER_MCGA = 2,
    ADAPTER_EGA = 3,
    ADAPTER_HERCULES = 7,
    ADAPTER_VGA = 9,
};

struct ScreenInfo {
    int16_t widthPx = 0;  // 0 in text mode
    int16_t heightPx = 0;
    int16_t columns = 80;
    int16_t rows = 25;
    int16_t biosMode = 3;
    int16_t adapter = ADAPTER_VGA;
    int16_t videoMemoryKB = 64;
};

// The direct-video detection used by the rectangle save and restore.
struct TextAdapter {
    uint8_t kind = 4;  // 0 monochrome, 1 CGA, 2 MCGA, 3 EGA, 4 VGA
    uint8_t colour = 1;
    uint8_t mode = 3;
    uint8_t page = 0;
    uint8_t lastRowIndex = 24;
    uint8_t cgaModeValue = 0;
    uint16_t segment = 0xB800;
};

// Screen state kept here for the whole run.
extern ScreenInfo screenInfo;
extern TextAdapter textAdapter;
extern int16_t graphicsText;  // 1 while text is drawn by the graphics-mode text renderer
extern uint8_t lastRow;       // the status line, rows - 1
extern int16_t screenWidth;   // columns used for all layout
extern int16_t charHeight;    // graphics-text mode: pixel height of a cell
extern int16_t cellWidth;     // graphics-text mode: pixel width of a cell

void detectAdapter();
ScreenInfo& queryScreen(ScreenInfo& info);
int16_t setRows(int16_t wanted);
int16_t setGraphicsMode(int16_t graphMode);
void startGraphicsText();
void leaveGraphicsMode();
// Gives the screen the display's present size where the display decides it (text mode: the
// window's columns and rows; graphics-text mode: its rows); the screen description, lastRow and
// screenWidth follow. True when the size changed.
bool fitScreenToDisplay();
void saveVideoState();
// Gives back the mode and page saved at start-up, and the attribute the screen had then.
uint8_t restoreVideoState();
void snowOff();
void snowOn();

// The start-up part of this module (cell buffer, video state, mode 3, detection, driver
// registration); ends the program with status 1 when no graphics driver can be registered.
void videoStartUp();

// A saved rectangle of cells: a header of three words (byte offset of the top-left cell, rows,
// columns) followed by the cells row by row.
using RectBlock = uint16_t*;
RectBlock saveRect(int top, int left, int bottom, int right, uint8_t attr);
void restoreRect(RectBlock block);
RectBlock saveShadowRect(uint16_t* shadow, int top, int left, int bottom, int right, uint8_t attr);
void restoreShadowRect(uint16_t* shadow, RectBlock block);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetModes();

}  // namespace screen
