// The task file commands and the recovery file: names, questions and messages around the
// reading and writing of taskfile.cpp, and putting a file read in the list's place.
#include "files/taskcommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/filteredlist.h"
#include "core/history.h"
#include "core/listviewstate.h"
#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "files/filename.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/output.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace files {

namespace {

constexpr const char* saveTitle = "Save File Name";
constexpr const char* retrieveTitle = "Retrieve File Name";
constexpr const char* recoverySuffix = ".recovered";

// clang-format off
constexpr const char* existsQuestion    = "%s already exists, overwrite?\xa0";
constexpr const char* changedQuestion   = "%s was changed on disk since it was\xa0\rread or saved.  Overwrite it?\xa0";
constexpr const char* unreadQuestion    = "%s could not be read.\xa0\rOverwrite it?\xa0";
constexpr const char* protectedText     = "%s is protected, can't\xa0\rwrite to it.\xa0";
constexpr const char* cantOpenText      = "Can't open %s";
constexpr const char* saveMemoryText    = "Out of memory.\xa0";
constexpr const char* retrieveMemoryText = "Out of memory\xa0";
constexpr const char* writeErrorText    = "Error writing to ";
constexpr const char* savedText         = " successfully saved.";
constexpr const char* tooManyText       = "Too many tasks to save: the list and the\rfiltered tasks hold more than 32767.\xa0";
constexpr const char* cantOpenRetryText = "Can't open %s\xa0\rPlease try again.\xa0";
constexpr const char* incompatibleText  = "Incompatible file type, or version.\xa0";
constexpr const char* readErrorText     = "Error reading %s.";
constexpr const char* keptListText      = "Error reading %s.\rThe list is unchanged.";
constexpr const char* taskMemoryText    = "Out of memory.\xa0";
constexpr const char* startFreshText    = "Error reading tasks, starting fresh.\xa0";
constexpr const char* retrievedText     = " successfully retrieved.";
constexpr const char* repairedText      = " retrieved; damaged parts were repaired.";
constexpr const char* recoveredQuestion = "Unsaved changes to %s were recovered\xa0\rwhen the program was ended.  Retrieve them?\xa0";
constexpr const char* recoveredText     = "Recovered list retrieved; save it to keep it.";
constexpr const char* recoveryKeptText  = "The recovered list stays in %s.";
constexpr const char* newFileText       = "%s is a new file: F8 saves the list under that name.";
// clang-format on

char currentName[fileTextMax + 1] = "JOBS.QLN";  // the default task file
// The hooks are all null until setTaskFileHooks runs, so each is tested before it is called.
TaskFileHooks hooks{};

// The file last read or written, to tell when something else has changed it since.
struct KnownFile {
    // Kept absolute because takeGivenName can change the current directory, after which the same
    // short name would mean another file.
    std::string path;
    FileIdentity identity;
    // Set after a failed read, so that a save over that file asks first even when its identity has
    // not changed.
    bool unreadable = false;  // it was there but could not be read
} known;

// The recovery file whose list was taken at start-up: a save of the list makes it unneeded.
std::string recoveryTaken;
// A recovery file the user chose at start-up to keep: the list of this run is not written over
// it while the program waits.
std::string recoveryDeclined;
// The recovery file this run keeps up to date while it waits, and what it holds.
struct KeptRecovery {
    std::string path;
    std::string bytes;
} kept;

// A relative result gets the current directory in front: with /home/a current, "JOBS.QLN" gives
// "/home/a/JOBS.QLN". The answer therefore depends on when it is asked for.
std::string absolutePath(const std::string& name) {
    std::string target = resolvedTarget(name);
    if (!target.empty() && target[0] == '/') return target;
    return workingDirectory() + "/" + target;
}

// Called after the file was read or written, so that the identity kept is the one mayOverwrite
// should still find at the next save.
void remember(const std::string& name, bool unreadable) {
    known.path = absolutePath(name);
    known.identity = identityOf(known.path);
    known.unreadable = unreadable;
}

void consumeWaitingKey() {
    if (screen::keyWaiting()) screen::readBiosKey();
}

bool writeList(Output& out) {
    return writeTaskFile(out, taskList.head, taskList.count, filter::filteredFirst(),
                         filter::filteredCount(), currentFields());
}

char*& editedField(const view::TextBeingEdited& edit) {
    return edit.description ? edit.task->description : edit.task->assignedTo;
}

// A text typed into a field and not yet kept counts as a change of the list.
bool unsavedChanges() {
    if (runState.modified) return true;
    const view::TextBeingEdited* edit = view::textBeingEdited();
    if (edit == nullptr) return false;
    const char* before = editedField(*edit);
    return std::strcmp(edit->text, before != nullptr ? before : "") != 0;
}

// The list as a task file holds it, with the text being edited in its field.
bool writeListAsEdited(Output& out) {
    const view::TextBeingEdited* edit = view::textBeingEdited();
    if (edit == nullptr) return writeList(out);
    std::string typed = edit->text;
    char*& field = editedField(*edit);
    char* const keptText = field;
    field = typed.data();
    const bool written = writeList(out);
    field = keptText;
    return written;
}

// The task file a recovery file takes its mode from.
std::string taskFilePath() {
    return absolutePath(currentName);
}

void dropKept() {
    if (!kept.path.empty()) ::unlink(kept.path.c_str());
    kept = KeptRecovery{};
}

// The questions before a file on disk is replaced; false when the user keeps it.
bool mayOverwrite(const std::string& name) {
    FileIdentity now = identityOf(name);
    if (!now.exists) return true;
    if (absolutePath(name) == known.path && (known.unreadable || now != known.identity)) {
        const char* question = known.unreadable ? unreadQuestion : changedQuestion;
        return dialog::askYesNo(formatted(question, dialog::literalText(name)).c_str()) == ANSWER_YES;
    }
    if (!settings.verifyFileActions) return true;
    return dialog::askYesNo(formatted(existsQuestion, dialog::literalText(name)).c_str()) == ANSWER_YES;
}

// A file nobody may write to counts as protected also for the one user who could.
bool isReadOnly(const std::string& name) {
    struct stat st;
    // A name that cannot be looked up counts as writable, or a new file could never be saved.
    if (::stat(name.c_str(), &st) != 0) return false;
    // Mode 0444 has no write bit and is protected at once, even where access() would let the
    // superuser write. Mode 0644 passes the first test, and access() then decides for this user.
    return (st.st_mode & 0222) == 0 || ::access(name.c_str(), W_OK) != 0;
}

void dropTakenRecovery() {
    if (recoveryTaken.empty()) return;
    ::unlink(recoveryTaken.c_str());
    // Cleared so that a later save does not delete a recovery file written at the same path in the
    // meantime.
    recoveryTaken.clear();
}

Command writeOpenedFile(PendingSave& save, const std::string& name, bool& written) {
    bool complete;
    {
        Output out(save.fd);
        complete = writeList(out) && out.flush();
    }
    if (!complete) abandonSave(save);
    if (!complete || !finishSave(save)) {
        dialog::msgBox((writeErrorText + dialog::literalText(name)).c_str());
        return CMD_DONE;
    }
    screen::showStatus((name + savedText).c_str());
    written = true;
    runState.modified = false;
    core::historySaved();
    remember(name, false);
    dropTakenRecovery();
    dropKept();
    return CMD_DONE;
}

int openForReading(const std::string& name) {
    // Without O_NONBLOCK a pipe would hold the open until something writes into it; only a
    // plain file is read, and reading one is the same either way.
    int fd = fileOps().open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct stat st;
    // The test is made on the open descriptor, so it speaks of the very file that will be read. A
    // directory can be opened for reading too and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fileOps().close(fd);
        return -1;
    }
    return fd;
}

