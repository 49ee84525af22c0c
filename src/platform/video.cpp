// The emulated display adapter: text video memory, the BIOS video services, the console
// library's row switch, and the frame that the back ends show.
#include "platform/video.h"

#include <algorithm>
#include <vector>

#include "platform/fonts/fonts.h"
#include "platform/graphics.h"
#include "platform/machine.h"

namespace platform {

namespace {

// One row more than the tallest text mode, for routines that read the row below the last.
constexpr int memoryRows = maxTextRows + 2;
constexpr uint16_t blankCell = 0x0720;
constexpr int maxPcColumns = 80;

Adapter adapterKind = Adapter::vga;
uint16_t textCells[maxColumns * memoryRows];
uint8_t biosMode = 3;
uint8_t activePage = 0;
int textRows = 25;
int textColumns = 80;
bool sizeChangeSeen = false;  // the display's size changed and the program has not asked yet
uint8_t cursorRow[8], cursorCol[8];
uint8_t cursorStart = 6, cursorEnd = 7;
std::vector<ScrollOp> pendingScrolls;
bool scrollsDropped = false;  // too many scrolls came since the last frame: none are passed on

bool monochrome() {
    return adapterKind == Adapter::mono || adapterKind == Adapter::hercules;
}

bool textModeNumber(uint8_t mode) {
    return mode <= 3 || mode == 7;
}

void clearText() {
    std::fill(std::begin(textCells), std::end(textCells), blankCell);
}

uint16_t& cell(int row, int col) {
    return textCells[row * textColumns + col];
}

// The text screen's size the display asks for, within what the program lays itself out in;
// false when the display takes any size.
bool displayTextSize(int& columns, int& rows) {
    int c = 0, r = 0;
    if (!backend().displaySize(c, r)) return false;
    columns = std::clamp(c, minColumns, maxColumns);
    rows = std::clamp(r, minTextRows, maxTextRows);
    return true;
}

// A text mode's size: the display's where it decides, else 80 columns and the given rows.
void setTextSize(int pcRows) {
    if (!displayTextSize(textColumns, textRows)) {
        textColumns = maxPcColumns;
        textRows = pcRows;
    }
}

// The character height of the text font of the adapter at the current row count.
int textPoints() {
    if (textRows > 25) return 8;
    switch (adapterKind) {
        case Adapter::vga:
        case Adapter::mcga:
            return 16;
        case Adapter::cga:
            return 8;
        default:
            return 14;
    }
}

const uint8_t* romFont(int points) {
    if (points == 16) return font8x16;
    if (points == 14) return font8x14;
    return font8x8;
}

// The rectangle's part of one row, from another row or blank: whole runs of cells at a time, since
// the list clears and scrolls its rows on every redraw.
void copyRowPart(int to, int from, int left, int right) {
    const uint16_t* source = &cell(from, left);
    std::copy(source, source + (right - left + 1), &cell(to, left));
}
void blankRowPart(int row, uint16_t blank, int left, int right) {
    uint16_t* start = &cell(row, left);
    const int count = right - left + 1;
    // Sixteen cells at a time: a loop of fixed length the compiler makes one vector step.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        for (int j = 0; j < 16; ++j)
            start[i + j] = blank;
    }
    std::fill(start + i, start + count, blank);
}

void scrollUp(int lines, uint16_t blank, int top, int left, int bottom, int right) {
    for (int r = top; r <= bottom; ++r) {
        if (r + lines <= bottom) {
            copyRowPart(r, r + lines, left, right);
        } else {
            blankRowPart(r, blank, left, right);
        }
    }
}

void scrollDown(int lines, uint16_t blank, int top, int left, int bottom, int right) {
    for (int r = bottom; r >= top; --r) {
        if (r - lines >= top) {
            copyRowPart(r, r - lines, left, right);
        } else {
            blankRowPart(r, blank, left, right);
        }
    }
}

}  // namespace

void resetVideo() {
    adapterKind = Adapter::vga;
    biosMode = 3;
    activePage = 0;
    textRows = 25;
    textColumns = maxPcColumns;
    sizeChangeSeen = false;
    std::fill(std::begin(cursorRow), std::end(cursorRow), 0);
    std::fill(std::begin(cursorCol), std::end(cursorCol), 0);
    cursorStart = 6;
    cursorEnd = 7;
    pendingScrolls.clear();
    clearText();
}

