// The calendar library: the iCalendar reading and writing (libical) and the calendar server's
// sync (libcurl, expat), which only quillon-calendar and the tests link.
#pragma once

namespace app {

// Installs the library's calls for the batch runs and the ics export and import.
void installCalendar();

}  // namespace app
