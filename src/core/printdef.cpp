// The printer definition and page options of the run.
#include "core/printdef.h"

#include <cstdio>

// Keeps the print settings as process-wide globals beside a flag that no assignment here sets, so
// code changing the definition has to call notePrinterDefined itself.
PrinterDef printerDef;
PageOptions pageOptions;
char headerText[headerTextSize] = "Quillon";

namespace core {

namespace {

bool defined = false;

}  // namespace

void setPrinterDefaults() {
    // Saved first because assigning a fresh PrinterDef would put both switches back to 1.
    const uint8_t cr = printerDef.crEachLine, ff = printerDef.formFeedAtEnd;
    printerDef = PrinterDef{};
    printerDef.crEachLine = cr;
    printerDef.formFeedAtEnd = ff;
}

void notePrinterDefined() {
    defined = true;
}

bool printerDefined() {
    return defined;
}

void resetPrinterDef() {
    printerDef = PrinterDef{};
    pageOptions = PageOptions{};
    // Repeats the initialiser of headerText, so the two must change together.
    std::snprintf(headerText, sizeof headerText, "%s", "Quillon");
    defined = false;
}

}  // namespace core
