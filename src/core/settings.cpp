// The one instance of the user's options and of the run state; the screen follows the options
// from the moment they exist.
#include "core/settings.h"

Settings settings;
RunState runState;

namespace {

// Before anything runs, so that no screen call can see other options than these.
[[maybe_unused]] const bool screenFollows = (screen::useOptions(settings), true);

}  // namespace
