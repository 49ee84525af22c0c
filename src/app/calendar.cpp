// The calendar library's calls installed where the batch runs and the file formats call them.
#include "app/calendar.h"

#include "app/batch.h"
#include "files/icalendar.h"
#include "files/icscalls.h"
#include "sync/sync.h"

namespace app {

void installCalendar() {
    files::IcsCalls calls;
    calls.parse = files::parseCalendar;
    calls.outline = files::outlineOf;
    calls.apply = files::applyTodo;
    files::setIcsCalls(calls);
    setSyncCall(caldav::synchronise);
}

}  // namespace app
