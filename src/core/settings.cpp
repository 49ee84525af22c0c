// The one instance of the program-wide settings.
#include "core/settings.h"

Settings settings;
