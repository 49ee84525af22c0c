// Graphics-mode frames for a terminal of text cells: a cell whose pixels are what the font draws
// for its shadow cell stays text; any other cell becomes a block symbol, chosen by libchafa from
// the cell's pixels, in the colours of those pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal/images.h"

namespace platform {

class PixelCells {
  public:
    PixelCells();
    ~PixelCells();
    PixelCells(const PixelCells&) = delete;
    PixelCells& operator=(const PixelCells&) = delete;

    // The frame the painter shows: the frame itself in text mode; in graphics mode a copy whose
    // cells are the text cells and the block symbols, valid until the next call.
    const Frame& frameFor(const Frame& frame);

    // Cells of the last graphics frame that were drawn as symbols, and the smallest rectangle
    // that holds them all (empty in text mode).
    int symbolCells() const { return symbolCells_; }
    const CellArea& symbolArea() const { return area_; }
    // Why the block symbols could not be chosen by libchafa (empty while nothing is missing);
    // they are then worked out more coarsely from the cells' colours.
    const std::string& missingLibrary() const { return missingLibrary_; }

  private:
    struct Chafa;
    // libchafa's canvas, made when the first cell needs a symbol; null when it cannot be loaded.
    Chafa* chafa();
    uint16_t symbolFor(const uint8_t* block, int height, int background);
    // libchafa's symbol for the cell's pixels and its two colours; false without libchafa.
    bool chafaSymbol(const uint8_t* block, int height, uint16_t& symbol, int& fgRgb, int& bgRgb);
    // Text drawn off the cell grid goes out as characters in the nearest cells.
    void placeTexts(const Frame& frame, const uint8_t* font, int points);

    std::unique_ptr<Chafa> chafa_;
    std::string missingLibrary_;
    Frame derived_;
    std::vector<uint16_t> cells_;
    std::vector<uint16_t> shown_;      // cells_ with the texts placed over them
    std::vector<uint64_t> blockHash_;  // per cell: the pixels it was last worked out from
    std::vector<uint8_t> kind_;        // per cell: what those pixels were (see the .cpp)
    std::vector<uint8_t> palette_;
    std::unordered_map<uint64_t, uint16_t> symbols_;  // pixels of a cell to its symbol
    std::vector<uint8_t> block_;
    int symbolCells_ = 0;
    CellArea area_;
};

}  // namespace platform
