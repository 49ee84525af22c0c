// The filter's two files: the filter logic file, which keeps the criteria, and the archive file,
// which receives the filtered tasks in blocks, each with the criteria's rows; their bytes, their
// readers and the four commands that save and retrieve them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vocabulary/commands.h"

namespace filter {

enum class FileRead {
    ok,
    incompatible,  // not a file of this kind and version
    readError,     // the file ended early, or a read failed
    listFull,      // the task list could take no more tasks (already reported)
};

// The bytes of a logic file holding the criteria as they stand.
std::string logicFileBytes();
// Reads a logic file. The criteria change only when the result is ok; a file that ends right
// after the two value records leaves the rows and the done join as they were.
FileRead readLogicFile(std::FILE* in);

// One archive block: the header, every filtered task, the rows and the done join.
std::string archiveBlockBytes();
// Appends the tasks of every block of an archive to the task list, rebuilding their masters from
// the levels; appended counts them. Tasks read before a failure stay appended, the list a sound
// outline; a partly read task is not kept.
FileRead readArchiveFile(std::FILE* in, int& appended);

// The add flag of "Archive Filtered": add to an existing archive rather than replace it.
uint8_t& addToArchive();

// The four commands of the Sort/Filter and File menus.
Command saveLogic(Command code);
Command retrieveLogic(Command code);
Command archiveFiltered(Command code);
Command retrieveArchive(Command code);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetArchive();

}  // namespace filter
