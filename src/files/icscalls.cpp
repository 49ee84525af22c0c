// The installed iCalendar calls.
#include "files/icscalls.h"

namespace files {

namespace {

IcsCalls installed;

}  // namespace

void setIcsCalls(const IcsCalls& calls) { installed = calls; }

const IcsCalls& icsCalls() { return installed; }

}  // namespace files
