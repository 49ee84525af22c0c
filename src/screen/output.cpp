// All screen output: cells and text at a position, attributes, scrolling, windows with frames and
// shadows, the status line with its timed message and indicators, and number formatting.
#include "screen/output.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/options.h"

namespace screen {

uint16_t* cellBuffer = nullptr;

namespace {

constexpr uint8_t shadowAttr = 0x08;
constexpr int statusWidth = 66;
constexpr int statusSeconds = 15;
constexpr char layoutByte = '\xA0';
constexpr unsigned maxImageBytes = 0xFFF0;

// Code page 437 frame characters.
constexpr char boxVertical = '\xB3', boxHorizontal = '\xC4';
constexpr char boxTopLeft = '\xDA', boxTopRight = '\xBF';
constexpr char boxBottomLeft = '\xC0', boxBottomRight = '\xD9';
constexpr char teeLeft = '\xC3', teeRight = '\xB4';

// Both constant: the settings may hand theirs over before any other start-up code runs.
constexpr ScreenOptions defaultOptions{};
const ScreenOptions* currentOptions = &defaultOptions;

MessageBoxHook messageBoxHook = nullptr;
void endForWantOfMemory() {
    platform::terminate(1);
}
OutOfMemoryHook outOfMemoryHook = endForWantOfMemory;

// The timed status message: what it covers, and when it was shown (calendar seconds).
uint16_t* statusSaved = nullptr;
int64_t statusTime = 0;

// One horizontal band of a window's saved pixels; the bands of a window form a chain.
struct PixelBand {
    PixelBand* next = nullptr;
    uint8_t* image = nullptr;
};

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

void storeText(int row, int col, uint8_t attr, const char* text, int length) {
    uint16_t cells[256];
    while (length > 0) {
        const int n = std::min(length, 256);
        for (int i = 0; i < n; ++i)
            cells[i] = makeCell(uint8_t(text[i]), attr);
        storeCells(row, col, cells, n);
        col += n;
        text += n;
        length -= n;
    }
}

// A cell on the screen; outside it, a blank.
uint16_t cellAt(int row, int col) {
    if (row < 0 || col < 0 || col >= stride()) return makeCell(' ', options().colours.normal);
    const int index = row * stride() + col;
    return index < cellCount() ? cellBuffer[index] : makeCell(' ', options().colours.normal);
}

// Puts one cell on the screen; cells right of the last column are not part of it.
void putCell(int row, int col, uint16_t cell) {
    if (row < 0 || col < 0 || col >= screenWidth) return;
    storeCells(row, col, &cell, 1);
}

void blankCells(int row, int col, int count, uint8_t attr) {
    const std::string blanks(size_t(std::max(count, 0)), ' ');
    storeText(row, col, attr, blanks.c_str(), count);
}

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

// The number of bands a pixel rectangle is cut into so that each band's image fits the limit
// and its height fits a byte.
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

// A window: the cells it covers and, in graphics-text mode, the pixels it covers in bands.
struct WindowData {
    int top = 0, left = 0, bottom = 0, right = 0;  // the frame
    uint8_t fillAttr = 0;
    uint16_t* lifted = nullptr;  // the frame's cells while the screen changes size under it
    RectBlock saved = nullptr;
    bool graphics = false;
    int16_t topPx = 0, leftPx = 0;
    uint8_t sliceCount = 0, sliceHeight = 0;
    uint32_t imageSize = 0;
    PixelBand* bands = nullptr;
};

namespace {

// The windows open now, oldest first: a change of the screen's size lifts them off and puts
// them back at their places.
std::vector<Window> openWindows;
ResizeHook resizeHook = nullptr;
bool resizePending = false;

void forgetWindow(Window window) {
    auto at = std::find(openWindows.begin(), openWindows.end(), window);
    if (at != openWindows.end()) openWindows.erase(at);
}

void freeWindow(Window window) {
    if (!window) return;
    forgetWindow(window);
    delete[] window->lifted;
    delete[] window->saved;
    PixelBand* band = window->bands;
    while (band) {
        PixelBand* next = band->next;
        delete[] band->image;
        delete band;
        band = next;
    }
    delete window;
}

// Saves the pixels under a window in bands; false when memory ran out (the bands obtained so
// far stay with the window and are freed with it).
bool savePixels(Window window, int top, int left, int bottom, int right) {
    const int x0 = left * cellWidth, y0 = top * charHeight;
    const int x1 = std::min((right + 1) * cellWidth - 1, platform::getmaxx());
    const int y1 = std::min((bottom + 1) * charHeight - 1, platform::getmaxy());
    window->topPx = int16_t(y0);
    window->leftPx = int16_t(x0);
    if (x0 > x1 || y0 > y1) return true;
    int bandHeight = 0;
    const int count = bandCount(x0, y0, x1, y1 - y0 + 1, bandHeight);
    window->sliceCount = uint8_t(count);
    window->sliceHeight = uint8_t(bandHeight);
    window->imageSize = platform::imagesize(x0, y0, x1, y0 + bandHeight - 1);
    PixelBand** link = &window->bands;
    for (int i = 0; i < count; ++i) {
        auto* band = new (std::nothrow) PixelBand;
        if (!band) return false;
        *link = band;
        link = &band->next;
        band->image = new (std::nothrow) uint8_t[window->imageSize];
        if (!band->image) return false;
        const int from = y0 + i * bandHeight;
        platform::getimage(x0, from, x1, std::min(from + bandHeight - 1, y1), band->image);
    }
    return true;
}

// Saves and clears what the window and its shadow cover; null when memory ran out.
Window coverArea(int top, int left, int bottom, int right, uint8_t fillAttr) {
    auto* window = new (std::nothrow) WindowData;
    if (!window) return nullptr;
    window->graphics = graphicsText != 0;
    if (!window->graphics) {
        window->saved = saveRect(top, left, bottom, right, fillAttr);
        if (window->saved) return window;
        freeWindow(window);
        return nullptr;
    }
    window->saved = saveShadowRect(cellBuffer, top, left, bottom, right, fillAttr);
    if (!window->saved) {
        freeWindow(window);
        return nullptr;
    }
    if (!savePixels(window, top, left, bottom, right)) {
        // The cells are cleared already but the pixels are not: give the cells back so that
        // the two stay in step.
        restoreShadowRect(cellBuffer, window->saved);
        window->saved = nullptr;
        freeWindow(window);
        return nullptr;
    }
    const int x1 = std::min((right + 1) * cellWidth - 1, platform::getmaxx());
    const int y1 = std::min((bottom + 1) * charHeight - 1, platform::getmaxy());
    platform::setfillstyle(platform::SOLID_FILL, (fillAttr >> 4) & 7);
    if (window->leftPx <= x1 && window->topPx <= y1)
        platform::bar(window->leftPx, window->topPx, x1, y1);
    return window;
}

void drawFrame(int top, int left, int bottom, int right, uint8_t attr) {
    const std::string dashes(size_t(std::max(right - left - 1, 0)), boxHorizontal);
    putTextNoMouse(top, left, attr, (boxTopLeft + dashes + boxTopRight).c_str());
    for (int row = top + 1; row <= bottom - 1; ++row) {
        putCell(row, left, makeCell(uint8_t(boxVertical), attr));
        putCell(row, right, makeCell(uint8_t(boxVertical), attr));
    }
    putTextNoMouse(bottom, left, attr, (boxBottomLeft + dashes + boxBottomRight).c_str());
}

// The cells next to a window, read before it covers them: two right of the frame on every row
// below the top, the two right of the top row, and the row below.
struct Surroundings {
    uint16_t* cells = nullptr;
    int sideCount = 0, bottomCount = 0;

