// Windows: a framed box with its shadow over what lay under it, given back when it closes, and
// lifted off and put back when the display changes size under it.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "screen/outputparts.h"

namespace screen {

using namespace parts;

namespace {

constexpr uint8_t shadowAttr = 0x08;

// Code page 437 frame characters.
constexpr char boxVertical = '\xB3', boxHorizontal = '\xC4';
constexpr char boxTopLeft = '\xDA', boxTopRight = '\xBF';
constexpr char boxBottomLeft = '\xC0', boxBottomRight = '\xD9';
constexpr char teeLeft = '\xC3', teeRight = '\xB4';

// One horizontal band of a window's saved pixels; the bands of a window form a chain.
struct PixelBand {
    PixelBand* next = nullptr;
    uint8_t* image = nullptr;
};

}  // namespace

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
    for (int row = top + 1, k = 0; row <= bottom; ++row, k += 2)
        cellsAt(row, right + 1, 2, s.side() + k);
    cellsAt(top, right + 1, 2, s.topRight());
    cellsAt(bottom + 1, left, s.bottomCount, s.below());
    return true;
}

uint16_t inShadow(uint16_t cell) {
    return makeCell(uint8_t(cell & 0xFF), shadowAttr);
}

// The shadow shows what lay underneath in dark grey: two columns on the right from the row
// below the top, and the row below from the third column on. The cells at its two ends keep
// what they had.
void drawShadow(const Surroundings& s, int top, int left, int bottom, int right) {
    for (int row = top + 1, k = 0; row <= bottom; ++row, k += 2) {
        const uint16_t side[2] = {inShadow(s.side()[k]), inShadow(s.side()[k + 1])};
        putCellRun(row, right + 1, side, 2);
    }
    // The row below is written as one run, its first two cells as they were.
    std::vector<uint16_t> below(s.below(), s.below() + s.bottomCount);
    for (size_t i = 2; i < below.size(); ++i)
        below[i] = inShadow(below[i]);
    putCellRun(bottom + 1, left, below.data(), s.bottomCount);
    putCellRun(top, right + 1, s.topRight(), 2);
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

namespace parts {

void resetWindows() {
    openWindows.clear();
    resizeHook = nullptr;
    resizePending = false;
}

}  // namespace parts

}  // namespace screen
