// The four commands of the filter's files: "Save Logic", "Retrieve Logic", "Archive Filtered"
// and "Retrieve Archived", each asking for its file's name with the file-name dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "files/fileio.h"
#include "files/filename.h"
#include "filter/archive.h"
#include "filter/filtered.h"
#include "screen/input.h"
#include "screen/output.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace filter {

namespace {

const char logicTitle[] = "Filter Logic File Name";
const char archiveTitle[] = "Archive File Name";
const char logicDefault[] = "FILT.QLF";
const char archiveDefault[] = "ARCHIVE.QLA";
const char cantOpenText[] = "Can't open %s";
const char writeErrorText[] = "%s%s.\xa0";
const char writeErrorStart[] = "Error writing to ";
const char readErrorText[] = "Error reading %s.\xa0";
const char incompatibleText[] = "Incompatible file type, or version.\xa0";
const char noneFilteredText[] = "No tasks currently filtered.\xa0";
const char overwriteText[] = " already exists, overwrite?\xa0";
const char logicSavedText[] = "Logic saved.";
const char archivedText[] = "Filtered tasks successfully archived.";
const char addHelp[] = "Add filtered tasks to archive file.  Off to overwrite the archive.";

// One name typed into the file-name dialog; each command starts from its default name.
struct FileName {
    char text[files::fileTextMax + 1];
    explicit FileName(const char* start) { std::snprintf(text, sizeof text, "%s", start); }
    std::string str() const { return text; }
};

// The check box of "Archive Filtered", shown below the file item.
DialogItem addItem() {
    DialogItem item{};
    item.col = 16;  // the box's "(" in column 15
    item.kind = ITEM_MARK;
    item.editWidth = 1;
    item.maxLen = 1;
    item.var = &addToArchive();
    item.help = addHelp;
    std::snprintf(item.label, sizeof item.label, "%s", " Add filtered to any existing archive.");
    return item;
}

Command askName(const char* title, FileName& name, bool withAddBox) {
    files::setFileDialogTitle(title);
    if (withAddBox) files::addFileDialogItem(addItem());
    return files::askFileName(name.text);
}

// After a file could not be opened: the message, and a key typed ahead is not taken for the
// dialog that follows.
void cannotOpen(const std::string& name) {
    files::reportFileError(files::formatted(cantOpenText, name).c_str());
    if (screen::keyWaiting()) screen::readBiosKey();
}

void writeError(const std::string& name) {
    std::string text(std::strlen(writeErrorStart) + name.size() + 3, '\0');
    std::snprintf(text.data(), text.size(), writeErrorText, writeErrorStart, name.c_str());
    dialog::msgBox(text.c_str());
}

enum class Written { ok, notOpened, failed };

// Writes the bytes as the whole new file, replacing the old one only when all is written.
Written writeWhole(const std::string& name, const std::string& bytes) {
    files::PendingSave save;
    if (!files::beginSave(name, save)) return Written::notOpened;
    bool written;
    {
        files::Output out(save.fd);
        out.put(bytes.data(), bytes.size());
        written = out.flush();
    }
    if (!written) {
        files::abandonSave(save);
        return Written::failed;
    }
    return files::finishSave(save) ? Written::ok : Written::failed;
}

// A file to read: the name as typed, or the file whose name differs from it only in letter case.
std::string existingName(const std::string& name) {
    if (files::identityOf(name).exists) return name;
    size_t slash = name.rfind('/');
    std::string directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    std::string found = files::findIgnoringCase(directory, name.substr(slash + 1));
    if (found.empty()) return name;
    return slash == std::string::npos ? found : directory + found;
}

// Only a plain file is read; O_NONBLOCK keeps a pipe of that name from holding the open
// until something writes into it.
std::FILE* openToRead(const std::string& name) {
    const int fd = ::open(existingName(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    std::FILE* in = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (!in) ::close(fd);
    return in;
}

// The whole of an existing file; false when it exists but cannot be read.
bool readWhole(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!files::identityOf(name).exists) return true;
    std::FILE* in = openToRead(name);
    if (!in) return false;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, n);
    bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// Writes a file and says how that went, naming it as the user typed it; false when it could not
// be opened, and the name is asked for again.
bool writeAndReport(const std::string& target, const std::string& typed, const std::string& bytes,
                    const char* doneText) {
    const Written written = writeWhole(target, bytes);
    if (written == Written::notOpened) {
        cannotOpen(typed);
        return false;
    }
    if (written == Written::failed) {
        writeError(typed);
    } else {
        screen::showStatus(doneText);
    }
    return true;
}

// Asks for the name of a file to read until one opens, with the command that accepted it in
// result; null when the dialog was cancelled.
std::FILE* askFileToRead(const char* title, FileName& name, Command& result) {
    for (;;) {
        result = askName(title, name, false);
        if (result == CMD_DONE) return nullptr;
        if (std::FILE* in = openToRead(name.str())) return in;
        cannotOpen(name.str());
    }
}

void reportRead(FileRead result, const std::string& name) {
    switch (result) {
        case FileRead::incompatible:
            dialog::msgBox(incompatibleText);
            break;
        case FileRead::readError:
            dialog::msgBox(files::formatted(readErrorText, name).c_str());
            break;
        default:
            break;
    }
}

// Asks for the file until one opens, reads it and says how that went; the command that accepted
// the name, or CMD_DONE when the dialog was cancelled.
template <class Read>
Command readAndReport(const char* title, const char* defaultName, Read read) {
    FileName name(defaultName);
    Command result;
    std::FILE* in = askFileToRead(title, name, result);
    if (!in) return CMD_DONE;
    const FileRead outcome = read(in);
    std::fclose(in);
    reportRead(outcome, name.str());
    return result;
}

}  // namespace

Command saveLogic(Command) {
    FileName name(logicDefault);
    for (;;) {
        Command result = askName(logicTitle, name, false);
        if (result == CMD_DONE) return CMD_DONE;
        if (!writeAndReport(name.str(), name.str(), logicFileBytes(), logicSavedText)) continue;
        return result;
    }
}

Command retrieveLogic(Command) {
    return readAndReport(logicTitle, logicDefault, readLogicFile);
}

Command archiveFiltered(Command) {
    if (filteredCount() == 0) {
        dialog::msgBox(noneFilteredText);
        return CMD_DONE;
    }
    FileName name(archiveDefault);
    for (;;) {
        Command result = askName(archiveTitle, name, true);
        if (result == CMD_DONE) return CMD_DONE;
        std::string bytes;
        std::string target = name.str();
        if (addToArchive()) {
            // Adding writes the old blocks and the new one as one new file, so that a failed
            // write leaves the archive as it was.
            target = existingName(target);
            if (!readWhole(target, bytes)) {
                cannotOpen(name.str());
                continue;
            }
        } else if (files::identityOf(target).exists &&
                   dialog::askYesNo((target + overwriteText).c_str()) != ANSWER_YES) {
            return result;
        }
        bytes += archiveBlockBytes();
        if (!writeAndReport(target, name.str(), bytes, archivedText)) continue;
        return result;
    }
}

Command retrieveArchive(Command) {
    int appended = 0;
    const Command result = readAndReport(archiveTitle, archiveDefault, [&](std::FILE* in) {
        FileRead read = readArchiveFile(in, appended);
        if (appended > 0) runState.modified = true;
        return read;
    });
    if (result == CMD_DONE) return CMD_DONE;
    int top = listView.rowTask[listView.firstListRow];
    view::requestListFrom(top > 0 ? top : 1);
    return result;
}

}  // namespace filter