    uint16_t* side() const { return cells; }
    uint16_t* topRight() const { return cells + sideCount; }
    uint16_t* below() const { return cells + sideCount + 2; }
};

bool readSurroundings(Surroundings& s, int top, int left, int bottom, int right) {
    s.sideCount = 2 * std::max(bottom - top, 0);
    s.bottomCount = right - left + 3;
    s.cells = new (std::nothrow) uint16_t[size_t(s.sideCount + 2 + s.bottomCount)];
    if (!s.cells) return false;
    for (int row = top + 1, k = 0; row <= bottom; ++row) {
        s.side()[k++] = cellAt(row, right + 1);
        s.side()[k++] = cellAt(row, right + 2);
    }
    s.topRight()[0] = cellAt(top, right + 1);
    s.topRight()[1] = cellAt(top, right + 2);
    for (int i = 0; i < s.bottomCount; ++i)
        s.below()[i] = cellAt(bottom + 1, left + i);
    return true;
}

uint16_t inShadow(uint16_t cell) {
    return makeCell(uint8_t(cell & 0xFF), shadowAttr);
}

// The shadow shows what lay underneath in dark grey: two columns on the right from the row
// below the top, and the row below from the third column on. The cells at its two ends keep
// what they had.
void drawShadow(const Surroundings& s, int top, int left, int bottom, int right) {
    for (int row = top + 1, k = 0; row <= bottom; ++row) {
        putCell(row, right + 1, inShadow(s.side()[k++]));
        putCell(row, right + 2, inShadow(s.side()[k++]));
    }
    for (int i = 0; i < s.bottomCount; ++i)
        putCell(bottom + 1, left + i, inShadow(s.below()[i]));
    putCell(top, right + 1, s.topRight()[0]);
    putCell(top, right + 2, s.topRight()[1]);
    putCell(bottom + 1, left, s.below()[0]);
    putCell(bottom + 1, left + 1, s.below()[1]);
}

Window openWindowHidden(int top, int left, int bottom, int right, uint8_t fillAttr,
                        uint8_t frameAttr) {
    Surroundings around;
    if (!readSurroundings(around, top, left, bottom, right)) {
        beep(950, 2);
        showStatus("Out of Memory.");
        return nullptr;
    }
    Window window = coverArea(top, left, bottom + 1, right + 2, fillAttr);
    if (!window) {
        delete[] around.cells;
        if (graphicsText) {
            showMessageBox("Out of memory.\xa0");
        } else {
            beep(1000, 1);
            showMessageBox("Out of Memory.");
        }
        return nullptr;
    }
    drawFrame(top, left, bottom, right, frameAttr);
    drawShadow(around, top, left, bottom, right);
    delete[] around.cells;
    window->top = top;
    window->left = left;
    window->bottom = bottom;
    window->right = right;
    window->fillAttr = fillAttr;
    openWindows.push_back(window);
    return window;
}

// Takes a text-mode window off the screen, keeping its frame's cells: the screen shows what
// lay under it again.
void liftWindow(Window w) {
    const int rows = w->bottom - w->top + 1, cols = w->right - w->left + 1;
    w->lifted = new (std::nothrow) uint16_t[size_t(rows * cols)];
    if (w->lifted) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                w->lifted[r * cols + c] = cellAt(w->top + r, w->left + c);
    }
    restoreRect(w->saved);
    w->saved = nullptr;
}

// Puts a lifted window back at its place over what is on the screen now, with its shadow drawn
// from the new cells under it.
void dropWindow(Window w) {
    Surroundings around;
    const bool haveAround = readSurroundings(around, w->top, w->left, w->bottom, w->right);
    w->saved = saveRect(w->top, w->left, w->bottom + 1, w->right + 2, w->fillAttr);
    const int rows = w->bottom - w->top + 1, cols = w->right - w->left + 1;
    if (w->lifted) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                putCell(w->top + r, w->left + c, w->lifted[r * cols + c]);
    }
    delete[] w->lifted;
    w->lifted = nullptr;
    if (haveAround) drawShadow(around, w->top, w->left, w->bottom, w->right);
    delete[] around.cells;
}

}  // namespace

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
    for (int i = 0; i < count; ++i)
        out[i] = cellAt(row, col + i);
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

