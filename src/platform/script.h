// The key script of a headless run: its tokens turned into input events and waits, with the
// position of every token for error messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

struct ScriptStep {
    enum Kind { input, wait };
    Kind kind = input;
    InputEvent event;          // input: one key, modifier change or mouse change
    int64_t micros = 0;        // wait: the time that passes
    int line = 0, column = 0;  // where the token starts, from 1
};

// Reads a whole script. Throws ScriptError "name:line:column: what \"token\"" on the first
// bad token.
std::vector<ScriptStep> parseScript(const std::string& name, const std::string& text);

}  // namespace platform
