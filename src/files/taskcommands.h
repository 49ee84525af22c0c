// The task file commands: Save, Save As and Get file, the retrieval of the file named at
// start-up, and the recovery file written when the program is ended with unsaved changes.
#pragma once

#include <string>

#include "files/taskfile.h"
#include "vocabulary/commands.h"

namespace files {

// What the task file commands need from the program above them; each may be null.
struct TaskFileHooks {
    void (*diagramShown)(bool shown);   // the screen goes to or from the diagram's mode
    void (*filteredChanged)(bool any);  // the menu items that act on filtered tasks
    void (*levelChanged)();             // the display level was replaced
};
void setTaskFileHooks(const TaskFileHooks& hooks);

// CMD_SAVE: writes the list under the current file name.
Command saveTaskFile();
// CMD_SAVE_AS: asks for a name first; CMD_DONE when cancelled, else the dialog's result.
Command saveTaskFileAs();
// CMD_GET_FILE (no name: asks for one) and the start-up retrieval (the name given). Always
// CMD_DONE.
Command retrieveTaskFile(const char* name = nullptr);

// At start-up: the file named on the command line (or none), a recovered list offered first.
void startWithTaskFile(const char* name);

// The current file name, "JOBS.QLN" until changed.
const char* currentFileName();
void setCurrentFileName(const char* name);

// The program's state as a task file holds it, and putting a file read in its place.
TaskFileFields currentFields();
// The headings and both column layouts as the view holds them, into the fields of a file.
void putLayouts(TaskFileFields& fields);
void applyLoadedFile(LoadedFile& file);

// The recovery file of the current task file (beside it), and whether one is waiting there.
std::string recoveryPath();
// At start-up: when a recovered list of the current task file exists, offers it; true when it
// was taken (the list is then the recovered one, marked modified).
bool offerRecoveredList();
// Writes the list to the recovery file when it has unsaved changes (a text being edited counts),
// with the task file's mode (0600 when there is none yet). Called from the main loop
// when a hang-up or termination signal ends the program. Returns the text for standard error
// ("" when nothing was written).
std::string writeRecoveryFile(int signal);
// While the program waits for input: writes the list, with a text being edited in its field,
// to the recovery file when it has changes the file does not hold yet. A crash or a kill then
// loses only the last few seconds. Silent; it is not written over a recovery file the user
// chose to keep at start-up.
void keepRecoveryUpToDate();
// On a clean exit: removes the recovery file this run wrote (a save removes it too).
void dropKeptRecovery();
// The program's forced-end hook: writes the recovery file, and when it did, ends the program as
// that signal would, saying where the list went once the terminal is given back.
void keepUnsavedList(int signal);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetTaskFile();

}  // namespace files