Window openWindow(int top, int left, int bottom, int right, uint8_t fillAttr, uint8_t frameAttr) {
    mousePointer(2);
    Window window = openWindowHidden(top, left, bottom, right, fillAttr, frameAttr);
    mousePointer(1);
    return window;
}

void closeWindow(Window window) {
    if (!window) return;
    mousePointer(2);
    // A window opened before the screen changed mode has nothing left to give back.
    if (window->graphics == (graphicsText != 0)) {
        if (!window->graphics) {
            restoreRect(window->saved);
        } else {
            restoreShadowRect(cellBuffer, window->saved);
            int y = window->topPx;
            for (PixelBand* band = window->bands; band; band = band->next) {
                platform::putimage(window->leftPx, y, band->image, platform::COPY_PUT);
                y += window->sliceHeight;
            }
        }
        window->saved = nullptr;
    }
    freeWindow(window);
    mousePointer(1);
}

void discardWindow(Window window) {
    freeWindow(window);
}

void drawSeparator(int row, int left, int right, uint8_t innerAttr, uint8_t frameAttr) {
    const std::string dashes(size_t(std::max(right - left - 1, 0)), boxHorizontal);
    putText(row, left, frameAttr, (teeLeft + dashes + teeRight).c_str());
    setAttrs(row, left + 1, right - left - 1, innerAttr);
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

void showStatus(const char* text) {
    if (!statusShown()) {
        statusSaved = saveLine(lastRow, 0, statusWidth, options().colours.editLine);
        cursorFlags |= FLAG_STATUS;
    }
    // Messages carry the message box's layout byte, which centres a line there; the status line
    // has nothing to centre and shows it as the blank the box shows.
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), layoutByte, ' ');
    putField(shown.c_str(), statusWidth, lastRow, 0, options().colours.editLine);
    statusTime = platform::calendarSeconds();
}

