// The pop-up choice list: its layout in one or two columns, the page drawing, and the selection
// loop with its keys, scrolling and mouse.
#include "dialog/choices.h"

#include <algorithm>
#include <cstring>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"

namespace dialog {

namespace {


enum KeyAction {
    ACT_CHOOSE,
    ACT_CANCEL,
    ACT_FORWARD,
    ACT_BACK,
    ACT_UP,
    ACT_DOWN,
    ACT_PAGE_UP,
    ACT_PAGE_DOWN,
    ACT_FIRST,
    ACT_LAST,
    ACT_HOME,
    ACT_END,
    ACT_NONE,
};

// clang-format off
//  char           scan             action
const KeyBinding<KeyAction> keyTable[] = {
    {CHAR_ENTER,     0,               ACT_CHOOSE},
    {CHAR_SPACE,     0,               ACT_CHOOSE},
    {CHAR_ESC,       0,               ACT_CANCEL},
    {CHAR_TAB,       0,               ACT_FORWARD},
    {0,              SCAN_RIGHT,      ACT_FORWARD},
    {0,              SCAN_CTRL_RIGHT, ACT_FORWARD},
    {CHAR_BACKSPACE, 0,               ACT_BACK},
    {0,              SCAN_TAB,        ACT_BACK},       // Shift+Tab
    {0,              SCAN_LEFT,       ACT_BACK},
    {0,              SCAN_UP,         ACT_UP},
    {0,              SCAN_DOWN,       ACT_DOWN},
    {0,              SCAN_PGUP,       ACT_PAGE_UP},
    {0,              SCAN_PGDN,       ACT_PAGE_DOWN},
    {0,              SCAN_CTRL_HOME,  ACT_FIRST},
    {0,              SCAN_CTRL_END,   ACT_LAST},
    {0,              SCAN_HOME,       ACT_HOME},
    {0,              SCAN_END,        ACT_END},
    {0,              0,               ACT_NONE},
};
// clang-format on

// The layout of the list that is open.
int listTop = 0;
int listLeft = 0;
int innerWidth = 0;  // W: the columns of all slots together
int lastIndex = 0;   // L: the last row index of a column
int columnCount = 1;

struct Selection {
    const char* const* list;
    int count;
    int width;  // of a column
    int rows;   // R = L + 1
    int offset = 0;
    int row = 0;
    int col = 0;

