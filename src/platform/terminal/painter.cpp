// The painter: keeps a model of every terminal cell and writes only what differs from the
// frame, with the shortest cursor moves and colour changes it can find.
#include "platform/terminal/painter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace platform {

// clang-format off
// colour: black   blue      green     cyan      red       magenta   brown     light grey
const uint32_t pcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

namespace {

// The nearest colours of the 256-colour palette (its fixed part, 16 to 255) to the PC's.
const int palette256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};

// A terminal cell as the model keeps it: character byte in bits 0-7, foreground in 8-11,
// background in 12-14, underline in 15; DEFAULT_BIT marks the terminal's own blank (default
// colours), which no PC cell equals. The pen uses the same bits without the character.
constexpr uint32_t DEFAULT_BIT = 1u << 16;
constexpr uint32_t UNDERLINE_BIT = 1u << 15;  // monochrome underline
constexpr uint32_t DEFAULT_CELL = DEFAULT_BIT | 0x20;
constexpr uint32_t PEN_MASK = DEFAULT_BIT | UNDERLINE_BIT | 0x7F00;
constexpr uint32_t UNKNOWN = 0xFFFFFFFFu;

// A scroll is worth it when it saves at least this many bytes: about what its own sequences
// and the cursor move after them cost.
constexpr int scrollWorth = 24;
constexpr int cursorMoveCost = 7;  // a typical CUP

int pcToAnsi(int pc) {
    return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

// ESC [ params final, with the parameter left out where it is 1.
void appendCsi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += final;
}

}  // namespace

ColourMode colourModeFor(const char* term, const char* colorterm, bool forceTrueColour,
                         bool terminfoDirect) {
    if (forceTrueColour || terminfoDirect) return ColourMode::trueColour;
    if (colorterm && (!std::strcmp(colorterm, "truecolor") || !std::strcmp(colorterm, "24bit")))
        return ColourMode::trueColour;
    if (term && std::strstr(term, "direct")) return ColourMode::trueColour;
    // kitty and foot do 24-bit colour whether or not COLORTERM says so (it is lost over ssh
    // and sudo); their TERM names tell them.
    if (term && (!std::strcmp(term, "xterm-kitty") || !std::strncmp(term, "kitty", 5) ||
                 !std::strncmp(term, "foot", 4)))
        return ColourMode::trueColour;
    if (term && std::strstr(term, "256")) return ColourMode::palette256;
    return ColourMode::ansi16;
}

Painter::Painter(ColourMode colours) : colours_(colours), pen_(UNKNOWN) {
    for (int b = 0; b < 256; ++b) {
        char32_t u = cp437Unicode[b];
        // No character of the screen may reach the terminal as a control: C0, DEL or C1.
        bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        glyphs_[b] = control ? std::string(1, '?') : cp437Utf8(static_cast<uint8_t>(b));
    }
    glyphs_[0] = glyphs_[0xFF] = " ";
    setTerminalSize(80, 25);
}

void Painter::setTerminalSize(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (columns == columns_ && rows == rows_ && !shown_.empty()) return;
    columns_ = columns;
    rows_ = rows;
    shown_.assign(static_cast<size_t>(columns_) * rows_, UNKNOWN);
    fresh_ = true;
}

void Painter::invalidate() {
    std::fill(shown_.begin(), shown_.end(), UNKNOWN);
    fresh_ = true;
    pen_ = UNKNOWN;
    cursorRow_ = cursorCol_ = -1;
    cursorShape_ = -1;
    cursorShown_ = -1;
}

void Painter::forgetCursor() {
    cursorRow_ = cursorCol_ = -1;
    wrapPending_ = false;
}

