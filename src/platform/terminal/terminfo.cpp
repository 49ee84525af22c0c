// What the terminal's terminfo entry says about direct colour, in a file of its own: term.h
// defines a macro for every capability name (columns, lines, ...).
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string>

#include "platform/library.h"

namespace platform {

namespace {

// libtinfo is opened by the terminal runs only: the scripted runs and the exports start
// without it.
struct TerminfoApi {
    decltype(&::setupterm) setupTerm = nullptr;
    decltype(&::tigetflag) tiGetFlag = nullptr;
    decltype(&::tigetnum) tiGetNum = nullptr;
    decltype(&::tigetstr) tiGetStr = nullptr;
    decltype(&::set_curterm) setCurTerm = nullptr;
    decltype(&::del_curterm) delCurTerm = nullptr;
};

const TerminfoApi* terminfoApi() {
    static const TerminfoApi* loaded = [] {
        static TerminfoApi api;
        std::string error;
        void* library = openLibrary("libtinfo.so.6", "terminfo library", "libtinfo6", error);
        const bool bound = bindFunction(library, "setupterm", api.setupTerm) &&
                           bindFunction(library, "tigetflag", api.tiGetFlag) &&
                           bindFunction(library, "tigetnum", api.tiGetNum) &&
                           bindFunction(library, "tigetstr", api.tiGetStr) &&
                           bindFunction(library, "set_curterm", api.setCurTerm) &&
                           bindFunction(library, "del_curterm", api.delCurTerm);
        return bound ? &api : nullptr;
    }();
    return loaded;
}

}  // namespace

bool terminfoDirectColour(const char* term) {
    if (!term || !*term) return false;
    // Without the library the entry cannot be read, and TERM and COLORTERM alone decide.
    const TerminfoApi* api = terminfoApi();
    if (api == nullptr) return false;
    int error = 0;
    // Loaded without touching the terminal; the entry is freed again at once.
    if (api->setupTerm(term, STDOUT_FILENO, &error) != OK) return false;
    // ncurses' RGB (a flag, a number or a text) and tmux's Tc both mean 24-bit colour.
    char rgbName[] = "RGB", tcName[] = "Tc";
    bool direct =
        api->tiGetFlag(rgbName) > 0 || api->tiGetNum(rgbName) > 0 || api->tiGetFlag(tcName) > 0;
    char* rgbText = api->tiGetStr(rgbName);
    if (rgbText != nullptr && rgbText != reinterpret_cast<char*>(-1)) direct = true;
    api->delCurTerm(api->setCurTerm(nullptr));
    return direct;
}

}  // namespace platform
