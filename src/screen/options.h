// The user's options that the screen follows: the colour table and the number of rows asked for.
// The program's settings hold the one instance (core/settings.h) and hand it to the screen when
// they come to be; until then the screen follows these defaults.
#pragma once

#include <cstdint>

namespace screen {

// The colour table, in the order the colour classes lie in memory.
struct ColourClass {
    uint8_t messages = 0x40;  // message boxes and yes/no prompts
    uint8_t help = 0x1E;      // help viewer, calendar
    uint8_t dialog = 0x70;    // inside of dialogs and choice lists
    uint8_t editLine = 0x3F;  // status line, edit line, indicators
    uint8_t dialogFrame = 0x70;
    uint8_t normal = 0x17;    // task list, clearing the screen
    uint8_t mainMenu = 0x70;  // menu bar and pull-downs, diagram labels
};

struct ScreenOptions {
    ColourClass colours;
    int16_t rowsWanted = 25;  // screen rows asked for in the general options
};

// The options the screen reads from now on; they must live for the whole run.
void useOptions(const ScreenOptions& options);
// The options the screen follows now.
const ScreenOptions& options();

}  // namespace screen
