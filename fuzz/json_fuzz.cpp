// Fuzz target for the JSON reader: any bytes parse or are refused with a message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    files::JsonValue value;
    std::string error;
    if (!files::parseJson(std::string_view(reinterpret_cast<const char*>(data), size), value,
                          error) &&
        error.empty())
        __builtin_trap();
    return 0;
}
