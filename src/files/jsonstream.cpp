// The JSON stream of the imports: the reader's module opened on first use, and the import's
// text handed to it.
#include "files/jsonstream.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "files/importtext.h"

#ifndef QUILLON_SIMDJSON_PACKAGE
#define QUILLON_SIMDJSON_PACKAGE "libsimdjson14"
#endif

namespace files {

namespace {

// Null until a module has been opened or a caller has installed its own calls; it points at a
// table held elsewhere and owns nothing.
const JsonCalls* installed = nullptr;

// The folder of the program's own file, with no slash at its end.
std::string programFolder() {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the length it returns sets the extent of the string.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    const std::string exe(self, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

// The module beside a built program, or in lib/quillon beside the bin of an installed one.
const JsonCalls* openModule(std::string& error) {
    const std::string folder = programFolder();
    // For a program in /usr/bin the second place is /usr/bin/../lib/quillon/quillon-json.so.
    const std::string places[] = {folder + "/quillon-json.so",
                                  folder + "/../lib/quillon/quillon-json.so"};
    for (const std::string& path : places) {
        // Only an absent file leads on to the next place; one that is there but will not load ends
        // the search with its own error.
        if (::access(path.c_str(), F_OK) != 0) continue;
        // Local: simdjson's names stay out of the program's own.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            error = std::string("the JSON reader cannot be loaded (") + (why ? why : path.c_str()) +
                    "); install Debian's " QUILLON_SIMDJSON_PACKAGE;
            return nullptr;
        }
        using Entry = const JsonCalls* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, "quillonJsonReader1"));
        if (entry == nullptr) {
            error = "the JSON reader " + path + " belongs to another version of the program";
            return nullptr;
        }
        // The module is never closed, since the calls returned point into its code.
        return entry();
    }
    error = "the JSON reader quillon-json.so is missing beside " + folder + " and in " + folder +
            "/../lib/quillon";
    return nullptr;
}

std::string_view textFrom(void* text, size_t at, size_t want) {
    return static_cast<ImportText*>(text)->from(at, want);
}

size_t textRoom(void* text) {
    return static_cast<ImportText*>(text)->room();
}

}  // namespace

// A failure is kept and given again to later callers without another try at opening; calls
// installed afterwards still take effect.
const JsonCalls* jsonCalls(std::string& error) {
    static std::string failure;
    if (installed == nullptr && failure.empty()) installed = openModule(failure);
    if (installed == nullptr) error = failure;
    return installed;
}

// Only the address is kept, so `calls` must outlive every use of it.
void setJsonCalls(const JsonCalls& calls) {
    installed = &calls;
}

JsonStream::JsonStream(ImportText& text, size_t start) : text_(text), start_(start) {}

JsonStream::~JsonStream() {
    if (reader_ != nullptr) calls_->close(reader_);
}

// The reader is made on first use and then kept with its place in the text, so a later read goes
// on from there.
bool JsonStream::ready(std::string& error) {
    if (reader_ != nullptr) return true;
    calls_ = jsonCalls(error);
    if (calls_ == nullptr) return false;
    reader_ = calls_->open(JsonText{&text_, textFrom, textRoom}, start_);
    if (reader_ == nullptr) error = "out of memory";
    return reader_ != nullptr;
}

bool JsonStream::readRoot(JsonValue& root, std::string_view listA, std::string_view listB,
                          const JsonListEach& each, bool& notObject, std::string& error) {
    // Cleared before the reader is opened, so that a failure to open it is not taken for a root of
    // another kind.
    notObject = false;
    return ready(error) && calls_->readRoot(reader_, root, listA, listB, each, notObject, error);
}

// May follow a readRoot that gave `notObject`: that call stepped over white space only, so the
// reader still stands at the '['.
bool JsonStream::forEachRootItem(const JsonEach& each, bool& notList, std::string& error) {
    notList = false;
    return ready(error) && calls_->forEachRootItem(reader_, each, notList, error);
}

}  // namespace files
