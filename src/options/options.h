// The colours dialog, "Set Colors", and the general options dialog, " Set General Options ",
// with what happens to the screen when they close.
#pragma once

#include "vocabulary/commands.h"

namespace options {

// CMD_COLOURS: the colours are stepped live; accepting keeps them in the colour file.
Command setColours(Command code);
// CMD_GENERAL_OPTIONS.
Command setGeneralOptions(Command code);
// 1 or 2: the lines of the column headings.
int headingLines();
// Redraws the list after displayLevel changed from oldLevel; nothing when it did not.
void applyDisplayLevel(int oldLevel);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetColours();

}  // namespace options
