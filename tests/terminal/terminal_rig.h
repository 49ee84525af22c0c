// The terminal tests' rig: libvterm as a terminal inside the test process, the terminal back
// end talking to it through two pipes, and a small screen of PC cells to build frames from.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/terminal.h"

namespace rig {

// A terminal emulator of the given size that remembers the modes it was put in.
class VirtualTerminal {
  public:
    // answersPalette: OSC 4 questions are answered as xterm answers them (libvterm does not).
    VirtualTerminal(int rows, int columns, bool answersPalette = false)
        : rows_(rows), columns_(columns), answersPalette_(answersPalette) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &VirtualTerminal::onOutput, this);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &VirtualTerminal::onProp;
        callbacks_.bell = &VirtualTerminal::onBell;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        // libvterm keeps OSC 4 and 104 to the program; here they change its palette, as
        // terminals that take palette changes do.
        fallbacks_.osc = &VirtualTerminal::onOsc;
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
        for (int i = 0; i < 16; ++i)
            vterm_state_get_palette_color(vterm_obtain_state(vt_), i, &defaultPalette_[i]);
    }
    ~VirtualTerminal() { vterm_free(vt_); }
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void feed(const std::string& bytes) {
        if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        vterm_set_size(vt_, rows, columns);
    }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }
    char32_t character(int row, int col) const {
        char32_t ch = cell(row, col).chars[0];
        return ch == 0 ? U' ' : ch;
    }
    // The row as UTF-8, blanks included.
    std::string text(int row) const {
        std::string out;
        for (int c = 0; c < columns_; ++c)
            out += utf8(character(row, c));
        return out;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    static std::string utf8(char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    }

    // The colour a cell's foreground or background shows, through the palette, as 0xRRGGBB.
    uint32_t rgb(int row, int col, bool foreground) const {
        VTermScreenCell c = cell(row, col);
        VTermColor colour = foreground ? c.fg : c.bg;
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return static_cast<uint32_t>(colour.rgb.red) << 16 |
               static_cast<uint32_t>(colour.rgb.green) << 8 | colour.rgb.blue;
    }
    uint32_t paletteRgb(int slot) const {
        VTermColor c;
        vterm_state_get_palette_color(vterm_obtain_state(vt_), slot, &c);
        return static_cast<uint32_t>(c.rgb.red) << 16 | static_cast<uint32_t>(c.rgb.green) << 8 |
               c.rgb.blue;
    }
    bool paletteChanged() const {
        for (int i = 0; i < 16; ++i) {
            VTermColor now;
            vterm_state_get_palette_color(vterm_obtain_state(vt_), i, &now);
            if (!vterm_color_is_equal(&now, &defaultPalette_[i])) return true;
        }
        return false;
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    bool altScreen = false;
    bool cursorVisible = true;
    bool cursorBlink = true;
    int cursorShape = 0;  // 1 block, 2 underline, 3 bar
    int mouseMode = 0;    // 0 none, 1 click, 2 drag, 3 move
    std::string title;
    int bells = 0;
    std::string replies;  // what the terminal answered, for the back end to read

  private:
    static void onOutput(const char* s, size_t len, void* user) {
        static_cast<VirtualTerminal*>(user)->replies.append(s, len);
    }
    // "4;slot;rgb:RR/GG/BB;..." sets slots (one to four hex digits a colour), "4;slot;?" asks
    // for one where the terminal answers; "104" puts every slot back.
    static int onOsc(const char* command, size_t length, void* user) {
        auto* self = static_cast<VirtualTerminal*>(user);
        std::string text(command, length);
        VTermState* state = vterm_obtain_state(self->vt_);
        if (text == "104") {
            for (int i = 0; i < 16; ++i)
                vterm_state_set_palette_color(state, i, &self->defaultPalette_[i]);
            return 1;
        }
        if (text.rfind("4;", 0) != 0) return 0;
        size_t at = 2;
        while (at < text.size()) {
            int slot = 0;
            int used = 0;
            if (std::sscanf(text.c_str() + at, "%d;?%n", &slot, &used) == 1 && used > 0) {
                if (self->answersPalette_ && slot >= 0 && slot < 256) {
                    uint32_t rgb = self->paletteRgb(slot);
                    char answer[64];
                    std::snprintf(answer, sizeof answer, "\x1b]4;%d;rgb:%04x/%04x/%04x\x1b\\", slot,
                                  (rgb >> 16) * 257, ((rgb >> 8) & 0xFF) * 257, (rgb & 0xFF) * 257);
                    self->replies += answer;
                }
                at += static_cast<size_t>(used);
                if (at < text.size() && text[at] == ';') ++at;
                continue;
            }
            char hex[3][8] = {};
            if (std::sscanf(text.c_str() + at, "%d;rgb:%7[0-9a-fA-F]/%7[0-9a-fA-F]/%7[0-9a-fA-F]%n",
                            &slot, hex[0], hex[1], hex[2], &used) < 4)
                return 0;
            uint8_t channel[3];
            for (int i = 0; i < 3; ++i) {
                // The colour's top eight bits, however many digits it was written with.
                unsigned long v = std::strtoul(hex[i], nullptr, 16);
                int digits = static_cast<int>(std::strlen(hex[i]));
                channel[i] = static_cast<uint8_t>(digits >= 2 ? v >> (4 * (digits - 2)) : v * 17);
            }
            VTermColor colour;
            vterm_color_rgb(&colour, channel[0], channel[1], channel[2]);
            if (slot >= 0 && slot < 256) vterm_state_set_palette_color(state, slot, &colour);
            at += static_cast<size_t>(used);
            if (at < text.size() && text[at] == ';') ++at;
        }
        return 1;
    }
    static int onBell(void* user) {
        ++static_cast<VirtualTerminal*>(user)->bells;
        return 1;
    }
    static int onProp(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<VirtualTerminal*>(user);
        switch (prop) {
            case VTERM_PROP_ALTSCREEN:
                self->altScreen = val->boolean;
                break;
            case VTERM_PROP_CURSORVISIBLE:
                self->cursorVisible = val->boolean;
                break;
            case VTERM_PROP_CURSORSHAPE:
                self->cursorShape = val->number;
                break;
            case VTERM_PROP_CURSORBLINK:
                self->cursorBlink = val->boolean;
                break;
            case VTERM_PROP_MOUSE:
                self->mouseMode = val->number;
                break;
            case VTERM_PROP_TITLE:
                self->title = val->string ? val->string : "";
                break;
            default:
                break;
        }
        return 1;
    }

    int rows_, columns_;
    bool answersPalette_ = false;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    VTermParserCallbacks fallbacks_{};
    VTermColor defaultPalette_[16];
};

// The PC colour a terminal colour shows, as the back end encodes them in each colour mode
// (ANSI order, the nearest 256-colour entries, or the PC's own RGB); -1 for a default colour or
// anything else.
inline int pcColourOf(const VTermColor& c, platform::ColourMode mode) {
    static const int ansiIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    static const int nearest256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                       240, 63, 83, 87, 203, 207, 227, 231};
    static const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    for (int pc = 0; pc < 16; ++pc) {
        if (VTERM_COLOR_IS_INDEXED(&c)) {
            int want = mode == platform::ColourMode::palette256 ? nearest256[pc] : ansiIndex[pc];
            if (mode != platform::ColourMode::trueColour && c.indexed.idx == want) return pc;
        } else if (VTERM_COLOR_IS_RGB(&c) && mode == platform::ColourMode::trueColour) {
            uint32_t v = static_cast<uint32_t>(c.rgb.red) << 16 |
                         static_cast<uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
            if (v == rgb[pc]) return pc;
        }
    }
    return -1;
}

