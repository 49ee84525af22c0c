// The parts of the stand-in PC that its topics share with each other and with the back ends:
// the frame of the screen, the input pump, and the start-up reset of every topic.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"
#include "platform/system.h"

namespace platform {

// The screen as the back ends show it now (video.cpp).
Frame currentFrame();
// Hands the frame to the back end and forgets the scrolls it carried (video.cpp).
void presentFrame();
// Scrolls since the last frame; given to the next frame and then cleared (video.cpp).
void noteScroll(const ScrollOp& op);
// The back end reported a new size of the display (video.cpp).
void noteDisplayResized();

// The graphics library's side of the frame (graphics.cpp).
struct GraphicsView {
    bool active = false;
    const uint8_t* pixels = nullptr;
    int widthPx = 0, heightPx = 0;
    const uint8_t* palette = nullptr;
    const uint16_t* shadow = nullptr;
    int shadowColumns = 0, shadowRows = 0;
    const std::vector<PixelText>* texts = nullptr;
};
GraphicsView graphicsView();
// The graphics font of the current mode (graphics.cpp), for int 10h AX=1130h BH=1.
const uint8_t* graphicsFont(int& points);
int graphicsLastRow();

// The pointer as the frame shows it, in cells of the frame (mouse.cpp).
bool mousePointer(int& row, int& col, int columns, int rows);
// One mouse input event from the back end (mouse.cpp).
void mouseEvent(const InputEvent& event);
// A mouse change the program has not read yet (mouse.cpp).
bool mouseChangePending();

// One key or modifier input event from the back end (keyboard.cpp).
void keyboardEvent(const InputEvent& event);
// A key (or the second byte of an extended key) is in the buffer, and no modifier change that
// came before it is still to be seen.
bool keyWaitingNow();
// A program that goes idle without looking at the shift flags lets a key held back by earlier
// modifier changes through: the changes take effect, and true says a key is now waiting.
bool modifierChangeHoldsKey();
// The program waited or time passed: the flags of the key just read no longer count.
void keyboardTimePassed();

// Takes at most one input event from the back end, waiting up to timeoutMicros (0: only
// looks, < 0: no limit), and hands it to its topic. True when an event came (clock.cpp).
bool pumpInput(int64_t timeoutMicros);

// Puts every topic back to its power-on state (each topic's own file).
void resetVideo();
void resetGraphics();
void resetKeyboard();
void resetMouse(bool present);
void resetClock();

// Puts a back end of the caller's in place of the one start chose (tests) (system.cpp).
void installBackend(std::unique_ptr<Backend> backend);

// Ends the process at once with `status`, output flushed (and, in the sanitizer build, the
// leak check run first) (system.cpp).
[[noreturn]] void endProcess(int status);

// The file a request to end is announced on (a back end's self-pipe), or -1 (system.cpp).
void setEndWake(int fd);

// The options of the current run (system.cpp).
const StartOptions& startOptions();

}  // namespace platform
