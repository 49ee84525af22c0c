// Printing the task list page by page, to a printer port or into a file or device named as the
// port, with the printer's control codes and the page options.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "vocabulary/commands.h"

struct Task;

namespace print {

// The level limits of the three print commands.
constexpr int allLevels = 200;
constexpr int markedOnly = 0;

// Prints the tasks whose level is not deeper than `levelLimit`, or the marked tasks with 0.
Command printTasks(int levelLimit);
// The printout of every task made in memory instead of sent to the port: the bytes a file port
// gets, or with `asText` a text file of today (its characters in UTF-8, lines ended by LF alone,
// page feeds kept). False after an error (reported).
bool printAllInto(std::string& out, bool asText);
// The same printout handed to `sink` a chunk at a time, so that it is never held whole.
bool printAllInto(const std::function<void(std::string_view)>& sink, bool asText);
void printPageHeader();
// One heading line (0: the even slots, 1: the odd ones) as wide as the page, into a buffer of at
// least maxPrintWidth + 1 bytes.
constexpr int maxPrintWidth = 140;
void printHeadingLine(char* buffer, int line);
// 0, or 1 after an error (reported).
int printTaskLine(const Task* task);
// 0, or non-zero after an error (reported).
int sendText(const char* text);
int sendByte(uint8_t byte);

// The three print commands of the dispatcher and F3.
Command printAllCommand(Command code);
Command printLevelsCommand(Command code);
Command printMarkedCommand(Command code);
Command printAll();

// Back to the state the program starts in, for a run that starts again in the same process.
void resetPrinting();

}  // namespace print
