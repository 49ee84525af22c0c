// Fuzz target for the imports: any bytes as CSV, as the JSON export, as a Taskwarrior export and
// as iCalendar are taken or refused with a message, and what is taken forms an outline within the
// limit. Read from a file through a small window, the same bytes give the same outcome.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/calendar.h"
#include "core/task.h"
#include "files/import.h"
#include "files/importtext.h"
#include "files/jsoncalls.h"

namespace {

void check(bool ok, const files::Imported& imported, const std::string& error) {
    if (!ok) {
        if (error.empty() || imported.file.list != nullptr) __builtin_trap();
        return;
    }
    int count = 0, previous = 0;
    for (const Task* t = imported.file.list; t; t = t->next, ++count) {
        if (t->level < 1 || t->level > previous + 1) __builtin_trap();
        previous = t->level;
    }
    if (count != imported.file.listCount || count > maxTasks) __builtin_trap();
}

// The same import from the bytes in memory and from a file read seven bytes at a time.
template <class Import>
void compare(int fd, std::string_view text, Import import) {
    files::Imported inMemory, inFile;
    std::string memoryError, fileError;
    files::ImportText memory(text);
    const bool a = import(memory, inMemory, memoryError);
    files::ImportText file(fd, 7);
    const bool b = import(file, inFile, fileError);
    if (a != b || memoryError != fileError || inMemory.file.listCount != inFile.file.listCount)
        __builtin_trap();
}

int textFile() {
    static const int fd = memfd_create("import", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    app::installCalendar();
    files::setJsonCalls(files::jsonReaderCalls());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Date today{12, 20, 126};
    std::string error;
    files::Imported a, b, c, d;
    check(files::importCsv(text, today, a, error), a, error);
    error.clear();
    check(files::importJson(text, b, error), b, error);
    error.clear();
    check(files::importTaskwarrior(text, today, c, error), c, error);
    error.clear();
    check(files::importIcs(text, today, d, error), d, error);

    const int fd = textFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    compare(fd, text, [&](files::ImportText& t, files::Imported& r, std::string& e) {
        return files::importCsv(t, today, r, e);
    });
    compare(fd, text, [](files::ImportText& t, files::Imported& r, std::string& e) {
        return files::importJson(t, r, e);
    });
    compare(fd, text, [&](files::ImportText& t, files::Imported& r, std::string& e) {
        return files::importTaskwarrior(t, today, r, e);
    });
    return 0;
}
