// Printing the task list: the output target of a printout, the page loop with its margins and
// page numbers, the page header, the heading and task lines, and the bytes sent.
#include "print/print.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "core/printdef.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/message.h"
#include "files/filename.h"
#include "files/settingsfiles.h"
#include "platform/platform.h"
#include "screen/modes.h"
#include "view/layout.h"
#include "view/listview.h"
#include "vocabulary/dates.h"

namespace print {

namespace {

constexpr uint8_t lineFeed = 10, carriageReturn = 13, formFeed = 12;
constexpr uint8_t printerErrorBits =
    platform::PRINTER_OUT_OF_PAPER | platform::PRINTER_IO_ERROR | platform::PRINTER_TIMEOUT;
constexpr uint8_t printerDoneBits = platform::PRINTER_NOT_BUSY | printerErrorBits;
// A printer that stays busy is given up on as one that timed out.
constexpr int busyPolls = 1000;

const char* const monthNames[13] = {"",        "January",  "February", "March",  "April",
                                    "May",     "June",     "July",     "August", "September",
                                    "October", "November", "December"};

// Where the bytes of the printout in progress go.
struct Target {
    bool toPrinter = false;
    int printer = 0;
    FILE* file = nullptr;
    int error = 0;  // errno of the last failed write to the file
    std::string* memory = nullptr;  // the printout made in memory instead of sent
    bool asText = false;            // in memory as a text file: UTF-8, lines ended by LF
    const std::function<void(std::string_view)>* sink = nullptr;  // takes it a chunk at a time
};

// The size of the chunks a sink is given.
constexpr size_t chunkSize = 256 * 1024;

Target target;
bool defaultPrinterRead = false;

bool startsWith(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    }
    return true;
}

bool printerPort(const char* port) {
    return startsWith(port, "lpt") || startsWith(port, "prn");
}

// lpt1:, prn: and prn1: are printer 0; lpt2: and prn2: printer 1.
int printerNumber(const char* port) {
    const char fourth = std::strlen(port) > 3 ? port[3] : '\0';
    const int n = fourth > '0' ? fourth - '1' : 0;
    return n >= 0 && n <= 2 ? n : 0;
}

bool noCodes() {
    return printerDef.boldOn[0] == '\0' && printerDef.boldOff[0] == '\0' &&
           printerDef.underlineOn[0] == '\0' && printerDef.underlineOff[0] == '\0' &&
           printerDef.initCodes[0] == '\0';
}

// Shows a stream error after its message and clears it, so that the stream can be closed.
void reportStreamError(const char* message) {
    std::string text = message;
    text += '\r';
    text += std::strerror(target.error != 0 ? target.error : EIO);
    files::reportFileError(text.c_str(), target.file);
}

// The printer's state as a message; true when it can take bytes.
bool printerReady(uint8_t status) {
    if (status & platform::PRINTER_OUT_OF_PAPER) {
        dialog::msgBox("Printer out of paper.\xa0");
        return false;
    }
    if (status & (platform::PRINTER_IO_ERROR | platform::PRINTER_TIMEOUT)) {
        dialog::msgBox("Printer not ready.\xa0");
        return false;
    }
    return true;
}

int sendToPrinter(uint8_t byte) {
    uint8_t status = platform::biosPrinterStatus(target.printer);
    for (int poll = 0; !(status & printerDoneBits); ++poll) {
        if (poll == busyPolls) {
            status = platform::PRINTER_TIMEOUT;
            break;
        }
        status = platform::biosPrinterStatus(target.printer);
    }
    if (!(status & printerErrorBits)) status = platform::biosPrintChar(target.printer, byte);
    return printerReady(status) ? 0 : 1;
}

constexpr uint64_t ones = 0x0101010101010101u;
constexpr uint64_t tops = ones * 0x80;

// The top bit of each of eight bytes that is not printable ASCII (0x20 to 0x7E): below 0x20,
// with its top bit set, or reaching 0x80 when 1 is added to its low seven bits.
uint64_t unprintable(const char* bytes) {
    uint64_t x;
    std::memcpy(&x, bytes, 8);
    const uint64_t below = (x - ones * 0x20) & ~x & tops;
    const uint64_t above = (((x & ~tops) + ones) | x) & tops;
    return below | above;
}

bool allPrintable(const char* bytes) {
    return unprintable(bytes) == 0;
}

// The same for 32 bytes, with one test instead of four.
bool allPrintable32(const char* bytes) {
    return (unprintable(bytes) | unprintable(bytes + 8) | unprintable(bytes + 16) |
            unprintable(bytes + 24)) == 0;
}

// Sixteen bytes at a time: whether all of them are printable ASCII.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

bool allPrintable16(const char* bytes) {
    Bytes16 x;
    std::memcpy(&x, bytes, 16);
    const auto outside = (x - uint8_t(0x20)) > uint8_t(0x7E - 0x20);
    uint64_t halves[2];
    std::memcpy(halves, &outside, 16);
    return (halves[0] | halves[1]) == 0;
}

// A whole line of printable ASCII, as nearly every line of a printout is, in a few steps: the
// last sixteen bytes overlap the ones before them.
bool allPrintableLine(const char* bytes, size_t count) {
    if (count < 16) return false;
    for (size_t i = 0; i + 16 <= count; i += 16) {
        if (!allPrintable16(bytes + i)) return false;
    }
    return allPrintable16(bytes + count - 16);
}

// Bytes of a text file of today: printable ASCII goes over in runs, every other byte is the
// character code page 437 shows for it, in UTF-8.
void appendAsText(std::string& out, const char* bytes, size_t count) {
    if (allPrintableLine(bytes, count)) {
        out.append(bytes, count);
        return;
    }
    static const std::array<std::string, 256> glyphs = [] {
        std::array<std::string, 256> all;
        for (int byte = 0; byte < 256; ++byte) all[byte] = platform::glyphUtf8(uint8_t(byte));
        return all;
    }();
    size_t plainFrom = 0;
    for (size_t i = 0; i < count; ++i) {
        // Runs of printable ASCII are passed over 32 bytes at a time, then eight.
        while (count - i >= 32 && allPrintable32(bytes + i))
            i += 32;
        while (count - i >= 8 && allPrintable(bytes + i))
            i += 8;
        if (i == count) break;
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F) continue;
        out.append(bytes + plainFrom, i - plainFrom);
        out += glyphs[byte];
        plainFrom = i + 1;
    }
    out.append(bytes + plainFrom, count - plainFrom);
}

