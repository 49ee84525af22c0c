// Graphics-mode frames for a terminal of text cells: the text cells found in the pixels, and the
// block symbols that libchafa picks for the rest, in the PC colours of their pixels.
#include "platform/terminal/pixels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/machine.h"
#include "platform/terminal/chafaapi.h"
#include "platform/terminal/painter.h"

namespace platform {

namespace {

constexpr int cellPixels = 8;  // the width of a character cell in every graphics mode
constexpr uint64_t hashSeed = 1469598103934665603ull;

// What a cell's pixels were found to be.
constexpr uint8_t textCell = 0, cursorCell = 1, symbolCell = 2;

// The half blocks and their code page 437 characters: the symbols every terminal font holds.
constexpr uint16_t blank = 0x20, fullBlock = 0xDB, lowerHalf = 0xDC, leftHalf = 0xDD,
                   rightHalf = 0xDE, upperHalf = 0xDF;

uint16_t cp437Block(gunichar c) {
    switch (c) {
        case 0x2588:
            return fullBlock;
        case 0x2580:
            return upperHalf;
        case 0x2584:
            return lowerHalf;
        case 0x258C:
            return leftHalf;
        case 0x2590:
            return rightHalf;
        default:
            return blank;
    }
}

// The same picture with the two colours exchanged.
uint16_t inverse(uint16_t symbol) {
    switch (symbol) {
        case upperHalf:
            return lowerHalf;
        case lowerHalf:
            return upperHalf;
        case leftHalf:
            return rightHalf;
        case rightHalf:
            return leftHalf;
        case fullBlock:
            return blank;
        default:
            return fullBlock;
    }
}

uint64_t mix(uint64_t hash, uint64_t value) {
    return (hash ^ value) * 1099511628211ull;
}

// Eight bytes at a time: a scan line of a cell is one word.
uint64_t hashBytes(const uint8_t* bytes, size_t count, uint64_t hash) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = mix(hash, word);
        hash ^= hash >> 29;
    }
    for (; i < count; ++i)
        hash = mix(hash, bytes[i]);
    return hash;
}

int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
        const int x = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

// A scan line of the cell against the glyph's: -1 when they agree, the colour of the pixels that
// differ when they all have one colour, and 16 otherwise.
int lineRule(const uint8_t* row, uint8_t bits, uint8_t fg, uint8_t bg) {
    int rule = -1;
    for (int bit = 0; bit < cellPixels; ++bit) {
        if (row[bit] == ((bits & (0x80 >> bit)) ? fg : bg)) continue;
        if (rule >= 0 && rule != row[bit]) return 16;
        rule = row[bit];
    }
    return rule;
}

bool blankGlyph(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF;
}

// The cell shows its shadow cell's character: the pixels are the glyph in the cell's colours, but
// for at most two scan lines crossed by a line of one colour (the frame of the diagram's scale,
// the dotted strike-through of a done task, the blinking cursor). On a blank a whole line across
// its middle is a drawing (a thin bar), and so is anything crossing more than two lines.
bool showsText(const uint8_t* block, uint16_t cell, const uint8_t* font, int points) {
    const uint8_t ch = cell & 0xFF, attr = uint8_t(cell >> 8);
    const uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
    const bool blank = blankGlyph(ch);
    int crossed = 0;
    for (int line = 0; line < points; ++line) {
        const uint8_t* row = block + line * cellPixels;
        const int rule = lineRule(row, font[ch * points + line], fg, bg);
        if (rule < 0) continue;
        if (rule > 15 || ++crossed > 2) return false;
        const bool edge = line == 0 || line >= points - 2;
        const bool whole = std::all_of(row, row + cellPixels, [&](uint8_t p) { return p == rule; });
        if (blank && whole && !edge) return false;
    }
    return true;
}

// The blinking cursor and field marker take the bottom two scan lines in one colour.
bool cursorBar(const uint8_t* block, uint16_t cell, const uint8_t* font, int points) {
    if (points < 4) return false;
    const uint8_t ch = cell & 0xFF, attr = uint8_t(cell >> 8);
    const uint8_t* bar = block + (points - 2) * cellPixels;
    if (!std::all_of(bar, bar + 2 * cellPixels, [&](uint8_t p) { return p == bar[0]; }))
        return false;
    return lineRule(bar, font[ch * points + points - 2], attr & 15, (attr >> 4) & 7) >= 0 ||
           lineRule(bar + cellPixels, font[ch * points + points - 1], attr & 15, (attr >> 4) & 7) >=
               0;
}

}  // namespace

struct PixelCells::Chafa {
    const ChafaApi& api;
    ChafaSymbolMap* map = nullptr;
    ChafaCanvasConfig* config = nullptr;
    ChafaCanvas* canvas = nullptr;
    std::vector<uint8_t> rgba;

