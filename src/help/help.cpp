// The help-context stack.
#include "help/help.h"

namespace help {

namespace {
constexpr int stackSize = 32;
int contexts[stackSize];
int depth = 0;
}  // namespace

void pushHelp(int context) {
    // A stack deeper than any screen nesting keeps its top current rather than overflowing.
    if (depth < stackSize) {
        contexts[depth++] = context;
    } else {
        contexts[stackSize - 1] = context;
    }
}

void popHelp() {
    if (depth > 0) --depth;
}

int currentHelp() { return depth > 0 ? contexts[depth - 1] : 0; }

void showContextHelp() {}

}  // namespace help
