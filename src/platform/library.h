// Shared libraries that only some runs need, opened when they are first used: a run that never
// makes a picture starts without them and without the libraries they bring along.
#pragma once

#include <string>

namespace platform {

// Opens the library with the file name `file` as the dynamic loader finds it. Null when it
// cannot be opened, and then `error` says what the library is for, why it failed and which
// Debian package holds it.
void* openLibrary(const char* file, const char* purpose, const char* package, std::string& error);

// The address of the function `name` in an opened library; null when it has none.
void* libraryFunction(void* library, const char* name);

// Sets `function` to the library's function `name`; false when the library has none.
template <class Function>
bool bindFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(libraryFunction(library, name));
    return function != nullptr;
}

}  // namespace platform
