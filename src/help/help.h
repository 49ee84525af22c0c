// The help-context stack: each screen pushes the number of its help topic while it is open.
#pragma once

namespace help {

void pushHelp(int context);
void popHelp();
int currentHelp();  // the context on top, 0 when the stack is empty
// F1: context help for the context on top (the viewer comes with the help files).
void showContextHelp();

}  // namespace help
