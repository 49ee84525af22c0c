// The graphics library over a 16-colour framebuffer of one byte per pixel: detection, modes,
// drawing, flood fill and images.
#include "platform/graphics.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fonts/fonts.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace platform {

namespace {

// clang-format off
// One mode of one driver: its BIOS mode number and size in pixels.
struct GraphMode { int driver, mode; uint8_t biosMode; int width, height; };
// findMode stops at the negative driver in the last row, so that row must stay last. Each size
// must also fit the fixed pixel buffer of maxWidth by maxHeight.
const GraphMode graphModes[] = {
    {VGA,      VGALO,      0x0E, 640, 200},
    {VGA,      VGAMED,     0x10, 640, 350},
    {VGA,      VGAHI,      0x12, 640, 480},
    {EGA,      EGALO,      0x0E, 640, 200},
    {EGA,      EGAHI,      0x10, 640, 350},
    {EGA64,    EGALO,      0x0E, 640, 200},
    {EGA64,    EGAHI,      0x10, 640, 350},
    {CGA,      CGAC0,      0x04, 320, 200},
    {CGA,      CGAC1,      0x04, 320, 200},
    {CGA,      CGAC2,      0x04, 320, 200},
    {CGA,      CGAC3,      0x04, 320, 200},
    {CGA,      CGAHI,      0x06, 640, 200},
    {MCGA,     MCGAC0,     0x04, 320, 200},
    {MCGA,     MCGAC1,     0x04, 320, 200},
    {MCGA,     MCGAC2,     0x04, 320, 200},
    {MCGA,     MCGAC3,     0x04, 320, 200},
    {MCGA,     MCGAMED,    0x06, 640, 200},
    {MCGA,     MCGAHI,     0x11, 640, 480},
    {HERCMONO, HERCMONOHI, 0x07, 720, 348},
    {-1,       0,          0x00,   0,   0},
};
// clang-format on

constexpr int maxWidth = 720, maxHeight = 480;

int lastResult = grOk;
unsigned registeredDrivers = 0;
bool active = false;
const GraphMode* current = nullptr;
uint8_t savedTextMode = 3;
// Static and all zero until the first drawing: a run that never enters a graphics mode never
// touches these pages.
uint8_t pixels[maxWidth * maxHeight];
bool pixelsBlank = true;  // every pixel is 0, as the program starts
uint8_t palette[16];
int drawColour = 15, fillColour = 15, fillPattern = SOLID_FILL;
unsigned linePattern = 0xFFFF;
int lineThickness = NORM_WIDTH;
int cpX = 0, cpY = 0;
const uint8_t* fontGlyphs = font8x16;
int fontPoints = 16;
int fontLastRow = 29;
const uint16_t* shadowCells = nullptr;
int shadowColumns = 0, shadowRows = 0;
// Text drawn off the cell grid, newest last; a back end checks that its pixels are still there.
std::vector<PixelText> pixelTexts;
constexpr size_t mostPixelTexts = 512;

int width() {
    return current ? current->width : 640;
}
int height() {
    return current ? current->height : 480;
}

void clearPixels() {
    if (!pixelsBlank) std::fill(std::begin(pixels), std::end(pixels), 0);
    pixelsBlank = true;
}

// Returns null for a pair that is not in the table, which initgraph reports as grInvalidMode.
const GraphMode* findMode(int driver, int mode) {
    for (const GraphMode* m = graphModes; m->driver >= 0; ++m) {
        if (m->driver == driver && m->mode == mode) return m;
    }
    return nullptr;
}

// The drivers the adapter can run: the newer adapters also run the older ones' modes.
bool adapterRuns(int driver) {
    switch (adapter()) {
        case Adapter::vga:
            return driver == VGA || driver == EGA || driver == EGA64 || driver == CGA ||
                   driver == MCGA;
        case Adapter::ega:
            return driver == EGA || driver == EGA64 || driver == CGA;
        case Adapter::mcga:
            return driver == MCGA || driver == CGA;
        case Adapter::cga:
            return driver == CGA;
        case Adapter::hercules:
            return driver == HERCMONO;
        case Adapter::mono:
            return false;
    }
    return false;
}

// Sizes other than 16 and 14 get the 8x8 glyphs, but fontPoints keeps the number passed, so pass
// only 16, 14 or 8.
void selectFont(int points) {
    fontPoints = points;
    fontGlyphs = points == 16 ? font8x16 : points == 14 ? font8x14 : font8x8;
}

void plot(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    pixelsBlank = false;
    pixels[y * width() + x] = static_cast<uint8_t>(colour & 15);
}

// Has no bounds check; callers must pass a pixel on the screen.
int pixelAt(int x, int y) {
    return pixels[y * width() + x];
}

// A line with the current pattern: a pixel is set where the pattern's bit for it is 1,
// counting from bit 15 at the first pixel. Thick lines are three pixels across.
void drawLine(int x1, int y1, int x2, int y2) {
    // Bresenham's method with dy kept negative, so one error term serves every direction. From
    // (0,0) to (2,1) err starts at 1 and the pixels are (0,0), (1,1) and (2,1).
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // Tells a thick line where to put its two extra pixels: above and below a flat line, left and
    // right of a steep one.
    bool flat = dx >= -dy;
    int err = dx + dy;
    for (int i = 0;; ++i) {
        if (linePattern & (0x8000u >> (i & 15))) {
            plot(x1, y1, drawColour);
            if (lineThickness == THICK_WIDTH) {
                plot(flat ? x1 : x1 - 1, flat ? y1 - 1 : y1, drawColour);
                plot(flat ? x1 : x1 + 1, flat ? y1 + 1 : y1, drawColour);
            }
        }
        // Tested after plotting, so both ends are drawn and a line of zero length still gives one
        // pixel.
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Rounds up to whole bytes: 8 pixels take 1 byte, 9 take 2.
int bytesPerRow(int w) {
    return (w + 7) / 8;
}

// Writes the low byte first whatever the host's byte order: 639, or 0x27F, is stored as 7F 02.
void putWord(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

unsigned getWord(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

// Eight pixels of one plane in an image are the bits of one byte, bit 7 leftmost; eight pixels of
// the framebuffer are eight bytes. A word holds eight pixels with pixel i in byte i.
uint64_t eightPixels(const uint8_t* from) {
    // Always reads eight bytes, so the caller must make sure that eight pixels are left in the
    // row.
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, from, sizeof word);
    } else {
        for (int i = 0; i < 8; ++i)
            word |= uint64_t(from[i]) << (8 * i);
    }
    return word;
}

void putEightPixels(uint8_t* to, uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &word, sizeof word);
    } else {
        for (int i = 0; i < 8; ++i)
            to[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

// One plane's byte of eight pixels: bit 0 of each byte, multiplied into the top byte with pixel 0
// at bit 7 (the partial products never meet, so nothing carries).
uint8_t planeByte(uint64_t pixels, int plane) {
    // The shift brings the wanted plane to bit 0 of each byte, and the mask drops the other planes
    // and the bits that came from the neighbouring pixel.
    const uint64_t bits = (pixels >> plane) & 0x0101010101010101u;
    // Pixel 0, at bit 0, meets the factor's bit 63 and lands on bit 63; pixel 7, at bit 56, meets
    // bit 0 and stays there. After the shift they are bits 7 and 0.
    return static_cast<uint8_t>((bits * 0x8040201008040201u) >> 56);
}

// The reverse: a plane's byte spread over a word, bit 7 to bit 0 of byte 0 and so on.
struct SpreadTable {
    // Each byte of an entry is 0 or 1, so shifting by a plane number from 0 to 3 cannot spill into
    // the next pixel. Entry 0x81 is 0x0100000000000001.
    uint64_t word[256];
    constexpr SpreadTable() : word() {
        for (int byte = 0; byte < 256; ++byte)
            for (int i = 0; i < 8; ++i)
                if (byte & (0x80 >> i)) word[byte] |= uint64_t(1) << (8 * i);
    }
};
constexpr SpreadTable spread;

int combine(int dst, int src, int op) {
    switch (op) {
        case XOR_PUT:
            return dst ^ src;
        case OR_PUT:
            return dst | src;
        case AND_PUT:
            return dst & src;
        case NOT_PUT:
            // The mask keeps the inverted colour within four bits: 5 becomes 10.
            return ~src & 15;
        default:
            return src;
    }
}

// The gate for the drawing calls: outside graphics mode they do nothing and leave grNoInitGraph
// for graphresult.
bool drawing() {
    if (!active) lastResult = grNoInitGraph;
    return active;
}

}  // namespace

void resetGraphics() {
    pixelTexts.clear();
    lastResult = grOk;
    registeredDrivers = 0;
    active = false;
    current = nullptr;
    savedTextMode = 3;
    clearPixels();
    for (int i = 0; i < 16; ++i)
        palette[i] = static_cast<uint8_t>(i);
    drawColour = fillColour = 15;
    fillPattern = SOLID_FILL;
    linePattern = 0xFFFF;
    lineThickness = NORM_WIDTH;
    cpX = cpY = 0;
    selectFont(16);
    fontLastRow = 29;
    shadowCells = nullptr;
    shadowColumns = shadowRows = 0;
}

// Gives the highest mode in the table for the adapter; a plain monochrome adapter gets a negative
// driver, which initgraph turns into grNotDetected.
void detectgraph(int& driver, int& mode) {
    switch (adapter()) {
        case Adapter::vga:
            driver = VGA, mode = VGAHI;
            break;
        case Adapter::ega:
            driver = EGA, mode = EGAHI;
            break;
        case Adapter::mcga:
            driver = MCGA, mode = MCGAHI;
            break;
        case Adapter::cga:
            driver = CGA, mode = CGAHI;
            break;
        case Adapter::hercules:
            driver = HERCMONO, mode = HERCMONOHI;
            break;
        case Adapter::mono:
            driver = grNotDetected, mode = 0;
            break;
    }
    lastResult = driver < 0 ? grNotDetected : grOk;
}

// Must succeed at least once before initgraph, which otherwise fails with grFileNotFound. Returns
// the driver number, or the error code that is also left for graphresult.
int registerbgidriver(int driver) {
    if (driver != CGA_driver && driver != EGAVGA_driver) {
        lastResult = grInvalidDriver;
        return grInvalidDriver;
    }
    registeredDrivers |= 1u << driver;
    return driver;
}

void initgraph(int& driver, int& mode, const char* /*path*/) {
    if (driver == DETECT) detectgraph(driver, mode);
    if (driver < 0 || !adapterRuns(driver)) {
        lastResult = grNotDetected;
        driver = grNotDetected;
        return;
    }
    // The drivers are linked into the program; without one registered there is no file to load.
    if (registeredDrivers == 0) {
        lastResult = grFileNotFound;
        driver = grFileNotFound;
        return;
    }
    const GraphMode* m = findMode(driver, mode);
    if (!m) {
        lastResult = grInvalidMode;
        driver = grInvalidMode;
        return;
    }
    if (!active) savedTextMode = biosGetMode().mode;
    pixelTexts.clear();
    biosSetMode(m->biosMode);
    current = m;
    active = true;
    clearPixels();
    for (int i = 0; i < 16; ++i)
        palette[i] = static_cast<uint8_t>(i);
    drawColour = fillColour = 15;
    fillPattern = SOLID_FILL;
    linePattern = 0xFFFF;
    lineThickness = NORM_WIDTH;
    cpX = cpY = 0;
    // The BIOS font of the mode: 8x16 for 480 lines, 8x14 for 350 and 348, 8x8 for 200.
    selectFont(m->height >= 480 ? 16 : m->height >= 348 ? 14 : 8);
    fontLastRow = m->height / fontPoints - 1;
    lastResult = grOk;
}

// Reading clears the result, so keep the value if it is needed twice: a second call returns grOk.
int graphresult() {
    int r = lastResult;
    lastResult = grOk;
    return r;
}

// Does nothing outside graphics, so it can be called twice. The shadow cells are let go here,
// since they stand in for text only while graphics is active.
void restorecrtmode() {
    if (!active) return;
    active = false;
    shadowCells = nullptr;
    biosSetMode(savedTextMode);
}

void closegraph() {
    restorecrtmode();
}

bool graphicsActive() {
    return active;
}
int getmaxx() {
    return width() - 1;
}
int getmaxy() {
    return height() - 1;
}

// Changes what pixel value 0 looks like, not the pixels, so the whole background changes without
// redrawing. initgraph puts the entry back to 0, so call this after it.
void setbkcolor(int colour) {
    palette[0] = static_cast<uint8_t>(colour & 15);
}
void setcolor(int colour) {
    drawColour = colour & 15;
}

// bar and floodfill test only for EMPTY_FILL; every other pattern fills solid with the colour.
void setfillstyle(int pattern, int colour) {
    fillPattern = pattern;
    fillColour = colour & 15;
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    switch (style) {
        case SOLID_LINE:
            linePattern = 0xFFFF;
            break;
        case DOTTED_LINE:
            // Two pixels on, two off.
            linePattern = 0xCCCC;
            break;
        case CENTER_LINE:
            // Six on, three off, four on, three off.
            linePattern = 0xFC78;
            break;
        case DASHED_LINE:
            // Five on, three off.
            linePattern = 0xF8F8;
            break;
        case USERBIT_LINE:
            // The only style that uses the caller's pattern; the others ignore it.
            linePattern = pattern & 0xFFFF;
            break;
        default:
            // An unknown style leaves both the old pattern and the old thickness in force.
            lastResult = grError;
            return;
    }
    lineThickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}

void bar(int left, int top, int right, int bottom) {
    if (!drawing()) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width() - 1);
    bottom = std::min(bottom, height() - 1);
    // An empty fill paints in the background colour, which is pixel value 0.
    uint8_t colour = static_cast<uint8_t>(fillPattern == EMPTY_FILL ? 0 : fillColour);
    pixelsBlank = false;
    for (int y = top; y <= bottom; ++y) {
        std::fill_n(&pixels[y * width() + left], std::max(0, right - left + 1), colour);
    }
}

void moveto(int x, int y) {
    cpX = x;
    cpY = y;
}

void lineto(int x, int y) {
    if (drawing()) drawLine(cpX, cpY, x, y);
    // The position moves even when graphics is off and nothing was drawn.
    moveto(x, y);
}

void line(int x1, int y1, int x2, int y2) {
    if (drawing()) drawLine(x1, y1, x2, y2);
}

void floodfill(int x, int y, int border) {
    if (!drawing()) return;
    int w = width(), h = height();
    if (x < 0 || y < 0 || x >= w || y >= h || pixelAt(x, y) == (border & 15)) return;
    uint8_t colour = static_cast<uint8_t>(fillPattern == EMPTY_FILL ? 0 : fillColour);
    // Span by span with a stack of seeds; every pixel is visited once, whatever it holds.
    std::vector<bool> seen(static_cast<size_t>(w) * h);
    std::vector<std::pair<int, int>> seeds{{x, y}};
    pixelsBlank = false;
    auto open = [&](int px, int py) {
        return !seen[static_cast<size_t>(py) * w + px] && pixelAt(px, py) != (border & 15);
    };
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (!open(sx, sy)) continue;
        int l = sx, r = sx;
        while (l > 0 && open(l - 1, sy))
            --l;
        while (r < w - 1 && open(r + 1, sy))
            ++r;
        for (int i = l; i <= r; ++i) {
            seen[static_cast<size_t>(sy) * w + i] = true;
            pixels[sy * w + i] = colour;
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            for (int i = l; i <= r; ++i) {
                if (open(i, ny) && (i == l || !open(i - 1, ny))) seeds.push_back({i, ny});
            }
        }
    }
}

// The image is laid out like 16-colour planar memory: the width - 1 and height - 1 as words,
// then for each pixel row the four colour planes of bytesPerRow bytes, bit 7 leftmost.
unsigned imagesize(int left, int top, int right, int bottom) {
    // Both corners count, in any order.
    int w = std::abs(right - left) + 1, h = std::abs(bottom - top) + 1;
    // For 10 by 10 pixels this is 4 * 2 * 10 + 6 = 86 bytes. getimage fills 84 of them, four for
    // the sizes and 80 for the planes.
    return static_cast<unsigned>(4 * bytesPerRow(w) * h + 6);
}

void getimage(int left, int top, int right, int bottom, void* image) {
    if (!drawing() || !image) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int w = right - left + 1, h = bottom - top + 1, bpr = bytesPerRow(w);
    uint8_t* out = static_cast<uint8_t*>(image);
    putWord(out, static_cast<unsigned>(w - 1));
    putWord(out + 2, static_cast<unsigned>(h - 1));
    uint8_t* data = out + 4;
    std::memset(data, 0, static_cast<size_t>(4 * bpr * h));
    // Pixels off the screen stay 0.
    const int from = std::max(0, -left), to = std::min(w, width() - left);
    for (int r = 0; r < h; ++r) {
        const int y = top + r;
        if (y < 0 || y >= height()) continue;
        const uint8_t* row = pixels + static_cast<size_t>(y) * width();
        uint8_t* planes = data + static_cast<size_t>(r) * 4 * bpr;
        for (int c = from; c < to; ++c) {
            if (c % 8 == 0 && c + 8 <= to) {
                const uint64_t eight = eightPixels(row + left + c);
                for (int plane = 0; plane < 4; ++plane)
                    planes[plane * bpr + c / 8] = planeByte(eight, plane);
                c += 7;
                continue;
            }
            for (int plane = 0; plane < 4; ++plane) {
                if (row[left + c] & (1 << plane))
                    planes[plane * bpr + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
            }
        }
    }
}

void putimage(int left, int top, const void* image, int op) {
    if (!drawing() || !image) return;
    const uint8_t* in = static_cast<const uint8_t*>(image);
    int w = static_cast<int>(getWord(in)) + 1, h = static_cast<int>(getWord(in + 2)) + 1;
    int bpr = bytesPerRow(w);
    const uint8_t* data = in + 4;
    // Only the part on the screen is written.
    const int from = std::max(0, -left), to = std::min(w, width() - left);
    pixelsBlank = false;
    for (int r = 0; r < h; ++r) {
        const int y = top + r;
        if (y < 0 || y >= height()) continue;
        uint8_t* row = pixels + static_cast<size_t>(y) * width();
        const uint8_t* planes = data + static_cast<size_t>(r) * 4 * bpr;
        for (int c = from; c < to; ++c) {
            if (op == COPY_PUT && c % 8 == 0 && c + 8 <= to) {
                uint64_t eight = 0;
                for (int plane = 0; plane < 4; ++plane)
                    eight |= spread.word[planes[plane * bpr + c / 8]] << plane;
                putEightPixels(row + left + c, eight);
                c += 7;
                continue;
            }
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane) {
                if (planes[plane * bpr + c / 8] & (0x80 >> (c % 8))) colour |= 1 << plane;
            }
            row[left + c] = static_cast<uint8_t>(combine(row[left + c], colour, op));
        }
    }
}

uint8_t* framebuffer() {
    // Whoever asks for the memory may write into it.
    pixelsBlank = false;
    return pixels;
}

// Records a scroll for the next frame only in graphics, and only when it moves something: a region
// of one row has no row to move within it.
void noteCellScroll(int top, int left, int bottom, int right, int lines) {
    if (active && lines != 0 && top < bottom) noteScroll({top, left, bottom, right, lines});
}

// Passing null removes the cells and sets both sizes to 0.
void setShadowCells(const uint16_t* cells, int columns, int rows) {
    shadowCells = cells;
    shadowColumns = cells ? columns : 0;
    shadowRows = cells ? rows : 0;
}

void biosLoadGraphicsFont(uint8_t al, uint8_t rows) {
    switch (al) {
        case 0x23:
            selectFont(8);
            break;
        case 0x24:
            selectFont(16);
            break;
        default:
            selectFont(14);
            break;
    }
    // With rows 0 the count follows from the mode and the font just chosen: 480 lines at 8 points
    // give last row 59. Otherwise the caller's count is used, so 60 also gives 59.
    fontLastRow = rows > 0 ? rows - 1 : height() / fontPoints - 1;
}

void noteTextAt(int x, int y, uint8_t attr, const char* text, int length) {
    if (!active || length <= 0) return;
    // A text drawn again at its place replaces the old one there.
    std::erase_if(pixelTexts, [&](const PixelText& t) { return t.x == x && t.y == y; });
    if (pixelTexts.size() >= mostPixelTexts) pixelTexts.erase(pixelTexts.begin());
    pixelTexts.push_back({x, y, attr, std::string(text, static_cast<size_t>(length))});
}

GraphicsView graphicsView() {
    GraphicsView v;
    v.texts = &pixelTexts;
    v.active = active;
    v.pixels = pixels;
    v.widthPx = width();
    v.heightPx = height();
    v.palette = palette;
    v.shadow = shadowCells;
    v.shadowColumns = shadowColumns;
    v.shadowRows = shadowRows;
    return v;
}

// The glyph of character c starts at c * points, one byte for each scan line.
const uint8_t* graphicsFont(int& points) {
    points = fontPoints;
    return fontGlyphs;
}

int graphicsLastRow() {
    return fontLastRow;
}

}  // namespace platform
