// The title line and the one menu routine that runs the menu bar, the pull-downs and the answer
// rows of prompts, by keys, the Alt key and the mouse; the bar and the pull-downs as the list
// opens them.
#include "app/menus.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "dates/dates.h"
#include "help/help.h"
#include "help/viewer.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"

namespace {

constexpr const char* productName = " QUILLON ";
constexpr uint8_t productAttr = 0x4E;  // yellow on red, whatever the colours
constexpr int productCol = 32;
constexpr int todayCol = 46;
constexpr int todayWidth = 5;
constexpr int keyLabelWidth = 6;
// Mode 3 reports Right as the move one word right out of a field.
constexpr Command wordRightOut = 0x0202;

// The extended keys a menu acts on itself.
constexpr uint8_t scanAltEsc = 0x01, scanShiftTab = 0x0F, scanHome = 0x47, scanUp = 0x48,
                  scanPgUp = 0x49, scanLeft = 0x4B, scanRight = 0x4D, scanEnd = 0x4F,
                  scanDown = 0x50, scanPgDn = 0x51, scanCtrlLeft = 0x73, scanCtrlRight = 0x74,
                  scanCtrlEnd = 0x75, scanCtrlHome = 0x77, scanCtrlMinus = 0x8E,
                  scanCtrlPlus = 0x90;

struct AltKey {
    char key;
    uint8_t scan;
};

// clang-format off
// Alt+key to hot letter. I, J and Y have no entry (so Alt+I chooses nothing), and W is there
// twice; the program has always matched this way.
//  key     scan
const AltKey altTable[] = {
    {'A',   0x1E}, {'B', 0x30}, {'C', 0x2E}, {'D', 0x20}, {'E', 0x12}, {'F', 0x21}, {'G', 0x22},
    {'H',   0x23}, {'K', 0x25}, {'L', 0x26}, {'M', 0x32}, {'N', 0x31}, {'O', 0x18}, {'P', 0x19},
    {'Q',   0x10}, {'R', 0x13}, {'S', 0x1F}, {'T', 0x14}, {'U', 0x16}, {'V', 0x2F}, {'W', 0x11},
    {'X',   0x2D}, {'W', 0x11}, {'Z', 0x2C}, {'\x1B', 0x01},
    {'1',   0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
    {'8',   0x09}, {'9', 0x0A}, {'0', 0x0B}, {'\r', 0x1C},
    {0,     0},
};
// clang-format on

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
    if (result == CMD_DONE || (result & 0x0F00) != 0) return true;
    const bool flagged = (result & 0x0004) != 0;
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
    for (const AltKey* entry = altTable; entry->key != 0; ++entry) {
        if (entry->scan == scan) return entry->key;
    }
    return 0;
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
    void handleChar(uint8_t c);
    void handleExtended(uint8_t scan);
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
      count_(menu.itemCount),
      sel_(selected - 1),
      result_(mode == MENU_PULLDOWN ? 4 : 3) {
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
    pressPending_ = screen::mouseRead(mouse_) != 0 && (mouse_.buttons & 1) != 0;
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
    screen::setCursorShape(settings.insertOn);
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
    if (c != 0) {
        handleChar(c);
    } else {
        handleExtended(scan);
    }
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

void MenuRun::handleChar(uint8_t c) {
    switch (c) {
        case '\r':
            choose(sel_);
            return;
        case 0x1B:
            result_ = CMD_DONE;
            return;
        case '\t':
            sel_ = step(sel_, 1, true);
            return;
        case '\b':
            if (pullDown()) {
                result_ = CMD_LEFT_OUT;
            } else {
                sel_ = step(sel_, -1, true);
            }
            return;
        default:
            if (c >= 0x20 && c != 0x7F) chooseByLetter(upper(c));
            return;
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

void MenuRun::handleExtended(uint8_t scan) {
    const int direction = scan == scanUp ? -1 : 1;
    switch (scan) {
        case scanAltEsc:
            result_ = CMD_DONE;
            return;
        case scanShiftTab:
            sel_ = step(sel_, -1, true);
            return;
        case scanUp:
        case scanDown:
            if (pullDown()) {
                sel_ = step(sel_, direction, true);
            } else if (mode_ == MENU_ARROWS) {
                result_ = scan == scanUp ? CMD_UP : CMD_DOWN;
            } else if (mode_ == MENU_ARROWS_FLAGGED) {
                result_ = Command((scan == scanUp ? CMD_UP : CMD_DOWN) | CMD_END_FLAG);
            } else if (item(sel_).enabled) {
                result_ = item(sel_).code;
            }
            return;
        case scanLeft:
            moveSideways(-1, CMD_LEFT_OUT, CMD_WORD_LEFT_OUT);
            return;
        case scanRight:
            moveSideways(1, CMD_RIGHT_OUT, wordRightOut);
            return;
        case scanCtrlLeft:
        case scanCtrlRight:
            if (pullDown()) {
                result_ =
                    Command((scan == scanCtrlLeft ? CMD_LEFT_OUT : CMD_RIGHT_OUT) | CMD_END_FLAG);
            } else {
                sel_ = step(sel_, scan == scanCtrlLeft ? -1 : 1, true);
            }
            return;
        case scanHome:
        case scanCtrlHome:
            sel_ = 0;
            return;
        case scanEnd:
        case scanCtrlEnd:
            sel_ = count_ - 1;
            return;
        case scanPgUp:
            result_ = CMD_PAGE_UP;
            return;
        case scanPgDn:
            result_ = CMD_PAGE_DOWN;
            return;
        case scanCtrlMinus:
            result_ = CMD_CTRL_MINUS;
            return;
        case scanCtrlPlus:
            result_ = CMD_CTRL_PLUS;
            return;
        default:
            break;
    }
    if (const char key = altKeyFor(scan)) {
        chooseByLetter(upper(static_cast<unsigned char>(key)));
        return;
    }
    const Command code = menus::commandForKey(scan);
    if (code == CMD_HELP) {
        help::showContextHelp();
    } else if (code != 0) {
        // Keys without a command leave the menu open: an empty result would end the program.
        result_ = code;
    }
}

// Runs a menu and reports which item was highlighted last. pressCol, when not negative, is the
// column of a left button press on the menu's row that opened it.
Command runMenuAt(Menu& menu, int& selected, int mode, uint8_t colour, const char* title,
                  int pressCol = -1) {
    if (menu.open) return 0;
    if (menu.itemCount <= 0) return CMD_DONE;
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

int pullDownIndex(Command code) {
    const menus::PullDown* table = menus::pullDowns();
    for (int i = 0; table[i].menu != nullptr; ++i) {
        if (table[i].code == code) return i;
    }
    return -1;
}

int pullDownCount() {
    int count = 0;
    while (menus::pullDowns()[count].menu != nullptr)
        ++count;
    return count;
}

// The bar, with View highlighted first; codes 1 and 2 move the highlight and open it again.
Command runBar(int pressCol) {
    Menu& bar = menus::menuBar();
    int selected = 2;
    for (;;) {
        const Command result =
            runMenuAt(bar, selected, MENU_BAR, settings.colours.mainMenu, nullptr, pressCol);
        pressCol = -1;
        if (result == CMD_LEFT_OUT || result == CMD_RIGHT_OUT) {
            const int n = bar.itemCount;
            selected = (selected - 1 + (result == CMD_LEFT_OUT ? n - 1 : 1)) % n + 1;
            continue;
        }
        menus::drawTitleLine();
        return result == 0 ? CMD_DONE : result;
    }
}

}  // namespace

namespace menus {

void drawTitleLine() {
    const uint8_t colour = settings.colours.mainMenu;
    screen::scrollArea(0, 0, 0, 0, screen::screenWidth - 1, colour, 6);
    for (const MenuItem* item = menuBar().items; item->name != nullptr; ++item)
        screen::putText(item->row, item->col, colour, item->name);
    screen::putText(0, productCol, productAttr, productName);
    dates::drawDate(0, todayCol, settings.today, false, colour, todayWidth);
}

Command runMenu(Menu& menu, int selected, int mode, uint8_t colour, const char* title) {
    return runMenuAt(menu, selected, mode, colour, title);
}

Command runMenuBar() {
    return runBar(-1);
}

Command runMenuBarByMouse(int col) {
    return runBar(col);
}

Command runPullDown(Command menuCode) {
    int index = pullDownIndex(menuCode);
    if (index < 0) return CMD_DONE;
    const int count = pullDownCount();
    for (;;) {
        const PullDown& pull = pullDowns()[index];
        if (pull.helpContext != 0) help::pushHelp(pull.helpContext);
        const Command result =
            runMenu(*pull.menu, 1, MENU_PULLDOWN, settings.colours.dialog, pull.title);
        if (pull.helpContext != 0) help::popHelp(pull.helpContext);
        if (result == CMD_LEFT_OUT || result == CMD_PREV_FIELD) {
            index = (index + count - 1) % count;
        } else if (result == CMD_RIGHT_OUT || result == CMD_NEXT_FIELD) {
            index = (index + 1) % count;
        } else {
            // An already open menu gives 0, which must not reach the list as "end".
            return result == 0 ? CMD_DONE : result;
        }
    }
}

}  // namespace menus