    explicit Chafa(const ChafaApi& library) : api(library) {
        // One cell at a time is too little work to hand to a pool of threads.
        api.setNThreads(1);
        map = api.symbolMapNew();
        api.symbolMapAddByTags(map,
                               ChafaSymbolTags(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                               CHAFA_SYMBOL_TAG_HALF));
        config = api.canvasConfigNew();
        api.canvasConfigSetGeometry(config, 1, 1);
        // Quantised to the PC colours afterwards: chafa's own 16 colours are not the PC's.
        api.canvasConfigSetCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        api.canvasConfigSetPixelMode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        api.canvasConfigSetSymbolMap(config, map);
        canvas = api.canvasNew(config);
    }
    ~Chafa() {
        api.canvasUnref(canvas);
        api.canvasConfigUnref(config);
        api.symbolMapUnref(map);
    }
    Chafa(const Chafa&) = delete;
    Chafa& operator=(const Chafa&) = delete;
};

PixelCells::PixelCells() = default;
PixelCells::~PixelCells() = default;

PixelCells::Chafa* PixelCells::chafa() {
    if (!chafa_ && missingLibrary_.empty()) {
        const ChafaApi* api = chafaApi(missingLibrary_);
        if (api != nullptr) chafa_ = std::make_unique<Chafa>(*api);
    }
    return chafa_.get();
}

const Frame& PixelCells::frameFor(const Frame& frame) {
    area_ = CellArea{};
    int points = 0;
    const uint8_t* font = graphicsFont(points);
    if (!frame.graphics || !frame.pixels || !frame.cells || !font || points <= 0 ||
        frame.widthPx != frame.columns * cellPixels || frame.rows * points > frame.heightPx)
        return frame;
    const size_t count = size_t(frame.columns) * frame.rows;
    if (cells_.size() != count) {
        cells_.assign(count, blank);
        blockHash_.assign(count, 0);
        kind_.assign(count, textCell);
    }
    // What a block of pixels shows depends on the palette too.
    uint64_t paletteHash = hashBytes(frame.palette, sizeof frame.palette, hashSeed);
    palette_.assign(frame.palette, frame.palette + 16);
    block_.resize(size_t(cellPixels) * points);
    // Scrolls of the frame go with it: the painter moves the terminal's lines when that is cheaper.
    derived_ = frame;
    derived_.cursorVisible = false;
    symbolCells_ = 0;
    for (int r = 0; r < frame.rows; ++r) {
        for (int c = 0; c < frame.columns; ++c) {
            const size_t i = size_t(r) * frame.columns + c;
            for (int line = 0; line < points; ++line) {
                const uint8_t* from =
                    frame.pixels + size_t(r * points + line) * frame.widthPx + c * cellPixels;
                std::memcpy(&block_[size_t(line) * cellPixels], from, cellPixels);
            }
            const uint16_t shadow = frame.cells[i];
            const uint64_t blockHash = hashBytes(block_.data(), block_.size(), paletteHash);
            const uint64_t hash = mix(blockHash, shadow);
            if (hash != blockHash_[i]) {
                blockHash_[i] = hash;
                if (!showsText(block_.data(), shadow, font, points)) {
                    kind_[i] = symbolCell;
                    const uint8_t background = palette_[(shadow >> 12) & 7] & 15;
                    const uint64_t key = mix(blockHash, background);
                    auto known = symbols_.find(key);
                    cells_[i] = known != symbols_.end()
                                    ? known->second
                                    : symbols_[key] = symbolFor(block_.data(), points, background);
                } else {
                    kind_[i] =
                        cursorBar(block_.data(), shadow, font, points) ? cursorCell : textCell;
                }
            }
            if (kind_[i] != symbolCell) cells_[i] = shadow;
            if (kind_[i] == cursorCell) {
                // The terminal's own cursor stands where the blinking bar is drawn.
                derived_.cursorVisible = true;
                derived_.cursorRow = r;
                derived_.cursorCol = c;
            }
            if (kind_[i] == symbolCell) {
                ++symbolCells_;
                if (area_.empty()) area_ = {r, c, r, c};
                area_.left = std::min(area_.left, c);
                area_.right = std::max(area_.right, c);
                area_.bottom = r;
            }
        }
    }
    derived_.cursorBlock = false;
    shown_ = cells_;
    placeTexts(frame, font, points);
    derived_.cells = shown_.data();
    return derived_;
}

