// The terminal's input bytes turned into the stand-in PC's input: keys as BIOS KeyCodes with
// shift flags, mouse reports in cells, and the answers the terminal gives to our questions
// (input_parser.cpp reads the bytes; input_keys.cpp, input_kitty.cpp, input_mouse.cpp and
// input_replies.cpp tell what the sequences mean).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/backend.h"

namespace platform {

// An answer of the terminal to a question the back end asked at start-up.
struct TerminalReply {
    enum Kind { kittyFlags, deviceAttributes, modeReport, cursorStyle, paletteColour };
    Kind kind = deviceAttributes;
    int mode = 0;  // modeReport: the mode asked about; paletteColour: the palette slot
    // kittyFlags: the flags; modeReport: 0 unknown, 1 set, 2 reset, 3/4 fixed;
    // deviceAttributes: 1 when the terminal draws sixel graphics; cursorStyle: the cursor's
    // shape and blinking as DECSCUSR sets them (0 to 6).
    int value = 0;
    // paletteColour: the colour as the terminal wrote it ("rgb:ffff/8080/0000"), to be given
    // back in its own words.
    std::string colour;
};

class InputParser {
  public:
    // A lone ESC becomes the Esc key when nothing follows it within this time.
    static constexpr int64_t defaultEscTimeout = 50'000;

    void setEscTimeout(int64_t micros) { escTimeout_ = micros; }
    // Once the terminal speaks the kitty keyboard protocol, modifier keys pressed and released
    // alone are reported: the state of Shift and Ctrl is passed on as it changes, and Alt
    // pressed and released with nothing else pressed meanwhile as a press and release of Alt.
    void setKittyKeyboard(bool on);
    // Mouse reports in pixels (after mode 1016 is set) with this cell size; 0 means cells.
    void setMousePixels(int cellWidth, int cellHeight);
    // The terminal sends F11 and F12 for Shift with F1 and F2, as rxvt and the Linux console do;
    // the program has a use for Shift+F1 and none for F11.
    void setShiftedFunctionKeys(bool on) { shiftedFunctionKeys_ = on; }
    // The Linux console (TERM=linux): its application keypad sends SS3 l, S, R and Q for plus,
    // minus, times and divide, and SS3 P for Num Lock. `shiftState`, when given, tells the
    // console's modifier state as the keypad key is read (Shift 1, Ctrl 4, Alt 8), which the
    // console itself does not send.
    void setLinuxConsole(bool on, uint8_t (*shiftState)() = nullptr) {
        linuxConsole_ = on;
        consoleShift_ = shiftState;
    }

    // One byte from the terminal, with the time it was read.
    void feed(uint8_t byte, int64_t nowMicros);
    // When bytes are held back (a lone ESC, the start of a sequence): the time at which they
    // count as typed; -1 when nothing is held.
    int64_t deadline() const;
    // Gives the held bytes their meaning once the deadline has passed.
    void expire(int64_t nowMicros);

    // Every key is kept, in order, however many come at once: a burst of typed text (a paste
    // without bracketed paste, keys held up on a slow link) reaches the program whole.
    bool nextEvent(InputEvent& event);
    bool hasEvents() const { return !events_.empty(); }
    // How many typed characters had no code page 437 byte since the last call (the back end
    // rings the bell for them, as the PC does for a key it cannot take).
    int takeRefused() {
        int n = refused_;
        refused_ = 0;
        return n;
    }
    bool nextReply(TerminalReply& reply);

  private:
    // dcs and osc: a control string (DECRQSS and OSC 4 answers), up to its ST or BEL.
    enum class State { ground, escape, csi, ss3, x10Mouse, linuxFunction, paste, dcs, osc };

    void ground(uint8_t b, bool alt);
    void afterEscape(uint8_t b);
    void csiByte(uint8_t b);
    void ss3Byte(uint8_t b);
    void x10Byte(uint8_t b);
    void pasteByte(uint8_t b);
    void stringByte(uint8_t b);
    void dispatchString(State kind);
    void dispatchCsi(char final);
    void dispatchSs3(char final);
    void startOver(uint8_t b);

    void controlKey(uint8_t b, bool alt);
    void printableKey(uint8_t c, bool alt, uint8_t extraShift = 0);
    void unicodeKey(char32_t c);
    void namedKey(const char* name, int modifierParam, int eventType);
    void codeKey(int code, int shiftedCode, int modifierParam, int eventType, char32_t text);
    void modifierKey(int code, int eventType);
    void syncModifiers(uint8_t flags);
    void reportModifiers(uint8_t flags);
    void pushKey(uint16_t keyCode, uint8_t shift);
    void mouseReport(int button, int x, int y, bool release);
    void pasteChar(uint8_t b);

    std::deque<InputEvent> events_;
    std::deque<TerminalReply> replies_;
    State state_ = State::ground;
    bool alt_ = false;        // an ESC came before the sequence being read
    std::string seq_;         // parameter and intermediate bytes of the sequence being read
    bool overlong_ = false;   // the sequence being read is too long to mean anything
    bool stringEsc_ = false;  // an ESC inside a control string: ST if a backslash follows
    int64_t deadline_ = -1;
    int64_t escTimeout_ = defaultEscTimeout;

    char32_t utf8_ = 0;  // a UTF-8 character being put together
    int utf8Left_ = 0;
    char32_t pasteUtf8_ = 0;
    int pasteUtf8Left_ = 0;
    bool pasteCr_ =
        false;  // the last pasted character was CR, so an LF after it is the same line end
    size_t pasteMatch_ = 0;  // bytes of the end-of-paste sequence seen so far

    int refused_ = 0;
    bool shiftedFunctionKeys_ = false;
    bool linuxConsole_ = false;
    uint8_t (*consoleShift_)() = nullptr;
    bool kitty_ = false;
    unsigned heldModifiers_ = 0;  // kitty: the modifier keys held, as the protocol's bits
    uint8_t shiftFlags_ = 0;      // kitty: the shift flags last passed on
    bool altAlone_ = false;       // kitty: Alt is down and nothing else was pressed since

    int cellWidth_ = 0, cellHeight_ = 0;
    int mouseButtons_ = 0;
    uint8_t x10_[3] = {};
    int x10Count_ = 0;
};

}  // namespace platform