uint32_t Painter::wanted(const Frame& frame, bool blinkOn, int row, int col) const {
    if (row >= frame.rows || col >= frame.columns) return DEFAULT_CELL;
    uint16_t v = frame.cells[static_cast<size_t>(row) * frame.columns + col];
    uint32_t ch = v & 0xFF;
    uint32_t attr = v >> 8;
    if (ch == 0 || ch == 0xFF) ch = 0x20;  // both show as blanks
    uint32_t fg = attr & 15, bg = (attr >> 4) & 7, underline = 0;
    if (frame.monochrome) {
        MonoLook look = monoLook(static_cast<uint8_t>(attr));
        fg = look.fg;
        bg = look.bg;
        underline = look.underline ? UNDERLINE_BIT : 0;
    }
    if ((attr & 0x80) && !blinkOn) fg = bg;  // the blink bit: hidden half the time
    return ch | fg << 8 | bg << 12 | underline;
}

void Painter::paint(const Frame& frame, bool blinkOn, std::string& out) {
    if (frame.columns > columns_ || frame.rows > rows_) {
        paintNote(frame, out);
        return;
    }
    if (fresh_ || noteShown_) {
        clearScreen(out);
        fresh_ = false;
        noteShown_ = false;
    }
    for (const ScrollOp& op : frame.scrolls)
        scroll(frame, blinkOn, op, out);
    for (int r = 0; r < rows_; ++r)
        paintRow(frame, blinkOn, r, out);
    placeCursor(frame, out);
}

void Painter::clearScreen(std::string& out) {
    out += "\x1b[m\x1b[2J";
    pen_ = DEFAULT_BIT;
    std::fill(shown_.begin(), shown_.end(), DEFAULT_CELL);
    cursorRow_ = cursorCol_ = -1;
    wrapPending_ = false;
}

void Painter::paintNote(const Frame& frame, std::string& out) {
    if (noteShown_ && !fresh_ && noteFrameRows_ == frame.rows && noteFrameColumns_ == frame.columns)
        return;
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
    clearScreen(out);
    std::string lines[3] = {
        "Quillon needs a window of at least " + std::to_string(frame.columns) + " x " +
            std::to_string(frame.rows) + ".",
        "This one is " + std::to_string(columns_) + " x " + std::to_string(rows_) + ".",
        "Make it larger, or press Ctrl+C to quit.",
    };
    int top = std::max(0, rows_ / 2 - 1);
    for (int i = 0; i < 3 && top + i < rows_; ++i) {
        std::string text = lines[i].substr(0, static_cast<size_t>(columns_));
        int col = (columns_ - static_cast<int>(text.size())) / 2;
        moveTo(top + i, col, out);
        out += text;
        cursorRow_ = cursorCol_ = -1;
    }
    // The model no longer matches; the screen comes back from a cleared terminal.
    std::fill(shown_.begin(), shown_.end(), UNKNOWN);
    noteShown_ = true;
    fresh_ = false;
    noteFrameRows_ = frame.rows;
    noteFrameColumns_ = frame.columns;
}

int Painter::repaintCost(const Frame& frame, bool blinkOn, int top, int bottom) const {
    // About what paintRow would write: a byte per differing cell, and a cursor move for each
    // run of them (runs a few cells apart are written as one).
    int cost = 0;
    for (int r = top; r <= bottom; ++r) {
        int gap = -1;
        for (int c = 0; c < columns_; ++c) {
            if (shown_[static_cast<size_t>(r) * columns_ + c] == wanted(frame, blinkOn, r, c)) {
                if (gap >= 0) ++gap;
                continue;
            }
            cost += gap < 0 || gap > 4 ? 1 + cursorMoveCost : 1 + gap;
            gap = 0;
        }
    }
    return cost;
}

