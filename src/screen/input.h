// Keyboard, mouse, cursor and field marker, sound and the small system services.
#pragma once

#include <cstdint>

#include "screen/modes.h"
#include "vocabulary/keys.h"

struct MouseState {
    int16_t col = 0;
    int16_t row = 0;
    int16_t buttons = 0;  // bit 0 left, bit 1 right
};

namespace screen {

uint8_t readConsoleKey();
KeyCode readBiosKey();
int keyWaiting();
int waitKeyOrClick(int seconds);
uint8_t shiftState();
uint8_t altState();  // 0 Alt up, 1 Alt seen down for the first time, 2 still down

// The blocking step of every interactive loop: waits, without using the processor, until input
// arrives or the next timed event (a cursor blink, the end of a status message, `maxTicks`)
// is due. maxTicks 0 sets no limit of the caller's own.
void idleWait(uint32_t maxTicks = 0);
// Work done once, when the program has waited `afterTicks` for input since the last input came
// (the program keeps its recovery file up to date so); null for none. The wait stays one
// blocking wait: it only ends early when the work is due.
void setIdleTask(void (*task)(), uint32_t afterTicks);

void setCursor(int row, int col);
void getCursor(int& row, int& col);
void setCursorShape(bool insert);
void hideCursor();
void showMarker(int row, int col);
void hideMarker();

int mouseInit(ScreenInfo& info);
int mousePoll(MouseState& out);  // bit 0 position changed, bit 1 buttons changed
int mouseRead(MouseState& out);
void mousePointer(int function);  // 1 shows, 2 hides
void mouseMoveTo(int col, int row);
int doubleClick(const MouseState& click);
// Waits for the next mouse change; true when the left button is up after it. A key typed
// meanwhile ends the wait as a release would, so a lost release cannot hold a dialog open.
bool waitMouseChange(MouseState& state);
bool mousePresent();
// The pointer's cell row, or -1 when no mouse or the pointer is hidden.
int mouseRow();

void beep(unsigned frequencyHz, unsigned ticks);
void delayTicks(unsigned ticks);
int driveReady(int drive);
[[noreturn]] void quitNow();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetInput();

}  // namespace screen
