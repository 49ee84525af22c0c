// "Set Colors": each colour class's text and background stepped with + and -, shown live on six
// samples, with a grey set and the built-in set as shortcuts.
#include <cstring>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/dialog.h"
#include "files/settingsfiles.h"
#include "options/options.h"
#include "screen/output.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace options {

namespace {

// These repeat the layout of colourItems: greyValue and stockValue equal the maxLen column of the
// two ITEM_MARK rows, and markRow, greyCol and stockCol their positions. Change both places
// together, or the callbacks test and blank the wrong thing.
constexpr uint8_t greyValue = 2, stockValue = 1;
constexpr int markRow = 19, greyCol = 22, stockCol = 42;

// Kept from one opening to the next.
uint8_t dialogWork = 0x70;  // the Dialog colour being edited; the box keeps its own meanwhile
// At most one of the two marks stands after a preset is applied: greyItem and stockItem each clear
// the other's.
uint8_t greyMark = 0;
uint8_t stockMark = 0;
// All twelve text items share this one character and its terminator; colourItem blanks it after
// reading, so a sign typed on one item is not seen again on the next.
char scratch[2] = " ";

// The attribute is held by pointer and read at each drawing, so a sample follows its colour
// without being told of the change. A null text ends the table.
struct Sample {
    int row;
    const char* text;
    uint8_t* attr;
};

// clang-format off
//  row  text         colour
const Sample samples[] = {
    {3,  " NORMAL ",  &settings.colours.normal},
    {5,  "EDITLINE",  &settings.colours.editLine},
    {7,  " DIALOG ",  &dialogWork},
    {9,  "  MAIN  ",  &settings.colours.mainMenu},
    {11, "MESSAGES",  &settings.colours.messages},
    {13, "  HELP  ",  &settings.colours.help},
    {0,  nullptr,     nullptr},
};
// clang-format on

void drawSamples() {
    for (const Sample* s = samples; s->text != nullptr; ++s)
        screen::putText(s->row, 46, *s->attr, s->text);
}

void opened(const DialogSpec&) {
    screen::putText(16, 32, settings.colours.dialog, "+ - to change");
    drawSamples();
}

// The class is found by a case-sensitive search of the item's label, so rewording a label in
// colourItems can redirect its colour. Message labels match none of the tests and take the last
// return.
uint8_t* classOf(const char* label) {
    if (std::strstr(label, "Normal")) return &settings.colours.normal;
    if (std::strstr(label, "Edit")) return &settings.colours.editLine;
    if (std::strstr(label, "Main")) return &settings.colours.mainMenu;
    if (std::strstr(label, "Dial")) return &dialogWork;
    if (std::strstr(label, "Help")) return &settings.colours.help;
    return &settings.colours.messages;
}

// The low four bits are the text colour and the bits above them the background; a step changes one
// part and wraps at its ends. Text going up turns 0x1F into 0x10, and going down turns 0x10 into
// 0x1F.
uint8_t stepped(uint8_t attr, bool foreground, bool up) {
    if (foreground) {
        const int fg = attr & 0x0F;
        const int next = up ? (fg == 15 ? 0 : fg + 1) : (fg == 0 ? 15 : fg - 1);
        return uint8_t((attr & 0xF0) | next);
    }
    // Going up, 0x17 becomes 0x27 and 0x77 wraps to 0x07; going down, 0x17 becomes 0x07 and 0x07
    // wraps to 0x77. An attribute below 0x80 stays below it.
    if (up) return attr >= 0x70 ? uint8_t(attr & 0x0F) : uint8_t(attr + 0x10);
    return (attr & 0x70) == 0 ? uint8_t(attr | 0x70) : uint8_t(attr - 0x10);
}

// A step comes from a typed sign or from the Ctrl key codes. Any other result passes through
// unchanged, so moving between items still works.
Command colourItem(Command result, DialogItem** current) {
    const bool up = scratch[0] == '+' || result == CMD_CTRL_PLUS;
    const bool down = scratch[0] == '-' || result == CMD_CTRL_MINUS;
    // Both the buffer and the cell on screen are blanked before anything returns, so the field is
    // ready for another sign.
    std::strcpy(scratch, " ");
    screen::putText((*current)->row, (*current)->col, settings.colours.dialog, scratch);
    if (!up && !down) return result;
    const char* label = (*current)->label;
    uint8_t* attr = classOf(label);
    *attr = stepped(*attr, std::strstr(label, "text") != nullptr, up);
    drawSamples();
    // The colour was stepped: editing stays on the item for the next step.
    return 0;
}

void blankMark(int col) {
    screen::putText(markRow, col, settings.colours.dialog, " ");
}

// Runs its preset only while its own mark is set. The dialog colour goes to dialogWork, not to
// settings, so the open box goes on drawing in its old colour.
Command greyItem(Command result, DialogItem**) {
    if (greyMark != greyValue) return result;
    Settings::Colours& c = settings.colours;
    c.messages = c.help = c.normal = c.dialogFrame = dialogWork = 0x07;
    c.editLine = c.mainMenu = 0x70;
    // Clearing the variable does not change the screen, so the other mark's cell is blanked as
    // well.
    stockMark = 0;
    blankMark(stockCol);
    drawSamples();
    return result;
}

// The counterpart of greyItem with separate colours for the classes; 0x17, for instance, gives
// normal text colour 7 on background 1.
Command stockItem(Command result, DialogItem**) {
    if (stockMark != stockValue) return result;
    Settings::Colours& c = settings.colours;
    c.messages = 0x40;
    dialogWork = 0x70;
    c.editLine = 0x3F;
    c.dialogFrame = 0x70;
    c.normal = 0x17;
    c.mainMenu = 0x70;
    c.help = 0x1E;
    greyMark = 0;
    blankMark(greyCol);
    drawSamples();
    return result;
}

// clang-format off
//  row col  prev next up down kind       width maxLen var         callback    help                                                       label
DialogItem colourItems[] = {
    {3,  44, 14, 1,  14, 1,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Adjust normal text color.",                               " Normal text"},
    {4,  44, 0,  2,  0,  2,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Adjusts normal background.",                              " Normal background"},
    {5,  44, 1,  3,  1,  3,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Change edit line text color.",                            " Edit Line text"},
    {6,  44, 2,  4,  2,  4,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Adjusts background of edit line text.",                   " Edit Line background"},
    {7,  44, 3,  5,  3,  5,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Change dialog box and menu text color.",                  " Dialog text"},
    {8,  44, 4,  6,  4,  6,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Adjust background in dialog boxes and menus.",            " Dialog background"},
    {9,  44, 5,  7,  5,  7,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Change color of text in Main menu (top of the screen).",  " Main Menu text"},
    {10, 44, 6,  8,  6,  8,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Adjust the backgound color in the Main menu.",            " Main Menu background"},
    {11, 44, 7,  9,  7,  9,  ITEM_TEXT, 1, 1, scratch,     colourItem, "Change color of text in messages.",                       " Message text"},
    {12, 44, 8,  10, 8,  10, ITEM_TEXT, 1, 1, scratch,     colourItem, "Change backgound color of messages.",                     " Message background"},
    {13, 44, 9,  11, 9,  11, ITEM_TEXT, 1, 1, scratch,     colourItem, "Change color of text in messages.",                       " Help text"},
    {14, 44, 10, 12, 10, 12, ITEM_TEXT, 1, 1, scratch,     colourItem, "Change backgound color of messages.",                     " Help background"},
    {19, 22, 11, 13, 11, 14, ITEM_MARK, 1, 2, &greyMark,   greyItem,   "Use grey and white, no colors.",                          "Black and White"},
    {19, 42, 12, 14, 11, 14, ITEM_MARK, 1, 1, &stockMark,  stockItem,  "Use default (previiously stored) colors.",                "Default Colors"},
    {20, 44, 0,  13, 0,  14, ITEM_BUTTONS, 0, 0, nullptr,  nullptr,    nullptr,                                                   ""},
};
// clang-format on

const DialogSpec colourForm = {2, 20, 22, colourItems, opened, "Set Colors"};

}  // namespace

// Except for the dialog colour, edits go straight into settings, so cancelling has to reload the
// stored colours rather than just drop a copy.
Command setColours(Command) {
    dialogWork = settings.colours.dialog;
    if (dialog::runDialog(colourForm) == CMD_DONE) {
        // Without a colour file the colours stay as they were set.
        files::loadColours();
    } else {
        // The box is closed by now, so the edited colour can take effect; the frame takes it too,
        // replacing what a preset gave it. This must come before the save.
        settings.colours.dialog = settings.colours.dialogFrame = dialogWork;
        files::saveColours();
    }
    // Needed on both paths, since the colours may have changed either by editing or by reloading.
    view::requestTitleLine();
    view::requestHeadings();
    view::requestListFrom(listView.rowTask[listView.firstListRow]);
    return CMD_DONE;
}

// Restores only the dialog's own leftovers; the colours in settings are not touched.
void resetColours() {
    dialogWork = 0x70;
    greyMark = stockMark = 0;
    scratch[0] = ' ';
    scratch[1] = '\0';
}

}  // namespace options