void Painter::scroll(const Frame& frame, bool blinkOn, const ScrollOp& op, std::string& out) {
    // Terminals scroll whole lines, so only a region as wide as the screen can use it.
    int height = op.bottom - op.top + 1;
    int n = std::abs(op.lines);
    if (op.lines == 0 || op.top < 0 || op.bottom >= frame.rows || height < 2 || n >= height) return;
    if (op.left != 0 || op.right < frame.columns - 1) return;

    auto first = shown_.begin() + static_cast<std::ptrdiff_t>(op.top) * columns_;
    auto last = shown_.begin() + static_cast<std::ptrdiff_t>(op.bottom + 1) * columns_;
    std::vector<uint32_t> before(first, last);
    int costBefore = repaintCost(frame, blinkOn, op.top, op.bottom);
    std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(n) * columns_;
    if (op.lines > 0) {
        std::copy(first + moved, last, first);
        std::fill(last - moved, last, DEFAULT_CELL);
    } else {
        std::copy_backward(first, last - moved, last);
        std::fill(first, first + moved, DEFAULT_CELL);
    }
    if (repaintCost(frame, blinkOn, op.top, op.bottom) + scrollWorth > costBefore) {
        std::copy(before.begin(), before.end(), first);
        return;
    }
    // With the default pen the lines scrolled in are the terminal's own blanks everywhere,
    // background colour erase or not.
    setPen(DEFAULT_CELL, out);
    bool region = op.top != 0 || op.bottom != rows_ - 1;
    if (region) {
        out += "\x1b[";
        appendNumber(out, op.top + 1);
        out += ';';
        appendNumber(out, op.bottom + 1);
        out += 'r';
    }
    // Lines deleted or inserted at the top of the region scroll it. Unlike the scroll-up and
    // scroll-down sequences, every terminal since the VT102 knows these, the Linux console too.
    appendCsi(out, op.top + 1, 'H');
    appendCsi(out, n, op.lines > 0 ? 'M' : 'L');
    if (region) out += "\x1b[r";
    cursorRow_ = cursorCol_ = -1;  // setting the margins homes the cursor
    wrapPending_ = false;
}

void Painter::paintRow(const Frame& frame, bool blinkOn, int row, std::string& out) {
    uint32_t* shown = &shown_[static_cast<size_t>(row) * columns_];
    auto changed = [&](int c) { return shown[c] != wanted(frame, blinkOn, row, c); };
    int c = 0;
    while (true) {
        while (c < columns_ && !changed(c))
            ++c;
        if (c >= columns_) return;
        // The rest of the row wants the terminal's own blank: erase it in one go.
        int k = c;
        while (k < columns_ && wanted(frame, blinkOn, row, k) == DEFAULT_CELL)
            ++k;
        if (k == columns_) {
            moveTo(row, c, out);
            setPen(DEFAULT_CELL, out);
            out += "\x1b[K";
            std::fill(shown + c, shown + columns_, DEFAULT_CELL);
            wrapPending_ = false;
            return;
        }
        moveTo(row, c, out);
        while (c < columns_) {
            if (changed(c)) {
                putCell(row, c, wanted(frame, blinkOn, row, c), out);
                ++c;
                continue;
            }
            // An unchanged gap: write it again when that is cheaper than moving over it.
            int g = c;
            while (g < columns_ && !changed(g))
                ++g;
            if (g == columns_) return;
            size_t fill = 0;
            uint32_t pen = pen_;
            for (int i = c; i < g; ++i) {
                uint32_t w = wanted(frame, blinkOn, row, i);
                fill += penCost(pen, w) + glyphs_[w & 0xFF].size();
                pen = w & PEN_MASK;
            }
            fill += penCost(pen, wanted(frame, blinkOn, row, g));
            size_t jump =
                penCost(pen_, wanted(frame, blinkOn, row, g)) + 3 + std::to_string(g - c).size();
            if (fill > jump) break;
            for (int i = c; i < g; ++i)
                putCell(row, i, wanted(frame, blinkOn, row, i), out);
            c = g;
        }
    }
}

void Painter::putCell(int row, int col, uint32_t cell, std::string& out) {
    setPen(cell, out);
    out += glyphs_[cell & 0xFF];
    shown_[static_cast<size_t>(row) * columns_ + col] = cell;
    if (col == columns_ - 1) {
        cursorCol_ = col;  // the terminal waits to wrap until the next character
        wrapPending_ = true;
    } else {
        cursorCol_ = col + 1;
    }
    cursorRow_ = row;
}