// The name with ".QLN" added when it has no point, or "QLN" when it ends in its only point,
// then found in its directory without regard to letter case; empty when no such file exists.
std::string completedName(const std::string& name) {
    // "work/plan" is split into "work/" and "plan", which becomes "plan.QLN"; "plan." also becomes
    // "plan.QLN". "plan.txt" and "a.b." stay as they are, since their first point is not the last
    // character.
    size_t slash = name.rfind('/');
    std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t point = base.find('.');
    if (point == std::string::npos)
        base += ".QLN";
    else if (point + 1 == base.size())
        base += "QLN";
    // The search needs "." for the current directory, but the name returned keeps the empty
    // directory and so stays as short as it was given.
    std::string found = findIgnoringCase(directory.empty() ? "." : directory, base);
    return found.empty() ? "" : directory + found;
}

// A name given with a directory: the directory becomes current, the rest is the file name.
bool takeGivenName(const char* given) {
    std::string name = slashedName(given);
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        char directory[directoryTextMax + 1];
        // For "/plan.QLN" the part before the slash would be empty, so the root is named outright.
        // "work/plan.QLN" gives "work" here and "plan.QLN" below.
        std::string part = slash == 0 ? "/" : name.substr(0, slash);
        std::snprintf(directory, sizeof directory, "%s", part.c_str());
        // On failure the current file name is left as it was, and the callers give up the
        // retrieval.
        if (!changeDrive(directory) || !changeDirectory(directory)) return false;
        name = name.substr(slash + 1);
    }
    setCurrentFileName(name.c_str());
    return true;
}

