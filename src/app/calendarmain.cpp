// The calendar program: the batch runs that need the calendar's libraries (--sync and
// --import ics), which the program hands over to it with its own arguments.
#include <cstdio>

#include "app/batch.h"
#include "app/calendar.h"

int main(int argc, char** argv) {
    if (!app::isBatch(argc, argv)) {
        std::fputs("quillon-calendar: runs quillon's --sync and --import ics\n", stderr);
        return 2;
    }
    app::installCalendar();
    return app::runBatch(argc, argv);
}
