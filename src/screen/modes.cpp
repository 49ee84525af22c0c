// Display detection, the description of the current screen, the number of text rows, the switch
// between text mode and graphics-text mode, and the saving of rectangles of cells.
#include "screen/modes.h"

#include <algorithm>
#include <new>

#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/options.h"
#include "screen/output.h"

namespace screen {

ScreenInfo screenInfo;
TextAdapter textAdapter;
int16_t graphicsText = 0;
uint8_t lastRow = 24;
int16_t screenWidth = 80;
int16_t charHeight = 16;
int16_t cellWidth = 8;

namespace {

// The text memory is laid out as many cells to a row as the text mode has columns.
int textStride() {
    return platform::biosColumns();
}

int textCapacity() {
    return textStride() * platform::maxTextRows;
}

struct PixelSize {
    int mode;
    int16_t width, height;
};

// clang-format off
//  BIOS mode  width  height
const PixelSize pixelSizes[] = {
    {4,        320,   200},
    {5,        320,   200},
    {6,        640,   200},
    {8,        320,   200},
    {9,        640,   200},
    {13,       320,   200},
    {14,       640,   200},
    {15,       640,   350},
    {16,       640,   350},
    {17,       640,   480},
    {18,       640,   480},
    {19,       320,   200},
    {-1,       0,     0},
};
// clang-format on

struct AdapterMatch {
    int driver;
    int16_t adapter;
};

// clang-format off
//  detectgraph driver       adapter
const AdapterMatch adapterMatches[] = {
    {platform::CGA,          ADAPTER_CGA},
    {platform::ATT400,       ADAPTER_CGA},
    {platform::MCGA,         ADAPTER_MCGA},
    {platform::EGA,          ADAPTER_EGA},
    {platform::EGA64,        ADAPTER_EGA},
    {platform::HERCMONO,     ADAPTER_HERCULES},
    {platform::VGA,          ADAPTER_VGA},
    {platform::IBM8514,      ADAPTER_VGA},
    {-1,                     ADAPTER_NONE},
};
// clang-format on

// What the screen looked like before the program started, given back at exit.
struct VideoState {
    uint8_t mode = 3;
    uint8_t page = 0;
    uint8_t attr = 0x07;
} savedState;
// "New List" runs the start-up again; the screen to give back at exit is still the one from
// before the program started.
bool videoStateSaved = false;

// The shadow cells of graphics-text mode; null in text mode.
uint16_t* shadowCells = nullptr;
int shadowCellCount = 0;

int16_t adapterFor(int driver) {
    const AdapterMatch* m = adapterMatches;
    while (m->driver >= 0 && m->driver != driver)
        ++m;
    return m->adapter;
}

void setPixelSize(ScreenInfo& info) {
    const PixelSize* p = pixelSizes;
    while (p->mode >= 0 && p->mode != info.biosMode)
        ++p;
    info.widthPx = p->width;
    info.heightPx = p->height;
}

int16_t memoryKB(int biosMode) {
    if (biosMode < 8) return 64;
    switch (platform::biosEgaInfo().bl) {
        case 0:
            return 64;
        case 1:
            return 128;
        case 2:
            return 192;
        default:
            return 256;
    }
}

// The row count that goes with the loaded graphics font: the font's own row count, but never
// more rows than the pixel height holds.
int16_t graphicsRows(const ScreenInfo& info) {
    platform::FontInfo font = platform::biosFontInfo(1);
    charHeight = int16_t(font.points > 0 ? font.points : 16);
    int rows = font.lastRow + 1;
    if (info.heightPx > 0) rows = std::min(rows, info.heightPx / charHeight);
    return int16_t(std::max(rows, 1));
}

// The font that gives a row count in graphics mode, as int 10h AH=11h wants it.
uint8_t fontForRows(int rows) {
    switch (rows) {
        case 30:
            return 0x24;
        case 43:
        case 60:
            return 0x23;
        default:
            return 0x22;
    }
}

// Where the display decides the size, the graphics screen takes as many of its rows as the
// pixel height holds in the smallest font, each in the tallest font that lets them all fit.
void fitGraphicsRows() {
    const int heightPx = platform::getmaxy() + 1;
    const int rows =
        std::min(std::max(platform::displayRows(), platform::minTextRows), heightPx / 8);
    uint8_t font = 0x23;
    if (rows * 16 <= heightPx) {
        font = 0x24;
    } else if (rows * 14 <= heightPx) {
        font = 0x22;
    }
    platform::biosLoadGraphicsFont(font, uint8_t(rows));
}

void setDisplayKind(uint8_t kind, uint8_t colour) {
    textAdapter.kind = kind;
    textAdapter.colour = colour;
    textAdapter.cgaModeValue = kind == 1 ? 0x29 : 0;
}

// Steps 1 to 3 of the detection: display combination, then EGA information, then the
// equipment word.
void detectKind() {
    platform::DisplayCombination dc = platform::biosDisplayCombination();
    if (dc.al == 0x1A) {
        uint8_t code = dc.active;
        if (code == 2) return setDisplayKind(1, 1);
        if (code <= 1) return setDisplayKind(0, 0);
        if (code == 6 || code == 7) return setDisplayKind(4, 0);
        if (code == 8) return setDisplayKind(4, 1);
        if (code > 8) return setDisplayKind(2, 1);
        // Codes 3 to 5 are EGA on a BIOS that knows VGA: the EGA test decides.
    }
    platform::EgaInfo ega = platform::biosEgaInfo();
    if (ega.cx != 0) return setDisplayKind(3, ega.bh == 0 ? 1 : 0);
    if (((platform::biosEquipmentWord() >> 4) & 3) == 3) return setDisplayKind(0, 0);
    setDisplayKind(1, 1);
}

void freeShadow() {
    delete[] shadowCells;
    shadowCells = nullptr;
    shadowCellCount = 0;
    platform::setShadowCells(nullptr, 0, 0);
    cellBuffer = platform::textMemory();
}

// Copies cells between a rectangle of a buffer and a block, skipping cells that lie outside
// the buffer (a window's shadow may reach past the right edge or below the last row). Each row's
// cells inside the buffer are one run, handed over as (index, at, count).
template <class Copy>
void forEachRun(int top, int left, int rows, int cols, int stride, int capacity, Copy copy) {
    const int from = std::max(left, 0), to = std::min(left + cols, stride);
    if (from >= to) return;
    for (int r = 0; r < rows; ++r) {
        const int rowStart = (top + r) * stride;
        const int first = std::max(rowStart + from, 0);
        const int end = std::min(rowStart + to, capacity);
        if (first < end) copy(first, r * cols + (first - rowStart - left), end - first);
    }
}

RectBlock saveCells(uint16_t* buffer, int stride, int capacity, int top, int left, int bottom,
                    int right) {
    int rows = bottom - top + 1, cols = right - left + 1;
    if (rows <= 0 || cols <= 0) return nullptr;
    auto* block = new (std::nothrow) uint16_t[size_t(cols * rows + 5)];
    if (!block) return nullptr;
    block[0] = uint16_t((top * stride + left) * 2);
    block[1] = uint16_t(rows);
    block[2] = uint16_t(cols);
    uint16_t* cells = block + 3;
    std::fill(cells, cells + cols * rows, uint16_t(0x0720));
    forEachRun(top, left, rows, cols, stride, capacity, [&](int index, int at, int count) {
        std::copy(buffer + index, buffer + index + count, cells + at);
    });
    return block;
}

void restoreCells(uint16_t* buffer, int stride, int capacity, RectBlock block) {
    if (!block) return;
    int offset = block[0] / 2;
    int rows = block[1], cols = block[2];
    const uint16_t* cells = block + 3;
    forEachRun(offset / stride, offset % stride, rows, cols, stride, capacity,
               [&](int index, int at, int count) {
                   std::copy(cells + at, cells + at + count, buffer + index);
               });
    delete[] block;
}

// The cells a shadow copy holds. When the shadow cells could not be had, the text memory stands
// in for them and holds fewer rows than graphics-text mode can have.
int shadowCapacity(const uint16_t* shadow) {
    if (shadow == shadowCells) return shadowCellCount;
    if (shadow == platform::textMemory()) return textCapacity();
    return screenInfo.columns * (screenInfo.rows + 1);
}

}  // namespace

int cellCount() {
    return shadowCells ? shadowCellCount : textCapacity();
}

void detectAdapter() {
    detectKind();
    platform::VideoModeInfo current = platform::biosGetMode();
    uint8_t mode = current.mode;
    if (mode != 7 && mode != 3 && mode != 2) {
        platform::biosSetMode(3);
        mode = 3;
    }
    textAdapter.mode = mode;
    textAdapter.page = current.page;
    textAdapter.segment = uint16_t(0xB000 + 0x800 * textAdapter.colour + 0x100 * current.page);
    textAdapter.lastRowIndex = 24;
    if (textAdapter.kind == 3 || textAdapter.kind == 4)
        textAdapter.lastRowIndex = platform::biosFontInfo(0).lastRow;
}

ScreenInfo& queryScreen(ScreenInfo& info) {
    int driver = platform::DETECT, mode = 0;
    platform::detectgraph(driver, mode);
    info.adapter = adapterFor(driver);
    info.biosMode = platform::biosGetMode().mode;
    setPixelSize(info);
    info.videoMemoryKB = memoryKB(info.biosMode);
    // While the graphics library runs, the rows are those of the graphics font, even in the
    // moment between starting the library and entering graphics-text mode.
    if (platform::graphicsActive() && info.widthPx > 0) {
        info.rows = graphicsRows(info);
    } else {
        info.rows = int16_t(platform::screenHeight());
    }
    info.columns = int16_t(platform::biosColumns());
    return info;
}

int16_t setRows(int16_t wanted) {
    queryScreen(screenInfo);
    if (wanted == screenInfo.rows) return wanted;
    // Where the display decides the size (a terminal window), the rows are the window's.
    if (platform::displaySetsSize()) return screenInfo.rows;
    const bool vga = screenInfo.adapter == ADAPTER_VGA;
    if (!vga && screenInfo.adapter != ADAPTER_EGA) return 0;
    const bool graphics = platform::graphicsActive();
    int rows;
    if (!vga) {
        rows = wanted < 43 ? 25 : 43;
    } else if (wanted <= 25) {
        rows = 25;
    } else if (graphics) {
        rows = wanted == 30 ? 30 : 60;
    } else {
        rows = 50;
    }
    // More rows than the display in front of the user can show are rows it does not offer.
    const int room = platform::displayRows();
    if (rows > 25 && room > 0 && rows > room) return 0;
    if (graphics) {
        platform::biosLoadGraphicsFont(fontForRows(rows), uint8_t(rows));
    } else {
        platform::textMode(rows <= 25 ? platform::C80 : platform::C4350);
    }
    return int16_t(rows);
}

int16_t setGraphicsMode(int16_t graphMode) {
    if (graphicsText) {
        leaveGraphicsMode();
        return 0;
    }
    int driver = screenInfo.adapter, mode = graphMode;
    platform::initgraph(driver, mode, "");
    if (platform::graphresult() < 0) {
        showMessageBox("Unable to initialize graphics.");
        return 27;
    }
    if (platform::displaySetsSize()) {
        fitGraphicsRows();
    } else if (options().rowsWanted > 30) {
        setRows(options().rowsWanted);
    }
    startGraphicsText();
    platform::setbkcolor((options().colours.normal >> 4) & 7);
    platform::setcolor(options().colours.normal & 15);
    return 1;
}

void startGraphicsText() {
    graphicsText = 1;
    mouseInit(screenInfo);
    lastRow = uint8_t(screenInfo.rows - 1);
    freeShadow();
    const int count = screenInfo.columns * (screenInfo.rows + 1);
    shadowCells = new (std::nothrow) uint16_t[size_t(count)];
    if (!shadowCells) {
        showMessageBox("Out of memory.");
        return;
    }
    shadowCellCount = count;
    fillCells(uint16_t(options().colours.normal << 8 | ' '), shadowCells, count);
    cellBuffer = shadowCells;
    screenWidth = screenInfo.columns;
    cellWidth = int16_t(screenInfo.widthPx / screenInfo.columns);
    platform::setShadowCells(shadowCells, screenInfo.columns, screenInfo.rows);
    gfxTextInit(screenInfo);
    // The pixels start as the cells do: blank in the Normal colour.
    platform::setfillstyle(platform::SOLID_FILL, (options().colours.normal >> 4) & 7);
    platform::bar(0, 0, platform::getmaxx(), platform::getmaxy());
}

void leaveGraphicsMode() {
    platform::closegraph();
    platform::restorecrtmode();
    platform::textMode(options().rowsWanted > 25 ? platform::C4350 : platform::C80);
    freeShadow();
    graphicsText = 0;
    cursorFlags &= uint8_t(~(FLAG_TEXT_CURSOR | FLAG_MARKER));
    mouseInit(screenInfo);
    lastRow = uint8_t(screenInfo.rows - 1);
    screenWidth = screenInfo.columns;
    detectAdapter();
}

bool fitScreenToDisplay() {
    const int16_t oldRows = screenInfo.rows, oldColumns = screenInfo.columns;
    if (graphicsText) {
        if (!platform::displaySetsSize()) return false;
        fitGraphicsRows();
        queryScreen(screenInfo);
        if (screenInfo.rows == oldRows) return false;
        startGraphicsText();
    } else {
        if (!platform::fitTextToDisplay()) return false;
        mouseInit(screenInfo);
    }
    lastRow = uint8_t(screenInfo.rows - 1);
    screenWidth = screenInfo.columns;
    return screenInfo.rows != oldRows || screenInfo.columns != oldColumns;
}

void saveVideoState() {
    platform::VideoModeInfo current = platform::biosGetMode();
    savedState.mode = current.mode;
    savedState.page = current.page;
    savedState.attr = uint8_t(platform::biosReadCharAttr(current.page) >> 8);
}

uint8_t restoreVideoState() {
    platform::biosSetMode(savedState.mode);
    platform::biosSetPage(savedState.page);
    return savedState.attr;
}

// The CGA's retrace waits kept its screen free of snow while text memory was copied. The
// stand-in display has no snow and no retrace to wait for, and a wait here would only spin.
void snowOff() {}
void snowOn() {}

void videoStartUp() {
    cellBuffer = platform::textMemory();
    if (!videoStateSaved) saveVideoState();
    videoStateSaved = true;
    platform::biosSetMode(3);
    platform::biosSetPage(0);
    detectAdapter();
    queryScreen(screenInfo);
    const int driver =
        screenInfo.adapter == ADAPTER_CGA ? platform::CGA_driver : platform::EGAVGA_driver;
    if (platform::registerbgidriver(driver) < 0) {
        showMessageBox("Can not load graphics driver");
        platform::terminate(1);
    }
    lastRow = uint8_t(screenInfo.rows - 1);
    screenWidth = screenInfo.columns;
}

RectBlock saveRect(int top, int left, int bottom, int right, uint8_t attr) {
    RectBlock block =
        saveCells(platform::textMemory(), textStride(), textCapacity(), top, left, bottom, right);
    if (!block) return nullptr;
    // The BIOS clears only what lies on the screen.
    const int lastScreenRow = platform::screenHeight() - 1;
    const int clearBottom = std::min(bottom, lastScreenRow);
    const int clearRight = std::min(right, textStride() - 1);
    if (top <= clearBottom && left <= clearRight) {
        platform::biosScroll(6, 0, attr, uint8_t(top), uint8_t(left), uint8_t(clearBottom),
                             uint8_t(clearRight));
    }
    return block;
}

void restoreRect(RectBlock block) {
    restoreCells(platform::textMemory(), textStride(), textCapacity(), block);
}

RectBlock saveShadowRect(uint16_t* shadow, int top, int left, int bottom, int right, uint8_t attr) {
    const int stride = screenInfo.columns;
    const int capacity = shadowCapacity(shadow);
    RectBlock block = saveCells(shadow, stride, capacity, top, left, bottom, right);
    if (!block) return nullptr;
    const uint16_t blank = uint16_t(attr << 8 | ' ');
    forEachRun(top, left, bottom - top + 1, right - left + 1, stride, capacity,
               [&](int index, int, int count) {
                   std::fill(shadow + index, shadow + index + count, blank);
               });
    return block;
}

void restoreShadowRect(uint16_t* shadow, RectBlock block) {
    restoreCells(shadow, screenInfo.columns, shadowCapacity(shadow), block);
}

void resetModes() {
    freeShadow();
    videoStateSaved = false;
    savedState = VideoState{};
    screenInfo = ScreenInfo{};
    textAdapter = TextAdapter{};
    graphicsText = 0;
    lastRow = 24;
    screenWidth = 80;
    charHeight = 16;
    cellWidth = 8;
}

}  // namespace screen