void reportReadFailure(ReadResult result, const LoadedFile& file, const std::string& name,
                       bool atStartUp) {
    if (result == ReadResult::incompatible) {
        dialog::msgBox(incompatibleText);
        return;
    }
    if (result == ReadResult::outOfMemory) dialog::msgBox(taskMemoryText);
    if (atStartUp && file.stage == LoadedFile::inTasks)
        dialog::msgBox(startFreshText);
    else if (atStartUp || file.stage == LoadedFile::beforeTasks)
        dialog::msgBox(formatted(readErrorText, dialog::literalText(name)).c_str());
    else
        dialog::msgBox(formatted(keptListText, dialog::literalText(name)).c_str());
}

// Reads an opened file and, when all of it was sound, puts it in place of the list.
bool readOpenedFile(int fd, const std::string& name, bool atStartUp) {
    LoadedFile file;
    ReadResult result;
    {
        Input in(fd);
        result = readTaskFile(in, file);
    }
    fileOps().close(fd);
    remember(name, result != ReadResult::ok);
    if (result != ReadResult::ok) {
        reportReadFailure(result, file, name, atStartUp);
        return false;
    }
    unsigned repairs = file.repairs;
    applyLoadedFile(file);
    // A repaired list is not the file any more.
    runState.modified = repairs != 0;
    core::startHistory(repairs == 0);
    screen::showStatus((name + (repairs ? repairedText : retrievedText)).c_str());
    return true;
}

Command retrieveCurrent(bool atStartUp) {
    for (;;) {
        std::string name = currentName;
        int fd = openForReading(name);
        if (fd < 0) {
            std::string completed = completedName(name);
            if (completed.empty()) {
                std::string pattern = "*.QLN";
                if (chooseFile(pattern, false) != FILE_CHOSEN) return CMD_DONE;
                completed = pattern;
            }
            setCurrentFileName(completed.c_str());
            name = currentName;
            fd = openForReading(name);
            if (fd < 0) {
                dialog::msgBox(formatted(cantOpenRetryText, dialog::literalText(name)).c_str());
                consumeWaitingKey();
                setFileDialogTitle(retrieveTitle);
                if (askFileName(currentName) == CMD_DONE) return CMD_DONE;
                atStartUp = false;
                continue;
            }
        }
        readOpenedFile(fd, name, atStartUp);
        view::setCursorRow(std::max<int>(listView.cursorRow, listView.firstListRow));
        return CMD_DONE;
    }
}

// The page options in the order the file keeps them.
uint8_t* const pageOptionFields[pageOptionCount] = {
    &pageOptions.pageLength, &pageOptions.marginTop,   &pageOptions.marginBottom,
    &pageOptions.marginLeft, &pageOptions.marginRight, &pageOptions.charsPerInch,
    &pageOptions.pageWidth,  &pageOptions.showDate,    &pageOptions.showPageNumber,
};

// Walks the same table as unpackPageOptions, so the order in the file is set in one place.
// Reordering the table would make existing files read wrongly.
void packPageOptions(uint8_t out[pageOptionCount]) {
    for (int i = 0; i < pageOptionCount; ++i)
        out[i] = *pageOptionFields[i];
}

void unpackPageOptions(const uint8_t in[pageOptionCount]) {
    for (int i = 0; i < pageOptionCount; ++i)
        *pageOptionFields[i] = in[i];
}

// One repair flag covers both layouts: if either was unusable, both are replaced and the file's
// headings are dropped with them. Otherwise the slots were already checked by layoutUsable during
// the read.
void copyLayoutIn(const TaskFileFields& fields, bool repaired) {
    if (repaired) {
        // A layout that cannot be shown gives way to the defaults of the file's mode.
        view::initColumnLayout();
        if (fields.diagramShown != 0) view::exchangeLayouts();
        return;
    }
    ColumnLayout& active = view::columnLayout();
    AsideLayout& aside = view::asideLayout();
    for (int slot = 0; slot < savedSlots; ++slot)
        view::setSlotHeading(slot, fields.headings[slot]);
    std::memcpy(active.slotStart, fields.activeStart, sizeof fields.activeStart);
    std::memcpy(active.fieldSlot, fields.activeSlot, sizeof fields.activeSlot);
    std::memcpy(aside.slotStart, fields.asideStart, sizeof fields.asideStart);
    std::memcpy(aside.fieldSlot, fields.asideSlot, sizeof fields.asideSlot);
}