// A full chunk of the printout in memory goes to the sink.
void passChunk(bool full) {
    std::string& text = *target.memory;
    if (target.sink == nullptr || text.empty() || (full && text.size() < chunkSize)) return;
    (*target.sink)(text);
    text.clear();
}

int sendBytes(const char* bytes, size_t count) {
    if (target.memory != nullptr) {
        if (target.asText) {
            appendAsText(*target.memory, bytes, count);
        } else {
            target.memory->append(bytes, count);
        }
        passChunk(true);
        return 0;
    }
    // Into a file a run of bytes goes in one write; a printer takes them one at a time.
    if (!target.toPrinter && target.file != nullptr) {
        if (std::fwrite(bytes, 1, count, target.file) == count) return 0;
        target.error = errno;
        reportStreamError("Error: ");
        return 1;
    }
    for (size_t i = 0; i < count; ++i) {
        if (sendByte(uint8_t(bytes[i])) != 0) return 1;
    }
    return 0;
}

int sendLine(const std::string& line) {
    return sendBytes(line.data(), line.size());
}

// The line ends of the page: a line feed followed, or preceded, by a carriage return when the
// printer wants one with each line.
int lineEndLfCr() {
    if (sendByte(lineFeed) != 0) return 1;
    return printerDef.crEachLine ? sendByte(carriageReturn) : 0;
}

int lineEndCrLf() {
    if (printerDef.crEachLine && sendByte(carriageReturn) != 0) return 1;
    return sendByte(lineFeed);
}

