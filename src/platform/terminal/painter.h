// Turns frames of PC text cells into the bytes that bring a terminal from what it shows to what
// the frame holds: the terminal's own scrolling first, then only the cells that differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

enum class ColourMode { ansi16, palette256, trueColour };

// The colours a terminal takes, from its TERM and COLORTERM (either may be null), and whether
// its terminfo entry tells of 24-bit colour.
ColourMode colourModeFor(const char* term, const char* colorterm, bool forceTrueColour,
                         bool terminfoDirect = false);

// The 16 PC colours as 0xRRGGBB.
extern const uint32_t pcPalette[16];

class Painter {
  public:
    explicit Painter(ColourMode colours);

    // The terminal's size; a change makes the next paint start from a cleared screen.
    void setTerminalSize(int columns, int rows);
    // Forget what the terminal shows (it may have been changed behind our back).
    void invalidate();
    // Forget where the terminal's cursor stands (something else was written, a picture).
    void forgetCursor();

    // Appends to `out` what shows `frame` on the terminal. Cells whose attribute has the blink
    // bit show their character only while blinkOn. When the terminal is smaller than the frame,
    // a short note says how large a window is needed and how to quit.
    void paint(const Frame& frame, bool blinkOn, std::string& out);

    bool showingNote() const { return noteShown_; }

  private:
    uint32_t wanted(const Frame& frame, bool blinkOn, int row, int col) const;
    void clearScreen(std::string& out);
    void paintNote(const Frame& frame, std::string& out);
    void scroll(const Frame& frame, bool blinkOn, const ScrollOp& op, std::string& out);
    int repaintCost(const Frame& frame, bool blinkOn, int top, int bottom) const;
    void paintRow(const Frame& frame, bool blinkOn, int row, std::string& out);
    void placeCursor(const Frame& frame, std::string& out);

    void moveTo(int row, int col, std::string& out);
    void setPen(uint32_t cell, std::string& out);
    size_t penCost(uint32_t from, uint32_t to) const;
    void appendSgr(uint32_t from, uint32_t to, std::string& out) const;
    void putCell(int row, int col, uint32_t cell, std::string& out);
    void colourCode(bool foreground, int pc, std::string& out) const;

    ColourMode colours_;
    std::string glyphs_[256];  // UTF-8 of every character byte

    int columns_ = 80, rows_ = 25;
    std::vector<uint32_t> shown_;  // what each terminal cell shows (see the encoding in .cpp)
    bool fresh_ = true;            // the next paint clears the screen first
    bool noteShown_ = false;
    int noteFrameRows_ = 0, noteFrameColumns_ = 0;
    uint32_t pen_;                         // the terminal's current colours
    int cursorRow_ = -1, cursorCol_ = -1;  // -1: not known
    bool wrapPending_ = false;             // the last column was just written
    int cursorShape_ = -1;                 // the DECSCUSR value sent last, -1 unknown
    int cursorShown_ = -1;                 // 0 hidden, 1 shown, -1 unknown
};

}  // namespace platform
