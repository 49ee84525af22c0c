// The main of every test program: Google Test's own, with each test started from a clean state.
#include <gtest/gtest.h>

#include "app/calendar.h"
#include "files/jsoncalls.h"
#include "support/module_reset.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    resetBeforeEachTest();
    // Every test program links the calendar library and takes its calls as quillon-calendar does.
    app::installCalendar();
    // The JSON reader is linked too, in place of the module the program opens.
    files::setJsonCalls(files::jsonReaderCalls());
    return RUN_ALL_TESTS();
}
