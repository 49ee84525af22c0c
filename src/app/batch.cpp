// Export and import runs without a screen: options, reading the task file into the list,
// filtering, sorting and cutting levels as the program would, and writing the output whole.
#include "app/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "files/export.h"
#include "files/fileio.h"
#include "files/icscalls.h"
#include "files/import.h"
#include "files/importtext.h"
#include "files/taskcommands.h"
#include "files/taskfile.h"
#include "filter/archive.h"
#include "filter/filtered.h"
#include "core/printdef.h"
#include "platform/platform.h"
#include "print/pdfpages.h"
#include "print/print.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "sort/sort.h"
#include "sync/sync.h"
#include "view/layout.h"

namespace app {

namespace {

constexpr size_t maxImportBytes = 256u << 20;  // far beyond 32,767 tasks in any format

SyncCall syncCall = nullptr;  // installed by quillon-calendar

struct BatchError {
    std::string text;
};

struct BatchOptions {
    std::string exportFormat, importFormat, output, sortKeys, filterFile, input;
    int level = 0;  // 0: every level
    std::string syncUrl, user;
    bool insecureHttp = false;
};

[[noreturn]] void refuse(const std::string& text) { throw BatchError{text}; }

// "--name VALUE" or "--name=VALUE".
bool takeValue(const std::string& arg, const char* name, int& i, int argc, char** argv,
               std::string& value) {
    const std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) == 0) {
        value = arg.substr(prefix.size());
        return true;
    }
    if (arg != name) return false;
    if (i + 1 >= argc) refuse(std::string(name) + " needs a value");
    value = argv[++i];
    return true;
}

BatchOptions parseOptions(int argc, char** argv) {
    BatchOptions o;
    std::string level;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg == "--insecure-http") {
            o.insecureHttp = true;
            continue;
        }
        if (!optionsEnded && (takeValue(arg, "--export", i, argc, argv, o.exportFormat) ||
            takeValue(arg, "--sync", i, argc, argv, o.syncUrl) ||
            takeValue(arg, "--user", i, argc, argv, o.user) ||
            takeValue(arg, "--import", i, argc, argv, o.importFormat) ||
            takeValue(arg, "--output", i, argc, argv, o.output) ||
            takeValue(arg, "--sort", i, argc, argv, o.sortKeys) ||
            takeValue(arg, "--filter", i, argc, argv, o.filterFile) ||
            takeValue(arg, "--level", i, argc, argv, level)))
            continue;
        if (!optionsEnded && arg.rfind("--", 0) == 0) refuse("unknown option " + arg);
        if (!o.input.empty()) refuse("one file at a time: " + o.input + " and " + arg);
        o.input = arg;
    }
    if (int(!o.exportFormat.empty()) + int(!o.importFormat.empty()) + int(!o.syncUrl.empty()) > 1)
        refuse("--export, --import and --sync go separately");
    if (o.syncUrl.empty() && (!o.user.empty() || o.insecureHttp))
        refuse("--user and --insecure-http go with --sync");
    if (!o.syncUrl.empty() && (!o.output.empty() || !o.sortKeys.empty() || !o.filterFile.empty() || !level.empty()))
        refuse("--sync takes a URL and a task file, and --user or --insecure-http");
    if (!o.syncUrl.empty() && o.input.empty()) refuse("name the task file to synchronise");
    if (o.input.empty())
        refuse("name the file to " + std::string(!o.syncUrl.empty() ? "synchronise" : o.exportFormat.empty() ? "import" : "export"));
    if (!level.empty()) {
        char* end = nullptr;
        long n = std::strtol(level.c_str(), &end, 10);
        if (end == level.c_str() || *end != '\0' || n < 1 || n > 255)
            refuse("--level takes a number from 1 to 255, not " + level);
        o.level = int(n);
    }
    if (!o.importFormat.empty() && (!o.sortKeys.empty() || !o.filterFile.empty() || o.level))
        refuse("--sort, --filter and --level go with --export");
    return o;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse(path + ": " + std::strerror(errno));
    std::string text;
    // Read into room of the file's size, so that the text is never held twice while it grows.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > maxImportBytes) refuse(path + ": larger than any task list can be");
    if (!sizeError) text.reserve(size_t(size) + files::jsonReadRoom);
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, size_t(in.gcount()));
        if (text.size() > maxImportBytes) refuse(path + ": larger than any task list can be");
    }
    if (in.bad()) refuse(path + ": cannot be read");
    return text;
}

// What makes an output: it hands its bytes to the sink a chunk at a time.
using Producer = std::function<void(const files::ExportSink&)>;

