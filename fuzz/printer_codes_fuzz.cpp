// Fuzz target for the code notation: any typed text gives a terminated code of at most 19
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "print/codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    char code[codeSize + 8];
    std::memset(code, 0x55, sizeof code);
    print::encodeCodes(text.c_str(), code);
    if (std::memchr(code, '\0', codeSize) == nullptr) __builtin_trap();
    for (size_t i = codeSize; i < sizeof code; ++i) {
        if (code[i] != 0x55) __builtin_trap();
    }
    return 0;
}