void setAdapter(Adapter kind) {
    adapterKind = kind;
    biosSetMode(monochrome() ? 7 : 3);
}

Adapter adapter() {
    return adapterKind;
}

uint16_t* textMemory() {
    return textCells;
}

void biosSetMode(uint8_t mode) {
    // A monochrome adapter has one text mode; the colour text modes fall back to it.
    if (monochrome() && textModeNumber(mode)) mode = 7;
    biosMode = mode;
    activePage = 0;
    // The graphics modes keep the PC's 80 columns of 8 pixels.
    if (textModeNumber(mode)) {
        setTextSize(25);
    } else {
        textColumns = maxPcColumns;
        textRows = 25;
    }
    std::fill(std::begin(cursorRow), std::end(cursorRow), 0);
    std::fill(std::begin(cursorCol), std::end(cursorCol), 0);
    if (mode == 7) {
        cursorStart = 11;
        cursorEnd = 12;
    } else {
        cursorStart = 6;
        cursorEnd = 7;
    }
    pendingScrolls.clear();
    clearText();
}

VideoModeInfo biosGetMode() {
    return {biosMode, static_cast<uint8_t>(biosColumns()), activePage};
}

void biosSetPage(uint8_t page) {
    if (page < 8) activePage = page;
}

void biosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    cursorStart = startLine;
    cursorEnd = endLine;
}

void biosSetCursorPos(uint8_t page, uint8_t row, uint8_t col) {
    if (page >= 8) return;
    cursorRow[page] = row;
    cursorCol[page] = col;
}

void biosGetCursorPos(uint8_t page, uint8_t& row, uint8_t& col) {
    page &= 7;
    row = cursorRow[page];
    col = cursorCol[page];
}

void biosGetCursorShape(uint8_t& startLine, uint8_t& endLine) {
    startLine = cursorStart;
    endLine = cursorEnd;
}

uint16_t biosReadCharAttr(uint8_t page) {
    page &= 7;
    if (cursorRow[page] >= memoryRows || cursorCol[page] >= textColumns) return blankCell;
    return cell(cursorRow[page], cursorCol[page]);
}

void biosScroll(uint8_t direction, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right) {
    int b = std::min<int>(bottom, textRows - 1);
    int r = std::min<int>(right, textColumns - 1);
    if (top > b || left > r) return;
    int height = b - top + 1;
    uint16_t blank = static_cast<uint16_t>(attr << 8 | ' ');
    // Lines 0, or more lines than the rectangle holds, clear it.
    int n = lines == 0 || lines >= height ? height : lines;
    if (direction == 7) {
        scrollDown(n, blank, top, left, b, r);
    } else {
        scrollUp(n, blank, top, left, b, r);
    }
    if (n < height && !graphicsActive()) {
        noteScroll({top, left, b, r, direction == 7 ? -n : n});
    }
}

DisplayCombination biosDisplayCombination() {
    switch (adapterKind) {
        case Adapter::vga:
            return {0x1A, 0x08, 0x00};
        case Adapter::mcga:
            return {0x1A, 0x0C, 0x00};
        // The EGA sits on a BIOS that knows the service, as in the later machines: code 04h
        // leaves the decision to the EGA information call.
        case Adapter::ega:
            return {0x1A, 0x04, 0x00};
        // Older BIOSes do not know the service and leave AL as it was (00h).
        default:
            return {0x00, 0x00, 0x00};
    }
}

EgaInfo biosEgaInfo() {
    if (adapterKind == Adapter::ega || adapterKind == Adapter::vga) return {0x00, 0x03, 0x0009};
    // Without an EGA BIOS the registers come back as they went in.
    return {0x00, 0x10, 0x0000};
}

FontInfo biosFontInfo(uint8_t bh) {
    uint8_t lastRow = static_cast<uint8_t>(graphicsActive() ? graphicsLastRow() : textRows - 1);
    switch (bh) {
        case 1: {
            int points = 0;
            const uint8_t* glyphs = graphicsFont(points);
            return {static_cast<uint16_t>(points), lastRow, glyphs};
        }
        case 2:
            return {14, lastRow, font8x14};
        case 3:
            return {8, lastRow, font8x8};
        case 6:
            return {16, lastRow, font8x16};
        default: {
            int points = textPoints();
            return {static_cast<uint16_t>(points), lastRow, romFont(points)};
        }
    }
}