// A device or a pipe (/dev/stdout, a FIFO) is written as it is: there is nothing to rename.
void writeDevice(const std::string& path, const Producer& produce) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) refuse(path + ": cannot be written (" + std::strerror(errno) + ")");
    bool written;
    int error;
    {
        files::Output out(fd);
        produce([&](std::string_view chunk) { out.put(chunk.data(), chunk.size()); });
        written = out.flush();
        error = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) refuse(path + ": cannot be written (" + std::strerror(error) + ")");
}

// The output, whole or not at all: renamed over FILE once complete (written straight into a
// device or a pipe), or to standard output.
// Standard output takes each chunk in one write of its own: through the stream's small buffer a
// chunk took two, and was copied once more.
void writeStandardOutput(const Producer& produce) {
    if (std::fflush(stdout) != 0) refuse("standard output: " + std::string(std::strerror(errno)));
    int error = 0;
    produce([&](std::string_view chunk) {
        while (error == 0 && !chunk.empty()) {
            const ssize_t wrote = ::write(STDOUT_FILENO, chunk.data(), chunk.size());
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                error = wrote < 0 ? errno : EIO;
                break;
            }
            chunk.remove_prefix(size_t(wrote));
        }
    });
    if (error != 0) refuse("standard output: " + std::string(std::strerror(error)));
}

void writeOutput(const std::string& path, const Producer& produce) {
    if (path.empty()) {
        writeStandardOutput(produce);
        return;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        writeDevice(path, produce);
        return;
    }
    bool written = files::saveAtomically(path, [&](files::Output& out) {
        produce([&](std::string_view chunk) { out.put(chunk.data(), chunk.size()); });
        return out.ok();
    });
    if (!written) refuse(path + ": cannot be written (" + std::strerror(errno) + ")");
}

void writeOutput(const std::string& path, const std::string& bytes) {
    writeOutput(path, [&](const files::ExportSink& sink) { sink(bytes); });
}

// ---- export ------------------------------------------------------------------------------------

const char* readProblem(files::ReadResult r) {
    switch (r) {
        case files::ReadResult::incompatible: return "not a task file of this version";
        case files::ReadResult::readError: return "cut short or unreadable";
        case files::ReadResult::outOfMemory: return "too large for the memory there is";
        default: return "";
    }
}

// A layout that cannot be shown, or that a cut file lacks, gives way to the defaults of the
// file's mode, as it does when the program opens the file.
void useDefaultLayouts(files::TaskFileFields& fields) {
    view::initColumnLayout();
    if (fields.diagramShown != 0) view::exchangeLayouts();
    files::putLayouts(fields);
}

// The task file becomes the program's list and filtered tasks, as "Get file" would make them.
files::TaskFileFields loadTaskFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse(path + ": " + std::strerror(errno));
    files::LoadedFile file;
    files::ReadResult result;
    {
        files::Input in(fd);
        result = files::readTaskFile(in, file);
    }
    ::close(fd);
    if (result != files::ReadResult::ok) refuse(path + ": " + readProblem(result));
    core::adoptList(file.list, file.listTail, file.listCount);
    taskList.current = 1;
    filter::setFilteredFirst(file.filtered);
    files::TaskFileFields fields = file.fields;
    if (file.repairs & files::REPAIRED_LAYOUT) useDefaultLayouts(fields);
    file.release();
    return fields;
}

// Sort keys are named as the sort dialog names them, by the layout's headings, without regard
// to case, blanks or points: "abc", "due", "assigned to", "critpath".
std::string squeeze(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::isalnum(uint8_t(c))) out += char(std::tolower(uint8_t(c)));
    }
    return out;
}

void applySort(const std::string& keys, const files::TaskFileFields& fields) {
    int16_t* priority = sort::sortPriority();
    for (int k = 0; k < sort::sortKeyCount; ++k) priority[k] = 0;
    int next = 0;
    std::stringstream list(keys);
    for (std::string name; std::getline(list, name, ',');) {
        int found = -1;
        for (int key = 0; key < sort::sortKeyCount && found < 0; ++key) {
            const int slot = fields.activeSlot[key];
            if (slot >= 0 && slot < savedSlots && squeeze(fields.headings[slot]) == squeeze(name))
                found = key;
        }
        if (found < 0) {
            std::string known;
            for (int key = 0; key < sort::sortKeyCount; ++key) {
                const int slot = fields.activeSlot[key];
                if (slot >= 0 && slot < savedSlots)
                    known += std::string(known.empty() ? "" : ", ") + fields.headings[slot];
            }
            refuse("--sort: no sort key is called \"" + name + "\" (the keys: " + known + ")");
        }
        if (priority[found] == 0) priority[found] = int16_t(++next);
    }
    if (!sort::sortWholeList()) refuse("not enough memory to sort");
}

