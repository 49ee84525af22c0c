// The graphics-mode text renderer: text cells drawn in pixels with the current graphics font,
// and the two blinking bars that stand for the text cursor and the field marker.
#include "screen/gfxtext.h"

#include <cstring>

#include "platform/platform.h"
#include "screen/output.h"

namespace screen {

uint8_t cursorFlags = 0;

namespace {

constexpr int glyphWidth = 8;

// The font and the framebuffer as gfxTextInit found them.
const uint8_t* glyphs = nullptr;
int glyphHeight = 16;
int pixelsWide = 0, pixelsHigh = 0;

// A blinking bar on the bottom two scan lines of a cell.
struct BlinkBar {
    int row = 0, col = 0;
    uint8_t background = 0;
};

BlinkBar textCursor, marker;
int phase = 0;
uint32_t blinkPeriod = 3;
uint32_t blinkBase = 0;

void plot(int x, int y, uint8_t colour, uint8_t* pixels) {
    if (x >= 0 && x < pixelsWide && y >= 0 && y < pixelsHigh) pixels[y * pixelsWide + x] = colour;
}

// Each scan line of a glyph first takes the background on all eight pixels, then the
// foreground where the glyph has its bits, as the planar hardware's write mode 2 did.
void drawGlyphs(int y, int x, uint8_t attr, const char* text, int length) {
    uint8_t* pixels = platform::framebuffer();
    if (!glyphs || !pixels) return;
    const uint8_t foreground = attr & 15, background = (attr >> 4) & 7;
    for (int i = 0; i < length; ++i, x += glyphWidth) {
        if (x >= pixelsWide) return;
        const uint8_t* glyph = glyphs + uint8_t(text[i]) * glyphHeight;
        for (int line = 0; line < glyphHeight; ++line) {
            const uint8_t bits = glyph[line];
            for (int bit = 0; bit < glyphWidth; ++bit) {
                const bool set = (bits & (0x80 >> bit)) != 0;
                plot(x + bit, y + line, set ? foreground : background, pixels);
            }
        }
    }
}

void drawBar(const BlinkBar& bar, uint8_t colour) {
    uint8_t* pixels = platform::framebuffer();
    if (!pixels) return;
    const int bottom = (bar.row + 1) * glyphHeight - 1;
    for (int line = bottom - 1; line <= bottom; ++line)
        for (int bit = 0; bit < glyphWidth; ++bit)
            plot(bar.col * glyphWidth + bit, line, colour, pixels);
}

// A hidden bar gives its scan lines back to the character underneath.
void eraseBar(const BlinkBar& bar) {
    if (!graphicsText) return;
    if (bar.row < 0 || bar.col < 0 || bar.col >= screenWidth || bar.row > lastRow) return;
    const int index = bar.row * screenInfo.columns + bar.col;
    if (!cellBuffer || index >= cellCount()) return;
    const uint16_t cell = cellBuffer[index];
    const char ch = char(cell & 0xFF);
    drawGlyphs(bar.row * glyphHeight, bar.col * glyphWidth, uint8_t(cell >> 8), &ch, 1);
}

// In phase 0 the text cursor shows and the marker does not; in phase 1 the other way round.
void showBar(const BlinkBar& bar, bool visible) {
    if (visible) {
        drawBar(bar, uint8_t(~bar.background & 15));
    } else {
        eraseBar(bar);
    }
}

void drawCursors() {
    if (cursorFlags & FLAG_TEXT_CURSOR) showBar(textCursor, phase == 0);
    if (cursorFlags & FLAG_MARKER) showBar(marker, phase != 0);
}

}  // namespace

void gfxTextInit(const ScreenInfo& info) {
    platform::FontInfo font = platform::biosFontInfo(1);
    glyphs = font.glyphs;
    glyphHeight = font.points > 0 ? font.points : 16;
    pixelsWide = platform::getmaxx() + 1;
    pixelsHigh = platform::getmaxy() + 1;
    if (info.widthPx > 0 && info.widthPx < pixelsWide) pixelsWide = info.widthPx;
}

void gfxDrawText(int row, int col, uint8_t attr, const char* text, int length) {
    if (length < 0) length = int(std::strlen(text));
    drawGlyphs(row * glyphHeight, col * glyphWidth, attr, text, length);
}

void gfxDrawTextAt(int y, int x, uint8_t attr, const char* text) {
    const int length = int(std::strlen(text));
    drawGlyphs(y, x, attr, text, length);
    // The text is in no cell: a display that cannot show these pixels is told where it stands,
    // so that it can still be read there.
    platform::noteTextAt(x, y, attr, text, length);
}

void gfxSetCursor(int row, int col, uint8_t attr, int rate) {
    if ((cursorFlags & FLAG_TEXT_CURSOR) && (row != textCursor.row || col != textCursor.col))
        eraseBar(textCursor);
    textCursor = {row, col, uint8_t((attr >> 4) & 7)};
    blinkPeriod = rate > 0 ? uint32_t(rate) : 1;
    phase = 0;
    blinkBase = platform::biosTicks();
    showBar(textCursor, true);
    if (cursorFlags & FLAG_MARKER) showBar(marker, false);
}

void gfxPlaceMarker(int row, int col, uint8_t attr) {
    if (row != marker.row || col != marker.col) eraseBar(marker);
    marker = {row, col, uint8_t((attr >> 4) & 7)};
    showBar(marker, phase != 0);
}

void gfxBlink() {
    if (!(cursorFlags & (FLAG_TEXT_CURSOR | FLAG_MARKER))) return;
    const uint32_t now = platform::biosTicks();
    // A count below the base means midnight has passed and the count started again.
    if (now >= blinkBase && now - blinkBase < blinkPeriod) return;
    blinkBase = now;
    phase ^= 1;
    drawCursors();
}

void gfxHideCursor(int which) {
    eraseBar(which == 1 ? marker : textCursor);
}

uint32_t gfxTicksToBlink() {
    if (!graphicsText || !(cursorFlags & (FLAG_TEXT_CURSOR | FLAG_MARKER))) return 0;
    const uint32_t now = platform::biosTicks();
    if (now < blinkBase || now - blinkBase >= blinkPeriod) return 1;
    return blinkPeriod - (now - blinkBase);
}

void resetGraphicsText() {
    glyphs = nullptr;
    glyphHeight = 16;
    pixelsWide = pixelsHigh = 0;
    textCursor = marker = BlinkBar{};
    phase = 0;
    blinkPeriod = 3;
    blinkBase = 0;
    cursorFlags = 0;
}

}  // namespace screen
