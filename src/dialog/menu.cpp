// The one menu routine: it runs the menu bar, the pull-downs and the answer rows of prompts, by
// keys, the Alt key and the mouse.
#include "dialog/menu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "vocabulary/contexts.h"
#include "vocabulary/keys.h"

namespace dialog {

namespace {

constexpr int keyLabelWidth = 6;
// The result a menu starts with and goes on with: the pull-down bit tells the two kinds apart.
constexpr Command goOnPullDown = CMD_PULLDOWN_BIT;
constexpr Command goOnBar = 3;

// clang-format off
// Alt+key to hot letter. I, J and Y have no row (so Alt+I chooses nothing), and W has two; the
// hot letters of the menus are matched this way.
//  char scan            letter
const KeyBinding<char> altTable[] = {
    {0,   SCAN_A,         'A'},
    {0,   SCAN_B,         'B'},
    {0,   SCAN_C,         'C'},
    {0,   SCAN_D,         'D'},
    {0,   SCAN_E,         'E'},
    {0,   SCAN_F,         'F'},
    {0,   SCAN_G,         'G'},
    {0,   SCAN_H,         'H'},
    {0,   SCAN_K,         'K'},
    {0,   SCAN_L,         'L'},
    {0,   SCAN_M,         'M'},
    {0,   SCAN_N,         'N'},
    {0,   SCAN_O,         'O'},
    {0,   SCAN_P,         'P'},
    {0,   SCAN_Q,         'Q'},
    {0,   SCAN_R,         'R'},
    {0,   SCAN_S,         'S'},
    {0,   SCAN_T,         'T'},
    {0,   SCAN_U,         'U'},
    {0,   SCAN_V,         'V'},
    {0,   SCAN_W,         'W'},
    {0,   SCAN_X,         'X'},
    {0,   SCAN_W,         'W'},
    {0,   SCAN_Z,         'Z'},
    {0,   SCAN_ESC,       '\x1B'},
    {0,   SCAN_1,         '1'},
    {0,   SCAN_2,         '2'},
    {0,   SCAN_3,         '3'},
    {0,   SCAN_4,         '4'},
    {0,   SCAN_5,         '5'},
    {0,   SCAN_6,         '6'},
    {0,   SCAN_7,         '7'},
    {0,   SCAN_8,         '8'},
    {0,   SCAN_9,         '9'},
    {0,   SCAN_0,         '0'},
    {0,   SCAN_ENTER,     '\r'},
    {0,   0,              0},
};
// clang-format on

// What the keys do in a menu; every other typed character chooses by its hot letter, and every
// other extended key by Alt+letter or through the key map.
enum MenuKey {
    MK_CHOOSE,
    MK_CANCEL,
    MK_NEXT,
    MK_PREVIOUS,
    MK_BACKSPACE,
    MK_VERTICAL,  // Up and Down
    MK_LEFT,
    MK_RIGHT,
    MK_CTRL_SIDEWAYS,  // Ctrl+Left and Ctrl+Right
    MK_FIRST,
    MK_LAST,
    MK_PAGE_UP,
    MK_PAGE_DOWN,
    MK_CTRL_MINUS,
    MK_CTRL_PLUS,
    MK_OTHER,
};

// clang-format off
//  char            scan                 key
const KeyBinding<MenuKey> menuKeys[] = {
    {CHAR_ENTER,     0,                   MK_CHOOSE},
    {CHAR_ESC,       0,                   MK_CANCEL},
    {0,              SCAN_ESC,            MK_CANCEL},         // Alt+Esc
    {CHAR_TAB,       0,                   MK_NEXT},
    {0,              SCAN_TAB,            MK_PREVIOUS},       // Shift+Tab
    {CHAR_BACKSPACE, 0,                   MK_BACKSPACE},
    {0,              SCAN_UP,             MK_VERTICAL},
    {0,              SCAN_DOWN,           MK_VERTICAL},
    {0,              SCAN_LEFT,           MK_LEFT},
    {0,              SCAN_RIGHT,          MK_RIGHT},
    {0,              SCAN_CTRL_LEFT,      MK_CTRL_SIDEWAYS},
    {0,              SCAN_CTRL_RIGHT,     MK_CTRL_SIDEWAYS},
    {0,              SCAN_HOME,           MK_FIRST},
    {0,              SCAN_CTRL_HOME,      MK_FIRST},
    {0,              SCAN_END,            MK_LAST},
    {0,              SCAN_CTRL_END,       MK_LAST},
    {0,              SCAN_PGUP,           MK_PAGE_UP},
    {0,              SCAN_PGDN,           MK_PAGE_DOWN},
    {0,              SCAN_CTRL_KP_MINUS,  MK_CTRL_MINUS},
    {0,              SCAN_CTRL_KP_PLUS,   MK_CTRL_PLUS},
    {0,              0,                   MK_OTHER},
};
// clang-format on

KeyMap keyMap = nullptr;

// What an open menu covers. It stays here, not on the stack, so that a nested menu (the help
// viewer's buttons over a pull-down) finds its own and nothing is lost however the run ends.
struct OpenMenu {
    screen::Window window = nullptr;
    std::vector<uint16_t> barCells;
    uint16_t* statusCells = nullptr;
};
constexpr int maxOpenMenus = 4;
OpenMenu openMenus[maxOpenMenus];
int openCount = 0;

bool endsMenu(Command result, int mode) {
    if (result == CMD_DONE || leavesMenu(result)) return true;
    const bool flagged = (result & CMD_PULLDOWN_BIT) != 0;
    return flagged != (mode == MENU_PULLDOWN);
}

uint8_t greyOf(uint8_t colour) {
    return uint8_t((colour & 0xF0) | 0x08);
}

int upper(int c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int hotLetter(const MenuItem& item) {
    const int length = int(std::strlen(item.name));
    if (item.hotIndex < 1 || item.hotIndex > length) return -1;
    return upper(static_cast<unsigned char>(item.name[item.hotIndex - 1]));
}

char altKeyFor(uint8_t scan) {
    return lookUpKey(altTable, 0, scan);
}

// One run of a menu: its drawing, the highlight, the keys, the Alt key and the mouse.
class MenuRun {
  public:
    MenuRun(Menu& menu, int selected, int mode, uint8_t colour);
    bool open(const char* title, int pressCol);
    Command loop();
    void close();
    int selected() const { return sel_; }

  private:
    bool pullDown() const { return mode_ == MENU_PULLDOWN; }
    const MenuItem& item(int i) const { return menu_.items[i]; }
    int step(int from, int direction, bool enabledOnly) const;
    void settleOnEnabled();
    void drawItem(int i, bool highlighted);
    void highlight(int i);
    void showHelp();
    int spanStart(int i) const;
    int spanWidth(int i) const;
    bool inside(const MouseState& m) const;
    int itemAt(const MouseState& m) const;
    bool waitForKey();
    void waitIdle();
    bool altReleasedAlone(bool keyRead);
    bool menuByMouse();
    void handleKey();
    void handleKey(MenuKey key, uint8_t c, uint8_t scan);
    void moveVertically(uint8_t scan);
    void otherKey(uint8_t c, uint8_t scan);
    void choose(int i);
    void chooseByLetter(int letter);
    void moveSideways(int direction, Command pullDownCode, Command flaggedCode);

    Menu& menu_;
    const int mode_;
    const uint8_t colour_;
    const int count_;
    int sel_;
    int shown_ = -1;
    int helpShown_ = -1;
    Command result_;
    bool altDown_ = false;
    bool altAlone_ = false;
    bool ignoreRelease_ = false;
    bool altSettled_ = false;
    bool pressPending_ = false;
    MouseState mouse_;
};

MenuRun::MenuRun(Menu& menu, int selected, int mode, uint8_t colour)
    : menu_(menu),
      mode_(mode),
      colour_(colour),
      count_(menuItemCount(menu)),
      sel_(selected - 1),
      result_(mode == MENU_PULLDOWN ? goOnPullDown : goOnBar) {
    if (sel_ < 0 || sel_ >= count_) sel_ = 0;
}

int MenuRun::step(int from, int direction, bool enabledOnly) const {
    int i = from;
    for (int tries = 0; tries < count_; ++tries) {
        i = (i + direction + count_) % count_;
        if (!enabledOnly || item(i).enabled) return i;
    }
    return from;
}

void MenuRun::settleOnEnabled() {
    if (!item(sel_).enabled) sel_ = step(sel_, 1, true);
}

int MenuRun::spanStart(int i) const {
    return pullDown() ? menu_.left + 1 : item(i).col - 1;
}

int MenuRun::spanWidth(int i) const {
    return pullDown() ? menu_.right - menu_.left : int(std::strlen(item(i).name)) + 2;
}

void MenuRun::drawItem(int i, bool highlighted) {
    const MenuItem& it = item(i);
    const uint8_t inverse = screen::reverseAttr(colour_);
    const uint8_t attr = it.enabled ? colour_ : greyOf(colour_);
    const int start = std::max(spanStart(i), 0);
    screen::setAttrs(it.row, start, spanWidth(i), colour_);
    screen::putText(it.row, it.col, attr, it.name);
    if (it.keyLabel != nullptr)
        screen::putText(it.row, menu_.right - keyLabelWidth, attr, it.keyLabel);
    if (it.enabled && hotLetter(it) >= 0)
        screen::setAttrs(it.row, it.col + it.hotIndex - 1, 1, inverse);
    if (highlighted) screen::setAttrs(it.row, start, spanWidth(i), inverse);
}

void MenuRun::highlight(int i) {
    if (shown_ == i) return;
    if (shown_ >= 0) drawItem(shown_, false);
    drawItem(i, true);
    shown_ = i;
}

void MenuRun::showHelp() {
    if (helpShown_ == sel_) return;
    const char* help = item(sel_).help;
    screen::putField(help != nullptr ? help : "", screen::screenWidth, screen::lastRow, 0,
                     settings.colours.editLine);
    helpShown_ = sel_;
}

bool MenuRun::open(const char* title, int pressCol) {
    if (openCount >= maxOpenMenus) return false;
    OpenMenu& saved = openMenus[openCount];
    if (pullDown()) {
        saved.window = screen::openWindow(menu_.top, menu_.left, menu_.bottom, menu_.right + 1,
                                          colour_, colour_);
        if (saved.window == nullptr) return false;
        if (title != nullptr) {
            const int length = int(std::strlen(title));
            const int col = menu_.left + (menu_.right + 2 - menu_.left - length) / 2;
            screen::putText(menu_.top, col, screen::reverseAttr(colour_), title);
        }
    } else {
        const int width = menu_.right - menu_.left + 1;
        saved.barCells.assign(size_t(width) + 1, 0);
        screen::readCells(menu_.top, menu_.left, width, saved.barCells.data());
    }
    saved.statusCells =
        screen::saveLine(screen::lastRow, 0, screen::screenWidth - 1, settings.colours.editLine);
    ++openCount;
    for (int i = 0; i < count_; ++i) {
        drawItem(i, false);
        if (pullDown() && i > 0 && item(i).row - item(i - 1).row >= 3)
            screen::drawSeparator(item(i).row - 1, menu_.left, menu_.right + 1, colour_, colour_);
    }
    // The release of an Alt press that opened the menu is not a new press.
    altDown_ = ignoreRelease_ = screen::altState() != 0;
    // A button already held where the menu opens over it (the bar under the pointer) works the
    // menu; one held elsewhere is the press of what was there before, which the menu leaves be.
    pressPending_ = screen::mouseRead(mouse_) != 0 && (mouse_.buttons & 1) != 0 && inside(mouse_);
    if (pressCol >= 0) {
        // The press was seen by the list; when the button is already up again, the click
        // counts where it was pressed.
        pressPending_ = true;
        if ((mouse_.buttons & 1) == 0) {
            mouse_.row = menu_.top;
            mouse_.col = int16_t(pressCol);
        }
    }
    return true;
}

void MenuRun::close() {
    OpenMenu& saved = openMenus[--openCount];
    screen::putCells(screen::lastRow, 0, saved.statusCells);
    delete[] saved.statusCells;
    saved.statusCells = nullptr;
    if (saved.window != nullptr) {
        screen::closeWindow(saved.window);
        saved.window = nullptr;
    } else {
        screen::putCells(menu_.top, menu_.left, saved.barCells.data());
        saved.barCells.clear();
    }
    screen::setCursorShape(runState.insertOn);
}

Command MenuRun::loop() {
    for (;;) {
        settleOnEnabled();
        highlight(sel_);
        if (waitForKey()) handleKey();
        if (endsMenu(result_, mode_)) return result_;
    }
}

// Waits for a key; meanwhile shows the help line, watches the Alt key and works the mouse.
// False when the Alt key or the mouse has set the result instead.
bool MenuRun::waitForKey() {
    if (pressPending_) {
        // The press that opened the menu comes before any key typed after it.
        pressPending_ = false;
        if (menuByMouse()) return false;
    }
    for (;;) {
        if (screen::keyWaiting()) return true;
        showHelp();
        const bool altWasDown = altDown_;
        if (altReleasedAlone(false)) {
            result_ = CMD_DONE;
            return false;
        }
        bool changed = altDown_ != altWasDown;
        const int mouseChanges = screen::mousePoll(mouse_);
        if (mouseChanges != 0) changed = true;
        if ((mouseChanges & 2) != 0 && (mouse_.buttons & 1) != 0) {
            if (menuByMouse()) return false;
            changed = true;
        }
        if (!changed) waitIdle();
    }
}

// A key read with Alt shows Alt as held until the program next waits, and no event marks the
// moment it stops: one short wait first lets it go, so that the release is seen and a later
// Alt alone counts as a new press.
void MenuRun::waitIdle() {
    if (altDown_ && !altSettled_) {
        altSettled_ = true;
        screen::idleWait(1);
    } else {
        screen::idleWait();
    }
}

// Follows the Alt key; true when Alt was pressed and released with no key between, which
// closes the menu.
bool MenuRun::altReleasedAlone(bool keyRead) {
    if (keyRead) altAlone_ = false;
    if (screen::altState() != 0) {
        if (!altDown_) altAlone_ = !keyRead;
        altDown_ = true;
        return false;
    }
    if (!altDown_) return false;
    altDown_ = false;
    if (ignoreRelease_) {
        ignoreRelease_ = false;
        return false;
    }
    return altAlone_;
}

bool MenuRun::inside(const MouseState& m) const {
    if (pullDown()) {
        return m.row >= menu_.top && m.row <= menu_.bottom && m.col >= menu_.left &&
               m.col <= menu_.right + 1;
    }
    return m.row == menu_.top && m.col >= menu_.left && m.col <= menu_.right;
}

int MenuRun::itemAt(const MouseState& m) const {
    for (int i = 0; i < count_; ++i) {
        if (item(i).row != m.row) continue;
        if (pullDown()) return i;
        if (m.col >= spanStart(i) && m.col < spanStart(i) + spanWidth(i)) return i;
    }
    return -1;
}

// The left button is down: the item under the pointer follows it until the button is
// released, which chooses the item last under the pointer. A press outside the menu is handed
// back as a press on the list. False when nothing was chosen.
bool MenuRun::menuByMouse() {
    if (!inside(mouse_)) {
        result_ = CMD_MOUSE_DOWN;
        return true;
    }
    int taken = -1;
    for (;;) {
        const int under = inside(mouse_) ? itemAt(mouse_) : -1;
        if (under >= 0) {
            taken = sel_ = under;
            highlight(under);
            showHelp();
        }
        if ((mouse_.buttons & 1) == 0) break;
        // A key typed meanwhile is read by the menu; the held button then means nothing more.
        if (screen::keyWaiting()) return false;
        if (screen::mousePoll(mouse_) == 0) screen::idleWait();
    }
    if (taken < 0) return false;
    result_ = item(taken).enabled ? item(taken).code : CMD_DONE;
    return true;
}

void MenuRun::handleKey() {
    const uint8_t c = screen::readConsoleKey();
    const uint8_t scan = c == 0 ? screen::readConsoleKey() : 0;
    altSettled_ = false;
    altReleasedAlone(true);
    handleKey(lookUpKey(menuKeys, c, scan), c, scan);
}

void MenuRun::choose(int i) {
    result_ = item(i).enabled ? item(i).code : CMD_DONE;
}

// A grey item found by its letter gives nothing, as it does by Enter, Alt+letter or the mouse.
void MenuRun::chooseByLetter(int letter) {
    for (int i = 0; i < count_; ++i) {
        if (hotLetter(item(i)) == letter) {
            choose(i);
            return;
        }
    }
}

// Left and Right: a pull-down hands the move to its neighbour, mode 3 reports it, the other
// bars move their highlight.
void MenuRun::moveSideways(int direction, Command pullDownCode, Command flaggedCode) {
    if (pullDown()) {
        result_ = pullDownCode;
    } else if (mode_ == MENU_ARROWS_FLAGGED) {
        result_ = flaggedCode;
    } else {
        sel_ = step(sel_, direction, true);
    }
}

// Up and Down: a pull-down moves its highlight, the arrow modes report them, and the bar
// opens the highlighted title.
void MenuRun::moveVertically(uint8_t scan) {
    const bool up = scan == SCAN_UP;
    if (pullDown()) {
        sel_ = step(sel_, up ? -1 : 1, true);
    } else if (mode_ == MENU_ARROWS) {
        result_ = up ? CMD_UP : CMD_DOWN;
    } else if (mode_ == MENU_ARROWS_FLAGGED) {
        result_ = withEnd(up ? CMD_UP : CMD_DOWN);
    } else if (item(sel_).enabled) {
        result_ = item(sel_).code;
    }
}

// A key without a meaning of its own: a typed character chooses by its hot letter, an Alt key
// by the Alt table, and any other key gives its command through the key map.
void MenuRun::otherKey(uint8_t c, uint8_t scan) {
    if (c != 0) {
        if (c >= CHAR_SPACE && c != CHAR_DEL) chooseByLetter(upper(c));
        return;
    }
    if (const char key = altKeyFor(scan)) {
        chooseByLetter(upper(static_cast<unsigned char>(key)));
        return;
    }
    const Command code = commandForKey(scan);
    if (code == CMD_HELP) {
        help::showContextHelp();
    } else if (code != 0) {
        // Keys without a command leave the menu open: an empty result would end the program.
        result_ = code;
    }
}

void MenuRun::handleKey(MenuKey key, uint8_t c, uint8_t scan) {
    switch (key) {
        case MK_CHOOSE:
            choose(sel_);
            break;
        case MK_CANCEL:
            result_ = CMD_DONE;
            break;
        case MK_NEXT:
            sel_ = step(sel_, 1, true);
            break;
        case MK_PREVIOUS:
            sel_ = step(sel_, -1, true);
            break;
        case MK_BACKSPACE:
            if (pullDown()) {
                result_ = CMD_LEFT_OUT;
            } else {
                sel_ = step(sel_, -1, true);
            }
            break;
        case MK_VERTICAL:
            moveVertically(scan);
            break;
        case MK_LEFT:
            moveSideways(-1, CMD_LEFT_OUT, CMD_WORD_LEFT_OUT);
            break;
        case MK_RIGHT:
            moveSideways(1, CMD_RIGHT_OUT, CMD_WORD_RIGHT_OUT);
            break;
        case MK_CTRL_SIDEWAYS:
            if (pullDown()) {
                result_ = withEnd(scan == SCAN_CTRL_LEFT ? CMD_LEFT_OUT : CMD_RIGHT_OUT);
            } else {
                sel_ = step(sel_, scan == SCAN_CTRL_LEFT ? -1 : 1, true);
            }
            break;
        case MK_FIRST:
            sel_ = 0;
            break;
        case MK_LAST:
            sel_ = count_ - 1;
            break;
        case MK_PAGE_UP:
            result_ = CMD_PAGE_UP;
            break;
        case MK_PAGE_DOWN:
            result_ = CMD_PAGE_DOWN;
            break;
        case MK_CTRL_MINUS:
            result_ = CMD_CTRL_MINUS;
            break;
        case MK_CTRL_PLUS:
            result_ = CMD_CTRL_PLUS;
            break;
        case MK_OTHER:
            otherKey(c, scan);
            break;
    }
}

}  // namespace

int menuItemCount(const Menu& menu) {
    int count = 0;
    while (menu.items[count].name != nullptr)
        ++count;
    return count;
}

void setKeyMap(KeyMap map) {
    keyMap = map;
}

Command commandForKey(uint8_t scan) {
    return keyMap ? keyMap(scan) : 0;
}

Command runMenuAt(Menu& menu, int& selected, int mode, uint8_t colour, const char* title,
                  int pressCol) {
    if (menu.open) return 0;
    if (menuItemCount(menu) <= 0) return CMD_DONE;
    menu.open = 1;
    MenuRun run(menu, selected, mode, colour);
    if (!run.open(title, pressCol)) {
        menu.open = 0;
        return CMD_DONE;
    }
    const Command result = run.loop();
    run.close();
    menu.open = 0;
    selected = run.selected() + 1;
    return result;
}

Command runMenu(Menu& menu, int selected, int mode, uint8_t colour, const char* title) {
    return runMenuAt(menu, selected, mode, colour, title, -1);
}

// The menus a run left open stay with the screen it leaves; the next run starts with none, and
// no menu of its own finds what one of them covered.
void resetOpenMenus() {
    for (OpenMenu& menu : openMenus) {
        screen::discardWindow(menu.window);
        delete[] menu.statusCells;
        menu = OpenMenu{};
    }
    openCount = 0;
}

}  // namespace dialog