// The list as a retrieve leaves it on screen: from the top-row task, with the cursor on the
// row of the current task.
void showRetrievedList(int topRow) {
    view::resetRows(0);
    view::requestHeadings();
    view::requestListFrom(topRow);
    const int row = view::rowOf(taskList.current);
    if (row >= 0) {
        view::setCursorRow(row);
    } else {
        view::requestListFrom(taskList.current);
        view::setCursorRow(listView.firstListRow);
    }
    // What the file read says comes next, over the list it brought.
    view::presentRedraws();
}

Command saveUnderCurrentName(bool& written) {
    if (taskList.count + filter::filteredCount() > maxTasks) {
        dialog::msgBox(tooManyText);
        return CMD_DONE;
    }
    for (;;) {
        std::string name = currentName;
        if (!mayOverwrite(name)) return CMD_DONE;
        bool isProtected = isReadOnly(name);
        if (isProtected) dialog::msgBox(formatted(protectedText, dialog::literalText(name)).c_str());
        PendingSave save;
        if (!isProtected && beginSave(name, save)) return writeOpenedFile(save, name, written);
        dialog::msgBox(formatted(cantOpenText, dialog::literalText(name)).c_str());
        consumeWaitingKey();
        setFileDialogTitle(saveTitle);
        if (askFileName(currentName) == CMD_DONE) return CMD_DONE;
    }
}

// The save of both commands; written tells whether the file was written.
Command saveCurrent(bool& written) {
    written = false;
    try {
        return saveUnderCurrentName(written);
    } catch (const std::bad_alloc&) {
        dialog::msgBox(saveMemoryText);
        return CMD_DONE;
    }
}

}  // namespace

void setTaskFileHooks(const TaskFileHooks& installed) {
    // The structure is copied, so the caller's own need not outlive the call.
    hooks = installed;
}

Command saveTaskFile() {
    bool written;
    return saveCurrent(written);
}

Command saveTaskFileAs() {
    setFileDialogTitle(saveTitle);
    Command result = askFileName(currentName);
    if (result == CMD_DONE) return CMD_DONE;
    bool written;
    const Command saved = saveCurrent(written);
    // The code that accepted the name goes on only after the file was written; a save given up
    // or failed ends the command with what the save returned.
    return written ? result : saved;
}

Command retrieveTaskFile(const char* name) {
    try {
        // A given name means start-up, which also chooses the wording of the failure messages.
        if (name) {
            if (!takeGivenName(name)) return CMD_DONE;
            return retrieveCurrent(true);
        }
        setFileDialogTitle(retrieveTitle);
        if (askFileName(currentName) == CMD_DONE) return CMD_DONE;
        return retrieveCurrent(false);
    } catch (const std::bad_alloc&) {
        dialog::msgBox(retrieveMemoryText);
        return CMD_DONE;
    }
}

namespace {

// No file of the name, nor one that reading would complete it to.
bool namesNewFile(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) != 0 && errno == ENOENT && completedName(name).empty();
}

}  // namespace

void startWithTaskFile(const char* name) {
    if (name && !takeGivenName(name)) return;
    // What saves of the last run left behind when it was killed during one.
    removeStaleTemporaries(taskFilePath());
    removeStaleTemporaries(recoveryPath());
    if (offerRecoveredList()) return;
    if (!name) return;
    // A name that is not there yet starts a new plan under it, as an editor starts a new file.
    if (namesNewFile(currentName)) {
        screen::showStatus(formatted(newFileText, currentName).c_str());
        return;
    }
    retrieveCurrent(true);
}

const char* currentFileName() {
    return currentName;
}

void setCurrentFileName(const char* name) {
    std::snprintf(currentName, sizeof currentName, "%s", name);
}

void putLayouts(TaskFileFields& fields) {
    const ColumnLayout& active = view::columnLayout();
    const AsideLayout& aside = view::asideLayout();
    for (int slot = 0; slot < savedSlots; ++slot)
        std::snprintf(fields.headings[slot], sizeof fields.headings[slot], "%s",
                      view::slotHeading(slot));
    std::memcpy(fields.activeStart, active.slotStart, sizeof fields.activeStart);
    std::memcpy(fields.activeSlot, active.fieldSlot, sizeof fields.activeSlot);
    std::memcpy(fields.asideStart, aside.slotStart, sizeof fields.asideStart);
    std::memcpy(fields.asideSlot, aside.fieldSlot, sizeof fields.asideSlot);
}

TaskFileFields currentFields() {
    TaskFileFields fields;
    fields.current = uint16_t(taskList.current);
    int top = listView.rowTask[listView.firstListRow];
    fields.topRow = uint16_t(top > 0 ? top : 1);
    packPageOptions(fields.pageOptions);
    fields.diagramShown = runState.diagramShown ? 1 : 0;
    putLayouts(fields);
    fields.yearFlags = settings.yearFlags;
    fields.displayLevel = settings.displayLevel;
    return fields;
}

