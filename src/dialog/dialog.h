// The dialog engine: a form described by a static table of items, shown in a centred box with
// the buttons [Accept] [Cancel] [ Help ], edited item by item with the field editor.
#pragma once

#include <cstdint>

#include "vocabulary/commands.h"
#include "vocabulary/dates.h"

// What an item shows and edits (DialogItem::kind).
enum ItemKind : int16_t {
    ITEM_BUTTONS = 0,  // the terminating item: the button row
    ITEM_MARK = 1,     // "( )" with a mark; var is a uint8, selected when it equals maxLen
    ITEM_TEXT = 2,     // var is a text buffer of at least maxLen + 1 bytes
    ITEM_BYTE = 3,     // var is a uint8, shown and typed in decimal
    ITEM_INT = 4,      // var is an int16, shown and typed in decimal
    ITEM_DATE = 5,     // var is a Date
    ITEM_FLOAT = 6,    // var is a float, shown with one decimal
};

struct DialogItem;
struct DialogSpec;

// Called after every edit of an item with the result of the edit and a pointer to the current
// item pointer (which it may move); returns the result the engine acts on. On the terminating
// item it is the accept callback: it sees every code that would end the dialog while [Accept] is
// the selected button (never a cancel) and keeps the dialog open by clearing CMD_END_FLAG.
using ItemCallback = Command (*)(Command result, DialogItem** current);
// Called once after the box and its items are drawn, to add fixed texts.
using OpenCallback = void (*)(const DialogSpec& form);

struct DialogItem {
    int16_t row;          // row of the value field
    int16_t col;          // column of the value field (of the mark for ITEM_MARK)
    uint8_t linkPrev;     // item index on CMD_LEFT_OUT and CMD_PREV_FIELD
    uint8_t linkNext;     // on CMD_RIGHT_OUT and CMD_NEXT_FIELD
    uint8_t linkUp;       // on CMD_UP
    uint8_t linkDown;     // on CMD_DOWN; the index of the terminating item is the button row
    int16_t kind;         // ItemKind
    int16_t editWidth;    // columns shown while edited
    int16_t maxLen;       // longest text typed, width of a drawn number; the value of a mark
    void* var;            // the program variable the item edits
    ItemCallback onEdit;  // may be null
    const char* help;     // help line shown on the status line while the item is current
    char label[40];
};

struct DialogSpec {
    int16_t top;
    int16_t left;         // the right column is screenWidth - left - 1
    int16_t bottom;       // buttons on bottom - 1, a dividing line on bottom - 2
    DialogItem* items;    // ends with an item of kind ITEM_BUTTONS
    OpenCallback onOpen;  // may be null
    const char* title;
};

namespace dialog {

// The date entry that edits ITEM_DATE items in place: the date, its row, the cursor column (in
// and out), the field column, whether the year is shown, the colour and the field width; returns
// the code that ended the entry.
using DateEntry = Command (*)(Date& date, int row, int16_t& cursorCol, int col, bool withYear,
                              uint8_t attr, int width);
// Until a date entry is installed, date items are shown and passed over in the direction of
// travel.
void setDateEntry(DateEntry entry);

// The items before the button row.
int itemCount(const DialogSpec& form);
// The first item whose links lead past the button row, -1 when every link is in the table.
// Every dialog is checked so when it opens.
int firstBadLink(const DialogSpec& form);

// Runs the dialog; 27 when it was cancelled (Esc, [Cancel], a click outside the box, or the box
// could not be opened), any other value when it was accepted.
Command runDialog(const DialogSpec& form);
// runDialog with the insert mode off, for forms whose fields are typed over; the mode and its
// status word are given back afterwards.
Command runDialogTypingOver(const DialogSpec& form);

// Selects or clears a mark item: a variable that equals the item's value becomes 1 when that
// value is 0 and 0 otherwise; any other variable gets the item's value. The mark is redrawn from
// scratch, which must hold at least two bytes. Returns result unchanged.
Command toggleMarkItem(char* scratch, Command result, const DialogItem& item);

}  // namespace dialog
