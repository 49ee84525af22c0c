// The printer definition dialog, " Define New Printer ", and the page options dialog,
// " Set Page Options ".
#pragma once

#include "vocabulary/commands.h"

namespace print {

// CMD_INSTALL_PRINTER.
Command installPrinter(Command code);
// CMD_PAGE_OPTIONS.
Command setPageOptions(Command code);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetPrintDialogs();

}  // namespace print
