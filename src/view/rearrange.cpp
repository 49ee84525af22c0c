// The Rearrange Fields mode and the Change Field Names dialog.
#include "core/listviewstate.h"
#include "view/rearrange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "dialog/choices.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/hooks.h"
#include "view/layout.h"
#include "view/listview.h"
#include "vocabulary/contexts.h"
#include "vocabulary/keys.h"

namespace view {

namespace {

// The help box: arrows are the characters 27 and 26; 0xA0 centres a line.
constexpr char helpBoxText[] =
    "\xa0REARRANGE FIELD DISPLAY\r"
    "\r"
    "\xa0\x1b, \x1a to select field\r"
    "\xa0 Ctrl\x1b, Ctrl\x1a to move selected field \r"
    "\xa0 Shft\x1b Shft\x1a to resize selected field \r"
    "\xa0'DEL' - remove field,\r"
    "\xa0'INS' - add a field\r"
    "\r"
    "\xa0 ENTER to accept.  Esc to cancel.";
constexpr char noRoomText[] = "\xa0No more room in the header.\r \xa0 Delete or shorten another field.";
constexpr char noInsertRoomText[] =
    "There is not enough room to insert this field.\r Shorten another field to make room.";
constexpr char noDiagramText[] = "Switch to diagram mode to display the diagram.";
constexpr char fieldNamesTitle[] = " Field Names ";
constexpr uint8_t markerChar = 222;  // the right half block
constexpr uint8_t leftShift = platform::SHIFT_LEFT;  // only the left Shift key resizes
constexpr uint8_t anyShift = platform::SHIFT_LEFT | platform::SHIFT_RIGHT;

enum Action {
    ACT_NONE,
    ACT_PREVIOUS,
    ACT_NEXT,
    ACT_FIRST,
    ACT_LAST,
    ACT_MOVE_RIGHT,
    ACT_MOVE_LEFT,
    ACT_REMOVE,
    ACT_ADD,
    ACT_ACCEPT,
    ACT_CANCEL,
    ACT_HELP,
    ACT_BEEP,  // every key without an action of its own
};

// clang-format off
//  character        scan              action
const KeyBinding<Action> keyTable[] = {
    {CHAR_BACKSPACE, 0,                ACT_PREVIOUS},
    {CHAR_TAB,       0,                ACT_NEXT},
    {CHAR_ENTER,     0,                ACT_ACCEPT},
    {CHAR_ESC,       0,                ACT_CANCEL},
    {0,              SCAN_LEFT,        ACT_PREVIOUS},
    {0,              SCAN_TAB,         ACT_PREVIOUS},     // Shift+Tab
    {0,              SCAN_RIGHT,       ACT_NEXT},
    {0,              SCAN_HOME,        ACT_FIRST},
    {0,              SCAN_END,         ACT_LAST},
    {0,              SCAN_CTRL_RIGHT,  ACT_MOVE_RIGHT},
    {0,              SCAN_CTRL_LEFT,   ACT_MOVE_LEFT},
    {0,              SCAN_DEL,         ACT_REMOVE},
    {0,              SCAN_INS,         ACT_ADD},
    {0,              SCAN_F1,          ACT_HELP},
    {0,              0,                ACT_BEEP},
};
// clang-format on

// The rename dialog's state, kept from one opening to the next.
int renameSlot = 0;
char oldName[headingLength + 1];
char newName[headingLength + 1];

int16_t& start(int slot) { return columnLayout().slotStart[slot]; }

// The marked heading: where it is, and the character the marker covers.
struct Selection {
    int slot = 0;
    int markerRow = -1, markerCol = -1;
    uint8_t covered = ' ';
};

int headingRow(int slot) {
    const bool lowerLine = headerLines() == 1 || (slot & 1);
    return viewState.firstListRow - (lowerLine ? 1 : 2);
}

void unmark(Selection& sel) {
    if (sel.markerRow >= 0) {
        const char text[2] = {char(sel.covered), '\0'};
        screen::putText(sel.markerRow, sel.markerCol, settings.colours.mainMenu, text);
    }
    sel.markerRow = -1;
}

// The selected heading in the menu's inverse colour, and the marker at the column's right end.
void mark(Selection& sel) {
    const int s = sel.slot;
    const int row = headingRow(s);
    const int width = screen::screenWidth;
    const int length = std::min<int>(int(std::strlen(slotHeading(s))), slotWidth(s));
    if (slotStart(s) < width && length > 0) {
        std::string text(slotHeading(s), size_t(length));
        text.resize(size_t(std::min(length, width - slotStart(s))));
        screen::putText(row, slotStart(s), screen::reverseAttr(settings.colours.mainMenu),
                        text.c_str());
    }
    const int col = std::min(slotStart(s + 1), rightEdge()) - 1;
    if (col < 0 || col >= width) return;
    char under = ' ';
    screen::readChars(row, col, 1, &under);
    // A marker left on the screen is not what the column holds there.
    if (uint8_t(under) != markerChar || sel.markerRow < 0) sel.covered = uint8_t(under);
    const char text[2] = {char(markerChar), '\0'};
    screen::putText(row, col, settings.colours.mainMenu, text);
    sel.markerRow = row;
    sel.markerCol = col;
}

// The headings drawn again after a change, with the selection on them.
void redrawHeadings(Selection& sel) {
    sel.markerRow = -1;
    drawHeader();
    mark(sel);
}

// Ctrl+Right: the field trades places with the next one, or goes round to the front.
void moveRight(Selection& sel) {
    const int s = sel.slot, last = shownCount() - 1;
    if (s < last) {
        start(s + 1) = int16_t(start(s) + (start(s + 2) - start(s + 1)));
        swapSlots(s, s + 1);
        sel.slot = s + 1;
        return;
    }
    for (int k = s; k >= 1; --k) {
        start(k) = int16_t(start(k - 1) + (start(k + 1) - start(k)));
        swapSlots(k - 1, k);
    }
    sel.slot = 0;
}

// Ctrl+Left: the field trades places with the one before, or goes round to the end.
void moveLeft(Selection& sel) {
    const int s = sel.slot;
    if (s > 0) {
        start(s) = int16_t(start(s - 1) + (start(s + 1) - start(s)));
        swapSlots(s - 1, s);
        sel.slot = s - 1;
        return;
    }
    const int shown = shownCount();
    for (int k = 0; k <= shown - 2; ++k) {
        start(k + 1) = int16_t(start(k) + (start(k + 2) - start(k + 1)));
        swapSlots(k, k + 1);
    }
    sel.slot = shown - 1;
}

// Shift+Left narrows the column, the last shown one taking the freed column.
void narrow(const Selection& sel) {
    if (slotWidth(sel.slot) <= 1) return;
    for (int k = sel.slot + 1; k <= shownCount() - 1; ++k) --start(k);
}

// Shift+Right widens it at the cost of the last shown column.
void widen(const Selection& sel) {
    const int last = shownCount() - 1;
    if (slotWidth(last) <= 1) {
        dialog::msgBox(noRoomText);
        return;
    }
    for (int k = sel.slot + 1; k <= last; ++k) ++start(k);
}

// Del: the field leaves the shown columns for slot 15; the following columns close the gap and
// the new last one reaches the right edge.
void removeField(Selection& sel) {
    if (shownCount() <= 1) return;
    const int edge = rightEdge();
    for (int k = sel.slot + 1; k < savedSlots; ++k) {
        swapSlots(k - 1, k);
        if (k < shownCount()) start(k) = int16_t(start(k - 1) + (start(k + 1) - start(k)));
    }
    start(shownCount()) = int16_t(edge);
    if (sel.slot >= shownCount()) sel.slot = shownCount() - 1;
}

// The hidden fields' headings, for the Ins list: slots after the end marker, up to the first
// empty heading.
std::vector<const char*> hiddenHeadings() {
    std::vector<const char*> list;
    for (int slot = shownCount() + 1; slot < savedSlots && slotHeading(slot)[0] != '\0'; ++slot)
        list.push_back(slotHeading(slot));
    list.push_back("");
    return list;
}

// Ins: a hidden field chosen from the list takes the selected place with its own width, which
// the last shown column gives up. False when the mode is to end.
bool addField(Selection& sel) {
    std::vector<const char*> list = hiddenHeadings();
    const int chosen = list.size() > 1 ? dialog::chooseFromList(list.data(), 13, fieldNamesTitle)
                                       : dialog::CHOICE_EMPTY;
    if (chosen < 0) return false;
    const int g = shownCount() + 1 + chosen;
    if (fieldAtSlot(g) == FID_DIAGRAM && !runState.diagramShown) {
        dialog::msgBox(noDiagramText);
        return false;
    }
    const int w = insertWidth(g);
    if (slotWidth(shownCount() - 1) <= w) {
        dialog::msgBox(noInsertRoomText);
        return true;
    }
    const int edge = rightEdge();
    for (int k = g; k >= sel.slot + 1; --k) {
        if (k <= shownCount()) start(k) = int16_t(start(k - 1) + w);
        swapSlots(k - 1, k);
    }
    start(shownCount()) = int16_t(edge);
    return true;
}

// The shown slot whose span holds a column: the highest one that does not start right of it.
int slotAtColumn(int col) {
    int found = 0;
    for (int s = 0; s < shownCount(); ++s) {
        if (slotStart(s) <= col) found = s;
    }
    return found;
}

// A press on the heading rows selects a column and waits for the release; any other press ends
// the mode. False when it ends.
bool mousePress(Selection& sel, MouseState m) {
    const int firstHeadingRow = 2;
    if (m.row < firstHeadingRow || m.row >= viewState.firstListRow) return false;
    unmark(sel);
    sel.slot = slotAtColumn(m.col);
    redrawHeadings(sel);
    while ((m.buttons & 1) && !screen::waitMouseChange(m)) {
    }
    return true;
}

// The list area cleared for the help box, which is then shown in it.
screen::Window openHelpBox() {
    const int last = screen::lastRow;
    screen::scrollArea(0, viewState.firstListRow, 0, last, screen::screenWidth - 1,
                       settings.colours.normal, 6);
    return dialog::openMessageWindow(helpBoxText);
}

void leave(screen::Window box, Selection& sel) {
    help::popHelp(help::HELP_REARRANGE);
    screen::closeWindow(box);
    unmark(sel);
    drawHeader();
    if (runState.diagramShown) redrawDiagram();
    redrawFrom(viewState.rowTask[viewState.firstListRow] > 0 ? viewState.rowTask[viewState.firstListRow]
                                                           : 1);
}

// Acts on one key; gives the mode's result when the key ends it, 0 otherwise.
Command actOnKey(Selection& sel, KeyCode key, uint8_t shift) {
    const uint8_t character = keyCharacter(key);
    const uint8_t scan = keyScan(key);
    const bool arrow = character == 0 && (scan == SCAN_LEFT || scan == SCAN_RIGHT);
    if ((shift & anyShift) && arrow) {
        // Only the left Shift key resizes.
        if (shift & leftShift) (scan == SCAN_LEFT ? narrow : widen)(sel);
        return 0;
    }
    // Shift with any other key changes nothing; Shift+Tab is a key of its own, which the Shift
    // it is typed with does not make another.
    const bool shiftTab = character == 0 && scan == SCAN_TAB;
    if ((shift & anyShift) && !shiftTab) return 0;
    const Action action = lookUpKey(keyTable, key);
    const int shown = shownCount();
    switch (action) {
        case ACT_PREVIOUS: sel.slot = sel.slot == 0 ? shown - 1 : sel.slot - 1; break;
        case ACT_NEXT: sel.slot = sel.slot >= shown - 1 ? 0 : sel.slot + 1; break;
        case ACT_FIRST: sel.slot = 0; break;
        case ACT_LAST: sel.slot = shown - 1; break;
        case ACT_MOVE_RIGHT: moveRight(sel); break;
        case ACT_MOVE_LEFT: moveLeft(sel); break;
        case ACT_REMOVE:
            if (shown > 1) removeField(sel);
            break;
        case ACT_ADD:
            if (!addField(sel)) return CMD_DONE;
            break;
        case ACT_ACCEPT: return CMD_ENTER;
        case ACT_CANCEL: return CMD_DONE;
        case ACT_HELP: help::showContextHelp(); break;
        case ACT_BEEP:
        case ACT_NONE:
            // Control characters are passed over; every other key is refused.
            if (character == 0 || character >= 32) screen::beep(600, 2);
            break;
    }
    return 0;
}

// The end marker's slot holds no field: its heading is no field name to offer or rename.
bool namesAField(int slot) {
    return slot != shownCount();
}

// The field-name list of the rename dialog: every field's heading from slot 0 up to the first
// empty one. The chosen slot, or -1 when cancelled.
int chooseFieldName() {
    std::vector<const char*> list;
    std::vector<int> slots;
    for (int slot = 0; slot < savedSlots && slotHeading(slot)[0] != '\0'; ++slot) {
        if (!namesAField(slot)) continue;
        list.push_back(slotHeading(slot));
        slots.push_back(slot);
    }
    list.push_back("");
    const int chosen = dialog::chooseFromList(list.data(), 13, fieldNamesTitle);
    return chosen >= 0 && chosen < int(slots.size()) ? slots[size_t(chosen)] : -1;
}

// Leaving the old-name item: the name is matched to a heading, or chosen from the list.
// The codes with which the user leaves the item; every other one (Esc, the menu bar, the mouse)
// goes on to the dialog as it came.
bool leavesItem(Command result) {
    switch (result) {
        case CMD_ENTER: case CMD_NEXT_FIELD: case CMD_PREV_FIELD: case CMD_UP: case CMD_DOWN:
        case CMD_LEFT_OUT: case CMD_RIGHT_OUT: case CMD_CHOICES:
            return true;
        default:
            return false;
    }
}

Command oldNameLeft(Command result, DialogItem** current) {
    if (!leavesItem(result)) return result;
    int slot = -1;
    if (std::strlen(oldName) > 2 && result != CMD_CHOICES) slot = matchFieldName(oldName);
    if (slot < 0) {
        slot = chooseFieldName();
        if (slot < 0) return CMD_CANCEL;
    }
    renameSlot = slot;
    std::snprintf(oldName, sizeof oldName, "%s", slotHeading(slot));
    const DialogItem& item = **current;
    screen::putField(oldName, item.editWidth, item.row, item.col, settings.colours.dialog);
    return CMD_DOWN;
}

void drawRenameHint(const DialogSpec&) {
    screen::putText(8, 32, settings.colours.dialog, "Use <shft F1> for choices.");
}

// clang-format off
//  row col prev next up down kind         width max  var      callback     help                                                    label
DialogItem renameItems[] = {
    {7,  27, 0,  1,   0, 1,   ITEM_TEXT,    13,   13,  oldName, oldNameLeft, "Enter the old field name.  Use <shft F1> for choices.", "Old Name: "},
    {9,  26, 0,  2,   0, 2,   ITEM_TEXT,    13,   13,  newName, nullptr,     "Enter the new name.  <Esc> to cancel.",                 "New Name: "},
    {0,  0,  1,  0,   1, 0,   ITEM_BUTTONS, 0,    0,   nullptr, nullptr,     nullptr,                                                 ""},
};
// clang-format on

const DialogSpec renameForm = {5, 10, 13, renameItems, drawRenameHint, " Rename a field "};

}  // namespace

int matchFieldName(const char* typed) {
    for (int slot = 0; slot < savedSlots; ++slot) {
        if (!namesAField(slot)) continue;
        const char* heading = slotHeading(slot);
        int count = 0;
        while (typed[count] != '\0' && std::strchr(heading, typed[count]) != nullptr) ++count;
        if (count > 2) return slot;
    }
    return -1;
}

Command rearrangeFields(Command) {
    screen::Window box = openHelpBox();
    if (box == nullptr) return CMD_DONE;
    help::pushHelp(help::HELP_REARRANGE);
    Selection sel;
    sel.slot = std::min(fieldSlot(FID_DESCRIPTION), std::max(shownCount() - 1, 0));
    redrawHeadings(sel);
    for (;;) {
        while (!screen::keyWaiting()) {
            MouseState m;
            if (screen::mousePoll(m) && (m.buttons & 1)) {
                if (!mousePress(sel, m)) {
                    leave(box, sel);
                    return CMD_MOUSE_DOWN;
                }
                continue;
            }
            screen::idleWait();
        }
        const KeyCode key = screen::readBiosKey();
        const uint8_t shift = screen::shiftState();
        unmark(sel);
        const Command result = actOnKey(sel, key, shift);
        if (result != 0) {
            leave(box, sel);
            return result;
        }
        redrawHeadings(sel);
    }
}

Command renameField(Command) {
    // Fields removed or added since the last rename can have left the marker in that slot.
    if (!namesAField(renameSlot)) renameSlot = 0;
    std::snprintf(oldName, sizeof oldName, "%s", slotHeading(renameSlot));
    newName[0] = '\0';
    const Command result = dialog::runDialog(renameForm);
    if (result != CMD_DONE) setSlotHeading(renameSlot, newName);
    drawHeader();
    return CMD_DONE;
}

void resetRearrange() {
    renameSlot = 0;
    oldName[0] = newName[0] = '\0';
}

}  // namespace view
