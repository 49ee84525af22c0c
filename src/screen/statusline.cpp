// The status line: the timed message over the bottom row, and the insert and calculation modes
// shown at its right.
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/options.h"
#include "screen/output.h"
#include "screen/outputparts.h"

namespace screen {

namespace {

constexpr int statusWidth = 66;
constexpr int statusSeconds = 15;
constexpr char layoutByte = '\xA0';

// The timed status message: what it covers, and when it was shown (calendar seconds).
uint16_t* statusSaved = nullptr;
int64_t statusTime = 0;

}  // namespace

void showStatus(const char* text) {
    if (!statusShown()) {
        statusSaved = saveLine(lastRow, 0, statusWidth, options().colours.editLine);
        cursorFlags |= FLAG_STATUS;
    }
    // Messages carry the message box's layout byte, which centres a line there; the status line
    // has nothing to centre and shows it as the blank the box shows.
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), layoutByte, ' ');
    putField(shown.c_str(), statusWidth, lastRow, 0, options().colours.editLine);
    statusTime = platform::calendarSeconds();
}

void clearStatus() {
    if (!statusShown()) return;
    cursorFlags &= uint8_t(~FLAG_STATUS);
    putCells(lastRow, 0, statusSaved);
    delete[] statusSaved;
    statusSaved = nullptr;
}

bool statusShown() {
    return (cursorFlags & FLAG_STATUS) != 0;
}

// The message goes once more than 15 whole seconds have passed since it was shown.
double statusSecondsLeft() {
    if (!statusShown()) return -1;
    const int64_t elapsed = platform::calendarSeconds() - statusTime;
    return double(std::max<int64_t>(statusSeconds + 1 - elapsed, 0));
}

void showInsertState(bool on) {
    setCursorShape(on);
    putField(on ? "Insrt" : "Ovrw", 5, lastRow, screenWidth - 12, options().colours.editLine);
}

void showAutoMode(bool on) {
    putField(on ? "Auto" : "Manul", 5, lastRow, screenWidth - 6, options().colours.editLine);
}

namespace parts {

void resetStatus() {
    delete[] statusSaved;
    statusSaved = nullptr;
    statusTime = 0;
}

}  // namespace parts

}  // namespace screen
