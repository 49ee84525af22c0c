// The mouse driver: position in driver units (8 per cell in text mode, pixels while graphics
// is active), buttons, the show/hide counter and the ranges.
#include "platform/mouse.h"

#include <algorithm>
#include <deque>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace platform {

namespace {

struct MouseState {
    int x = 0, y = 0, buttons = 0;
};

// Changes not yet read by the program, so that a press and its release both reach it.
constexpr size_t maxPending = 64;

bool present = true;
int showCounter = -1;  // the pointer shows while the counter is 0
MouseState state;
std::deque<MouseState> pending;
int minX = 0, maxX = 639, minY = 0, maxY = 199;

void clampState(MouseState& s) {
    s.x = std::clamp(s.x, minX, maxX);
    s.y = std::clamp(s.y, minY, maxY);
}

// The cell size in driver units: 8 in text mode; in graphics the pixel width of a column and
// the height of the graphics font, which is how the text is drawn there.
void cellSize(const GraphicsView& g, int& w, int& h) {
    w = h = 8;
    if (!g.active) return;
    int columns = g.shadowColumns > 0 ? g.shadowColumns : biosColumns();
    w = std::max(1, g.widthPx / columns);
    graphicsFont(h);
    h = std::max(1, h);
}

}  // namespace

void resetMouse(bool isPresent) {
    present = isPresent;
    showCounter = -1;
    state = {};
    pending.clear();
    minX = 0, maxX = 639, minY = 0, maxY = 199;
}

int mouseReset() {
    if (!present) return 0;
    GraphicsView g = graphicsView();
    minX = minY = 0;
    maxX = g.active ? g.widthPx - 1 : biosColumns() * 8 - 1;
    maxY = g.active ? g.heightPx - 1 : screenHeight() * 8 - 1;
    showCounter = -1;
    pending.clear();
    state.x = (maxX + 1) / 2;
    state.y = (maxY + 1) / 2;
    return 2;
}

void mouseShow() {
    if (present && showCounter < 0) ++showCounter;
}

void mouseHide() {
    if (present) --showCounter;
}

void mouseGetState(int& x, int& y, int& buttons) {
    if (!present) {
        x = y = buttons = 0;
        return;
    }
    if (!pending.empty()) {
        state = pending.front();
        pending.pop_front();
        clampState(state);
    }
    x = state.x;
    y = state.y;
    buttons = state.buttons;
}

bool mouseChangePending() {
    return present && !pending.empty();
}

void mouseSetPos(int x, int y) {
    if (!present) return;
    state.x = x;
    state.y = y;
    clampState(state);
}

void mouseSetVerticalRange(int lowY, int highY) {
    if (!present) return;
    minY = std::min(lowY, highY);
    maxY = std::max(lowY, highY);
    clampState(state);
}

void mouseEvent(const InputEvent& event) {
    if (!present || event.kind != InputEvent::mouse) return;
    GraphicsView g = graphicsView();
    int cw = 8, ch = 8;
    cellSize(g, cw, ch);
    MouseState s;
    if (g.active && event.px >= 0 && event.py >= 0) {
        s.x = event.px;
        s.y = event.py;
    } else {
        s.x = event.col * cw;
        s.y = event.row * ch;
    }
    s.buttons = event.buttons & 3;
    clampState(s);
    // Moves with the same buttons merge; presses and releases are all kept.
    MouseState& last = pending.empty() ? state : pending.back();
    if (!pending.empty() && last.buttons == s.buttons) {
        last = s;
        return;
    }
    if (pending.size() >= maxPending) pending.pop_front();
    pending.push_back(s);
}

bool mousePointer(int& row, int& col, int columns, int rows) {
    if (!present || showCounter < 0) return false;
    MouseState s = pending.empty() ? state : pending.back();
    int cw = 8, ch = 8;
    cellSize(graphicsView(), cw, ch);
    row = std::min(s.y / ch, rows - 1);
    col = std::min(s.x / cw, columns - 1);
    return true;
}

}  // namespace platform
