// The file-name dialog, the current directory, the chooser, the search for settings and help
// files, and the report of a file error.
#include "files/filename.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dialog/choices.h"
#include "dialog/dialog.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "screen/output.h"

namespace files {

namespace {

// The row and column limits go into the DialogSpec of askFileName. The entry widths are minimums
// for the chooser, which widens its list when a name is longer.
constexpr int dialogTop = 8, dialogLeft = 10, dialogBottom = 15;
constexpr int maxChoices = 100;
constexpr int fileEntryWidth = 14;
constexpr int directoryEntryWidth = 40;
constexpr Command cancelCode = CMD_CANCEL;

constexpr const char* directoryHelp = "Enter desired directory, such as C:\\TASKS";
constexpr const char* fileHelp = "Enter the desired file name, use <shft F1> for choices.";
constexpr const char* missingDirectoryText = "%s does not exist.\xa0\rPlease reenter.\xa0";
constexpr const char* noMemoryText = "Out of memory\xa0";
constexpr const char* noMatchText = "No Matching Files.";
constexpr const char* noRoomText = "Out of memory.  Need to delete something.";
constexpr const char* chooserTitle = " Choose File ";

// Positions in fileItems, which double as the link values between items. Slot ITEM_EXTRA holds the
// caller's extra item when there is one and the buttons otherwise; with an extra item the buttons
// move to slot 3.
enum { ITEM_DIRECTORY = 0, ITEM_FILE = 1, ITEM_EXTRA = 2 };

const char* dialogTitle = "Save File Name";
// These buffers belong to the dialog table, which points straight at them, so one dialog can run
// at a time. Each has one byte more than its maximum, for the terminating zero that copyText
// writes.
char directoryText[directoryTextMax + 1];
char fileText[fileTextMax + 1];
DialogItem extraItem{};
bool extraWanted = false;
std::string dataDirectory;

// clang-format off
//  row col  prev next up down kind       shown maxLen            var            callback help           label
DialogItem fileItems[] = {
    {10, 24, 3,   1,   3,  1,   ITEM_TEXT, 30,   directoryTextMax, directoryText, nullptr, directoryHelp, "Directory:"},
    {11, 20, 0,   2,   0,  2,   ITEM_TEXT, 15,   fileTextMax,      fileText,      nullptr, fileHelp,      "File:"},
    {0,  0,  0,   0,   0,  0,   ITEM_BUTTONS, 0, 0,                nullptr,       nullptr, nullptr,       ""},
    {0,  0,  0,   0,   0,  0,   ITEM_BUTTONS, 0, 0,                nullptr,       nullptr, nullptr,       ""},
};
// clang-format on

// The current directory as the dialog shows it: the root when it cannot be known.
std::string currentDirectory() {
    std::string path = workingDirectory();
    return path.empty() ? "/" : path;
}

// Looks for the two characters that wildcardMatch treats specially; brackets and the like are
// ordinary characters in a name.
bool hasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// Uses stat, not lstat, so a symbolic link to a directory counts as a directory. A path that
// cannot be examined counts as none.
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// Cuts the text to maxLen bytes and always terminates it, so the buffer must hold maxLen + 1
// bytes.
void copyText(char* to, const std::string& from, int maxLen) {
    size_t n = std::min(from.size(), size_t(maxLen));
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// The directory part of a directory text: what follows a drive letter and its colon.
std::string directoryPart(const char* text) {
    // "C:\TASKS" becomes "C:/TASKS" and then "/TASKS"; a bare "C:" leaves nothing behind the colon
    // and so means the root. The drive goes first, so that a ~ behind it is still seen as leading.
    std::string part = slashedName(text);
    if (part.size() >= 2 && part[1] == ':') part.erase(0, 2);
    if (part.empty()) part = "/";
    // A leading ~ is the home directory, as in the shell.
    if (part[0] == '~' && (part.size() == 1 || part[1] == '/')) {
        // With HOME unset or empty the ~ stays in the text and is taken as an ordinary name.
        // "~/lists" keeps its slash through substr(1), giving HOME followed by "/lists".
        const char* home = std::getenv("HOME");
        if (home && *home) part = std::string(home) + part.substr(1);
    }
    return part;
}

// Case-insensitive order, as the names are read.
bool nameBefore(const std::string& a, const std::string& b) {
    // Names that differ only in case fall back to byte order, so "Tasks" sorts before "tasks" and
    // the order does not depend on how the directory happens to be read.
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

// The entries of directory whose names match namePattern, sorted. Names that begin with a dot
// are hidden unless the pattern asks for them; ".." is offered among directories.
std::vector<std::string> matchingEntries(const std::string& directory,
                                         const std::string& namePattern, bool directories) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, which chooseFile treats like one
    // without matches.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return names;
    bool showHidden = !namePattern.empty() && namePattern[0] == '.';
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == ".") continue;
        if (name == "..") {
            // The parent is added before the hidden and pattern tests, since both would otherwise
            // drop it for a pattern such as "a*".
            if (directories) names.push_back(name);
            continue;
        }
        if (name[0] == '.' && !showHidden) continue;
        // The name is matched before the file is examined, so that stat is called only for entries
        // that may be listed.
        if (!wildcardMatch(namePattern.c_str(), name.c_str())) continue;
        std::string path = joinPath(directory.empty() ? "." : directory, name);
        if (directories ? isDirectory(path) : isRegularFile(path)) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), nameBefore);
    return names;
}

