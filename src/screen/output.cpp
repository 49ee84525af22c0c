// Screen output at a position: cells and text put and read, attributes, scrolling, saved lines,
// and the hooks through which the screen reaches the message box. The windows, the status line
// and number formatting have files of their own.
#include "screen/output.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/options.h"
#include "screen/outputparts.h"

namespace screen {

uint16_t* cellBuffer = nullptr;

using namespace parts;

namespace {

constexpr unsigned maxImageBytes = 0xFFF0;

// Both constant: the settings may hand theirs over before any other start-up code runs.
constexpr ScreenOptions defaultOptions{};
const ScreenOptions* currentOptions = &defaultOptions;

MessageBoxHook messageBoxHook = nullptr;
void endForWantOfMemory() {
    platform::terminate(1);
}
OutOfMemoryHook outOfMemoryHook = endForWantOfMemory;

// Stores cells from (row, col) on, wrapping into the next rows as text memory does, but never
// past the end of the buffer; then draws them.
void storeCells(int row, int col, const uint16_t* cells, int count) {
    int index = row * stride() + col;
    if (index < 0) {
        cells -= index;
        count += index;
        index = 0;
    }
    count = std::min(count, cellCount() - index);
    if (count <= 0) return;
    std::copy(cells, cells + count, cellBuffer + index);
    drawCells(index, count);
}

}  // namespace

namespace parts {

int stride() {
    return screenInfo.columns > 0 ? screenInfo.columns : 80;
}

uint16_t makeCell(uint8_t ch, uint8_t attr) {
    return uint16_t(attr << 8 | ch);
}

// Draws cells of the buffer in pixels, row by row and in runs of one attribute; rows past the
// status line are never drawn.
void drawCells(int index, int count) {
    if (!graphicsText || count <= 0) return;
    const int columns = stride();
    char text[256];
    while (count > 0) {
        const int row = index / columns, col = index % columns;
        if (row > lastRow) return;
        const int inRow = std::min(count, columns - col);
        int i = 0;
        while (i < inRow) {
            const uint8_t attr = uint8_t(cellBuffer[index + i] >> 8);
            int n = 0;
            while (i + n < inRow && uint8_t(cellBuffer[index + i + n] >> 8) == attr) {
                text[n] = char(cellBuffer[index + i + n] & 0xFF);
                ++n;
            }
            gfxDrawText(row, col + i, attr, text, n);
            i += n;
        }
        index += inRow;
        count -= inRow;
    }
}

void storeText(int row, int col, uint8_t attr, const char* text, int length) {
    uint16_t cells[256];
    while (length > 0) {
        const int n = std::min(length, 256);
        // Sixteen cells at a time: a loop of fixed length the compiler makes one vector step.
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            for (int j = 0; j < 16; ++j)
                cells[i + j] = makeCell(uint8_t(text[i + j]), attr);
        }
        for (; i < n; ++i)
            cells[i] = makeCell(uint8_t(text[i]), attr);
        storeCells(row, col, cells, n);
        col += n;
        text += n;
        length -= n;
    }
}

uint16_t cellAt(int row, int col) {
    if (row < 0 || col < 0 || col >= stride()) return makeCell(' ', options().colours.normal);
    const int index = row * stride() + col;
    return index < cellCount() ? cellBuffer[index] : makeCell(' ', options().colours.normal);
}

void putCell(int row, int col, uint16_t cell) {
    if (row < 0 || col < 0 || col >= screenWidth) return;
    storeCells(row, col, &cell, 1);
}

void putCellRun(int row, int col, const uint16_t* cells, int count) {
    if (row < 0) return;
    if (col < 0) {
        cells -= col;
        count += col;
        col = 0;
    }
    count = std::min(count, screenWidth - col);
    if (count > 0) storeCells(row, col, cells, count);
}

void cellsAt(int row, int col, int count, uint16_t* out) {
    // A run inside one row of the buffer is copied whole.
    const int index = row * stride() + col;
    if (row >= 0 && col >= 0 && count > 0 && col + count <= stride() &&
        index + count <= cellCount()) {
        std::copy(cellBuffer + index, cellBuffer + index + count, out);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = cellAt(row, col + i);
}

void blankCells(int row, int col, int count, uint8_t attr) {
    const std::string blanks(size_t(std::max(count, 0)), ' ');
    storeText(row, col, attr, blanks.c_str(), count);
}

int bandCount(int x0, int y0, int x1, int height, int& bandHeight) {
    int count = 1;
    for (;;) {
        bandHeight = (height + count - 1) / count;
        if (bandHeight <= 255 &&
            platform::imagesize(x0, y0, x1, y0 + bandHeight - 1) <= maxImageBytes)
            return count;
        ++count;
    }
}

}  // namespace parts

namespace {

// Moves the shadow cells of a rectangle as the BIOS scroll moves text memory.
void scrollCells(int lines, int top, int left, int bottom, int right, uint8_t attr, bool up) {
    const int height = bottom - top + 1, width = right - left + 1;
    if (lines <= 0 || lines >= height) lines = height;
    for (int i = 0; i < height - lines; ++i) {
        const int to = up ? top + i : bottom - i;
        const int from = up ? to + lines : to - lines;
        uint16_t* dest = cellBuffer + to * stride() + left;
        const uint16_t* src = cellBuffer + from * stride() + left;
        std::copy(src, src + width, dest);
    }
    const uint16_t blank = makeCell(' ', attr);
    for (int i = 0; i < lines; ++i) {
        const int row = up ? bottom - i : top + i;
        fillCells(blank, cellBuffer + row * stride() + left, width);
    }
}

// Moves the pixels of a rectangle by `shift` pixel rows; false when no image block could be had.
bool movePixels(int x0, int y0, int x1, int y1, int shift, bool up) {
    const int height = y1 - y0 + 1 - shift;
    int bandHeight = 0;
    const int count = bandCount(x0, y0, x1, height, bandHeight);
    auto* image = new (std::nothrow) uint8_t[platform::imagesize(x0, y0, x1, y0 + bandHeight - 1)];
    if (!image) return false;
    for (int i = 0; i < count; ++i) {
        // Scrolling up takes the bands from the top, scrolling down from the bottom, so no band
        // is overwritten before it has moved.
        const int band = up ? i : count - 1 - i;
        const int from = (up ? y0 + shift : y0) + band * bandHeight;
        const int to = std::min(from + bandHeight - 1, up ? y1 : y1 - shift);
        if (from > to) continue;
        platform::getimage(x0, from, x1, to, image);
        platform::putimage(x0, up ? from - shift : from + shift, image, platform::COPY_PUT);
    }
    delete[] image;
    return true;
}

void scrollGraphics(int lines, int top, int left, int bottom, int right, uint8_t attr, bool up) {
    scrollCells(lines, top, left, bottom, right, attr, up);
    const int x0 = left * cellWidth, y0 = top * charHeight;
    const int x1 = std::min((right + 1) * cellWidth - 1, platform::getmaxx());
    const int y1 = std::min((bottom + 1) * charHeight - 1, platform::getmaxy());
    if (x0 > x1 || y0 > y1) return;
    platform::setfillstyle(platform::SOLID_FILL, (attr >> 4) & 7);
    const int shift = lines * charHeight;
    if (lines == 0 || shift > y1 - y0) {
        platform::bar(x0, y0, x1, y1);
        return;
    }
    if (!movePixels(x0, y0, x1, y1, shift, up)) {
        // The cells have moved already; drawing them again keeps the pixels in step.
        for (int row = top; row <= bottom; ++row)
            drawCells(row * stride() + left, right - left + 1);
        showMessageBox("Out of memory.\xa0");
        return;
    }
    if (up) {
        platform::bar(x0, y1 - shift + 1, x1, y1);
    } else {
        platform::bar(x0, y0, x1, y0 + shift - 1);
    }
    platform::noteCellScroll(top, left, bottom, right, up ? lines : -lines);
}

}  // namespace

void useOptions(const ScreenOptions& options) {
    currentOptions = &options;
}

const ScreenOptions& options() {
    return *currentOptions;
}

void putText(int row, int col, uint8_t attr, const char* text) {
    PointerGuard guard(row - 1, row);
    putTextNoMouse(row, col, attr, text);
}

void putTextNoMouse(int row, int col, uint8_t attr, const char* text) {
    storeText(row, col, attr, text, int(std::strlen(text)));
}

void putCells(int row, int col, const uint16_t* cells) {
    int count = 0;
    while (cells[count] & 0xFF)
        ++count;
    PointerGuard guard(row, row);
    storeCells(row, col, cells, count);
}

int putField(const char* text, int width, int row, int col, uint8_t attr) {
    width = std::min(width, screenWidth - col);
    if (width <= 0) return col;
    std::string field(text, std::min(std::strlen(text), size_t(width)));
    field.resize(size_t(width), ' ');
    putText(row, col, attr, field.c_str());
    return col;
}

void readChars(int row, int col, int count, char* out) {
    for (int i = 0; i < count; ++i)
        out[i] = char(cellAt(row, col + i) & 0xFF);
}

void readAttrs(int row, int col, int count, uint8_t* out) {
    PointerGuard guard(row, row);
    for (int i = 0; i < count; ++i)
        out[i] = uint8_t(cellAt(row, col + i) >> 8);
}

void readCells(int row, int col, int count, uint16_t* out) {
    PointerGuard guard(row, row);
    cellsAt(row, col, count, out);
}

void setAttrs(int row, int col, int count, uint8_t attr) {
    count = std::min(count, screenWidth - col);
    if (count <= 0 || row < 0 || col < 0) return;
    const int index = row * stride() + col;
    count = std::min(count, cellCount() - index);
    if (count <= 0) return;
    PointerGuard guard(row, row);
    for (int i = 0; i < count; ++i)
        cellBuffer[index + i] = makeCell(uint8_t(cellBuffer[index + i] & 0xFF), attr);
    drawCells(index, count);
}

void fillCells(uint16_t cell, uint16_t* cells, int count) {
    if (count > 0) std::fill(cells, cells + count, cell);
}

void scrollArea(int lines, int top, int left, int bottom, int right, uint8_t attr, int direction) {
    // Without its shadow cells graphics-text mode writes to the text memory, which holds fewer
    // rows than the tallest graphics font gives.
    const int rows = graphicsText ? std::min<int>(screenInfo.rows, cellCount() / stride())
                                  : platform::screenHeight();
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, stride() - 1);
    if (top > bottom || left > right) return;
    PointerGuard guard(0, rows);
    if (!graphicsText) {
        platform::biosScroll(uint8_t(direction), uint8_t(std::clamp(lines, 0, 255)), attr,
                             uint8_t(top), uint8_t(left), uint8_t(bottom), uint8_t(right));
        return;
    }
    scrollGraphics(std::max(lines, 0), top, left, bottom, right, attr, direction != 7);
}