uint16_t biosEquipmentWord() {
    // One floppy drive, one printer port; bits 4-5 give the initial video mode.
    uint16_t video = 0;
    switch (adapterKind) {
        case Adapter::mono:
        case Adapter::hercules:
            video = 3;
            break;
        case Adapter::cga:
        case Adapter::mcga:
            video = 2;
            break;
        default:
            video = 0;
            break;
    }
    return static_cast<uint16_t>(0x4001 | video << 4);
}

uint16_t biosColumns() {
    return static_cast<uint16_t>(textColumns);
}

void textMode(int mode) {
    if (mode == 7 || mode == 2) {
        biosSetMode(static_cast<uint8_t>(mode));
        return;
    }
    biosSetMode(3);
    // Where the display decides the size, the 43/50-line mode is the same screen.
    if (mode == C4350 && !displaySetsSize()) {
        if (adapterKind == Adapter::ega) textRows = 43;
        if (adapterKind == Adapter::vga) textRows = 50;
    }
}

int screenHeight() {
    return textRows;
}

int displayRows() {
    return backend().displayRows();
}

bool displaySetsSize() {
    int columns = 0, rows = 0;
    return displayTextSize(columns, rows);
}

void noteDisplayResized() {
    sizeChangeSeen = true;
}

bool displaySizeChanged() {
    bool seen = sizeChangeSeen;
    sizeChangeSeen = false;
    return seen;
}

bool fitTextToDisplay() {
    int columns = textColumns, rows = textRows;
    if (graphicsActive() || !displayTextSize(columns, rows)) return false;
    if (columns == textColumns && rows == textRows) return false;
    // The cells that lie on both screens keep their places; the rest are blank.
    std::vector<uint16_t> old(textCells, textCells + textColumns * memoryRows);
    const int oldColumns = textColumns;
    textColumns = columns;
    textRows = rows;
    clearText();
    const int keepColumns = std::min(oldColumns, columns);
    for (int r = 0; r < memoryRows; ++r)
        std::copy_n(old.begin() + r * oldColumns, keepColumns, textCells + r * columns);
    // Scrolls noted for the old size mean nothing on the new one.
    pendingScrolls.clear();
    scrollsDropped = true;
    return true;
}

void noteScroll(const ScrollOp& op) {
    // Scrolls only spare the back end bytes; past a screenful of them a plain redraw is as cheap,
    // and a long command that never waits must not pile them up.
    constexpr size_t mostScrolls = 64;
    if (scrollsDropped) return;
    if (pendingScrolls.size() >= mostScrolls) {
        pendingScrolls.clear();
        scrollsDropped = true;
        return;
    }
    pendingScrolls.push_back(op);
}

Frame currentFrame() {
    Frame f;
    GraphicsView g = graphicsView();
    f.graphics = g.active;
    if (g.active && g.shadow) {
        f.cells = g.shadow;
        f.columns = g.shadowColumns;
        f.rows = g.shadowRows;
    } else {
        f.cells = textCells;
        f.columns = textColumns;
        f.rows = textRows;
    }
    if (g.active) {
        f.pixels = g.pixels;
        f.widthPx = g.widthPx;
        f.heightPx = g.heightPx;
        std::copy(g.palette, g.palette + 16, f.palette);
        f.texts = g.texts;
    }
    f.cursorRow = cursorRow[activePage];
    f.cursorCol = cursorCol[activePage];
    f.cursorVisible =
        !g.active && !(cursorStart & 0x20) && f.cursorRow < f.rows && f.cursorCol < f.columns;
    f.cursorBlock = cursorEnd - cursorStart >= 3;
    f.mouseVisible = mousePointer(f.mouseRow, f.mouseCol, f.columns, f.rows);
    f.monochrome = monochrome();
    return f;
}

void presentFrame() {
    Frame f = currentFrame();
    f.scrolls.swap(pendingScrolls);
    scrollsDropped = false;
    backend().present(f);
}

}  // namespace platform
