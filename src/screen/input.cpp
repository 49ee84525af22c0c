// Keyboard, mouse, text cursor and field marker, sound, and the small system services; and the
// one blocking step that every interactive loop takes when nothing happened.
#include "screen/input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/platform.h"
#include "screen/gfxtext.h"
#include "screen/modes.h"
#include "screen/output.h"

namespace screen {

namespace {

// Ticks between flips of the cursor bar; setCursor hands it to gfxSetCursor as the blink rate.
constexpr int cursorBlinkTicks = 3;

// The mouse driver as this module knows it.
struct MouseDriver {
    bool present = false;
    int buttonCount = 0;
    bool graphicsCoords = false;
    int rightLimit = 0, bottomLimit = 0, verticalLimit = 0;
    int cellHeight = 8, cellWidth = 8;
    int rows = 25, columns = 80;
    // The last state taken from the driver. mousePoll reports differences from it, and mouseRead
    // overwrites it too, so either call uses up a pending change.
    int lastX = 0, lastY = 0, lastButtons = 0;
    // The driver shows the pointer only while this is 0, as a real driver counts.
    int pointerLevel = -1;
    // The last click, for double clicks.
    int clickRow = -1, clickCol = -1;
    // Far enough back that the first click can't count as a double, and halved so that subtracting
    // it from the current time can't overflow.
    int64_t clickTime = std::numeric_limits<int64_t>::min() / 2;
} mouse;

uint8_t altTracker = 0;
int cursorRow = 0, cursorCol = 0;

// The work done once the program has been left waiting long enough since the last input.
struct IdleTask {
    void (*run)() = nullptr;
    uint32_t afterTicks = 0;
    uint64_t inputsSeen = ~uint64_t(0);
    uint32_t since = 0;  // the BIOS tick of the first wait after the last input
    bool done = false;
} idleTask;

constexpr uint32_t ticksPerDay = 0x1800B0;  // the BIOS count goes back to 0 at midnight

uint32_t ticksBetween(uint32_t from, uint32_t to) {
    return to >= from ? to - from : to + ticksPerDay - from;
}

// Runs the idle task when it is due; else the ticks until it is, 0 for not at all.
uint32_t idleTaskStep() {
    if (idleTask.run == nullptr) return 0;
    const uint64_t inputs = platform::inputEvents();
    const uint32_t now = platform::biosTicks();
    if (inputs != idleTask.inputsSeen) {
        idleTask.inputsSeen = inputs;
        idleTask.since = now;
        idleTask.done = false;
    }
    if (idleTask.done) return 0;
    const uint32_t passed = ticksBetween(idleTask.since, now);
    if (passed < idleTask.afterTicks) return idleTask.afterTicks - passed;
    idleTask.done = true;
    idleTask.run();
    return 0;
}

// With 16-pixel cells, y = 100 gives row 6; with 8-unit cells it gives row 12. The clamp keeps a
// pointer beyond the last row on that row.
int toRow(int y) {
    const int row = mouse.cellHeight == 8 ? y >> 3 : y / std::max(mouse.cellHeight, 1);
    return std::clamp(row, 0, std::max(mouse.rows - 1, 0));
}

int toCol(int x) {
    const int col = mouse.cellWidth == 8 ? x >> 3 : x / std::max(mouse.cellWidth, 1);
    return std::clamp(col, 0, std::max(mouse.columns - 1, 0));
}

uint8_t cellAttr(int row, int col) {
    const int index = row * screenInfo.columns + col;
    if (!cellBuffer || row < 0 || col < 0 || index >= cellCount()) return 0;
    return uint8_t(cellBuffer[index] >> 8);
}

// Rounds up and gives at least 1, because idleWait takes 0 as no limit: zero seconds left becomes
// one tick, not an endless wait.
uint32_t ticksFor(double seconds) {
    return uint32_t(std::max(1.0, std::ceil(seconds * platform::ticksPerSecond)));
}

// Sets up the conversion from driver units to cells for the current screen.
void describeScreen(const ScreenInfo& info) {
    mouse.graphicsCoords = info.widthPx != 0;
    mouse.rightLimit = info.widthPx - 1;
    mouse.bottomLimit = info.heightPx - 1;
    mouse.rows = std::max<int>(info.rows, 1);
    mouse.columns = std::max<int>(info.columns, 1);
    if (mouse.graphicsCoords) {
        // The cell height is the font's when text is drawn in pixels: with a short font the rows
        // do not fill the whole pixel height.
        mouse.cellHeight = graphicsText && charHeight > 0 ? charHeight : info.heightPx / mouse.rows;
        mouse.cellWidth = info.widthPx / mouse.columns;
        // With 350 pixel lines and an 8-line font there are 43 rows, which fill 344 lines, so the
        // pointer stops at 343 rather than 349.
        mouse.verticalLimit = std::min<int>(info.heightPx, mouse.rows * mouse.cellHeight) - 1;
    } else {
        mouse.cellHeight = mouse.cellWidth = 8;
        mouse.verticalLimit = mouse.rows * 8 - 1;
    }
}

}  // namespace

uint8_t readConsoleKey() {
    return platform::consoleRead();
}

KeyCode readBiosKey() {
    return platform::biosReadKey();
}

// Besides testing for a key, this drives the timed work: it flips the cursors and removes an
// expired status message, so waiting loops must keep calling it. The key is left unread for the
// caller.
int keyWaiting() {
    if (graphicsText && (cursorFlags & (FLAG_TEXT_CURSOR | FLAG_MARKER))) gfxBlink();
    if (statusShown() && statusSecondsLeft() <= 0) clearStatus();
    if (!platform::kbdHit()) return 0;
    if (statusShown()) clearStatus();
    return 1;
}

// Returns 1 for a key and 0 for a timeout or any button change, a release included. When both are
// pending the key wins, as it is tested first.
int waitKeyOrClick(int seconds) {
    const int64_t start = platform::calendarSeconds();
    for (;;) {
        const int64_t passed = platform::calendarSeconds() - start;
        if (passed >= seconds) return 0;
        if (keyWaiting()) return 1;
        MouseState state;
        if (mousePoll(state) & 2) return 0;
        // idleWait may return early for a blink, so the time left is worked out afresh on each
        // round.
        idleWait(ticksFor(double(seconds - passed)));
    }
}

uint8_t shiftState() {
    return platform::biosShiftFlags();
}

// The answer depends on the previous call: with Alt held, successive calls give 1, 2, 2. An extra
// call elsewhere would use up the single 1.
uint8_t altState() {
    if (platform::biosShiftFlags() & platform::SHIFT_ALT) {
        altTracker = altTracker == 0 ? 1 : 2;
    } else {
        altTracker = 0;
    }
    return altTracker;
}

void idleWait(uint32_t maxTicks) {
    uint32_t wait = maxTicks;
    auto limit = [&wait](uint32_t ticks) {
        if (ticks > 0 && (wait == 0 || ticks < wait)) wait = ticks;
    };
    limit(gfxTicksToBlink());
    const double statusLeft = statusSecondsLeft();
    if (statusLeft >= 0) limit(ticksFor(statusLeft));
    limit(idleTaskStep());
    platform::waitInput(wait);
    followDisplaySize();
}

void setIdleTask(void (*task)(), uint32_t afterTicks) {
    idleTask = IdleTask{};
    idleTask.run = task;
    idleTask.afterTicks = afterTicks;
}

void setCursor(int row, int col) {
    if (graphicsText) {
        // Called before the flag is set, since gfxSetCursor erases the old bar only if the flag
        // says the cursor was already showing.
        gfxSetCursor(row, col, cellAttr(row, col), cursorBlinkTicks);
        cursorRow = row;
        cursorCol = col;
        cursorFlags |= FLAG_TEXT_CURSOR;
        return;
    }
    platform::biosSetCursorPos(0, uint8_t(row), uint8_t(col));
}

void getCursor(int& row, int& col) {
    if (graphicsText) {
        row = cursorRow;
        col = cursorCol;
        return;
    }
    uint8_t r = 0, c = 0;
    platform::biosGetCursorPos(0, r, c);
    row = r;
    col = c;
}

void setCursorShape(bool insert) {
    if (graphicsText) {
        cursorFlags |= FLAG_TEXT_CURSOR;
        setCursor(cursorRow, cursorCol);
        return;
    }
    const bool mono = platform::biosGetMode().mode == 7;
    const uint8_t end = mono ? 12 : 7;
    const uint8_t start = insert ? uint8_t(end - 1) : 1;
    platform::biosSetCursorShape(start, end);
}

void hideCursor() {
    if (graphicsText) {
        cursorFlags &= uint8_t(~FLAG_TEXT_CURSOR);
        gfxHideCursor(0);
        return;
    }
    // Text mode hides the cursor by parking it below the last row, so getCursor then returns that
    // parked position.
    setCursor(lastRow + 2, 0);
}

void showMarker(int row, int col) {
    if (graphicsText) {
        cursorFlags |= FLAG_MARKER;
        // The marker appears at once only if the blink phase is 1; otherwise the next flip draws
        // it.
        gfxPlaceMarker(row, col, cellAttr(row, col));
        return;
    }
    const int index = row * screenInfo.columns + col;
    if (!cellBuffer || row < 0 || col < 0 || index >= cellCount()) return;
    uint16_t cell = cellBuffer[index];
    // A blank needs a visible character to blink: 0x0720 becomes 0x075F, then 0x875F with the
    // blink bit set.
    if ((cell & 0xFF) == ' ') cell = uint16_t((cell & 0xFF00) | '_');
    cellBuffer[index] = uint16_t(cell | 0x8000);
}

void hideMarker() {
    // In text mode the marker is part of the cell and stays until the cell is rewritten.
    if (!graphicsText) return;
    cursorFlags &= uint8_t(~FLAG_MARKER);
    gfxHideCursor(1);
}

int mouseInit(ScreenInfo& info) {
    // Done even when there is no mouse, because callers read the row count from info straight
    // afterwards.
    queryScreen(info);
    const int buttons = platform::mouseReset();
    mouse.present = buttons > 0;
    mouse.pointerLevel = -1;
    if (!mouse.present) return 0;
    mouse.buttonCount = buttons;
    describeScreen(info);
    platform::mouseSetVerticalRange(0, mouse.verticalLimit);
    mousePointer(1);
    // Takes the present state as the baseline, so the first mousePoll reports only later changes.
    platform::mouseGetState(mouse.lastX, mouse.lastY, mouse.lastButtons);
    return buttons;
}

// Fills out only when something changed; on a 0 return the caller's old values remain.
int mousePoll(MouseState& out) {
    if (!mouse.present) return 0;
    int x = 0, y = 0, buttons = 0;
    platform::mouseGetState(x, y, buttons);
    int changes = 0;
    if (x != mouse.lastX || y != mouse.lastY) changes |= 1;
    if (buttons != mouse.lastButtons) changes |= 2;
    if (changes) {
        out.row = int16_t(toRow(y));
        out.col = int16_t(toCol(x));
        out.buttons = int16_t(buttons);
    }
    mouse.lastX = x;
    mouse.lastY = y;
    mouse.lastButtons = buttons;
    return changes;
}

int mouseRead(MouseState& out) {
    if (!mouse.present) return 0;
    platform::mouseGetState(mouse.lastX, mouse.lastY, mouse.lastButtons);
    out.row = int16_t(toRow(mouse.lastY));
    out.col = int16_t(toCol(mouse.lastX));
    out.buttons = int16_t(mouse.lastButtons);
    return 1;
}

void mousePointer(int function) {
    if (!mouse.present) return;
    if (function == 1) {
        platform::mouseShow();
        // Hides add up but shows don't: after two hides it takes two shows to reach 0 again, and
        // further shows leave it there.
        mouse.pointerLevel = std::min(mouse.pointerLevel + 1, 0);
    } else if (function == 2) {
        platform::mouseHide();
        --mouse.pointerLevel;
    }
}

void mouseMoveTo(int col, int row) {
    if (!mouse.present) return;
    platform::mouseSetPos(col * mouse.cellWidth, row * mouse.cellHeight);
}

int doubleClick(const MouseState& click) {
    if (!mouse.present) return 0;
    const int64_t now = platform::calendarSeconds();
    // The difference must be below one second on the same cell. Each click becomes the new
    // reference, so a quick third click counts as a double too.
    const bool same =
        click.row == mouse.clickRow && click.col == mouse.clickCol && now - mouse.clickTime < 1;
    mouse.clickRow = click.row;
    mouse.clickCol = click.col;
    mouse.clickTime = now;
    return same ? 1 : 0;
}

bool waitMouseChange(MouseState& state) {
    for (;;) {
        // Looking for a key also takes in input that has arrived, mouse changes included.
        bool key = keyWaiting();
        if (mousePoll(state)) return !(state.buttons & 1);
        if (key) {
            // mousePoll left state untouched, so the current position and buttons are read for the
            // caller.
            mouseRead(state);
            return true;
        }
        idleWait();
    }
}

bool mousePresent() {
    return mouse.present;
}

// The row where the program last saw the pointer: reading the driver here would take changes
// meant for the next poll.
int mouseRow() {
    if (!mouse.present || mouse.pointerLevel < 0) return -1;
    return toRow(mouse.lastY);
}

void beep(unsigned frequencyHz, unsigned ticks) {
    platform::sound(frequencyHz);
    delayTicks(ticks);
    platform::nosound();
}

void delayTicks(unsigned ticks) {
    platform::sleepTicks(ticks);
}

// Shows the message on any nonzero result, then passes that result on unchanged.
int driveReady(int drive) {
    const int result = platform::driveReady(drive);
    if (result != 0) showMessageBox("Disk drive not ready.\xa0\rPlease check and try again.\xa0");
    return result;
}

void quitNow() {
    platform::terminate(0);
}

void resetInput() {
    mouse = MouseDriver{};
    altTracker = 0;
    cursorRow = cursorCol = 0;
    idleTask = IdleTask{};
}

}  // namespace screen