uint16_t* saveLine(int row, int colFrom, int colTo, uint8_t attr) {
    if (statusShown() && row == lastRow) clearStatus();
    const int count = std::max(colTo - colFrom + 1, 0);
    auto* block = new (std::nothrow) uint16_t[size_t(count + 1)];
    if (!block) {
        outOfMemoryHook();
        platform::terminate(1);
    }
    readCells(row, colFrom, count, block);
    block[count] = 0;
    PointerGuard guard(row - 1, row);
    blankCells(row, colFrom, count, attr);
    return block;
}

uint8_t reverseAttr(uint8_t attr) {
    if ((attr & 0xF0) == 0) {
        // On a black background the text's colour becomes the bar, with light grey text on it;
        // grey or black text becomes black on grey, the classic highlight.
        const uint8_t colour = attr & 7;
        if (colour == 0 || colour == 7) return 0x70;
        return uint8_t(colour << 4 | 7);
    }
    return uint8_t((attr & 7) << 4 | attr >> 4);
}

char* dupString(const char* text, int size) {
    size = std::max(size, 1);
    auto* copy = new (std::nothrow) char[size_t(size)];
    if (!copy) {
        showMessageBox("Out of Memory.");
        return nullptr;
    }
    const size_t length = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(copy, text, length);
    std::memset(copy + length, 0, size_t(size) - length);
    return copy;
}

void setMessageBoxHook(MessageBoxHook hook) {
    messageBoxHook = hook;
}

void showMessageBox(const char* text) {
    if (messageBoxHook) messageBoxHook(text);
}

void setOutOfMemoryHook(OutOfMemoryHook hook) {
    outOfMemoryHook = hook ? hook : endForWantOfMemory;
}

void resetOutput() {
    resetWindows();
    resetStatus();
    messageBoxHook = nullptr;
    outOfMemoryHook = endForWantOfMemory;
}

}  // namespace screen
