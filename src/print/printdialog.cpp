// The two dialogs of the Print menu: the printer's codes, port, line ends and the file they are
// kept in; the page's size, margins, title and date and page-number switches.
#include "print/printdialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/printdef.h"
#include "core/settings.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "files/filename.h"
#include "files/settingsfiles.h"
#include "print/codes.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "view/layout.h"

namespace print {

namespace {

// Item callbacks return this to refuse to close the dialog; handing back the `result` they were
// given lets the command take its course.
constexpr Command stayOpen = CMD_ENTER;  // an accept code without its end flag
// Fourteen characters and the terminating zero. The file name item's maxLen of 14 in printerItems
// has to stay one less than this, or typing could run past fileText.
constexpr int fileTextSize = 15;
constexpr char markChar = 0x07;

// The values double as the maxLen of the three action items in printerItems, which is how
// drawMarkItem tells which one is chosen, so the two must change together.
enum PrinterAction : uint8_t {
    ACTION_NONE = 0,
    ACTION_DEFAULT = 1,
    ACTION_SHOWN = 2,
    ACTION_LOAD = 3
};

// The dialog's own state, kept from one opening to the next.
char directoryText[files::directoryTextMax + 1] = "";
// resetPrintDialogs writes this same name again; change both together.
char fileText[fileTextSize] = "qlnprn.ptd";
// Held as a plain byte, not as the enum, because the mark items point at it and read it as
// uint8_t. It starts at load, so the first opening shows "Load file" marked.
uint8_t printerAction = ACTION_LOAD;
// Shown once the dialog has closed, since closing clears the status line.
std::string closingStatus;

const char* const codeHelp = "Decimal numbers; with H for hex.; characters in single quotes.";

// This and the four callbacks after it turn the text typed in an item into the code bytes a
// printout sends. Text and bytes are separate fields of printerDef, so a text changed without its
// parseCodes call would leave the old codes in use. Printing sends the bytes up to the first zero.
Command boldOnCodes(Command result, DialogItem**) {
    return parseCodes(result, printerDef.boldOnText, printerDef.boldOn);
}
Command boldOffCodes(Command result, DialogItem**) {
    return parseCodes(result, printerDef.boldOffText, printerDef.boldOff);
}
Command underlineOnCodes(Command result, DialogItem**) {
    return parseCodes(result, printerDef.underlineOnText, printerDef.underlineOn);
}
Command underlineOffCodes(Command result, DialogItem**) {
    return parseCodes(result, printerDef.underlineOffText, printerDef.underlineOff);
}
Command initCodes(Command result, DialogItem**) {
    return parseCodes(result, printerDef.initText, printerDef.initCodes);
}

// Declared ahead because printerItems names these callbacks while their bodies use printerItems.
Command actionMarks(Command result, DialogItem** current);
Command directoryItem(Command result, DialogItem** current);
Command fileItem(Command result, DialogItem** current);
Command acceptPrinter(Command result, DialogItem** current);

// Indices into printerItems, to be renumbered when a row is added or moved. Index 12, "Save as
// shown", has no name here but is reached by the loops from ITEM_SAVE_DEFAULT to ITEM_LOAD.
enum PrinterItem {
    ITEM_DIRECTORY = 9,
    ITEM_FILE_NAME = 10,
    ITEM_SAVE_DEFAULT = 11,
    ITEM_LOAD = 13
};

// clang-format off
//  row col  prev next up down kind       width maxLen var                              callback           help                                                                     label
DialogItem printerItems[] = {
    {7,  30, 14, 1,  14, 1,  ITEM_TEXT, 30, 39, printerDef.printerName,      nullptr,           "Name of printer.",                                                      "Printer name:"},
    {8,  24, 0,  2,  0,  3,  ITEM_TEXT, 15, 39, printerDef.boldOnText,       boldOnCodes,       codeHelp,                                                                "Start Bold:"},
    {8,  51, 1,  3,  1,  3,  ITEM_TEXT, 15, 39, printerDef.boldOffText,      boldOffCodes,      codeHelp,                                                                "Stop Bold:"},
    {9,  28, 2,  4,  1,  5,  ITEM_TEXT, 13, 39, printerDef.underlineOnText,  underlineOnCodes,  codeHelp,                                                                "Start Underline:"},
    {9,  56, 3,  5,  2,  6,  ITEM_TEXT, 13, 39, printerDef.underlineOffText, underlineOffCodes, codeHelp,                                                                "Stop Undln:"},
    {10, 33, 2,  6,  3,  6,  ITEM_TEXT, 15, 39, printerDef.initText,         initCodes,         codeHelp,                                                                "Initialize Printer:"},
    {11, 25, 5,  7,  5,  7,  ITEM_MARK, 1,  1,  &printerDef.crEachLine,      nullptr,           "Send carriage return with line feed?",                                  "Carriage return on each line?"},
    {12, 29, 6,  8,  6,  8,  ITEM_MARK, 1,  1,  &printerDef.formFeedAtEnd,   nullptr,           "Form Feed after pinting?",                                              "FF at page end?"},
    {13, 38, 7,  9,  7,  9,  ITEM_TEXT, 15, 39, printerDef.portName,         nullptr,           "Printer port: PRN:, PRN1:, PRN2:, LPT1:, COM1:, etc.",                  "Printer Port:"},
    {15, 43, 8,  10, 8,  10, ITEM_TEXT, 25, 255, directoryText,             directoryItem,     "Directory for stored settings. Shft F1 for choices",                   "Directory:"},
    {16, 48, 9,  11, 9,  13, ITEM_TEXT, 20, 14, fileText,                    fileItem,          "File name for stored settings. Shft F1 for choices",                   "File to store definition:"},
    {18, 12, 10, 12, 10, 14, ITEM_MARK, 1,  1,  &printerAction,              actionMarks,       "Save these codes as the new standard setttings.",                      "Save as default"},
    {18, 33, 11, 13, 10, 10, ITEM_MARK, 1,  2,  &printerAction,              actionMarks,       "Save these codes in the file indicated.",                              "Save as shown"},
    {18, 52, 12, 14, 10, 14, ITEM_MARK, 1,  3,  &printerAction,              actionMarks,       "Load the printer settings from the indicated file.",                   "Load file"},
    {20, 65, 11, 0,  13, 0,  ITEM_BUTTONS, 0, 0, nullptr,                    acceptPrinter,     nullptr,                                                                 ""},
};
// clang-format on

const DialogSpec printerForm = {5, 10, 22, printerItems, nullptr, " Define New Printer "};

// Fit only for items whose var points at characters; a mark's var is a single byte with no
// terminating zero.
void drawTextItem(const DialogItem& item) {
    screen::putField(static_cast<const char*>(item.var), item.editWidth, item.row, item.col,
                     settings.colours.dialog);
}

// A mark is on when its byte equals the item's maxLen, so several items can share one byte and act
// as a single choice. With printerAction at 2, the rows with maxLen 1 and 3 are drawn blank and
// only "Save as shown" is marked. For a plain switch such as crEachLine, maxLen is 1 and the byte
// is simply on or off.
void drawMarkItem(const DialogItem& item) {
    const bool on = *static_cast<const uint8_t*>(item.var) == uint8_t(item.maxLen);
    // The blank is written too, since it wipes a mark drawn earlier.
    const char mark[2] = {on ? markChar : ' ', '\0'};
    screen::putText(item.row, item.col, settings.colours.dialog, mark);
}

// All three marks are redrawn whichever one was changed, because they show the same byte: choosing
// one has to clear the other two on the screen.
Command actionMarks(Command result, DialogItem** current) {
    for (int i = ITEM_SAVE_DEFAULT; i <= ITEM_LOAD; ++i)
        drawMarkItem(printerItems[i]);
    // The standard name replaces the typed one only while the cursor is on "Save as default" and
    // that mark is set. A name typed afterwards stands, and saveAction then treats it as an
    // ordinary file.
    if (*current == &printerItems[ITEM_SAVE_DEFAULT] && printerAction == ACTION_DEFAULT) {
        std::snprintf(fileText, sizeof fileText, "%s", files::printerFileName);
        drawTextItem(printerItems[ITEM_FILE_NAME]);
    }
    return result;
}

// Holds pointers to the dialog's own buffers and items, so the file helpers work on the same text
// that the dialog shows. The maximum leaves out the terminating zero.
const files::NameItems nameItems = {.directoryText = directoryText,
                                    .fileText = fileText,
                                    .fileTextMax = fileTextSize - 1,
                                    .directoryItem = &printerItems[ITEM_DIRECTORY],
                                    .fileItem = &printerItems[ITEM_FILE_NAME],
                                    .redraw = drawTextItem};

// The directory where the printer file is kept; Shift+F1 lists the directories.
Command directoryItem(Command result, DialogItem**) {
    return files::directoryItemEdited(nameItems, result);
}

// Shift+F1 lists the files of the directory that match the name.
Command fileItem(Command result, DialogItem** current) {
    return files::fileItemEdited(nameItems, result, current);
}

// The dialog stays open whether the load succeeds or fails. After a failure the action is left at
// load, so accepting again retries it.
Command loadAction(Command result, DialogItem** current) {
    if (files::loadPrinterFile(directoryText, fileText, result) == 0) {
        screen::showStatus("Could not load file.");
        return stayOpen;
    }
    screen::showStatus((std::string("Successfully ") + "loaded " + fileText).c_str());
    // Rows 0 to 8 show fields of printerDef, from the printer's name to the port, and need
    // redrawing after a load. The directory and file name below them do not come from printerDef.
    for (int i = 0; i <= 8; ++i) {
        const DialogItem& item = printerItems[i];
        if (item.kind == ITEM_MARK)
            drawMarkItem(item);
        else
            drawTextItem(item);
    }
    // Without this the next accept would load the file again instead of closing the dialog; with
    // no action set, acceptPrinter returns its result unchanged.
    printerAction = ACTION_NONE;
    for (int i = ITEM_SAVE_DEFAULT; i <= ITEM_LOAD; ++i)
        drawMarkItem(printerItems[i]);
    *current = &printerItems[ITEM_SAVE_DEFAULT];
    return stayOpen;
}

// "Save as default" keeps the file where the program looks for it; "Save as shown" writes the
// named file in the dialog's directory.
Command saveAction(Command result, DialogItem** current) {
    // The directory is put through its item's check once more before anything is written; any
    // answer but the same result stops the save.
    if (directoryItem(result, current) != result) return stayOpen;
    // The settings path is used only when the action is default and the name is still the standard
    // one. With another name, "Save as default" writes the file as typed, just as "Save as shown"
    // does.
    std::string path =
        printerAction == ACTION_DEFAULT && std::strcmp(fileText, files::printerFileName) == 0
            ? files::settingsSavePath(files::printerFileName)
            : std::string(fileText);
    // An empty settings path falls back to the bare file name.
    if (path.empty()) path = fileText;
    // There are three outcomes: CMD_DONE returns to the dialog without a status message, 0 reports
    // the failure and stays, and anything else counts as saved and lets the dialog close.
    Command saved = files::savePrinterFile(path, result);
    if (saved == CMD_DONE) return stayOpen;
    if (saved == 0) {
        screen::showStatus("Could not save file.");
        return stayOpen;
    }
    closingStatus = std::string("Successfully ") + "saved " + fileText;
    return result;
}

// Load never closes the dialog, and a save closes it only on success. With no action marked, the
// edited definition is accepted without touching a file.
Command acceptPrinter(Command result, DialogItem** current) {
    switch (printerAction) {
        case ACTION_LOAD:
            return loadAction(result, current);
        case ACTION_DEFAULT:
        case ACTION_SHOWN:
            return saveAction(result, current);
        default:
            return result;
    }
}

// The page options dialog.

Command acceptPageOptions(Command result, DialogItem** current);

// clang-format off
//  row col  prev next up down kind       width maxLen var                           callback  help                                                                 label
DialogItem pageItems[] = {
    {7,  30, 8,  1,  8,  1,  ITEM_TEXT, 33, 82, headerText,                  nullptr,  "Text you'd like displayed at the top of the printed pages.",        "Page Header:"},
    {9,  48, 0,  2,  0,  2,  ITEM_BYTE, 3,  3,  &pageOptions.pageLength,     nullptr,  "Total lines on a page (includes top and bottom margin.)",           "Page Length"},
    {10, 37, 1,  3,  1,  4,  ITEM_BYTE, 3,  3,  &pageOptions.marginTop,      nullptr,  "Lines to allow at the top of the page.",                            "Top Margin"},
    {10, 59, 2,  4,  2,  4,  ITEM_BYTE, 3,  3,  &pageOptions.marginBottom,   nullptr,  "Lines at the bottom of the page.",                                  "Bottom Margin"},
    {11, 37, 3,  5,  2,  6,  ITEM_BYTE, 3,  3,  &pageOptions.marginLeft,     nullptr,  "Left margin (number of blank characters).",                         "Left Margin"},
    {11, 59, 4,  6,  3,  7,  ITEM_BYTE, 3,  3,  &pageOptions.marginRight,    nullptr,  "Right margin (number of blanks on the rignt)",                      "Right Margin"},
    {12, 37, 5,  7,  4,  8,  ITEM_BYTE, 3,  3,  &pageOptions.charsPerInch,   nullptr,  "Characters per inch.",                                              "Char's per inch"},
    {12, 59, 6,  8,  6,  8,  ITEM_BYTE, 3,  3,  &pageOptions.pageWidth,      nullptr,  "Number of characters across the printed page.",                     "Page width"},
    {14, 22, 7,  9,  6,  10, ITEM_MARK, 1,  1,  &pageOptions.showDate,       nullptr,  "Select to display the current date at the top of the page.",        "Display date?"},
    {14, 41, 8,  10, 7,  10, ITEM_MARK, 1,  1,  &pageOptions.showPageNumber, nullptr,  "Select to display page numbers at the bottom of the pages.",        "Display page?"},
    {16, 65, 7,  0,  7,  0,  ITEM_BUTTONS, 0, 0, nullptr,                    acceptPageOptions, nullptr,                                                      ""},
};
// clang-format on

const DialogSpec pageForm = {5, 14, 17, pageItems, nullptr, " Set Page Options "};

// One range for a byte item, found by its index in pageItems. Index 0 can end the list because
// that item is the header text, which has no range.
struct Limit {
    int item;
    uint8_t minimum, maximum;
};

// clang-format off
//  item  min  max
const Limit pageLimits[] = {
    {1,   40,  135},  // page length
    {2,   0,   20},   // top margin
    {3,   0,   20},   // bottom margin
    {4,   0,   20},   // left margin
    {5,   0,   20},   // right margin
    {6,   6,   20},   // characters per inch
    {7,   40,  120},  // page width
    {0,   0,   0},
};
// clang-format on

Command acceptPageOptions(Command result, DialogItem** current) {
    // Stops at the first value out of range, in table order, so one fault is reported at a time. A
    // page length of 30 is under 40 and gives "Page Length too small."
    for (const Limit* limit = pageLimits; limit->item != 0; ++limit) {
        DialogItem& item = pageItems[limit->item];
        // Each item listed in pageLimits must have a single byte behind its var; the cast relies
        // on it.
        const uint8_t value = *static_cast<uint8_t*>(item.var);
        const char* fault = value > limit->maximum   ? " too large."
                            : value < limit->minimum ? " too small."
                                                     : nullptr;
        if (fault == nullptr) continue;
        dialog::msgBox((std::string(item.label) + fault).c_str());
        // Takes one waiting key out of the input, so that it does not reach the item the cursor is
        // sent back to.
        if (screen::keyWaiting()) screen::readBiosKey();
        *current = &item;
        return stayOpen;
    }
    // Worked out after the limits have been checked, so it cannot go below zero: the narrowest
    // page with the widest margins gives 40 - (20 + 20) = 0.
    const int room = pageOptions.pageWidth - (pageOptions.marginLeft + pageOptions.marginRight);
    // Too little room is only a warning. A width of 80 with margins of 5 and 5 leaves 70; if the
    // layout's right edge is 75 the question appears, and yes accepts the page as it is.
    if (room < view::rightEdge() &&
        dialog::askYesNo("Warning, Not enough space between margins, continue?") != ANSWER_YES)
        return stayOpen;
    return result;
}

}  // namespace

// The items edit printerDef in place, so a copy taken beforehand is compared with it afterwards.
// Any difference, typed or loaded, is noted as a definition of this run, which keeps openTarget
// from reading the default printer file over it.
Command installPrinter(Command) {
    files::setDirectoryText(directoryText);
    const PrinterDef before = printerDef;
    // Drops the message of an earlier save, which would otherwise be shown again after this
    // opening.
    closingStatus.clear();
    dialog::runDialog(printerForm);
    if (!closingStatus.empty()) screen::showStatus(closingStatus.c_str());
    if (std::memcmp(&before, &printerDef, sizeof before) != 0) core::notePrinterDefined();
    return CMD_DONE;
}

// The items write straight into pageOptions and headerText, so both are copied before the dialog
// runs. The title is an array outside pageOptions and needs its own copy.
Command setPageOptions(Command) {
    const PageOptions before = pageOptions;
    char headerBefore[headerTextSize];
    std::memcpy(headerBefore, headerText, sizeof headerBefore);
    if (dialog::runDialogTypingOver(pageForm) == CMD_DONE) {
        // Cancel takes back everything typed, the page title as well.
        pageOptions = before;
        std::memcpy(headerText, headerBefore, sizeof headerBefore);
    }
    return CMD_DONE;
}

// Restores the values the dialogs' state starts with and must follow their initializers. The
// printer definition and the page options are not touched here.
void resetPrintDialogs() {
    directoryText[0] = '\0';
    std::snprintf(fileText, sizeof fileText, "%s", "qlnprn.ptd");
    printerAction = ACTION_LOAD;
    closingStatus.clear();
}

}  // namespace print
