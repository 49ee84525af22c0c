// The message box, the yes/no prompt and the text layout all message texts follow: 0x0D ends a
// line, a line holding 0xA0 is centred (its last 0xA0 shown as a blank), lines wrap at 40; 0x1B
// before a byte shows that byte as its glyph.
#pragma once

#include <cstdint>
#include <string>

#include "screen/output.h"

namespace dialog {

void msgBox(const char* text);
uint8_t askYesNo(const char* text);  // ANSWER_YES, ANSWER_NO or ANSWER_CANCEL (Esc too)
screen::Window openMessageWindow(const char* text);
const char* layoutText(int row, int col, const char* text, int width, int lines, uint8_t attr);
// Cuts the next screen line of a message text into `line` (width + 3 bytes) as the layout wraps
// it: at a line break, or at the last blank within the width. Gives how much text it consumed.
int takeLine(const char* text, int width, char* line);
// An outside text (a file name) for a message: a 0x0D in it shows as its glyph, as every other
// byte does, instead of ending the line.
std::string literalText(const std::string& text);
[[noreturn]] void outOfMemoryQuit();
// Routes the messages of the lower modules (task list, screen) to the message box.
void installMessageHooks();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetMessages();

}  // namespace dialog