void Painter::moveTo(int row, int col, std::string& out) {
    bool known = cursorRow_ >= 0 && cursorCol_ >= 0;
    if (known && !wrapPending_ && cursorRow_ == row && cursorCol_ == col) return;
    std::string best = "\x1b[";
    if (row != 0 || col != 0) appendNumber(best, row + 1);
    if (col != 0) {
        best += ';';
        appendNumber(best, col + 1);
    }
    best += 'H';
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (known) {
        if (col == 0 && row == cursorRow_) consider("\r");
        if (col == 0 && row == cursorRow_ + 1) consider("\r\n");
        if (!wrapPending_ && row == cursorRow_) {
            std::string s;
            appendCsi(s, std::abs(col - cursorCol_), col > cursorCol_ ? 'C' : 'D');
            consider(s);
        }
        if (!wrapPending_ && col == cursorCol_ && row > cursorRow_) {
            std::string s;
            appendCsi(s, row - cursorRow_, 'B');
            consider(s);
        }
    }
    out += best;
    cursorRow_ = row;
    cursorCol_ = col;
    wrapPending_ = false;
}

void Painter::colourCode(bool foreground, int pc, std::string& out) const {
    switch (colours_) {
        case ColourMode::ansi16: {
            int a = pcToAnsi(pc);
            int code = foreground ? (a < 8 ? 30 + a : 90 + a - 8) : 40 + (a & 7);
            appendNumber(out, code);
            break;
        }
        case ColourMode::palette256:
            out += foreground ? "38;5;" : "48;5;";
            appendNumber(out, palette256[pc]);
            break;
        case ColourMode::trueColour: {
            uint32_t rgb = pcPalette[pc];
            out += foreground ? "38;2;" : "48;2;";
            appendNumber(out, static_cast<int>(rgb >> 16));
            out += ';';
            appendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
            out += ';';
            appendNumber(out, static_cast<int>(rgb & 0xFF));
            break;
        }
    }
}

void Painter::setPen(uint32_t cell, std::string& out) {
    uint32_t target = cell & PEN_MASK;
    if (pen_ == target) return;
    appendSgr(pen_, target, out);
    pen_ = target;
}

size_t Painter::penCost(uint32_t from, uint32_t to) const {
    std::string s;
    appendSgr(from, to & PEN_MASK, s);
    return s.size();
}

void Painter::appendSgr(uint32_t from, uint32_t to, std::string& out) const {
    if (from != UNKNOWN) from &= PEN_MASK;
    if (from == to) return;
    if (to & DEFAULT_BIT) {
        out += "\x1b[m";
        return;
    }
    int fg = (to >> 8) & 15, bg = (to >> 12) & 7;
    bool unknown = from == UNKNOWN;
    bool both = unknown || (from & DEFAULT_BIT);
    bool fgChange = both || static_cast<int>((from >> 8) & 15) != fg;
    bool bgChange = both || static_cast<int>((from >> 12) & 7) != bg;
    bool underline = to & UNDERLINE_BIT;
    bool underlineChange = underline != (!both && (from & UNDERLINE_BIT));
    out += "\x1b[";
    const size_t start = out.size();
    auto next = [&out, start] {
        if (out.size() > start) out += ';';
    };
    if (unknown) out += '0';  // nothing else of an unknown pen may linger
    if (underlineChange) {
        next();
        out += underline ? "4" : "24";
    }
    if (fgChange) {
        next();
        colourCode(true, fg, out);
    }
    if (bgChange) {
        next();
        colourCode(false, bg, out);
    }
    out += 'm';
}

void Painter::placeCursor(const Frame& frame, std::string& out) {
    bool visible = frame.cursorVisible && frame.cursorRow >= 0 && frame.cursorRow < frame.rows &&
                   frame.cursorCol >= 0 && frame.cursorCol < frame.columns;
    if (!visible) {
        if (cursorShown_ != 0) out += "\x1b[?25l";
        cursorShown_ = 0;
        return;
    }
    moveTo(frame.cursorRow, frame.cursorCol, out);
    int shape = frame.cursorBlock ? 1 : 3;  // blinking block, blinking underline
    if (shape != cursorShape_) {
        out += "\x1b[";
        appendNumber(out, shape);
        out += " q";
        cursorShape_ = shape;
    }
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
}

}  // namespace platform
