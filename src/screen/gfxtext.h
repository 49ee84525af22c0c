// The graphics-mode text renderer: text cells drawn in pixels with the current graphics font,
// and the two blinking cursors (text cursor and field marker).
#pragma once

#include <cstdint>

#include "screen/modes.h"

namespace screen {

void gfxTextInit(const ScreenInfo& info);
void gfxDrawText(int row, int col, uint8_t attr, const char* text, int length = -1);
void gfxDrawTextAt(int y, int x, uint8_t attr, const char* text);
void gfxSetCursor(int row, int col, uint8_t attr, int rate);
void gfxPlaceMarker(int row, int col, uint8_t attr);
void gfxBlink();
void gfxHideCursor(int which);  // 1 the marker, any other value the text cursor
// Ticks until the next blink, or 0 when no cursor blinks.
uint32_t gfxTicksToBlink();

// The shared flag word: bit 0 text cursor on, bit 1 marker on, bit 2 timed status message.
constexpr uint8_t FLAG_TEXT_CURSOR = 0x01, FLAG_MARKER = 0x02, FLAG_STATUS = 0x04;
extern uint8_t cursorFlags;

// Back to the state the program starts in, for a run that starts again in the same process.
void resetGraphicsText();

}  // namespace screen
