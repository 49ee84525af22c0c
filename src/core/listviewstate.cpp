// The list view's state is kept with the task list, below the message box and the choice list
// that read it; the view is the one that changes it.
#include "core/listviewstate.h"

namespace view {
ListViewState viewState;
}  // namespace view

const ListViewState& listView = view::viewState;