// A text screen of PC cells (character low byte, attribute high byte).
struct Screen {
    int columns = 80, rows = 25;
    std::vector<uint16_t> cells;
    std::vector<platform::ScrollOp> scrolls;
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = false, cursorBlock = false;
    bool monochrome = false;

    explicit Screen(int r = 25, uint8_t attr = 0x07)
        : rows(r), cells(static_cast<size_t>(80) * r, static_cast<uint16_t>(attr << 8 | ' ')) {}

    uint16_t& at(int row, int col) { return cells[static_cast<size_t>(row) * columns + col]; }
    void put(int row, int col, const std::string& cp437, uint8_t attr) {
        for (unsigned char ch : cp437) {
            if (col >= columns) break;
            at(row, col++) = static_cast<uint16_t>(attr << 8 | ch);
        }
    }
    void fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                at(r, c) = static_cast<uint16_t>(attr << 8 | ch);
    }
    // A double-lined box with a blank inside, as the program's windows are drawn.
    void box(int top, int left, int bottom, int right, uint8_t attr) {
        fill(top, left, bottom, right, ' ', attr);
        fill(top, left, top, right, 0xCD, attr);
        fill(bottom, left, bottom, right, 0xCD, attr);
        fill(top, left, bottom, left, 0xBA, attr);
        fill(top, right, bottom, right, 0xBA, attr);
        at(top, left) = static_cast<uint16_t>(attr << 8 | 0xC9);
        at(top, right) = static_cast<uint16_t>(attr << 8 | 0xBB);
        at(bottom, left) = static_cast<uint16_t>(attr << 8 | 0xC8);
        at(bottom, right) = static_cast<uint16_t>(attr << 8 | 0xBC);
    }
    // The BIOS scroll of a rectangle, recorded for the next frame as the stand-in PC does.
    void scrollUp(int top, int left, int bottom, int right, int lines, uint8_t attr) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                at(r, c) =
                    r + lines <= bottom ? at(r + lines, c) : static_cast<uint16_t>(attr << 8 | ' ');
        scrolls.push_back({top, left, bottom, right, lines});
    }
    void scrollDown(int top, int left, int bottom, int right, int lines, uint8_t attr) {
        for (int r = bottom; r >= top; --r)
            for (int c = left; c <= right; ++c)
                at(r, c) =
                    r - lines >= top ? at(r - lines, c) : static_cast<uint16_t>(attr << 8 | ' ');
        scrolls.push_back({top, left, bottom, right, -lines});
    }
    // The frame of the screen as it is now; the scrolls recorded so far go with it.
    platform::Frame frame() {
        platform::Frame f;
        f.cells = cells.data();
        f.columns = columns;
        f.rows = rows;
        f.cursorRow = cursorRow;
        f.cursorCol = cursorCol;
        f.cursorVisible = cursorVisible;
        f.cursorBlock = cursorBlock;
        f.monochrome = monochrome;
        f.scrolls = std::move(scrolls);
        scrolls.clear();
        return f;
    }
};