// Ties the shared edit functions to this dialog's own buffers and items. The redraw callback is
// null here, so those functions have to test it before calling.
const NameItems nameItems = {.directoryText = directoryText,
                             .fileText = fileText,
                             .fileTextMax = fileTextMax,
                             .directoryItem = &fileItems[ITEM_DIRECTORY],
                             .fileItem = &fileItems[ITEM_FILE],
                             .redraw = nullptr};

Command directoryHandler(Command result, DialogItem** /*current*/) {
    return directoryItemEdited(nameItems, result);
}

Command fileHandler(Command result, DialogItem** current) {
    return fileItemEdited(nameItems, result, current);
}

Command acceptHandler(Command result, DialogItem** /*current*/) {
    // An emptied file item turns acceptance into a cancel, before any change of directory.
    if (fileText[0] == '\0') return cancelCode;
    // The drive comes first: changeDrive may complete "C:" to "C:/" in the buffer, and
    // followDirectoryText then reads that buffer. A drive that is not ready stops the test before
    // the directory is touched.
    if (!changeDrive(directoryText) || !followDirectoryText(nameItems)) return withoutEnd(result);
    return result;
}

// Lays out the items for this run: with an extra item it stands on row 12 and the file item
// leads down to it.
DialogItem* prepareItems() {
    // Called for every run, because the table is changed in place and a previous run may have had
    // another layout. With an extra item the chain is 0, 1, 2, 3 and back to 0; without one it is
    // 0, 1, 2 and back to 0.
    fileItems[ITEM_DIRECTORY].onEdit = directoryHandler;
    fileItems[ITEM_FILE].onEdit = fileHandler;
    DialogItem& buttons = extraWanted ? fileItems[ITEM_EXTRA + 1] : fileItems[ITEM_EXTRA];
    int buttonIndex = extraWanted ? 3 : 2;
    if (extraWanted) {
        // The whole item is copied in first; its row and links are then overwritten, so whatever
        // the caller put there has no effect. A column of 0 counts as not given.
        fileItems[ITEM_EXTRA] = extraItem;
        DialogItem& extra = fileItems[ITEM_EXTRA];
        extra.row = 12;
        if (extra.col == 0) extra.col = 21;
        extra.linkPrev = extra.linkUp = ITEM_FILE;
        extra.linkNext = extra.linkDown = uint8_t(buttonIndex);
    }
    // Cleared as a whole, since slot 2 may still hold the extra item of an earlier run. The zero
    // links lead from the buttons to the directory item.
    buttons = DialogItem{};
    buttons.kind = ITEM_BUTTONS;
    buttons.onEdit = acceptHandler;
    fileItems[ITEM_DIRECTORY].linkPrev = fileItems[ITEM_DIRECTORY].linkUp = uint8_t(buttonIndex);
    fileItems[ITEM_FILE].linkNext = fileItems[ITEM_FILE].linkDown = ITEM_EXTRA;
    return fileItems;
}

}  // namespace