    int index() const { return offset + col * rows + row; }
    int pageSlots() const { return columnCount * rows; }
    // The page position of the last text on the page.
    int lastOnPage() const { return std::min(count, offset + pageSlots()) - 1 - offset; }
    void setPosition(int position) {
        col = position / rows;
        row = position % rows;
    }
};

int slotRow(int row) {
    return listTop + 1 + row;
}
int slotCol(int col, int width) {
    return listLeft + 2 + col * width;
}

void paintSlot(const Selection& s, int row, int col, uint8_t attr) {
    screen::setAttrs(slotRow(row), slotCol(col, s.width), s.width, attr);
}

void highlight(const Selection& s) {
    paintSlot(s, s.row, s.col, settings.colours.editLine);
}
void unhighlight(const Selection& s) {
    paintSlot(s, s.row, s.col, settings.colours.dialog);
}

// After a scroll the page may end before the selected slot: the selection moves to its last text.
void redraw(Selection& s) {
    drawChoices(s.list + s.offset, s.width);
    if (s.index() >= s.count) s.setPosition(s.lastOnPage());
}

KeyAction actionFor(KeyCode key) {
    return lookUpKey(keyTable, key);
}

void moveForward(Selection& s) {
    if (columnCount != 2) return;
    if (s.col == 0) {
        if (s.offset + s.rows >= s.count) return;
        s.col = 1;
        if (s.index() >= s.count) s.setPosition(s.lastOnPage());
    } else if (s.offset + s.pageSlots() < s.count) {
        s.offset += std::min(s.rows, s.count - s.offset - s.rows);
        redraw(s);
    }
}

void moveBack(Selection& s) {
    if (s.col == 1) {
        s.col = 0;
    } else if (s.offset > 0) {
        s.offset = std::max(s.offset - s.rows, 0);
        redraw(s);
    } else if (s.row > 0) {
        --s.row;
    }
}

void moveUp(Selection& s) {
    if (s.row > 0) {
        --s.row;
    } else if (s.col == 1) {
        s.col = 0;
        s.row = lastIndex;
    } else if (s.offset > 0) {
        --s.offset;
        redraw(s);
    }
}

void moveDown(Selection& s) {
    bool textFollows = s.index() + 1 < s.count;
    if (s.row < lastIndex && textFollows) {
        ++s.row;
    } else if (s.col == 0 && columnCount == 2 && textFollows) {
        s.col = 1;
        s.row = 0;
    } else if (s.col == 1 && s.row == lastIndex && textFollows) {
        ++s.offset;
        redraw(s);
    } else {
        s.row = 0;
        s.col = 0;
    }
}

// Acts on one key; true when the list ends with `result`.
bool actOnKey(Selection& s, KeyCode key, int16_t& result) {
    switch (actionFor(key)) {
        case ACT_CHOOSE:
            result = static_cast<int16_t>(s.index());
            return true;
        case ACT_CANCEL:
            result = CHOICE_CANCELLED;
            return true;
        case ACT_FORWARD:
            moveForward(s);
            break;
        case ACT_BACK:
            moveBack(s);
            break;
        case ACT_UP:
            moveUp(s);
            break;
        case ACT_DOWN:
            moveDown(s);
            break;
        case ACT_PAGE_UP:
            if (s.offset > 0) {
                s.offset = std::max(s.offset - 2 * s.rows + 1, 0);
                redraw(s);
            }
            break;
        case ACT_PAGE_DOWN:
            if (s.count > 2 * s.rows) {
                s.offset = std::min(s.offset + 2 * s.rows, std::max(s.count - 2 * s.rows, 0));
                redraw(s);
            }
            break;
        case ACT_FIRST:
            s.offset = 0;
            s.row = s.col = 0;
            redraw(s);
            break;
        case ACT_LAST:
            s.offset = std::max(s.count - 2 * s.rows, 0);
            redraw(s);
            s.setPosition(s.lastOnPage());
            break;
        case ACT_HOME:
            s.row = s.col = 0;
            break;
        case ACT_END:
            s.setPosition(s.lastOnPage());
            break;
        case ACT_NONE:
            screen::beep(600, 2);
            break;
    }
    return false;
}

// The slot under the pointer: the index of its text, CHOICE_PAST_END for an empty slot,
// CHOICE_CANCELLED outside the list. The frame row under the last slot counts as outside, so a click on it never picks the
// top text of the next column.
int16_t slotAt(const Selection& s, const MouseState& m, int& row, int& col) {
    int x = m.col - listLeft - 2;
    row = m.row - listTop - 1;
    if (x < 0 || x > innerWidth || row < 0 || row > lastIndex) return CHOICE_CANCELLED;
    col = columnCount == 2 && x >= s.width ? 1 : 0;
    int index = s.offset + col * s.rows + row;
    return index >= s.count ? CHOICE_PAST_END : static_cast<int16_t>(index);
}

// The left button is down: the slot under the pointer is highlighted while it is held, and the
// slot where it is released is the result.
int16_t followMouse(const Selection& s, MouseState m) {
    for (;;) {
        int row = 0, col = 0;
        bool inside = slotAt(s, m, row, col) != CHOICE_CANCELLED;
        if (inside) paintSlot(s, row, col, settings.colours.editLine);
        bool released = screen::waitMouseChange(m);
        if (inside) paintSlot(s, row, col, settings.colours.dialog);
        if (released) return slotAt(s, m, row, col);
    }
}

int16_t selectionLoop(Selection& s) {
    for (;;) {
        highlight(s);
        while (!screen::keyWaiting()) {
            MouseState m;
            if (screen::mousePoll(m) && (m.buttons & 1)) {
                unhighlight(s);
                return followMouse(s, m);
            }
            screen::idleWait();
        }
        KeyCode key = screen::readBiosKey();
        unhighlight(s);
        int16_t result = 0;
        if (actOnKey(s, key, result)) return result;
    }
}

}  // namespace

int16_t chooseFromList(const char* const* list, int width, const char* title) {
    int count = 0;
    while (list[count] && list[count][0] != '\0')
        ++count;
    if (count == 0) return CHOICE_EMPTY;

    int n = count + 1;
    listTop = listView.firstListRow + 1;
    lastIndex = std::max(std::min(n, screen::lastRow - listTop - 5), 0);
    columnCount = lastIndex >= n ? 1 : 2;
    width = std::max(width, 1);
    innerWidth = columnCount * width;
    if (innerWidth + 4 >= screen::screenWidth) {
        innerWidth = screen::screenWidth - 6;
        width = innerWidth / columnCount;
    }
    listLeft = (screen::screenWidth - innerWidth) / 2 - 2;

    screen::Window window =
        screen::openWindow(listTop, listLeft, listTop + lastIndex + 2, listLeft + innerWidth + 2,
                           settings.colours.dialog, settings.colours.dialogFrame);
    if (!window) return CHOICE_CANCELLED;
    if (title) {
        int length = static_cast<int>(strlen(title));
        int start = listLeft + 1 + std::max((innerWidth + 1 - length) / 2, 0);
        screen::putText(listTop, start, settings.colours.dialog, title);
    }

    Selection s{list, count, width, lastIndex + 1};
    drawChoices(list, width);
    int16_t result = selectionLoop(s);
    screen::closeWindow(window);
    return result;
}

int drawChoices(const char* const* list, int width) {
    int drawn = 0;
    bool ended = false;
    for (int col = 0; col < columnCount; ++col) {
        for (int row = 0; row <= lastIndex; ++row) {
            const char* text = "";
            ended = ended || !list[drawn] || list[drawn][0] == '\0';
            if (!ended) text = list[drawn++];
            screen::putField(text, width, slotRow(row), slotCol(col, width),
                             settings.colours.dialog);
        }
    }
    return drawn;
}

}  // namespace dialog
