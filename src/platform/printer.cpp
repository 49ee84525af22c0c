// The printer service: printers 0 to 2 go to the system's print spooler when lp is installed,
// else to the parallel-port devices. lp is run directly, never through a shell, and gets each
// printout whole once it is complete.
#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace platform {

namespace {

constexpr int printerCount = 3;
constexpr uint8_t readyStatus = PRINTER_NOT_BUSY | PRINTER_SELECTED;

struct PrinterPort {
    std::string spooled;     // the printout so far, for lp
    FILE* device = nullptr;  // the parallel-port device while a printout goes to it
};

PrinterPort ports[printerCount];
std::string devicePrefix = "/dev/lp";
// The spooler is looked for once a printout: every byte asks for the status.
bool spoolerKnown = false;
std::string spoolerPath;

bool validPrinter(int n) {
    return n >= 0 && n < printerCount;
}

// The lp command along PATH, as the shell would find it; empty when it is not installed.
std::string searchSpooler() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/lp";
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

const std::string& findSpooler() {
    if (!spoolerKnown) {
        spoolerPath = searchSpooler();
        spoolerKnown = true;
    }
    return spoolerPath;
}

std::string devicePath(int n) {
    return devicePrefix + char('0' + n);
}

// Runs lp with the printout on its standard input; its own messages go nowhere, so that they
// never land on the program's screen.
bool handToSpooler(const std::string& spooler, const std::string& text, bool raw) {
    FILE* input = std::tmpfile();
    if (input == nullptr) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), input) == text.size() &&
              std::fflush(input) == 0 && std::fseek(input, 0, SEEK_SET) == 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(input), 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char lp[] = "lp", silent[] = "-s", option[] = "-o", rawValue[] = "raw";
    char* plainArgs[] = {lp, silent, nullptr};
    char* rawArgs[] = {lp, silent, option, rawValue, nullptr};
    pid_t child = -1;
    if (ok)
        ok = posix_spawn(&child, spooler.c_str(), &actions, nullptr, raw ? rawArgs : plainArgs,
                         environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::fclose(input);
    if (!ok) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

uint8_t biosPrinterStatus(int n) {
    if (!validPrinter(n)) return PRINTER_TIMEOUT;
    if (!findSpooler().empty()) return readyStatus;
    if (ports[n].device != nullptr) return readyStatus;
    return access(devicePath(n).c_str(), W_OK) == 0 ? readyStatus : PRINTER_TIMEOUT;
}

uint8_t biosPrintChar(int n, uint8_t byte) {
    if (!validPrinter(n)) return PRINTER_TIMEOUT;
    PrinterPort& port = ports[n];
    if (port.device == nullptr && !findSpooler().empty()) {
        port.spooled += char(byte);
        return readyStatus;
    }
    if (port.device == nullptr) port.device = std::fopen(devicePath(n).c_str(), "wb");
    if (port.device == nullptr) return PRINTER_TIMEOUT;
    return std::fputc(byte, port.device) == EOF ? PRINTER_IO_ERROR | PRINTER_NOT_BUSY : readyStatus;
}

uint8_t printerEndJob(int n, bool raw) {
    if (!validPrinter(n)) return PRINTER_TIMEOUT;
    PrinterPort& port = ports[n];
    if (port.device != nullptr) {
        spoolerKnown = false;
        bool ok = std::fclose(port.device) == 0;
        port.device = nullptr;
        return ok ? readyStatus : PRINTER_IO_ERROR | PRINTER_NOT_BUSY;
    }
    std::string text;
    text.swap(port.spooled);
    const std::string spooler = findSpooler();
    spoolerKnown = false;
    if (text.empty()) return readyStatus;
    if (spooler.empty() || !handToSpooler(spooler, text, raw))
        return PRINTER_IO_ERROR | PRINTER_NOT_BUSY;
    return readyStatus;
}

void printerDiscardJob(int n) {
    spoolerKnown = false;
    if (!validPrinter(n)) return;
    ports[n].spooled.clear();
    if (ports[n].device != nullptr) std::fclose(ports[n].device);
    ports[n].device = nullptr;
}

void setParallelPortPrefix(const std::string& prefix) {
    devicePrefix = prefix;
}

void resetPrinters() {
    for (int n = 0; n < printerCount; ++n)
        printerDiscardJob(n);
    devicePrefix = "/dev/lp";
    spoolerPath.clear();
}

}  // namespace platform
