// Placeholder until the list view lands: the list loop runs on these.
#include "view/listview.h"

namespace view {

void drawRow(int, Task*) {}
void drawHeadings() {}
void redrawFrom(int) {}
int showTask(int) { return 0; }
void startListColumn() {}
Command editFields(Command code) { return code; }
Command navigate(Command code) { return code; }
void endDrag() {}

}  // namespace view
