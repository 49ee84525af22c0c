// The key script of a headless run: its tokens turned into input events and waits, with the
// position of every token for error messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// One step of a script, kept small: a script of millions of keys costs 16 bytes a key.
struct ScriptStep {
    enum Kind : uint8_t { key, modifiers, mouse, wait };
    int64_t micros = 0;        // wait: the time that passes
    uint16_t keyCode = 0;      // key: the BIOS KeyCode
    int16_t row = 0, col = 0;  // mouse: the cell
    uint8_t shift = 0;         // key and modifiers: the shift flags
    Kind kind : 2 = key;
    uint8_t buttons : 2 = 0;  // mouse: bit 0 left, bit 1 right

    // The input event a key, modifiers or mouse step delivers.
    InputEvent input() const;
};
static_assert(sizeof(ScriptStep) == 16);

// The largest key script read; a bigger one is refused with a message.
constexpr size_t maxScriptBytes = 4 << 20;

// Reads a whole script (a UTF-8 byte-order mark at its start is skipped). Throws ScriptError
// "name:line:column: what \"token\"" on the first bad token.
std::vector<ScriptStep> parseScript(const std::string& name, const std::string& text);

}  // namespace platform
