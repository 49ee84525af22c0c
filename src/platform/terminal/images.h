// The graphics-mode pixels that are not text, as one picture for terminals that show pictures
// (the kitty graphics protocol): the area is sent as a PNG laid over its cells, and sent again
// only when its pixels change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

enum class ImageProtocol { none, kitty };

// What the terminal is likely to show, from its environment (any value may be null). Inside
// tmux, which passes no pictures on, there are none.
ImageProtocol imageProtocolFor(const char* term, const char* kittyWindowId, const char* tmux);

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

    // Appends what shows the area of the frame's pixels as a picture over its cells: nothing
    // when it is what the terminal shows already; the removal of the last picture when the area
    // is empty.
    void paint(const Frame& frame, const CellArea& area, std::string& out);
    // The terminal was cleared or reset: the next picture is sent whatever it shows.
    void forget();

  private:
    ImageProtocol protocol_ = ImageProtocol::none;
    bool shown_ = false;
    CellArea area_;
    uint64_t hash_ = 0;
    std::vector<uint8_t> png_;
};

}  // namespace platform
