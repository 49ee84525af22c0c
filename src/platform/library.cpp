// Shared libraries opened when first used.
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

void* openLibrary(const char* file, const char* purpose, const char* package, std::string& error) {
    // Local: the library's names stay out of the program's own, as if it were not loaded.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        error = std::string("the ") + purpose + " cannot be loaded (" + (why ? why : file) +
                "); install Debian's " + package;
    }
    return library;
}

void* libraryFunction(void* library, const char* name) {
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

}  // namespace platform