void PixelCells::placeTexts(const Frame& frame, const uint8_t* font, int points) {
    if (!frame.texts) return;
    for (const PixelText& t : *frame.texts) {
        const uint8_t fg = t.attr & 15, bg = (t.attr >> 4) & 7;
        const int length = static_cast<int>(t.text.size());
        if (t.x < 0 || t.y < 0 || t.y + points > frame.heightPx ||
            t.x + length * cellPixels > frame.widthPx)
            continue;
        // Only a text whose pixels nothing has drawn over since, but for at most two scan lines
        // crossed by a line of one colour (the frame of the diagram's scale).
        bool intact = true;
        for (int i = 0; i < length && intact; ++i) {
            const uint8_t* glyph = font + static_cast<uint8_t>(t.text[size_t(i)]) * points;
            int crossed = 0;
            for (int line = 0; line < points && intact; ++line) {
                const uint8_t* row =
                    frame.pixels + size_t(t.y + line) * frame.widthPx + t.x + i * cellPixels;
                const int rule = lineRule(row, glyph[line], fg, bg);
                intact = rule < 0 || (rule <= 15 && ++crossed <= 2);
            }
        }
        if (!intact) continue;
        const int r = (t.y + points / 2) / points;
        const int c0 = (t.x + cellPixels / 2) / cellPixels;
        for (int i = 0; i < length; ++i) {
            const int c = c0 + i;
            if (r >= frame.rows || c >= frame.columns) break;
            shown_[size_t(r) * frame.columns + c] =
                static_cast<uint16_t>(static_cast<uint8_t>(t.text[size_t(i)]) | t.attr << 8);
        }
    }
}

bool PixelCells::chafaSymbol(const uint8_t* block, int height, uint16_t& symbol, int& fgRgb,
                             int& bgRgb) {
    Chafa* ch = chafa();
    if (ch == nullptr) return false;
    const int count = cellPixels * height;
    ch->rgba.resize(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        const uint32_t rgb = pcPalette[palette_[block[i] & 15] & 15];
        uint8_t* p = &ch->rgba[size_t(i) * 4];
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
        p[3] = 0xFF;
    }
    ch->api.canvasDrawAllPixels(ch->canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, ch->rgba.data(),
                                cellPixels, height, cellPixels * 4);
    symbol = cp437Block(ch->api.canvasGetCharAt(ch->canvas, 0, 0));
    ch->api.canvasGetColorsAt(ch->canvas, 0, 0, &fgRgb, &bgRgb);
    return true;
}

uint16_t PixelCells::symbolFor(const uint8_t* block, int height, int background) {
    const int count = cellPixels * height;
    std::array<int, 16> histogram{};
    for (int i = 0; i < count; ++i)
        ++histogram[palette_[block[i] & 15] & 15];
    uint16_t symbol = blank;
    gint fgRgb = 0, bgRgb = 0;
    if (!chafaSymbol(block, height, symbol, fgRgb, bgRgb)) {
        // Without libchafa the cell takes its most frequent colour, and the thin mark below
        // shows the next one as a half block.
        const auto most = std::max_element(histogram.begin(), histogram.end());
        fgRgb = bgRgb = gint(pcPalette[most - histogram.begin()]);
    }

    // Chafa averages colours; a cell shows only colours its pixels have.
    auto nearestPresent = [&](gint rgb) {
        int best = -1;
        for (int colour = 0; colour < 16; ++colour) {
            if (histogram[colour] == 0) continue;
            if (best < 0 || (rgb >= 0 && distance(uint32_t(rgb), pcPalette[colour]) <
                                             distance(uint32_t(rgb), pcPalette[best])))
                best = colour;
        }
        return best;
    };
    int fg = nearestPresent(fgRgb), bg = nearestPresent(bgRgb);
    if (symbol == blank) fg = bg;
    if (symbol == fullBlock) bg = fg;

    // A thin mark must not vanish into the colour around it: the cell's most frequent other
    // colour that is not its background takes the half of the cell where most of it lies.
    int mark = -1;
    for (int colour = 0; colour < 16; ++colour) {
        if (colour == fg || colour == background || histogram[colour] == 0) continue;
        if (mark < 0 || histogram[colour] > histogram[mark]) mark = colour;
    }
    if (fg == bg && mark >= 0) {
        int top = 0, bottom = 0;
        for (int i = 0; i < count; ++i) {
            if ((palette_[block[i] & 15] & 15) == mark) (i < count / 2 ? top : bottom)++;
        }
        symbol = top > bottom ? upperHalf : lowerHalf;
        fg = mark;
    }
    // One colour is a blank, or a full block when only a foreground can have that colour: the
    // attribute byte holds a background of the eight dark colours only.
    if (fg == bg) symbol = blank;
    if (symbol == blank && bg >= 8) {
        symbol = fullBlock;
        fg = bg;
        bg = background < 8 ? background : 0;
    } else if (bg >= 8 && fg < 8) {
        symbol = inverse(symbol);
        std::swap(fg, bg);
    } else if (bg >= 8) {
        bg -= 8;
    }
    return uint16_t(symbol | (fg | bg << 4) << 8);
}

}  // namespace platform
