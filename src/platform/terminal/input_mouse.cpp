// Mouse reports: SGR and the legacy X10 form, in cells or in pixels, as the PC mouse's buttons
// and position.
#include "platform/terminal/input_parser.h"

namespace platform {

void InputParser::setMousePixels(int cellWidth, int cellHeight) {
    cellWidth_ = cellWidth > 0 && cellHeight > 0 ? cellWidth : 0;
    cellHeight_ = cellWidth_ ? cellHeight : 0;
}

void InputParser::x10Byte(uint8_t b) {
    x10_[x10Count_++] = b;
    if (x10Count_ < 3) return;
    state_ = State::ground;
    deadline_ = -1;
    alt_ = false;
    int button = x10_[0] - 32;
    bool release = (button & 3) == 3 && !(button & 32);
    mouseReport(button, x10_[1] - 32, x10_[2] - 32, release);
}

void InputParser::mouseReport(int button, int x, int y, bool release) {
    if (button & 64) return;  // the wheel: the PC mouse has none
    bool motion = button & 32;
    int which = button & 3;
    if (!motion && !release) altAlone_ = false;  // Alt with a click is no menu-bar press
    if (!motion) {
        int bit = which == 0 ? 1 : which == 2 ? 2 : 0;
        if (release) {
            mouseButtons_ = which == 3 ? 0 : mouseButtons_ & ~bit;
        } else {
            if (!bit) return;  // the middle button
            mouseButtons_ |= bit;
        }
    }
    InputEvent e;
    e.kind = InputEvent::mouse;
    e.buttons = mouseButtons_;
    int ex = x > 0 ? x - 1 : 0;
    int ey = y > 0 ? y - 1 : 0;
    if (cellWidth_) {
        e.px = ex;
        e.py = ey;
        e.col = ex / cellWidth_;
        e.row = ey / cellHeight_;
    } else {
        e.col = ex;
        e.row = ey;
    }
    events_.push_back(e);
}

}  // namespace platform
