// The graphics library: detection, start and stop, and the drawing operations the program uses,
// over a 16-colour framebuffer. Coordinates are pixels, colours 0 to 15.
#pragma once

#include <cstdint>

namespace platform {

// detectgraph drivers.
constexpr int DETECT = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMONO = 5, IBM8514 = 6,
              HERCMONO = 7, ATT400 = 8, VGA = 9, PC3270 = 10;
// Modes of the drivers.
constexpr int CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHI = 4;
constexpr int MCGAC0 = 0, MCGAC1 = 1, MCGAC2 = 2, MCGAC3 = 3, MCGAMED = 4, MCGAHI = 5;
constexpr int EGALO = 0, EGAHI = 1;
constexpr int VGALO = 0, VGAMED = 1, VGAHI = 2;
constexpr int HERCMONOHI = 0;
// graphresult codes.
constexpr int grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
              grInvalidDriver = -4, grNoLoadMem = -5, grInvalidMode = -10, grError = -11;
// The two drivers linked into the program, for registerbgidriver.
constexpr int CGA_driver = 1, EGAVGA_driver = 2;
// Fill and line styles, putimage operations.
constexpr int EMPTY_FILL = 0, SOLID_FILL = 1;
constexpr int SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1, THICK_WIDTH = 3;
constexpr int COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4;

void detectgraph(int& driver, int& mode);
int registerbgidriver(int driver);  // the driver number on success, negative on failure
void initgraph(int& driver, int& mode, const char* path);
int graphresult();  // the result of the last operation, then reset to grOk
void closegraph();
void restorecrtmode();  // back to the text mode that was active before initgraph
bool graphicsActive();
int getmaxx();
int getmaxy();

void setbkcolor(int colour);
void setcolor(int colour);
void setfillstyle(int pattern, int colour);
void setlinestyle(int style, unsigned pattern, int thickness);
void bar(int left, int top, int right, int bottom);
void moveto(int x, int y);
void lineto(int x, int y);
void line(int x1, int y1, int x2, int y2);
void floodfill(int x, int y, int border);
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* image);
void putimage(int left, int top, const void* image, int op);

// The 16-colour framebuffer itself (stands in for the planar video memory): one byte per pixel,
// row-major, getmaxx() + 1 pixels wide. The program's graphics-mode text renderer draws here.
uint8_t* framebuffer();

// The pixels of a rectangle of text cells were moved by whole rows (lines > 0 up, < 0 down), as
// graphics-text mode scrolls; a back end may move what it shows the same way.
void noteCellScroll(int top, int left, int bottom, int right, int lines);

// Text the program drew into the framebuffer at a pixel position off the cell grid, in the
// graphics font. A back end that shows the pixels as block symbols shows such text as
// characters in the nearest cells, for as long as its pixels are still there.
void noteTextAt(int x, int y, uint8_t attr, const char* text, int length);

// The program's shadow copy of the text cells in graphics-text mode; the back ends present these
// cells as the text of the screen while graphics is active. Null gives the text memory back.
void setShadowCells(const uint16_t* cells, int columns, int rows);

}  // namespace platform