void applyLoadedFile(LoadedFile& file) {
    // The list kept for recovery is given up for the one read.
    dropKept();
    core::releaseAll();
    filter::releaseFiltered();
    core::adoptList(file.list, file.listTail, file.listCount);
    taskList.current = int16_t(file.fields.current);
    filter::setFilteredFirst(file.filtered);
    file.release();

    const TaskFileFields& fields = file.fields;
    unpackPageOptions(fields.pageOptions);
    bool diagram = fields.diagramShown != 0;
    if (diagram != runState.diagramShown) {
        if (hooks.diagramShown) hooks.diagramShown(diagram);
        runState.diagramShown = diagram;
    }
    copyLayoutIn(fields, file.repairs & REPAIRED_LAYOUT);
    settings.yearFlags = fields.yearFlags;
    settings.displayLevel = fields.displayLevel;
    if (hooks.levelChanged) hooks.levelChanged();
    if (hooks.filteredChanged) hooks.filteredChanged(filter::filteredCount() > 0);
    showRetrievedList(fields.topRow);
}

// Follows the current file name and directory: "/home/a/JOBS.QLN" has its recovery file at
// "/home/a/JOBS.QLN.recovered".
std::string recoveryPath() {
    return absolutePath(currentName) + recoverySuffix;
}

bool offerRecoveredList() {
    std::string path = recoveryPath();
    if (!identityOf(path).exists) return false;
    std::string name = currentName;
    if (dialog::askYesNo(formatted(recoveredQuestion, dialog::literalText(name)).c_str()) != ANSWER_YES) {
        recoveryDeclined = path;
        screen::showStatus(formatted(recoveryKeptText, path).c_str());
        return false;
    }
    int fd = openForReading(path);
    if (fd < 0) {
        dialog::msgBox(formatted(cantOpenText, dialog::literalText(path)).c_str());
        return false;
    }
    if (!readOpenedFile(fd, path, false)) return false;
    runState.modified = true;
    core::startHistory(false);
    recoveryTaken = path;
    // The task file itself is what a save replaces; what it holds now is known.
    remember(name, false);
    screen::showStatus(recoveredText);
    return true;
}

void keepRecoveryUpToDate() {
    if (!unsavedChanges()) return;
    const std::string path = recoveryPath();
    if (path == recoveryDeclined) return;
    std::string bytes;
    {
        Output out(bytes);
        if (!writeListAsEdited(out)) return;
    }
    if (path == kept.path && bytes == kept.bytes) return;
    auto body = [&bytes](Output& out) {
        out.put(bytes.data(), bytes.size());
        return out.ok();
    };
    // Nothing is said when it fails: the next wait tries again, and a save says what matters.
    if (!saveAtomically(path, body, taskFilePath())) return;
    // The list went to another name since: the file under the old one is not its any more.
    if (!kept.path.empty() && kept.path != path) ::unlink(kept.path.c_str());
    kept = KeptRecovery{path, std::move(bytes)};
}

void dropKeptRecovery() {
    dropKept();
}

std::string writeRecoveryFile(int signal) {
    if (!unsavedChanges()) return "";
    const char* how = signal == SIGHUP   ? "a hang-up"
                      : signal == SIGINT ? "an interrupt"
                                         : "a termination signal";
    std::string path = recoveryPath();
    const bool saved = saveAtomically(path, writeListAsEdited, taskFilePath());
    const int error = errno;
    // Said on standard error, where a name must not act on the terminal.
    const std::string named = platform::printable(path);
    if (saved)
        return "quillon: ended by " + std::string(how) +
               " with unsaved changes; the list was saved in " + named + "\n";
    return "quillon: ended by " + std::string(how) +
           " with unsaved changes, which could not be saved in " + named + ": " +
           std::strerror(error) + "\n";
}

void keepUnsavedList(int signal) {
    std::string said = writeRecoveryFile(signal);
    // Ends the program also when the recovery file could not be written; the text then gives the
    // reason. The exit status is 128 plus the signal, so SIGHUP, which is 1, gives 129.
    if (!said.empty()) platform::terminate(128 + signal, said.c_str());
}

void resetTaskFile() {
    std::snprintf(currentName, sizeof currentName, "%s", "JOBS.QLN");
    known = KnownFile{};
    recoveryTaken.clear();
    recoveryDeclined.clear();
    kept = KeptRecovery{};
}

}  // namespace files