void applyFilter(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) refuse(path + ": " + std::strerror(errno));
    const filter::FileRead read = filter::readLogicFile(in);
    std::fclose(in);
    if (read != filter::FileRead::ok)
        refuse(path + ": " + (read == filter::FileRead::incompatible ? "not a filter logic file"
                                                                    : "cut short or unreadable"));
    filter::applyFilter();
}

// Tasks deeper than the level are left out, as the list shows them at that display level.
void keepLevels(int level) {
    for (Task* t = taskList.head; t;) {
        Task* next = t->next;
        if (t->level > level) {
            core::takeOut(t, t, 1);
            core::freeTask(t);
        } else if (t->level == level) {
            t->setHasSubtasks(false);
        }
        t = next;
    }
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[20];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// The file's layout becomes the program's, as the printout and the list show it.
void installLayout(const files::TaskFileFields& fields) {
    ColumnLayout& active = view::columnLayout();
    AsideLayout& aside = view::asideLayout();
    for (int slot = 0; slot < savedSlots; ++slot) view::setSlotHeading(slot, fields.headings[slot]);
    std::memcpy(active.slotStart, fields.activeStart, sizeof fields.activeStart);
    std::memcpy(active.fieldSlot, fields.activeSlot, sizeof fields.activeSlot);
    std::memcpy(aside.slotStart, fields.asideStart, sizeof fields.asideStart);
    std::memcpy(aside.fieldSlot, fields.asideSlot, sizeof fields.asideSlot);
}

// The text of the message box on the unseen screen, for the message on standard error.
std::string screenMessage() {
    std::string text;
    for (int row = 1; row < screen::lastRow; ++row) {
        char line[81] = {};
        screen::readChars(row, 0, 80, line);
        std::string shown = platform::cp437ToUtf8(std::string(line, 80));
        const size_t from = shown.find_first_not_of(' '), to = shown.find_last_not_of(' ');
        if (from != std::string::npos) text += (text.empty() ? "" : " ") + shown.substr(from, to - from + 1);
    }
    return text;
}

// Printing reports its troubles in message boxes: a screen that nobody sees takes them, and a
// message that waits for a key ends the run instead.
void startUnseenScreen() {
    platform::StartOptions options;
    options.headless = true;
    options.inProcess = true;
    options.scriptName = "batch";
    platform::start(options);
    screen::videoStartUp();
}

// Print All as it prints into a file port, with the task file's page options, made in memory:
// for the PDF pages with marks in place of the bold and underline codes, else as a text file.
void preparePrintout(const files::TaskFileFields& fields, bool forPdf) {
    installLayout(fields);
    static_assert(sizeof pageOptions == files::pageOptionCount);
    std::memcpy(&pageOptions, fields.pageOptions, sizeof pageOptions);
    printerDef = PrinterDef{};
    if (forPdf) {
        printerDef.boldOn[0] = print::pdfBoldOn;
        printerDef.boldOff[0] = print::pdfBoldOff;
        printerDef.underlineOn[0] = print::pdfUnderlineOn;
        printerDef.underlineOff[0] = print::pdfUnderlineOff;
    }
    startUnseenScreen();
}

// Runs the printout; a message it shows ends the run with that message.
void runPrintout(const std::function<bool()>& print) {
    bool complete = false;
    try {
        complete = print();
    } catch (const platform::ScriptExhausted&) {
        complete = false;
    }
    if (!complete) refuse("the printout could not be made (" + screenMessage() + ")");
}

// A time past the float's range (huge times summed by a master, or a file written elsewhere)
// has no form in CSV, JSON or iCalendar that reads back: refused, naming the task.
void refuseEndlessTimes(const std::string& file, const Task* first, const char* which) {
    int n = 1;
    for (const Task* t = first; t != nullptr; t = t->next, ++n)
        if (!std::isfinite(t->allow) || !std::isfinite(t->completed))
            refuse(file + ": " + which + "task " + std::to_string(n) +
                   " has a time too large to export");
}

// The PDF of the printout goes out as it is made. The printout is made twice, so that it is
// never held whole: first for its widest line, which sets the width of the pages, then into them.
void exportPdf(const std::string& output, const files::TaskFileFields& fields) {
    preparePrintout(fields, true);
    print::WidestLine widest;
    runPrintout([&] {
        return print::printAllInto([&](std::string_view piece) { widest.add(piece); }, false);
    });
    writeOutput(output, [&](const files::ExportSink& sink) {
        print::PdfPrintout pages(pageOptions, widest.widest(), sink);
        std::string error;
        if (!pages.ready(error)) refuse("PDF: " + error);
        runPrintout([&] {
            return print::printAllInto([&](std::string_view piece) { pages.add(piece); }, false);
        });
        if (!pages.finish(error)) refuse("PDF: " + error);
    });
}

void runExport(const BatchOptions& o) {
    const files::TaskFileFields fields = loadTaskFile(o.input);
    if (!o.filterFile.empty()) applyFilter(o.filterFile);
    if (!o.sortKeys.empty()) applySort(o.sortKeys, fields);
    if (o.level) keepLevels(o.level);
    if (o.exportFormat == "csv" || o.exportFormat == "json" || o.exportFormat == "ics") {
        refuseEndlessTimes(o.input, taskList.head, "");
        if (o.exportFormat == "json")
            refuseEndlessTimes(o.input, filter::filteredFirst(), "filtered ");
    }
    // The text, CSV, JSON and iCalendar go out a chunk at a time as they are made; JSON keeps
    // the filtered tasks.
    if (o.exportFormat == "txt") {
        preparePrintout(fields, false);
        writeOutput(o.output, [&](const files::ExportSink& sink) {
            runPrintout([&] { return print::printAllInto(sink, true); });
        });
        return;
    }
    if (o.exportFormat == "ics") {
        // Filtered-out tasks are not exported.
        const files::ExportSource source{taskList.head, nullptr, &fields};
        const std::string stamp = utcStamp();
        writeOutput(o.output,
                    [&](const files::ExportSink& sink) { files::exportIcs(source, stamp, sink); });
        return;
    }
    if (o.exportFormat == "csv" || o.exportFormat == "json") {
        files::ExportSource source{taskList.head, nullptr, &fields};
        if (o.exportFormat == "json") source.filtered = filter::filteredFirst();
        writeOutput(o.output, [&](const files::ExportSink& sink) {
            if (o.exportFormat == "csv") {
                files::exportCsv(source, sink);
            } else {
                files::exportJson(source, sink);
            }
        });
        return;
    }
    if (o.exportFormat == "pdf") {
        exportPdf(o.output, fields);
        return;
    }
    refuse("--export takes csv, json, ics, txt or pdf, not " + o.exportFormat);
}

// ---- import ------------------------------------------------------------------------------------

Date today() {
    const platform::LocalTime now = platform::localTime();
    return {uint16_t(now.month + 1), uint16_t(now.day), uint16_t(now.year)};
}

// Without --output the new task file is the input's name with .QLN, and an existing file of
// that name is never replaced unasked.
std::string importTarget(const BatchOptions& o) {
    if (!o.output.empty()) return o.output;
    std::string name = o.input;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    name += ".QLN";
    if (::access(name.c_str(), F_OK) == 0)
        refuse(name + " exists already; name the new task file with --output");
    return name;
}

// The text of the CSV, JSON and Taskwarrior imports, in whatever form it comes.
bool importText(const std::string& format, files::ImportText& text, files::Imported& imported,
                std::string& error) {
    if (format == "json") return files::importJson(text, imported, error);
    if (format == "csv") return files::importCsv(text, today(), imported, error);
    if (format == "taskwarrior") return files::importTaskwarrior(text, today(), imported, error);
    refuse("--import takes csv, json, taskwarrior or ics, not " + format);
}

// A file or a pipe is read a window at a time as the import goes, never held whole; iCalendar
// is read whole first.
bool importFile(const BatchOptions& o, files::Imported& imported, std::string& error) {
    if (o.importFormat == "ics") {
        const std::string text = readWhole(o.input);
        return files::importIcs(text, today(), imported, error);
    }
    const int fd = ::open(o.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) refuse(o.input + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > maxImportBytes)
        refuse(o.input + ": larger than any task list can be");
    // A pipe's size is known only as it is read: its limit is met there.
    files::ImportText text(fd, 0, maxImportBytes);
    return importText(o.importFormat, text, imported, error);
}

// The new task file. A file is written as it is made, so that the tasks are never held twice;
// a device or a pipe takes it whole from memory.
void writeImported(const std::string& input, const std::string& target,
                   const files::LoadedFile& file) {
    if (file.listCount + file.filteredCount > maxTasks)
        refuse(input + ": more tasks than a task file can hold");
    auto write = [&](files::Output& out) {
        return files::writeTaskFile(out, file.list, file.listCount, file.filtered,
                                    file.filteredCount, file.fields);
    };
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        std::string bytes;
        files::Output out(bytes);
        write(out);
        writeOutput(target, bytes);
        return;
    }
    if (!files::saveAtomically(target, write))
        refuse(target + ": cannot be written (" + std::strerror(errno) + ")");
}

