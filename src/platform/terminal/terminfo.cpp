// What the terminal's terminfo entry says about direct colour, in a file of its own: term.h
// defines a macro for every capability name (columns, lines, ...).
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform {

bool terminfoDirectColour(const char* term) {
    if (!term || !*term) return false;
    int error = 0;
    // Loaded without touching the terminal; the entry is freed again at once.
    if (setupterm(const_cast<char*>(term), STDOUT_FILENO, &error) != OK) return false;
    // ncurses' RGB (a flag, a number or a text) and tmux's Tc both mean 24-bit colour.
    char rgbName[] = "RGB", tcName[] = "Tc";
    bool direct = tigetflag(rgbName) > 0 || tigetnum(rgbName) > 0 || tigetflag(tcName) > 0;
    char* rgbText = tigetstr(rgbName);
    if (rgbText != nullptr && rgbText != reinterpret_cast<char*>(-1)) direct = true;
    del_curterm(cur_term);
    cur_term = nullptr;
    return direct;
}

}  // namespace platform
