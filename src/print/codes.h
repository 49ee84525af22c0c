// The code notation in which the user types printer control codes: decimal numbers,
// hexadecimal numbers with a trailing H, characters in single quotes, text in double quotes.
#pragma once

#include "core/printdef.h"
#include "vocabulary/commands.h"

namespace print {

// Turns typed codes into bytes. Gives false, with the code cut to 19 bytes, when the text holds
// more than the code can take.
bool encodeCodes(const char* text, char code[codeSize]);
// The item callback form: the result, or 8 (stay on the item) after "Input string is too long."
Command parseCodes(Command result, const char* text, char code[codeSize]);

}  // namespace print