void runImport(const BatchOptions& o) {
    files::Imported imported;
    std::string error;
    const bool ok = importFile(o, imported, error);
    if (!ok) refuse(o.input + ": " + error);
    const std::string target = importTarget(o);
    writeImported(o.input, target, imported.file);
    if (imported.skippedComponents > 0)
        std::fprintf(stderr, "quillon: skipped %d calendar component%s that %s no to-do%s\n",
                     imported.skippedComponents, imported.skippedComponents == 1 ? "" : "s",
                     imported.skippedComponents == 1 ? "is" : "are",
                     imported.skippedComponents == 1 ? "" : "s");
    if (imported.missingCharacters > 0)
        std::fprintf(stderr, "quillon: %d character%s had no equivalent and became \"?\"\n",
                     imported.missingCharacters, imported.missingCharacters == 1 ? "" : "s");
}

// ---- sync --------------------------------------------------------------------------------------

caldav::Credentials credentialsFor(const BatchOptions& o) {
    caldav::Credentials c;
    c.user = o.user;
    if (c.user.empty()) return c;  // ~/.netrc
    if (const char* password = std::getenv("QUILLON_PASSWORD")) {
        c.password = password;
        return c;
    }
    if (!platform::askSecret("Password for " + c.user + ": ", c.password))
        refuse("--user " + c.user + " needs a password: none in QUILLON_PASSWORD, and no terminal to ask on");
    return c;
}

