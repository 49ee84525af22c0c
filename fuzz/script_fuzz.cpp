// Fuzz target for the key script parser: any text either parses or is refused with a
// ScriptError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/script.h"
#include "platform/system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto steps = platform::parseScript("fuzz.txt", text);
        for (const platform::ScriptStep& s : steps) {
            if (s.kind == platform::ScriptStep::wait && s.micros < 0) __builtin_trap();
            if (s.kind == platform::ScriptStep::mouse && (s.row < 0 || s.col < 0)) __builtin_trap();
        }
    } catch (const platform::ScriptError&) {
    }
    return 0;
}