// Keeps the pointer and not a copy, so the text must outlive its use. The title stays for later
// dialogs until it is set again or resetFileNames runs.
void setFileDialogTitle(const char* title) {
    dialogTitle = title;
}

// Holds one item for the next askFileName only; a second call before that replaces the first.
void addFileDialogItem(const DialogItem& item) {
    extraItem = item;
    extraWanted = true;
}

// The buffer is both input and output and needs fileTextMax + 1 bytes. CMD_DONE leaves it
// untouched; any other result, a cancel included, copies back what the file item holds. The
// directory is not returned, as the handlers change the process's current directory instead.
Command askFileName(char* name) {
    setDirectoryText(directoryText);
    copyText(fileText, name, fileTextMax);
    DialogSpec form{dialogTop, dialogLeft, dialogBottom, prepareItems(), nullptr, dialogTitle};
    Command result = dialog::runDialog(form);
    extraWanted = false;
    if (result == CMD_DONE) return CMD_DONE;
    copyText(name, fileText, fileTextMax);
    return result;
}

std::string workingDirectory() {
    // Given a null buffer and size 0, the C library allocates one as long as the path needs, so no
    // length limit applies; the caller has to free it.
    char* path = ::getcwd(nullptr, 0);
    if (!path) return "";
    std::string text = path;
    std::free(path);
    return text;
}

void setDirectoryText(char* buffer) {
    copyText(buffer, currentDirectory(), directoryTextMax);
}

// Text without a colon in second place names no drive and passes unchecked. The buffer needs room
// for four bytes, as "C:" is completed to "C:/" in place.
bool changeDrive(char* text) {
    if (std::strlen(text) < 2 || text[1] != ':') return true;
    // A letter names its drive, A being 1; the low four bits of its code would make "S:" drive
    // C. Anything else names no drive, which is never ready.
    const unsigned char letter = static_cast<unsigned char>(text[0]);
    // Either case works: 'c' gives 'C' - 'A' + 1, which is 3. A character that is no letter gives
    // 0.
    const int drive = std::isalpha(letter) ? std::toupper(letter) - 'A' + 1 : 0;
    if (screen::driveReady(drive) != 0) return false;
    if (text[2] == '\0') std::strcpy(text + 2, "/");
    return true;
}

// On failure the message is built from the text as typed before the buffer is overwritten with the
// current directory, so the order matters. The buffer must hold directoryTextMax + 1 bytes.
bool changeDirectory(char* text) {
    std::string part = directoryPart(text);
    if (::chdir(part.c_str()) == 0) return true;
    try {
        dialog::msgBox(formatted(missingDirectoryText, text).c_str());
    } catch (const std::bad_alloc&) {
        // Building the message allocates, so this fallback shows a constant text instead.
        dialog::msgBox(noMemoryText);
    }
    setDirectoryText(text);
    return false;
}

bool followDirectoryText(const NameItems& items) {
    // Equal texts need no chdir. Otherwise the text is rewritten after the change with the path
    // the system reports: "C:/TASKS" goes to "/TASKS" and, where no link is involved, reads
    // "/TASKS" afterwards, so the next call returns here.
    if (currentDirectory() == items.directoryText) return true;
    if (!changeDirectory(items.directoryText)) {
        if (items.redraw) items.redraw(*items.directoryItem);
        return false;
    }
    setDirectoryText(items.directoryText);
    return true;
}

