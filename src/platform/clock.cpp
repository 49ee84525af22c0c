// Time on the stand-in PC: the BIOS tick count and the calendar from the back end's clock,
// and the one blocking wait every loop of the program ends in.
#include "platform/clock.h"

#include <ctime>

#include "platform/machine.h"

namespace platform {

namespace {

constexpr int64_t microsPerSecond = 1'000'000;

std::tm brokenDown(int64_t micros) {
    std::time_t seconds = static_cast<std::time_t>(micros / microsPerSecond);
    std::tm t{};
    localtime_r(&seconds, &t);
    return t;
}

int64_t ticksToMicros(uint32_t ticks) {
    return static_cast<int64_t>(ticks * (microsPerSecond / ticksPerSecond));
}

bool endUnwound = false;  // EndRequested has been thrown: the program is on its way out
uint64_t inputsTaken = 0;  // input events the back end delivered

// A request to end unwinds the program from the first wait that sees it. Afterwards a wait
// (timeout not 0) finds an Esc at once, so whatever still asks for a key ends without
// blocking; true when it did.
bool endOnItsWay(int64_t timeoutMicros) {
    int sig = endRequested();
    if (sig == 0) return false;
    if (!endUnwound) {
        endUnwound = true;
        throw EndRequested{sig};
    }
    if (timeoutMicros == 0) return false;
    InputEvent esc;
    esc.kind = InputEvent::key;
    esc.keyCode = 0x011B;
    keyboardEvent(esc);
    return true;
}

}  // namespace

void resetClock() {
    inputsTaken = 0;
}

uint64_t inputEvents() {
    return inputsTaken;
}

uint32_t biosTicks() {
    int64_t now = backend().nowMicros();
    std::tm t = brokenDown(now);
    double seconds = t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec +
                     static_cast<double>(now % microsPerSecond) / microsPerSecond;
    return static_cast<uint32_t>(seconds * ticksPerSecond);
}

LocalTime localTime() {
    std::tm t = brokenDown(backend().nowMicros());
    return {t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

int64_t calendarSeconds() {
    return backend().nowMicros() / microsPerSecond;
}

bool pumpInput(int64_t timeoutMicros) {
    if (endOnItsWay(timeoutMicros)) return true;
    InputEvent event;
    if (!backend().wait(timeoutMicros, event)) return endOnItsWay(timeoutMicros);
    ++inputsTaken;
    // A new input ends the time in which the key just read still shows its shift flags.
    keyboardTimePassed();
    switch (event.kind) {
        case InputEvent::key:
        case InputEvent::modifiers:
            keyboardEvent(event);
            break;
        case InputEvent::mouse:
            mouseEvent(event);
            break;
        case InputEvent::resize:
            noteDisplayResized();
            break;
        default:
            break;
    }
    return true;
}

bool waitInput(uint32_t ticks) {
    // Input already waiting ends the wait at once: a click queued behind a key is not held back.
    if (keyWaitingNow() || mouseChangePending()) {
        presentFrame();
        return true;
    }
    if (modifierChangeHoldsKey()) return true;
    // Input on its way is taken before the screen is shown: frames merge while keys come
    // faster than they are drawn, and the screen is shown once they are all read.
    if (pumpInput(0)) return true;
    presentFrame();
    keyboardTimePassed();
    return pumpInput(ticks == 0 ? -1 : ticksToMicros(ticks));
}

void sleepTicks(uint32_t ticks) {
    if (endOnItsWay(0)) return;
    // A delay with input waiting shows nothing new: the screen is shown once input is drained.
    if (!keyWaitingNow() && !mouseChangePending() && !backend().inputWaiting()) presentFrame();
    backend().sleep(ticksToMicros(ticks));
    keyboardTimePassed();
    endOnItsWay(0);
}

}  // namespace platform