// A line of `width` blanks with `text` written in at `col`; parts before column 0 are cut.
void writeAt(std::string& line, int col, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const long pos = long(col) + long(i);
        if (pos < 0) continue;
        if (size_t(pos) >= line.size()) line.resize(size_t(pos) + 1, ' ');
        line[size_t(pos)] = text[i];
    }
}

// "March- 5-95": today's date with the month's name over its digits.
std::string dateLine(int width) {
    std::string line(size_t(std::max(width, 0)), ' ');
    const int col = (width - pageOptions.marginLeft) * 4 / 5;
    char date[8];
    dates::formatDate(date, dates::today(), true);
    writeAt(line, col, date, sizeof date);
    const char* dash = static_cast<const char*>(std::memchr(date, '-', sizeof date));
    const int month = dates::today().month;
    if (dash != nullptr && month >= 1 && month <= 12) {
        const size_t length = std::strlen(monthNames[month]);
        writeAt(line, col + int(dash - date) - int(length), monthNames[month], length);
    }
    return line;
}

std::string titleLine(int width) {
    const size_t length = strnlen(headerText, headerTextSize - 1);
    const int col = std::max(0, (width - pageOptions.marginLeft - int(length)) / 2);
    std::string line(size_t(col), ' ');
    line.append(headerText, length);
    return line;
}

bool selected(const Task* task, int levelLimit) {
    return levelLimit > 0 ? task->level <= levelLimit : task->marked();
}

const Task* nextSelected(const Task* task, int levelLimit) {
    while (task != nullptr && !selected(task, levelLimit))
        task = task->next;
    return task;
}

// A write into the file port failed (reported); a printout in memory cannot fail.
bool streamFailed() {
    if (target.toPrinter || target.file == nullptr || !std::ferror(target.file)) return false;
    reportStreamError("Printer error:");
    return true;
}

bool anyMarked() {
    for (const Task* task = taskList.head; task != nullptr; task = task->next) {
        if (task->marked()) return true;
    }
    return false;
}

// The port opened as fopen's "w" would, except that a pipe nobody reads is refused at once
// instead of holding the program until a reader comes; the writes then wait as usual.
std::FILE* openPort(const char* name) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = nullptr;
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) file = ::fdopen(fd, "w");
    if (file == nullptr) ::close(fd);
    return file;
}

// Chooses the target of a printout; false (reported) when nothing can be printed.
bool openTarget() {
    target = Target{};
    if (printerPort(printerDef.portName)) {
        target.toPrinter = true;
        target.printer = printerNumber(printerDef.portName);
        // A definition typed or loaded in this run is not read over by the default file.
        if (!defaultPrinterRead && !core::printerDefined()) {
            if (!files::loadDefaultPrinter()) core::setPrinterDefaults();
        }
        defaultPrinterRead = true;
        if (printerReady(platform::biosPrinterStatus(target.printer))) return true;
        platform::printerDiscardJob(target.printer);
        return false;
    }
    // A port text that names a file or device is opened as it stands, never through a shell.
    target.file = openPort(printerDef.portName);
    if (target.file == nullptr) {
        dialog::msgBox("Error opening file.\xa0");
        return false;
    }
    return true;
}

// Ends the printout: a printer gets its job, a file is flushed and closed.
void closeTarget(bool complete) {
    if (target.toPrinter) {
        if (!complete) {
            platform::printerDiscardJob(target.printer);
            return;
        }
        printerReady(platform::printerEndJob(target.printer, !noCodes()));
        return;
    }
    if (target.file == nullptr) return;
    bool ok = std::fflush(target.file) == 0;
    if (!ok) target.error = errno;
    ok = std::fclose(target.file) == 0 && ok;
    if (!ok && target.error == 0) target.error = errno;
    if (!ok && complete) {
        target.file = nullptr;
        reportStreamError("Error: ");
    }
    target.file = nullptr;
}