Command directoryItemEdited(const NameItems& items, Command result) {
    if (result == CMD_DONE) return result;
    // Returning 0 drops the command that was given, here and wherever a later step fails.
    if (!changeDrive(items.directoryText)) return 0;
    if (result == CMD_CHOICES) {
        std::string pattern = items.directoryText;
        if (chooseFile(pattern, true) != FILE_CHOSEN) return 0;
        copyText(items.directoryText, pattern, directoryTextMax);
        if (items.redraw) items.redraw(*items.directoryItem);
        result = 0;
    }
    // The directory is followed only once there is a file name; until then the edited text just
    // stays in the item.
    if (items.fileText[0] != '\0' && !followDirectoryText(items)) return 0;
    return result;
}

Command fileItemEdited(const NameItems& items, Command result, DialogItem** current) {
    if (result != CMD_CHOICES) return result;
    // An empty item offers all names that are not hidden; otherwise the text itself serves as the
    // pattern, with any directory in front of it.
    std::string pattern = items.fileText[0] != '\0' ? items.fileText : "*";
    const int chosen = chooseFile(pattern, false);
    if (chosen == FILE_CHOSEN) {
        // A path that is too long is not cut down, since the shortened text would name another
        // file; the item keeps its old text.
        if (int(pattern.size()) <= items.fileTextMax)
            copyText(items.fileText, pattern, items.fileTextMax);
        if (items.redraw) items.redraw(*items.fileItem);
        return 0;
    }
    // A cancelled list cancels the dialog as well, while a list with nothing to show moves on to
    // the directory item, so that another directory can be entered.
    if (chosen == dialog::CHOICE_CANCELLED) return cancelCode;
    *current = items.directoryItem;
    return 0;
}

// On FILE_CHOSEN the pattern is replaced by the chosen path; on any other result it is left as it
// was. For "C:\TASKS\*.T" the kept part is "C:/TASKS/", the name pattern "*.T" and the directory
// read "/TASKS/". The drive stays in a chosen file's path.
int chooseFile(std::string& pattern, bool directories) {
    std::string path = slashedName(pattern);
    size_t cut = path.find_last_of("/:");
    std::string kept = cut == std::string::npos ? "" : path.substr(0, cut + 1);
    std::string namePattern = cut == std::string::npos ? path : path.substr(cut + 1);
    // A directory item that names a directory lists the directories inside it.
    if (directories && !hasWildcard(path) && isDirectory(directoryPart(path.c_str()))) {
        kept = joinPath(path, "");
        namePattern = "*";
    }
    std::string searched = kept.empty() ? "." : directoryPart(kept.c_str());

    std::vector<std::string> names;
    std::vector<const char*> list;
    try {
        names = matchingEntries(searched, namePattern, directories);
        if (names.empty()) {
            screen::showStatus(noMatchText);
            return dialog::CHOICE_EMPTY;
        }
        // Cut after sorting, so the first 100 names in order remain. It must also precede the loop
        // below: the list holds pointers into these strings, and names may not change while the
        // list is in use.
        if (names.size() > maxChoices) names.resize(maxChoices);
        for (const std::string& name : names)
            list.push_back(name.c_str());
        list.push_back("");
    } catch (const std::bad_alloc&) {
        dialog::msgBox(noRoomText);
        return dialog::CHOICE_EMPTY;
    }

    size_t longest = 0;
    for (const std::string& name : names)
        longest = std::max(longest, name.size());
    // One column more than the longest name: a file name of 20 bytes gives 21 instead of 14.
    int width = std::max<int>(directories ? directoryEntryWidth : fileEntryWidth, int(longest) + 1);
    int chosen = dialog::chooseFromList(list.data(), width, chooserTitle);
    // Negative results are the chooser's own codes, passed on for the caller to tell apart.
    if (chosen < 0) return chosen;
    pattern = kept + names[size_t(chosen)];
    if (directories) {
        // "tasks/.." reads as the directory it names.
        if (char* real = ::realpath(directoryPart(pattern.c_str()).c_str(), nullptr)) {
            // The system's resolved path replaces the joined one, without a drive letter; if it
            // cannot be resolved, the joined text stands.
            pattern = real;
            std::free(real);
        }
    }
    return FILE_CHOSEN;
}

