// For screen tests that let the key script run out while a dialog or choice list is open, so
// that they can read it: the window of such a run is never closed, and the leak checker of a
// sanitizer build is told not to count what the run allocates.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_LEAK_CHECKER 1
#endif
#endif

#ifdef QUILLON_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

// Allocations made while it lives are not reported as leaks.
struct LeftOpen {
#ifdef QUILLON_LEAK_CHECKER
    LeftOpen() {
        __lsan_disable();
    }
    ~LeftOpen() {
        __lsan_enable();
    }
    LeftOpen(const LeftOpen&) = delete;
    LeftOpen& operator=(const LeftOpen&) = delete;
#endif
};
