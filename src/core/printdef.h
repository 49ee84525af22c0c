// The printer definition (control codes, port, line ends) and the page options of the run.
#pragma once

#include <cstdint>

constexpr int codeSize = 20;  // a code string: at most 19 bytes and its terminating zero
constexpr int textSize = 40;  // a typed text: at most 39 characters and its terminating zero
constexpr int headerTextSize = 83;

struct PrinterDef {
    char boldOn[codeSize] = {};
    char boldOff[codeSize] = {};
    char underlineOn[codeSize] = {};
    char underlineOff[codeSize] = {};
    char initCodes[codeSize] = {};
    char printerName[textSize] = {};
    char boldOnText[textSize] = {};
    char boldOffText[textSize] = {};
    char underlineOnText[textSize] = {};
    char underlineOffText[textSize] = {};
    char initText[textSize] = {};
    char portName[textSize] = "lpt1:";
    uint8_t crEachLine = 1;
    uint8_t formFeedAtEnd = 1;
};

// The nine bytes a task file keeps, in this order.
struct PageOptions {
    uint8_t pageLength = 66;
    uint8_t marginTop = 5;
    uint8_t marginBottom = 3;
    uint8_t marginLeft = 4;
    uint8_t marginRight = 3;
    uint8_t charsPerInch = 10;
    uint8_t pageWidth = 80;
    uint8_t showDate = 1;
    uint8_t showPageNumber = 1;
};
static_assert(sizeof(PageOptions) == 9);

extern PrinterDef printerDef;
extern PageOptions pageOptions;
extern char headerText[headerTextSize];  // the title of every printed page

namespace core {

// The built-in printer: no codes or texts, port "lpt1:"; the two line-end switches stay.
void setPrinterDefaults();

// The printer definition changed in this run (typed into its dialog or loaded from a file), so
// the default printer file is not read over it before the first printout.
void notePrinterDefined();
bool printerDefined();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetPrinterDef();

}  // namespace core