std::string findAlongPath(const char* name, SearchFor kind) {
    // Places are gathered in order of precedence and the first that holds a regular file of this
    // name wins, so a file in the current directory hides the others.
    std::vector<std::string> places{currentDirectory()};
    if (kind == SearchFor::settings) {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        // An empty variable counts as unset. When XDG_CONFIG_HOME is given, the one under HOME is
        // not searched as well.
        if (config && *config)
            places.push_back(joinPath(config, "quillon"));
        else if (home && *home)
            places.push_back(joinPath(home, ".config/quillon"));
    }
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink does not terminate what it writes, so the string is built from the returned
        // length.
        std::string exe(self, size_t(n));
        places.push_back(exe.substr(0, exe.rfind('/')));
    }
    if (kind == SearchFor::help && !dataDirectory.empty()) places.push_back(dataDirectory);
    if (const char* path = std::getenv("PATH")) {
        std::string entries = path;
        size_t start = 0;
        // For "/usr/bin::/bin" the entries are 0 to 8, an empty one at 9 that is skipped, and 10
        // to 14; start then becomes 15, beyond the size of 14, and the loop ends.
        while (start <= entries.size()) {
            size_t end = entries.find(':', start);
            if (end == std::string::npos) end = entries.size();
            // An empty entry names the current directory, which came first already.
            if (end > start) places.push_back(entries.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const std::string& place : places) {
        std::string candidate = joinPath(place, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

void setDataDirectory(const std::string& directory) {
    dataDirectory = directory;
}

std::string configDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (config && *config) {
        base = config;
    } else if (home && *home) {
        base = joinPath(home, ".config");
    } else {
        return "";
    }
    std::string directory = joinPath(base, "quillon");
    ::mkdir(base.c_str(), 0700);
    // The result of making the base is ignored, since it usually exists; if it could not be made,
    // this call fails too. EEXIST is also what a plain file of that name gives, hence the
    // directory test that follows.
    if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) return "";
    return isDirectory(directory) ? directory : "";
}

// Replaces the first %s by plain text substitution, so percent signs inside the value are never
// read as formats.
std::string formatted(const char* format, const std::string& value) {
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Clearing the stream's error and end-of-file marks after the message keeps later checks from
// seeing the same failure again. A null stream only shows the message.
void reportFileError(const char* message, std::FILE* stream) {
    dialog::msgBox(message);
    if (stream) std::clearerr(stream);
}

std::string slashedName(const std::string& name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool wildcardMatch(const char* pattern, const char* name) {
    // Iterative matching with one back-up point for the last *, linear in practice.
    const char* star = nullptr;
    // The name position from which the last * is tried again. For "*.txt" and "a.b.txt", the first
    // dot matches but 'b' does not match 't', so the * takes in one character more, until ".txt"
    // fits at the end.
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*name)) {
            ++pattern;
            ++name;
        } else if (star) {
            // Only the latest * needs retrying: what stood before it has already matched, and a
            // longer stretch for an earlier * could gain nothing.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may match nothing, can still be left in a match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

std::string findIgnoringCase(const std::string& directory, const std::string& name) {
    std::string found;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return found;
    while (dirent* entry = ::readdir(dir)) {
        // An exact name ends the search at once, even if another spelling was found earlier.
        // Without one, the first spelling the directory yields is kept, and its own case is
        // returned.
        if (std::strcmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
        if (found.empty() && strcasecmp(entry->d_name, name.c_str()) == 0) found = entry->d_name;
    }
    ::closedir(dir);
    return found;
}

// The item table is left alone, because prepareItems sets up its changing parts before each run.
void resetFileNames() {
    dialogTitle = "Save File Name";
    directoryText[0] = '\0';
    fileText[0] = '\0';
    extraItem = DialogItem{};
    extraWanted = false;
    dataDirectory.clear();
}

}  // namespace files
