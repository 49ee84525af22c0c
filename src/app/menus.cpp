// The title line, and the bar and the pull-downs as the list opens them.
#include "app/menus.h"

#include "core/settings.h"
#include "dialog/menu.h"
#include "screen/drawdate.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "vocabulary/contexts.h"
#include "vocabulary/dates.h"

namespace {

constexpr const char* productName = " QUILLON ";
constexpr uint8_t productAttr = 0x4E;  // yellow on red, whatever the colours
constexpr int productCol = 32;
constexpr int todayCol = 46;
constexpr int todayWidth = 5;

// Gives the position in the table of pull-downs, which ends at the row with a null menu. A code
// that no row has gives -1, which runPullDown turns into CMD_DONE.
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
        const Command result = dialog::runMenuAt(bar, selected, MENU_BAR, settings.colours.mainMenu,
                                                 nullptr, pressCol);
        // The press column holds for the first pass only: after a sideways move the bar opens
        // again with -1, as it does for runMenuBar.
        pressCol = -1;
        if (result == CMD_LEFT_OUT || result == CMD_RIGHT_OUT) {
            const int n = dialog::menuItemCount(bar);
            // Items count from 1, so the step is taken from 0 and shifted back. With n = 7, left
            // from 1 gives (0 + 6) % 7 + 1 = 7, and right from 7 gives (6 + 1) % 7 + 1 = 1.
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
    // From column 46 the date's five columns end at 50, clear of the Sort/Filter title at 53.
    dates::drawDate(0, todayCol, dates::today(), false, colour, todayWidth);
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
            dialog::runMenu(*pull.menu, 1, MENU_PULLDOWN, settings.colours.dialog, pull.title);
        // Popped before index changes, so that moving sideways does not pile up the contexts of
        // the menus passed through.
        if (pull.helpContext != 0) help::popHelp(pull.helpContext);
        if (result == CMD_LEFT_OUT || result == CMD_PREV_FIELD) {
            // Adding count before taking 1 keeps the remainder from going negative: with count 7,
            // left from 0 gives 6, the last pull-down.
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
