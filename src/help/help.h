// The help-context stack: each screen pushes the number of its help topic while it is open, so
// that F1 shows help on what the user is doing.
#pragma once

namespace help {

// Pushes a context; a full stack first forgets its oldest entry. Gives the new depth.
int pushHelp(int context);
// Removes the topmost entry equal to `context` (the top one when none is), giving the context
// that is then current.
int popHelp(int context);
int currentHelp();  // the context on top, 0 when the stack is empty
int helpDepth();
// The entry at a 1-based position from the bottom (the top is at helpDepth()); 0 outside.
int helpAt(int position);

}  // namespace help
