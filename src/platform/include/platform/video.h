// Text video memory, the BIOS video services and the console library's text-mode switch.
#pragma once

#include <cstdint>

namespace platform {

// The emulated display adapter; chosen before start-up (--adapter) and fixed for the run.
enum class Adapter { vga, ega, mcga, cga, mono, hercules };

void setAdapter(Adapter kind);
Adapter adapter();

// Text video memory (the B800:0000 block): cells of biosColumns() to a row, row-major,
// character in the low byte and attribute in the high byte. It holds at least maxTextRows rows
// of maxColumns cells.
constexpr int maxColumns = 132;
constexpr int maxTextRows = 104;
// The smallest text screen the program lays itself out in.
constexpr int minColumns = 80;
constexpr int minTextRows = 24;
uint16_t* textMemory();

// int 10h AH=00h: set the video mode (3 = 80x25 colour text, 7 = monochrome text); clears the
// screen and resets the text rows to 25.
void biosSetMode(uint8_t mode);

struct VideoModeInfo {
    uint8_t mode;     // AL
    uint8_t columns;  // AH
    uint8_t page;     // BH
};
VideoModeInfo biosGetMode();                                        // int 10h AH=0Fh
void biosSetPage(uint8_t page);                                     // int 10h AH=05h
void biosSetCursorShape(uint8_t startLine, uint8_t endLine);        // int 10h AH=01h; start bit 5 hides
void biosSetCursorPos(uint8_t page, uint8_t row, uint8_t col);      // int 10h AH=02h
void biosGetCursorPos(uint8_t page, uint8_t& row, uint8_t& col);    // int 10h AH=03h
void biosGetCursorShape(uint8_t& startLine, uint8_t& endLine);      // int 10h AH=03h, CH/CL
uint16_t biosReadCharAttr(uint8_t page);                            // int 10h AH=08h at the cursor

// int 10h AH=06h (direction 6, up) or AH=07h (direction 7, down): scroll the rectangle by
// `lines`, or clear it when lines is 0; vacated cells become blanks in attr. The terminal back
// end turns a scroll into the terminal's own scrolling.
void biosScroll(uint8_t direction, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right);

struct DisplayCombination {
    uint8_t al;         // 1Ah when the service exists
    uint8_t active;     // BL: active display code
    uint8_t alternate;  // BH
};
DisplayCombination biosDisplayCombination();                        // int 10h AX=1A00h

struct EgaInfo {
    uint8_t bh;   // 0 colour, 1 monochrome
    uint8_t bl;   // memory: 0 = 64 KB ... 3 = 256 KB
    uint16_t cx;  // switch settings; stays 0 when there is no EGA/VGA
};
EgaInfo biosEgaInfo();                                              // int 10h AH=12h BL=10h, CX=0

struct FontInfo {
    uint16_t points;        // CX: bytes per character (character height)
    uint8_t lastRow;        // DL: rows - 1
    const uint8_t* glyphs;  // ES:BP: 256 glyphs of `points` bytes each, bit 7 = leftmost pixel
};
// int 10h AX=1130h: BH=0 the interrupt 1Fh vector (only lastRow and points are meaningful for
// text mode), BH=1 the current graphics font (int 43h).
FontInfo biosFontInfo(uint8_t bh);

// int 10h AH=11h BL=0 DL=rows: load a ROM font for graphics modes; AL=22h 8x14, 23h 8x8,
// 24h 8x16.
void biosLoadGraphicsFont(uint8_t al, uint8_t rows);

uint16_t biosEquipmentWord();  // int 11h
uint16_t biosColumns();        // BIOS data area word 0040:004A

// The console library's text-mode switch: C80 gives 25 rows, C4350 the 43-line (EGA) or
// 50-line (VGA) mode; screenHeight is its text-information service.
constexpr int C80 = 3;
constexpr int C4350 = 64;
void textMode(int mode);
int screenHeight();
// The text rows the display in front of the user can show at once (a terminal's height); 0
// when it sets no limit.
int displayRows();

// Whether the display in front of the user decides the text screen's size (a terminal window,
// a headless run given --size). Then the text modes take its columns (80 to 132) and rows
// (24 to 104) and the row switch has no effect; otherwise they are the PC's 80 columns and
// 25, 43 or 50 rows.
bool displaySetsSize();
// The display changed its size since the last call (a terminal window resized); the text screen
// keeps its size until the program takes the new one with fitTextToDisplay.
bool displaySizeChanged();
// Gives the text screen the display's present size, keeping the cells that lie on both the old
// and the new screen. True when the size changed. Nothing happens while graphics is active.
bool fitTextToDisplay();

}  // namespace platform