// One task's line: the margin and the row built side by side in one buffer, sent in one piece.
int sendTaskLine(const Task* task, const view::RowPlan& rows) {
    char line[256 + view::rowLength + 1];
    const size_t margin = pageOptions.marginLeft;
    std::memset(line, ' ', margin);
    const int length = view::formatRow(line + margin, task, rows);
    if (target.memory != nullptr) {
        // In memory the line and its end go on in one step; a text file's line ends in LF alone.
        std::string& out = *target.memory;
        if (target.asText) {
            appendAsText(out, line, margin + size_t(length));
        } else {
            out.append(line, margin + size_t(length));
            if (printerDef.crEachLine) out += char(carriageReturn);
        }
        out += char(lineFeed);
        passChunk(true);
        return 0;
    }
    if (sendBytes(line, margin + size_t(length)) != 0 || streamFailed()) return 1;
    if (lineEndCrLf() != 0 || streamFailed()) return 1;
    return 0;
}

int pageNumberLine(unsigned page) {
    if (lineEndLfCr() != 0) return 1;
    const int blanks =
        (pageOptions.pageWidth - pageOptions.marginLeft - pageOptions.marginRight - 3) / 2 - 1;
    for (int i = 0; i < blanks; ++i) {
        if (sendByte(' ') != 0) return 1;
    }
    return sendText(("Page " + std::to_string(page)).c_str());
}

// The page header of a printout made in memory is the same on every page: it is made once, the
// first time, and copied onto each page after that.
void putPageHeader(std::string& made) {
    if (target.memory == nullptr) {
        printPageHeader();
        return;
    }
    if (made.empty()) {
        std::string* const out = target.memory;
        const auto* const sink = target.sink;
        target.memory = &made;
        target.sink = nullptr;
        printPageHeader();
        target.memory = out;
        target.sink = sink;
    }
    target.memory->append(made);
    passChunk(true);
}

// One page from `task` on; gives the first task of the next page, or null at the end, and sets
// `failed` after an error.
const Task* printPage(const Task* task, int levelLimit, const view::RowPlan& rows, unsigned& page,
                      std::string& header, bool& failed) {
    failed = true;
    for (int line = 3; line <= pageOptions.marginTop; ++line) {
        if (lineEndLfCr() != 0) return nullptr;
    }
    putPageHeader(header);
    if (target.error != 0 && !target.toPrinter) return nullptr;
    int count = pageOptions.marginTop + 3;
    int limit = pageOptions.pageLength - pageOptions.marginBottom;
    if (pageOptions.showPageNumber) limit -= 2;
    bool full = false;
    for (; task != nullptr && !full; task = task->next) {
        if (!selected(task, levelLimit)) continue;
        if (sendTaskLine(task, rows) != 0) return nullptr;
        full = ++count > limit;
    }
    if (full && pageOptions.showPageNumber && pageNumberLine(++page) != 0) return nullptr;
    failed = false;
    return task;
}

bool printPages(int levelLimit);

}  // namespace

Command printTasks(int levelLimit) {
    if (screen::graphicsText) {
        dialog::msgBox("Can't print graphics with this version.");
        return CMD_DONE;
    }
    if (levelLimit == markedOnly && !anyMarked()) {
        dialog::msgBox("No tasks selected to print.\xa0");
        return CMD_DONE;
    }
    if (!openTarget()) return CMD_DONE;
    printPages(levelLimit);
    return CMD_DONE;
}

bool printAllInto(std::string& out, bool asText) {
    out.clear();
    // Room for a line per task and the page headers, so that the text seldom moves as it grows.
    const size_t line = size_t(std::max(int(pageOptions.pageWidth), view::rowLength)) + 8;
    out.reserve(size_t(std::max<int>(taskList.count, 0)) * line + chunkSize);
    target = Target{};
    target.memory = &out;
    target.asText = asText;
    const bool complete = printPages(allLevels);
    target = Target{};
    return complete;
}

