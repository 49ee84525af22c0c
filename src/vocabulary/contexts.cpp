// The help-context stack, and the way to the viewer.
#include "vocabulary/contexts.h"

namespace help {

namespace {
constexpr int stackSize = 20;
int contexts[stackSize];
int depth = 0;
HelpViewer viewer = nullptr;
}  // namespace

int pushHelp(int context) {
    if (depth == stackSize) {
        for (int i = 1; i < stackSize; ++i) contexts[i - 1] = contexts[i];
        depth = stackSize - 1;
    }
    contexts[depth++] = context;
    return depth;
}

int popHelp(int context) {
    if (depth == 0) return 0;
    int found = depth - 1;
    while (found >= 0 && contexts[found] != context) --found;
    // A context that was never pushed still costs the top entry, so the depth always shrinks.
    if (found < 0) found = depth - 1;
    for (int i = found + 1; i < depth; ++i) contexts[i - 1] = contexts[i];
    --depth;
    return currentHelp();
}

int currentHelp() {
    return depth > 0 ? contexts[depth - 1] : 0;
}

int helpDepth() { return depth; }

int helpAt(int position) {
    return position >= 1 && position <= depth ? contexts[position - 1] : 0;
}

void setHelpViewer(HelpViewer newViewer) {
    viewer = newViewer;
}

void showContextHelp() {
    if (viewer) viewer();
}

void resetHelp() {
    depth = 0;
}

}  // namespace help