void clearStatus() {
    if (!statusShown()) return;
    cursorFlags &= uint8_t(~FLAG_STATUS);
    putCells(lastRow, 0, statusSaved);
    delete[] statusSaved;
    statusSaved = nullptr;
}

bool statusShown() {
    return (cursorFlags & FLAG_STATUS) != 0;
}

// The message goes once more than 15 whole seconds have passed since it was shown.
double statusSecondsLeft() {
    if (!statusShown()) return -1;
    const int64_t elapsed = platform::calendarSeconds() - statusTime;
    return double(std::max<int64_t>(statusSeconds + 1 - elapsed, 0));
}

void showInsertState(bool on) {
    setCursorShape(on);
    putField(on ? "Insrt" : "Ovrw", 5, lastRow, screenWidth - 12, options().colours.editLine);
}

void showAutoMode(bool on) {
    putField(on ? "Auto" : "Manul", 5, lastRow, screenWidth - 6,
             options().colours.editLine);
}

namespace {

// The times of a list's rows, worked out in whole numbers: every row drawn formats three of them,
// and the general printf way costs more than the rest of the row. A float of the range below is
// m / 2^s exactly, m its 24 bits of mantissa.
constexpr float fastLow = 0.01f, fastHigh = 1e7f;
constexpr int fastDigits = 9;

uint64_t powerOfTen(int n) {
    uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// m / 2^s x 10^k as the fraction num / den.
void scaled(uint64_t m, int s, int k, uint64_t& num, uint64_t& den) {
    num = m * powerOfTen(std::max(k, 0));
    den = (uint64_t(1) << s) * powerOfTen(std::max(-k, 0));
}

// The first `count` significant digits of the magnitude, rounded to nearest with ties to even as
// printf's "%e" does, and the place of the point among them; false outside the range, where
// printf does the work.
bool roundedDigits(float magnitude, int count, std::string& digits, int& point) {
    if (count > fastDigits || !(magnitude >= fastLow) || magnitude >= fastHigh) return false;
    const auto bits = std::bit_cast<uint32_t>(magnitude);
    const int biased = int(bits >> 23);
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int s = 150 - biased;
    // The decimal exponent e, 10^e <= magnitude < 10^(e + 1), from the binary one (log10 of 2 is
    // 0.30103) and put right by exact comparisons.
    int e = (biased - 127) * 30103 / 100000;
    uint64_t num = 0, den = 0;
    for (;;) {
        scaled(m, s, -e, num, den);
        if (num < den) {
            --e;
        } else if (num >= 10 * den) {
            ++e;
        } else {
            break;
        }
    }
    scaled(m, s, count - 1 - e, num, den);
    uint64_t rounded = num / den;
    const uint64_t rest = num % den;
    if (2 * rest > den || (2 * rest == den && rounded % 2 == 1)) ++rounded;
    // Rounding up to a power of ten gives one digit more: the point moves instead.
    if (rounded == powerOfTen(count)) {
        rounded /= 10;
        ++e;
    }
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, rounded).ptr;
    digits.assign(text, end);
    point = e + 1;
    return int(digits.size()) == count;
}

}  // namespace