// Differences between what the terminal shows and the screen: characters and colours of every
// cell; the terminal's cells right of and below the screen must be blank in default colours.
inline std::string differences(const VirtualTerminal& vt, const Screen& s,
                               platform::ColourMode mode, bool blinkOn = true) {
    std::string out;
    int shown = 0;
    for (int r = 0; r < vt.rows(); ++r) {
        for (int c = 0; c < vt.columns(); ++c) {
            VTermScreenCell cell = vt.cell(r, c);
            char32_t ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            int fg = pcColourOf(cell.fg, mode), bg = pcColourOf(cell.bg, mode);
            char32_t wantCh = U' ';
            int wantFg = -1, wantBg = -1;
            if (r < s.rows && c < s.columns) {
                uint16_t v = s.cells[static_cast<size_t>(r) * s.columns + c];
                uint8_t attr = v >> 8;
                wantCh = platform::cp437Unicode[v & 0xFF];
                wantFg = attr & 15;
                wantBg = (attr >> 4) & 7;
                if ((attr & 0x80) && !blinkOn) wantFg = wantBg;
            }
            if (ch == wantCh && fg == wantFg && bg == wantBg) continue;
            if (++shown > 8) return out + "...";
            out += "(" + std::to_string(r) + "," + std::to_string(c) + ") shows '" +
                   VirtualTerminal::utf8(ch) + "' " + std::to_string(fg) + "/" +
                   std::to_string(bg) + ", wanted '" + VirtualTerminal::utf8(wantCh) + "' " +
                   std::to_string(wantFg) + "/" + std::to_string(wantBg) + "; ";
        }
    }
    return out;
}

// The back end on pipes, with the virtual terminal at their other end.
class Rig {
  public:
    // `before`: what the terminal was set to before the program started.
    explicit Rig(platform::ColourMode mode = platform::ColourMode::trueColour, int rows = 25,
                 int columns = 80, bool quiet = false, const std::string& before = "")
        : Rig(configFor(mode, rows, columns, quiet), before) {}
    explicit Rig(const platform::TerminalConfig& config, const std::string& before = "",
                 bool answersPalette = false)
        : vt(config.rows, config.columns, answersPalette), mode_(config.colours) {
        vt.feed(before);
        if (pipe(toBackend_) != 0 || pipe(fromBackend_) != 0) std::abort();
        fcntl(fromBackend_[0], F_SETFL, O_NONBLOCK);
        backend =
            std::make_unique<platform::TerminalBackend>(toBackend_[0], fromBackend_[1], config);
        pump();
    }
    static platform::TerminalConfig configFor(platform::ColourMode mode, int rows, int columns,
                                              bool quiet) {
        platform::TerminalConfig config;
        config.colours = mode;
        config.columns = columns;
        config.rows = rows;
        config.quiet = quiet;
        return config;
    }
    ~Rig() {
        backend.reset();
        for (int fd : {toBackend_[0], toBackend_[1], fromBackend_[0], fromBackend_[1]})
            close(fd);
    }

    // What the back end wrote since the last call, after the virtual terminal has taken it;
    // the terminal's answers go back to the back end's input.
    std::string pump() {
        std::string got;
        char buf[65536];
        ssize_t n;
        while ((n = read(fromBackend_[0], buf, sizeof buf)) > 0)
            got.append(buf, n);
        vt.feed(got);
        if (!vt.replies.empty()) {
            type(vt.replies);
            vt.replies.clear();
        }
        all += got;
        return got;
    }
    std::string present(Screen& s) {
        backend->present(s.frame());
        return pump();
    }
    void type(const std::string& bytes) {
        if (write(toBackend_[1], bytes.data(), bytes.size()) < 0) std::abort();
    }
    std::string differences(const Screen& s, bool blinkOn = true) const {
        return rig::differences(vt, s, mode_, blinkOn);
    }

    VirtualTerminal vt;
    std::unique_ptr<platform::TerminalBackend> backend;
    std::string all;  // everything the back end wrote

  private:
    platform::ColourMode mode_;
    int toBackend_[2] = {-1, -1};
    int fromBackend_[2] = {-1, -1};
};

}  // namespace rig
