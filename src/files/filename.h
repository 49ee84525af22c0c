// File names: the file-name dialog with its directory and file items, the current directory,
// the chooser that lists matching entries, the search for settings and help files, and the
// report of a file error.
#pragma once

#include <cstdio>
#include <string>

#include "vocabulary/commands.h"

struct DialogItem;

namespace files {

// The longest texts of the dialog's two items. Linux names are longer than the 14 characters a
// name once had: the items scroll within their shown width.
constexpr int directoryTextMax = 255;
constexpr int fileTextMax = 255;

// The title of the next file-name dialogs ("Save File Name", "Retrieve File Name", ...); it
// stays as the last caller set it.
void setFileDialogTitle(const char* title);
// One more item a caller shows below the file item (a mark such as "add to the file"), for the
// next askFileName only: its row is set by the dialog, and its column unless the item gives one;
// its links are the dialog's.
void addFileDialogItem(const DialogItem& item);

// Shows the dialog on name (the caller's current file name, at most fileTextMax characters, in a
// buffer of fileTextMax + 1). CMD_DONE when cancelled; otherwise the code that accepted it, and
// name holds the typed name. The current directory is the one the dialog showed last.
Command askFileName(char* name);

// The full path of the current directory; empty when it cannot be known.
std::string workingDirectory();
// The current directory, cut to directoryTextMax characters; buffer holds directoryTextMax + 1.
void setDirectoryText(char* buffer);
// A drive letter and colon in front of a directory mean nothing here but are accepted: "C:"
// alone is the root. False when the drive is not ready (with its message).
bool changeDrive(char* directoryText);
// Changes to the directory the text names; on failure says "... does not exist." and puts the
// current directory back into the text (a buffer of directoryTextMax + 1).
bool changeDirectory(char* directoryText);

// The directory item and the file item of a dialog that names a file (the file-name dialog,
// the printer dialog), whose edit handlers are the same.
struct NameItems {
    char* directoryText;  // a buffer of directoryTextMax + 1
    char* fileText;
    int fileTextMax;            // the longest name the file item takes from the chooser
    DialogItem* directoryItem;  // where the cursor goes when no file could be chosen
    DialogItem* fileItem;
    // Draws an item whose text a handler changed; null where the dialog draws it again itself.
    void (*redraw)(const DialogItem& item);
};
// The directory item left with result: a drive letter must be ready, Shift+F1 chooses among
// the directories, and a directory text that differs from the current directory is changed to
// while a file name is given. 0 keeps the cursor in the dialog.
Command directoryItemEdited(const NameItems& items, Command result);
// The file item left with result: Shift+F1 chooses among the files that match its text (all
// when it is empty); Esc in the chooser cancels the dialog; nothing to choose sends the cursor to
// the directory item.
Command fileItemEdited(const NameItems& items, Command result, DialogItem** current);
// A directory text that differs from the current directory is changed to; false, the text set
// back to the current directory, when that fails.
bool followDirectoryText(const NameItems& items);

// Lists the entries that match pattern (wildcards * and ?, without regard to letter case;
// directories as well when directories is true) and lets the user choose one. Returns
// FILE_CHOSEN with the pattern's directory part followed by the chosen name in pattern;
// dialog::CHOICE_EMPTY when nothing matches or there is no memory (with its message); the
// choice list's negative code when cancelled (dialog::CHOICE_CANCELLED for Esc).
constexpr int FILE_CHOSEN = 2;
int chooseFile(std::string& pattern, bool directories);

// Where a settings or help file is looked for.
enum class SearchFor { settings, help };
// The full path of the first existing file of that name: for settings the current directory,
// $XDG_CONFIG_HOME/quillon (~/.config/quillon), beside the program, then PATH; for help the
// current directory, beside the program, the installed data directory, then PATH. Empty when
// none exists.
std::string findAlongPath(const char* name, SearchFor kind = SearchFor::settings);
// The installed data directory that help files are looked for in.
void setDataDirectory(const std::string& directory);
// The directory settings files are saved into when they were not found elsewhere, created when
// missing; empty when it cannot be made.
std::string configDirectory();

// A message with its one %s replaced by value (a name, which may hold any character, % too).
std::string formatted(const char* format, const std::string& value);

// Shows message in the message box, then clears the stream's error and end-of-file marks so
// that it can be used or closed normally; with no stream only the message is shown.
void reportFileError(const char* message, std::FILE* stream = nullptr);

// Name handling shared with the task file.
// A name as typed or given: '\' becomes '/'.
std::string slashedName(const std::string& name);
// Wildcard match of * and ?, without regard to letter case.
bool wildcardMatch(const char* pattern, const char* name);
// The entry of directory whose name equals name without regard to letter case, preferring an
// exact match; empty when none.
std::string findIgnoringCase(const std::string& directory, const std::string& name);

// Back to the state the program starts in, for a run that starts again in the same process.
void resetFileNames();

}  // namespace files