bool printAllInto(const std::function<void(std::string_view)>& sink, bool asText) {
    std::string chunk;
    chunk.reserve(chunkSize + 1024);
    target = Target{};
    target.memory = &chunk;
    target.asText = asText;
    target.sink = &sink;
    const bool complete = printPages(allLevels);
    passChunk(false);
    target = Target{};
    return complete;
}

namespace {

bool printPages(int levelLimit) {
    unsigned page = 0;
    bool failed = false;
    // The layout stays as it is while the printout is made: what its rows need of it is worked
    // out once.
    const view::RowPlan rows = view::planRows();
    std::string header;
    // A page is begun only for a task it will print, so no page is left empty.
    for (const Task* task = nextSelected(taskList.head, levelLimit); task != nullptr && !failed;
         task = nextSelected(task, levelLimit))
        task = printPage(task, levelLimit, rows, page, header, failed);
    if (!failed && printerDef.formFeedAtEnd) failed = sendByte(formFeed) != 0;
    closeTarget(!failed);
    return !failed;
}

}  // namespace

void printPageHeader() {
    const int width = pageOptions.pageWidth - pageOptions.marginRight;
    if (sendText(printerDef.initCodes) != 0) return;
    if (pageOptions.marginLeft == 0) pageOptions.marginLeft = 1;
    if (sendText(printerDef.boldOn) != 0) return;
    if (pageOptions.showDate) {
        if (sendLine(dateLine(width)) != 0 || lineEndLfCr() != 0 || lineEndLfCr() != 0) return;
    }
    if (sendLine(titleLine(width)) != 0 || lineEndLfCr() != 0 || lineEndLfCr() != 0) return;
    const std::string margin(pageOptions.marginLeft, ' ');
    char heading[maxPrintWidth + 1];
    for (int line = 0; line < 2; ++line) {
        if (line == 1 && sendText(printerDef.underlineOn) != 0) return;
        printHeadingLine(heading, line);
        if (sendLine(margin) != 0 || sendText(heading) != 0 || lineEndCrLf() != 0) return;
    }
    if (sendText(printerDef.underlineOff) != 0 || sendText(printerDef.boldOff) != 0) return;
    sendByte(carriageReturn);
}

void printHeadingLine(char* buffer, int line) {
    const int width = std::min<int>(pageOptions.pageWidth, maxPrintWidth);
    std::memset(buffer, ' ', size_t(width));
    buffer[width] = '\0';
    const int edge = view::rightEdge();
    for (int slot = line; slot < view::shownCount(); slot += 2) {
        const int start = view::slotStart(slot);
        const int room = std::min(view::slotStart(slot + 2), edge) - start - 1;
        const char* heading = view::slotHeading(slot);
        const int length = int(strnlen(heading, headingLength));
        for (int i = 0; i < room && start + i < width; ++i) {
            if (start + i >= 0) buffer[start + i] = i < length ? heading[i] : ' ';
        }
    }
}

int printTaskLine(const Task* task) {
    return sendTaskLine(task, view::planRows());
}

int sendText(const char* text) {
    return sendBytes(text, std::strlen(text));
}

int sendByte(uint8_t byte) {
    if (target.memory != nullptr) {
        // A text file's lines end in LF alone; the carriage returns are the printer's.
        if (!(target.asText && byte == carriageReturn)) target.memory->push_back(char(byte));
        return 0;
    }
    if (target.toPrinter) return sendToPrinter(byte);
    if (target.file == nullptr) return 1;
    if (std::fputc(byte, target.file) == EOF) {
        target.error = errno;
        reportStreamError("Error: ");
        return 1;
    }
    return 0;
}

Command printAllCommand(Command) {
    return printTasks(allLevels);
}

Command printLevelsCommand(Command) {
    return printTasks(settings.displayLevel);
}

Command printMarkedCommand(Command) {
    return printTasks(markedOnly);
}

Command printAll() {
    return printTasks(allLevels);
}

void resetPrinting() {
    if (target.file) std::fclose(target.file);
    target = Target{};
    defaultPrinterRead = false;
}

}  // namespace print
