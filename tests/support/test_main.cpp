// The main of every test program: Google Test's own, with each test started from a clean state.
#include <gtest/gtest.h>

#include "app/calendar.h"
#include "support/module_reset.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    resetBeforeEachTest();
    // Every test program links the calendar library and takes its calls as quillon-calendar does.
    app::installCalendar();
    return RUN_ALL_TESTS();
}
