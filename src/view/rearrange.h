// Changing the column layout on screen: the Rearrange Fields mode, in which columns are chosen,
// moved, narrowed, widened, removed and added, and the dialog that renames a heading. Both work
// on the active layout, so in diagram mode they change the diagram's.
#pragma once

#include "vocabulary/commands.h"

namespace view {

// CMD_REARRANGE: the mode; 13 after Enter, 27 after Esc (or when its help box cannot be shown),
// CMD_MOUSE_DOWN after a press outside the heading rows, for the list to act on.
Command rearrangeFields(Command code);
// CMD_RENAME: the " Rename a field " dialog. Always 27.
Command renameField(Command code);

// The first slot of a field, from slot 0 on, whose heading holds each of more than two leading
// characters of `typed` (counting stops at the first one it lacks; letter case counts); -1 for
// none. The end marker's slot is passed over.
int matchFieldName(const char* typed);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetRearrange();

}  // namespace view
