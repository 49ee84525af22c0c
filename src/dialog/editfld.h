// The field editor: edits one line of text in place and returns why editing stopped.
#pragma once

#include <cstdint>

#include "vocabulary/commands.h"

namespace dialog {

// The edit line, where long texts are shown while edited.
extern int16_t editLineRow;
extern int16_t editLineCol;

// A text of one blank is what a new task's texts hold until something is typed: the cursor
// starts on it and the first character typed replaces it, in insert mode too.
Command editField(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                  const char* label);
// The same for a text that stands for no value at all, such as a numbered priority of 0.
Command editFieldReplacing(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                           const char* label);
// How one part of a value typed in parts, such as a date, is edited: `replacing` makes the
// first character typed replace the shown text; a character of `separators` typed anywhere in
// the part ends it with CMD_RIGHT_OUT, is not stored and sets `endedBySeparator`.
struct PartEdit {
    bool replacing = false;
    const char* separators = nullptr;
    bool endedBySeparator = false;
};
Command editFieldPart(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                      const char* label, PartEdit& part);
// Shift+Up and Shift+Down mark the current task before moving while the list is edited; a
// dialog turns that off, since the task behind it is not its to change and its row would be
// drawn across the box. Returns the setting it replaces.
bool setShiftMarks(bool on);
// Marking runs the command CMD_MARK through the dispatcher, which the program installs at
// start-up; until then Shift+Up and Shift+Down only move.
using DispatchHook = Command (*)(Command code);
void setDispatchHook(DispatchHook hook);
void insertChar(char* text, int pos, char ch, int maxLen);
void deleteChar(char* text, int pos);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetEditLine();

}  // namespace dialog