void runSync(const BatchOptions& o) {
    caldav::SyncOptions options;
    options.url = o.syncUrl;
    options.taskFile = o.input;
    options.credentials = credentialsFor(o);
    options.insecureHttp = o.insecureHttp;
    caldav::SyncReport r;
    try {
        r = syncCall(options, today());
    } catch (const caldav::SyncError& e) {
        refuse(e.what());
    }
    std::printf("quillon: %s %s %s: %d sent, %d received, %d deleted here, %d deleted there\n",
                o.input.c_str(), r.madeTaskFile ? "made from" : "synchronised with",
                r.server.c_str(), r.sent, r.received, r.deletedHere, r.deletedThere);
    for (const std::string& task : r.conflicts)
        std::printf("quillon: \"%s\" changed on both sides; the server's copy is beside it\n",
                    task.c_str());
}

// The ics export writes its to-dos itself; reading iCalendar and speaking to a server need
// libical and libcurl.
bool needsCalendar(const BatchOptions& o) {
    return o.importFormat == "ics" || !o.syncUrl.empty();
}

// The calendar program beside this one's own file takes over the run with the same arguments;
// it is a separate program so that no other run loads its libraries.
[[noreturn]] void handToCalendar(char** argv) {
    const std::string name = "quillon-calendar";
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) refuse("cannot find " + name + " (" + failed.message() + ")");
    const std::string path = (self.parent_path() / name).string();
    ::execv(path.c_str(), argv);
    if (errno == ENOENT)
        refuse(name + " is missing beside " + self.string() +
               "; --sync and --import ics run in it");
    refuse(path + ": " + std::strerror(errno));
}

}  // namespace

void setSyncCall(SyncCall call) { syncCall = call; }

bool isBatch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return false;  // what follows is a file name, whatever it looks like
        if (arg.rfind("--export", 0) == 0 || arg.rfind("--import", 0) == 0 ||
            arg.rfind("--sync", 0) == 0)
            return true;
    }
    return false;
}

bool drawsPages(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--export=pdf") return true;
        if (arg == "--export" && i + 1 < argc && std::string(argv[i + 1]) == "pdf") return true;
    }
    return false;
}

int runBatch(int argc, char** argv) {
    try {
        const BatchOptions o = parseOptions(argc, argv);
        if (needsCalendar(o) && (syncCall == nullptr || files::icsCalls().parse == nullptr))
            handToCalendar(argv);
        settings = Settings{};
        dates::setToday(today());
        view::initColumnLayout();
        if (!o.exportFormat.empty()) {
            runExport(o);
        } else if (!o.syncUrl.empty()) {
            runSync(o);
        } else {
            runImport(o);
        }
        return 0;
    } catch (const BatchError& e) {
        // The text names files and options as given: nothing in it may act on the terminal.
        std::fprintf(stderr, "quillon: %s\n", platform::printable(e.text).c_str());
        return 2;
    }
}

}  // namespace app
