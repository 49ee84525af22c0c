// Time: the BIOS tick count, the calendar clock, and the one blocking wait of the program.
#pragma once

#include <cstdint>

namespace platform {

constexpr double ticksPerSecond = 1193182.0 / 65536.0;  // about 18.2

uint32_t biosTicks();  // int 1Ah AH=0: ticks since midnight

struct LocalTime {
    int year;   // years since 1900
    int month;  // 0 to 11
    int day;    // 1 to 31
    int hour, minute, second;
    int weekday;  // 0 = Sunday
};
LocalTime localTime();       // the system clock as local broken-down time
int64_t calendarSeconds();   // the calendar clock in whole seconds

// Every wait of the program ends up here: the screen is presented, then the call blocks until
// input arrives (a key, a mouse change) or `ticks` ticks have passed. 0 ticks waits for input
// without a time limit. It returns true when input arrived.
bool waitInput(uint32_t ticks);

// Counts the input events taken in since the start: keys, shift changes and mouse changes.
uint64_t inputEvents();

// Presents the screen and lets `ticks` ticks pass; input that arrives meanwhile is kept.
void sleepTicks(uint32_t ticks);

}  // namespace platform
