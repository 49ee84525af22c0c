// The terminal's terminfo entry, asked about what TERM alone does not tell.
#pragma once

namespace platform {

// True when the terminfo entry of `term` has RGB or Tc: the terminal does 24-bit colour.
bool terminfoDirectColour(const char* term);

}  // namespace platform
