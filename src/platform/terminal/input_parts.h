// What the files of the terminal input parser share: the modifier bits of a sequence, its
// parameters, key names looked up in tables, and the characters a key types. For the parser's
// files only (input_parser.cpp, input_keys.cpp, input_kitty.cpp, input_mouse.cpp,
// input_replies.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal/input_parser.h"

namespace platform::input {

// Modifier bits of xterm's and kitty's modifier parameter (the parameter is 1 + these bits).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_CAPS_LOCK = 64;

struct NumberedKey {
    int number;
    const char* name;
};

struct LetterKey {
    char final;
    const char* name;
};

// The name a table gives a number or a final, or null.
const char* nameOf(const NumberedKey* table, int number);
const char* nameOf(const LetterKey* table, char final);
// The key of the US keyboard that types c, and whether it needs Shift for it.
const KeyEntry* keyOfChar(uint8_t c, bool& shifted);
// The PC's shift flags for the modifier bits.
uint8_t shiftFlagsOf(int bits);
// The code page 437 byte showing the Unicode character c, or 0; only characters above 7Fh, so a
// typed symbol never turns into a control byte.
uint8_t cp437Of(char32_t c);

// Parameters of a control sequence: numbers separated by ';', each with ':' sub-parameters.
using Params = std::vector<std::vector<int>>;
Params parseParams(const std::string& body);
// A parameter or sub-parameter, 0 when the sequence has none there.
int param(const Params& p, size_t i, size_t sub = 0);

// The answer a CSI ? sequence carries (kitty flags, device attributes, a mode report); false
// when it is none of them.
bool csiReply(char final, const Params& p, const std::string& intermediates, TerminalReply& reply);

}  // namespace platform::input