// The buffer must hold width + 2 bytes (and at least 4).
char* formatNumber(char* buffer, float value, int width, int decimals) {
    if (width < 1) {
        buffer[0] = '\0';
        return buffer;
    }
    decimals = std::max(decimals, 0);
    if (value == 0) {
        std::memset(buffer, ' ', size_t(width + 1));
        buffer[width + 1] = '\0';
        return buffer;
    }
    const double magnitude = std::fabs(double(value));
    if (!std::isfinite(magnitude)) {
        std::strcpy(buffer, "-+-");
        return buffer;
    }
    // The digits rounded to `width` significant places, and where the point falls among them.
    std::string digits;
    int point = 0;
    if (!roundedDigits(std::fabs(value), std::min(width, 40), digits, point)) {
        char scratch[64];
        std::snprintf(scratch, sizeof scratch, "%.*e", std::min(width, 40) - 1, magnitude);
        const char* p = scratch;
        for (; *p && *p != 'e'; ++p)
            if (*p != '.') digits += *p;
        point = std::atoi(p + 1) + 1;
    }
    if (point > width) {
        std::strcpy(buffer, "-+-");
        return buffer;
    }
    // Below 0.1 the point comes before the first digit: the layout goes on with leading zeros.
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    std::string result;
    if (point + 1 > width) {
        result = digits.substr(0, size_t(width));
    } else {
        const int n = std::min(point + 1 + decimals, width);
        result = digits.substr(0, size_t(n - 1));
        result.insert(size_t(point), 1, '.');
    }
    result.resize(size_t(width), ' ');
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return buffer;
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

void setResizeHook(ResizeHook hook) {
    resizeHook = hook;
}

void followDisplaySize() {
    if (platform::displaySizeChanged()) resizePending = true;
    if (!resizePending) return;
    // The pixels under a graphics-mode window cannot move with the screen: the new size waits
    // until the windows are closed.
    if (graphicsText && !openWindows.empty()) return;
    resizePending = false;
    clearStatus();
    mousePointer(2);
    std::vector<Window> lifted;
    for (auto w = openWindows.rbegin(); w != openWindows.rend(); ++w) {
        if ((*w)->graphics || !(*w)->saved) continue;
        liftWindow(*w);
        lifted.push_back(*w);
    }
    if (fitScreenToDisplay() && resizeHook) resizeHook();
    for (auto w = lifted.rbegin(); w != lifted.rend(); ++w)
        dropWindow(*w);
    mousePointer(1);
}

void resetOutput() {
    openWindows.clear();
    resizeHook = nullptr;
    resizePending = false;
    delete[] statusSaved;
    statusSaved = nullptr;
    statusTime = 0;
    messageBoxHook = nullptr;
    outOfMemoryHook = endForWantOfMemory;
}

}  // namespace screen
