// The contract between the stand-in PC and its back ends (headless, terminal). Private to the
// platform library: the program never sees a back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Text drawn at a pixel position (noteTextAt): its top-left pixel, attribute and characters.
struct PixelText {
    int x = 0, y = 0;
    uint8_t attr = 0;
    std::string text;
};

// A rectangle the BIOS scroll service moved since the last frame, in cells.
struct ScrollOp {
    int top, left, bottom, right;
    int lines;  // > 0 moved up, < 0 moved down
};

// What the back end shows: the text cells (text memory, or the shadow cells while graphics is
// active), the cursor, the mouse pointer and, in graphics mode, the pixels.
struct Frame {
    const uint16_t* cells = nullptr;
    int columns = 80;
    int rows = 25;
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = true;
    bool cursorBlock = false;  // overwrite mode shape
    bool mouseVisible = false;
    int mouseRow = 0, mouseCol = 0;
    bool graphics = false;
    bool monochrome = false;          // a monochrome adapter: attributes mean what they mean there
    const uint8_t* pixels = nullptr;  // widthPx x heightPx colour indices when graphics
    int widthPx = 0, heightPx = 0;
    // The PC colour (0 to 15) each pixel index shows; setbkcolor changes entry 0.
    uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::vector<PixelText>* texts = nullptr;  // graphics: text drawn off the cell grid
    std::vector<ScrollOp> scrolls;  // in order, since the previous frame
};

// How a monochrome display (MDA, Hercules) shows an attribute byte: 00h, 08h, 80h and 88h hide
// the character, 70h (and 78h, F0h, F8h) is black on light, a foreground of 1 is underlined,
// bit 3 is bright; everything else is the normal light on black. PC colours of the result.
struct MonoLook {
    uint8_t fg, bg;
    bool underline;
};
inline MonoLook monoLook(uint8_t attr) {
    uint8_t fore = attr & 7, back = (attr >> 4) & 7;
    if (fore == 0 && back == 0) return {0, 0, false};
    if (fore == 0 && back == 7) return {0, 7, false};
    return {static_cast<uint8_t>(attr & 8 ? 15 : 7), 0, fore == 1};
}

struct InputEvent {
    enum Kind { none, key, mouse, modifiers, resize };
    Kind kind = none;
    uint16_t keyCode = 0;  // key: BIOS KeyCode, scan code high, character low
    uint8_t shift = 0;     // key and modifiers: the shift flags with it (SHIFT_*)
    int row = 0, col = 0;  // mouse: cell
    int px = -1, py = -1;  // mouse: pixel inside the screen when the terminal reports it, else -1
    int buttons = 0;       // mouse: bit 0 left, bit 1 right
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Shows the frame (only what changed since the previous one need reach the device).
    virtual void present(const Frame& frame) = 0;
    // Waits up to timeoutMicros (< 0: no limit) for one input event; false on timeout. A
    // headless back end whose script is used up ends the run here.
    virtual bool wait(int64_t timeoutMicros, InputEvent& event) = 0;
    // The clock of the run in microseconds since the Unix epoch (virtual in headless runs).
    virtual int64_t nowMicros() = 0;
    // Lets time pass without taking input (delays); real back ends sleep.
    virtual void sleep(int64_t micros) = 0;
    virtual void bell() = 0;
    // The text rows the device can show at once; 0 when it sets no limit.
    virtual int displayRows() { return 0; }
    // How many keys the keyboard buffer holds before a key typed into it is lost with a beep:
    // the PC's 15, or 0 for no limit where nothing typed may be lost (a terminal).
    virtual size_t keyBufferSize() { return 15; }
    // Input has come that wait would give at once; nothing is taken. A back end whose input
    // is delivered only when the program asks (a script) says false.
    virtual bool inputWaiting() { return false; }
    // The size of the device in cells when it decides the text screen's size (false when it
    // shows any size it is given).
    virtual bool displaySize(int& columns, int& rows) {
        (void)columns;
        (void)rows;
        return false;
    }
    // Called once by terminate and on every way out: restore the device, write the dump. False
    // when something the run had to leave behind could not be written (said on stderr).
    virtual bool shutdown(int status) = 0;
};

// The active back end; set by start().
Backend& backend();

}  // namespace platform
