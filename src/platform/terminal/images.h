// The graphics-mode pixels that are not text, as one picture for terminals that show pictures:
// kitty's graphics protocol (a PNG laid over the area's cells) or sixels (drawn by libchafa into
// the cells at the terminal's own cell size). A picture is sent again only when its pixels change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

struct ChafaApi;
struct PngApi;

enum class ImageProtocol { none, kitty, sixel };

// What the terminal is likely to show, from its environment (any value may be null): kitty by
// TERM or KITTY_WINDOW_ID; sixels in foot, mlterm, WezTerm and xterm (which draws them only when
// started as a VT340, so its answer decides). Inside tmux, which passes no pictures on, none.
ImageProtocol imageProtocolFor(const char* term, const char* kittyWindowId, const char* tmux,
                               const char* termProgram = nullptr,
                               const char* xtermVersion = nullptr);

// A rectangle of cells, bottom and right included; empty when bottom < top.
struct CellArea {
    int top = 0, left = 0, bottom = -1, right = -1;
    bool empty() const { return bottom < top || right < left; }
    bool operator==(const CellArea&) const = default;
};

class ImageArea {
  public:
    // Pictures are sent once the terminal has confirmed that it shows them.
    void setProtocol(ImageProtocol protocol) { protocol_ = protocol; }
    bool active() const { return protocol_ != ImageProtocol::none; }
    // The terminal's cell in pixels, as the tty tells it (0: not known); sixels are drawn to it.
    void setCellSize(int width, int height) {
        cellWidth_ = width;
        cellHeight_ = height;
    }

    // Appends what shows the area of the frame's pixels as a picture over its cells: nothing
    // when it is what the terminal shows already; the removal of the last picture when the area
    // is empty. True when the terminal's cells must all be written again first (a sixel picture
    // moved or went away, and sixels are drawn into the cells).
    bool paint(const Frame& frame, const CellArea& area, std::string& out);
    // The terminal was cleared or reset: the next picture is sent whatever it shows.
    void forget();
    // Why no picture could be made (empty while nothing is missing): the library that makes
    // them, loaded with the first picture, is not there.
    const std::string& missingLibrary() const { return missingLibrary_; }

  private:
    // Opens the library the protocol's pictures are made with, once; false when it is missing.
    bool loadLibrary();
    void paintSixels(const Frame& frame, const CellArea& area, int points, std::string& out);
    void paintKitty(const CellArea& area, std::string& out);

    ImageProtocol protocol_ = ImageProtocol::none;
    int cellWidth_ = 0, cellHeight_ = 0;
    bool shown_ = false;
    CellArea area_;
    uint64_t hash_ = 0;
    std::vector<uint8_t> pngData_;
    const ChafaApi* chafa_ = nullptr;
    const PngApi* png_ = nullptr;
    std::string missingLibrary_;
};

}  // namespace platform
