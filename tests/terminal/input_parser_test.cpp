// The terminal input parser: byte sequences that xterm, tmux, rxvt, the Linux console and the
// kitty keyboard protocol really send, turned into BIOS KeyCodes, shift flags and mouse events.
#include "platform/terminal/input_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::InputEvent;
using platform::InputParser;

// Events in a short form: "key 3B00/00" (KeyCode/shift flags), "mods 08", "mouse 2,4 b1",
// "mouse 2,4 b1 px 24,44".
std::string describe(const InputEvent& e) {
    char buf[64];
    switch (e.kind) {
        case InputEvent::key:
            std::snprintf(buf, sizeof buf, "key %04X/%02X", e.keyCode, e.shift);
            break;
        case InputEvent::modifiers:
            std::snprintf(buf, sizeof buf, "mods %02X", e.shift);
            break;
        case InputEvent::mouse:
            if (e.px >= 0) {
                std::snprintf(buf, sizeof buf, "mouse %d,%d b%d px %d,%d", e.row, e.col, e.buttons,
                              e.px, e.py);
            } else {
                std::snprintf(buf, sizeof buf, "mouse %d,%d b%d", e.row, e.col, e.buttons);
            }
            break;
        default:
            std::snprintf(buf, sizeof buf, "kind %d", e.kind);
            break;
    }
    return buf;
}

std::string drain(InputParser& p) {
    std::string out;
    InputEvent e;
    while (p.nextEvent(e))
        out += (out.empty() ? "" : " | ") + describe(e);
    return out;
}

// Feeds the bytes as one read, then lets the Esc timeout pass.
std::string parse(const std::string& bytes, bool kitty = false) {
    InputParser p;
    p.setKittyKeyboard(kitty);
    for (unsigned char b : bytes)
        p.feed(b, 1000);
    p.expire(1000 + InputParser::defaultEscTimeout);
    return drain(p);
}

struct Case {
    const char* what;
    std::string bytes;
    const char* events;
};

void expectAll(const std::vector<Case>& cases, bool kitty) {
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.bytes, kitty), c.events) << c.what;
}

TEST(InputParser, XtermKeys) {
    // clang-format off
    expectAll({
        {"a",               "a",                "key 1E61/00"},
        {"A",               "A",                "key 1E41/02"},
        {"!",               "!",                "key 0221/02"},
        {"space",           " ",                "key 3920/00"},
        {"Enter",           "\r",               "key 1C0D/00"},
        {"Tab",             "\t",               "key 0F09/00"},
        {"Shift+Tab",       "\x1b[Z",           "key 0F00/02"},
        {"Backspace DEL",   "\x7f",             "key 0E08/00"},
        {"Backspace BS",    "\x08",             "key 0E08/00"},
        {"Esc alone",       "\x1b",             "key 011B/00"},
        {"Ctrl+A",          "\x01",             "key 1E01/04"},
        {"Ctrl+D",          "\x04",             "key 2004/04"},
        {"Ctrl+O",          "\x0f",             "key 180F/04"},
        {"Ctrl+C",          "\x03",             "key 2E03/04"},
        {"F1",              "\x1bOP",           "key 3B00/00"},
        {"F4",              "\x1bOS",           "key 3E00/00"},
        {"Shift+F1",        "\x1b[1;2P",        "key 5400/02"},
        {"Ctrl+F1",         "\x1b[1;5P",        "key 5E00/04"},
        {"Alt+F1",          "\x1b[1;3P",        "key 6800/08"},
        {"Ctrl+F3",         "\x1b[1;5R",        "key 6000/04"},
        {"F5",              "\x1b[15~",         "key 3F00/00"},
        {"Shift+F8",        "\x1b[19;2~",       "key 5B00/02"},
        {"Alt+F9",          "\x1b[20;3~",       "key 7000/08"},
        {"Ctrl+F10",        "\x1b[21;5~",       "key 6700/04"},
        {"F12",             "\x1b[24~",         "key 8600/00"},
        {"Ins",             "\x1b[2~",          "key 52E0/00"},
        {"Del",             "\x1b[3~",          "key 53E0/00"},
        {"Ctrl+Ins",        "\x1b[2;5~",        "key 92E0/04"},
        {"Ctrl+Del",        "\x1b[3;5~",        "key 93E0/04"},
        {"Home",            "\x1b[H",           "key 47E0/00"},
        {"End",             "\x1b[F",           "key 4FE0/00"},
        {"Ctrl+Home",       "\x1b[1;5H",        "key 77E0/04"},
        {"Ctrl+End",        "\x1b[1;5F",        "key 75E0/04"},
        {"PgUp",            "\x1b[5~",          "key 49E0/00"},
        {"PgDn",            "\x1b[6~",          "key 51E0/00"},
        {"Up",              "\x1b[A",           "key 48E0/00"},
        {"Down in DECCKM",  "\x1bOB",           "key 50E0/00"},
        {"Shift+Left",      "\x1b[1;2D",        "key 4BE0/02"},
        {"Shift+Up",        "\x1b[1;2A",        "key 48E0/02"},
        {"Ctrl+Right",      "\x1b[1;5C",        "key 74E0/04"},
        {"Ctrl+Down",       "\x1b[1;5B",        "key 91E0/04"},
        {"Alt+Right",       "\x1b[1;3C",        "key 9D00/08"},
        {"Alt+Left",        "\x1b[1;3D",        "key 9B00/08"},
        {"Ctrl+KP+",        "\x1bO5k",          "key 9000/04"},
        {"Ctrl+KP-",        "\x1bO5m",          "key 8E00/04"},
        {"KP+",             "\x1bOk",           "key 4E2B/00"},
        {"KP Enter",        "\x1bOM",           "key E00D/00"},
        {"KP 0",            "\x1bOp",           "key 0B30/00"},
        {"Alt+f",           "\x1b" "f",         "key 2100/08"},
        {"Alt+F",           "\x1b" "F",         "key 2100/0A"},
        {"Alt+1",           "\x1b" "1",         "key 7800/08"},
        {"Alt+0",           "\x1b" "0",         "key 8100/08"},
        {"Alt+Backspace",   "\x1b\x7f",         "key 0E00/08"},
        {"Alt+Enter",       "\x1b\r",           "key 1C00/08"},
        {"Alt+Esc",         "\x1b\x1b",         "key 0100/08"},
        {"Ctrl+Enter (S-Enter) with modifyOtherKeys",
                            "\x1b[27;5;13~",    "key 1C0A/04"},
        {"Ctrl+Tab with modifyOtherKeys",
                            "\x1b[27;5;9~",     "key 9400/04"},
        {"keys in one read", "ab\x1b[A\r",      "key 1E61/00 | key 3062/00 | key 48E0/00 | key 1C0D/00"},
    }, false);
    // clang-format on
}

TEST(InputParser, TmuxLinuxConsoleAndRxvtKeys) {
    // clang-format off
    expectAll({
        {"tmux Home",       "\x1b[1~",          "key 47E0/00"},
        {"tmux End",        "\x1b[4~",          "key 4FE0/00"},
        {"rxvt Home",       "\x1b[7~",          "key 47E0/00"},
        {"rxvt F1",         "\x1b[11~",         "key 3B00/00"},
        {"Linux F1",        "\x1b[[A",          "key 3B00/00"},
        {"Linux F5",        "\x1b[[E",          "key 3F00/00"},
        {"tmux C-Enter",    "\x1b[13;5u",       "key 1C0A/04"},
        {"tmux C-Tab",      "\x1b[9;5u",        "key 9400/04"},
        {"tmux C-S-a",      "\x1b[65;6u",       "key 1E01/06"},
        // tmux 3.3a leaks an internal key number for C-KP+; no PC key answers to it.
        {"tmux leaked code", "\x1b[1106354;5u", ""},
        {"old Alt+Up",      "\x1b\x1b[A",       "key 9800/08"},
    }, false);
    // clang-format on
}

// The Linux console's application keypad, as its keymap sends it: plus, minus, times and divide
// as SS3 l, S, R and Q, which elsewhere are a comma and F4, F3 and F2; Ctrl and Shift come from
// the console's shift state.
uint8_t heldShift = 0;
uint8_t consoleShift() {
    return heldShift;
}

TEST(InputParser, LinuxConsoleKeypad) {
    struct Keypad {
        const char* what;
        const char* bytes;
        uint8_t held;
        const char* console;  // under TERM=linux
        const char* other;    // anywhere else
    };
    // clang-format off
    const Keypad cases[] = {
        {"KP+",         "\x1bOl", 0, "key 4E2B/00", "key 332C/00"},
        {"KP-",         "\x1bOS", 0, "key 4A2D/00", "key 3E00/00"},
        {"KP*",         "\x1bOR", 0, "key 372A/00", "key 3D00/00"},
        {"KP/",         "\x1bOQ", 0, "key E02F/00", "key 3C00/00"},
        {"Ctrl+KP+",    "\x1bOl", 4, "key 9000/04", "key 332C/00"},
        {"Ctrl+KP-",    "\x1bOS", 4, "key 8E00/04", "key 3E00/00"},
        {"Num Lock",    "\x1bOP", 0, "",            "key 3B00/00"},
        {"KP Enter",    "\x1bOM", 0, "key E00D/00", "key E00D/00"},
        {"KP 7",        "\x1bOw", 0, "key 0837/00", "key 0837/00"},
        {"F1 stays",    "\x1b[[A", 0, "key 3B00/00", "key 3B00/00"},
    };
    // clang-format on
    for (const Keypad& c : cases) {
        heldShift = c.held;
        InputParser console, other;
        console.setLinuxConsole(true, consoleShift);
        for (unsigned char b : std::string(c.bytes)) {
            console.feed(b, 1000);
            other.feed(b, 1000);
        }
        EXPECT_EQ(drain(console), c.console) << c.what;
        EXPECT_EQ(drain(other), c.other) << c.what;
    }
    heldShift = 0;
}

// As rxvt-unicode 9.30 sent them; the Linux console numbers F11 to F20 the same way.
TEST(InputParser, RxvtModifiedKeys) {
    // clang-format off
    expectAll({
        {"Shift+Up",        "\x1b[a",           "key 48E0/02"},
        {"Shift+Down",      "\x1b[b",           "key 50E0/02"},
        {"Alt+Shift+Right", "\x1b\x1b[c",       "key 9D00/0A"},
        {"Ctrl+Left",       "\x1bOd",           "key 73E0/04"},
        {"Ctrl+Down",       "\x1bOb",           "key 91E0/04"},
        {"Ctrl+Alt+Up",     "\x1b\x1bOa",       "key 9800/0C"},
        {"Ctrl+Ins",        "\x1b[2^",          "key 92E0/04"},
        {"Ctrl+Del",        "\x1b[3^",          "key 93E0/04"},
        {"Ctrl+Home",       "\x1b[7^",          "key 77E0/04"},
        {"Ctrl+End",        "\x1b[8^",          "key 75E0/04"},
        {"Ctrl+F1",         "\x1b[11^",         "key 5E00/04"},
        {"Ctrl+F10",        "\x1b[21^",         "key 6700/04"},
        {"Shift+F3",        "\x1b[25~",         "key 5600/02"},
        {"Shift+F4",        "\x1b[26~",         "key 5700/02"},
        {"Shift+F7",        "\x1b[31~",         "key 5A00/02"},
        {"Shift+F8",        "\x1b[32~",         "key 5B00/02"},
        {"Shift+F10",       "\x1b[34~",         "key 5D00/02"},
        {"Ctrl+Shift+F1",   "\x1b[23^",         "key 5E00/06"},
        {"Alt+F4",          "\x1b\x1b[14~",     "key 6B00/08"},
        // '$' would be an intermediate byte; the key after it must not be taken for the final.
        {"Shift+Del, x",    "\x1b[3$x",         "key 53E0/02 | key 2D78/00"},
        {"Shift+Home",      "\x1b[7$",          "key 47E0/02"},
        {"Ctrl+Shift+Ins",  "\x1b[2@",          "key 92E0/06"},
    }, false);
    // clang-format on

    // F11 and F12 send what Shift+F1 and Shift+F2 send; the back end knows the terminal by
    // its name and takes them for the shifted keys, which the program uses.
    InputParser p;
    for (unsigned char b : std::string("\x1b[23~\x1b[24~"))
        p.feed(b, 1000);
    EXPECT_EQ(drain(p), "key 8500/00 | key 8600/00");
    p.setShiftedFunctionKeys(true);
    for (unsigned char b : std::string("\x1b[23~\x1b[24~\x1b[15~"))
        p.feed(b, 1000);
    EXPECT_EQ(drain(p), "key 5400/02 | key 5500/02 | key 3F00/00");
}

TEST(InputParser, KittyKeyboardProtocol) {
    // clang-format off
    expectAll({
        {"Esc",             "\x1b[27u",         "key 011B/00"},
        {"Alt+x",           "\x1b[120;3u",      "key 2D00/08"},
        {"Ctrl+a",          "\x1b[97;5u",       "key 1E01/04"},
        {"Shift+Tab",       "\x1b[9;2u",        "key 0F00/02"},
        {"F1",              "\x1b[P",           "key 3B00/00"},
        {"F3",              "\x1b[13~",         "key 3D00/00"},
        {"a with text",     "\x1b[97;;97u",     "key 1E61/00"},
        {"A, shifted key",  "\x1b[97:65;2;65u", "key 1E41/02"},
        {"A, shift only",   "\x1b[97;2u",       "key 1E41/02"},
        {"a with Caps Lock", "\x1b[97;65u",     "key 1E41/00"},
        {"!, shifted key",  "\x1b[49:33;2u",    "key 0221/02"},
        {"a released",      "\x1b[97;1:3u",     ""},
        {"a repeated",      "\x1b[97;1:2u",     "key 1E61/00"},
        {"F8 released",     "\x1b[19;1:3~",     ""},
        {"Up released",     "\x1b[1;1:3A",      ""},
        {"Ctrl+KP+",        "\x1b[57413;5u",    "key 9000/04"},
        {"Ctrl+KP-",        "\x1b[57412;5u",    "key 8E00/04"},
        {"KP 0",            "\x1b[57399u",      "key 0B30/00"},
        {"KP Enter",        "\x1b[57414u",      "key E00D/00"},
        {"KP Left",         "\x1b[57417u",      "key 4BE0/00"},
        {"Enter",           "\x1b[13u",         "key 1C0D/00"},
        {"Backspace",       "\x1b[127u",        "key 0E08/00"},
        {"Caps Lock key",   "\x1b[57358u",      ""},
        {"e acute as text", "\x1b[101;;233u",   "key 0082/00"},
    }, true);
    // clang-format on
}

// Alt+Right and Alt+Left reach the program as one key each with Alt in its flags, however the
// terminal spells them; with Shift they keep Shift as well.
TEST(InputParser, AltArrowsAreOneKeyInEveryProtocol) {
    // clang-format off
    const Case legacy[] = {
        {"xterm, tmux Alt+Right",       "\x1b[1;3C",       "key 9D00/08"},
        {"xterm, tmux Alt+Left",        "\x1b[1;3D",       "key 9B00/08"},
        {"rxvt Alt+Right (ESC prefix)", "\x1b\x1b[C",      "key 9D00/08"},
        {"rxvt Alt+Left (ESC prefix)",  "\x1b\x1b[D",      "key 9B00/08"},
        {"Alt+Shift+Right",             "\x1b[1;4C",       "key 9D00/0A"},
        {"Alt+Shift+Left",              "\x1b[1;4D",       "key 9B00/0A"},
    };
    const Case kitty[] = {
        {"kitty Alt+Right",             "\x1b[1;3C",       "key 9D00/08"},
        {"kitty Alt+Left with events",  "\x1b[57443;3u\x1b[1;3:1D\x1b[1;3:3D\x1b[57443;3:3u",
                                                           "key 9B00/08"},
        {"kitty Alt+Shift+Right",       "\x1b[1;4C",       "key 9D00/0A"},
        {"kitty Alt alone",             "\x1b[57443;3u\x1b[57443;3:3u", "mods 08 | mods 00"},
    };
    // clang-format on
    for (const Case& c : legacy)
        EXPECT_EQ(parse(c.bytes, false), c.events) << c.what;
    for (const Case& c : kitty)
        EXPECT_EQ(parse(c.bytes, true), c.events) << c.what;
}

TEST(InputParser, KittyModifierKeysAloneBecomeModifierEvents) {
    // clang-format off
    expectAll({
        {"lone Alt",        "\x1b[57443;3u\x1b[57443;3:3u",                 "mods 08 | mods 00"},
        {"right Alt",       "\x1b[57449;3u\x1b[57449;3:3u",                 "mods 08 | mods 00"},
        {"Alt held, repeated", "\x1b[57443;3u\x1b[57443;3:2u\x1b[57443;3:3u", "mods 08 | mods 00"},
        {"Alt+f",           "\x1b[57443;3u\x1b[102;3u\x1b[102;3:3u\x1b[57443;3:3u", "key 2100/08"},
        {"Shift+Left",      "\x1b[57441;2u\x1b[1;2D\x1b[57441;2:3u",
                                                                "mods 02 | key 4BE0/02 | mods 00"},
        {"Ctrl then Alt",   "\x1b[57442u\x1b[57443;7u\x1b[57442;7:3u\x1b[57443;3:3u",
                                                                            "mods 04 | mods 00"},
        {"both Shifts",     "\x1b[57441u\x1b[57447;2u\x1b[57441;2:3u\x1b[57447;2:3u",
                                                                            "mods 02 | mods 00"},
        // Make subordinate and Promote: Alt+Shift+Right and Left, pressed and let go in either
        // order, are keys and never a lone Alt.
        {"Alt, Shift, Right, Shift up, Alt up",
            "\x1b[57443;3u\x1b[57441;4u\x1b[1;4C\x1b[1;4:3C\x1b[57441;4:3u\x1b[57443;3:3u",
                                                                "mods 02 | key 9D00/0A | mods 00"},
        {"Alt, Shift, Left, Alt up, Shift up",
            "\x1b[57443;3u\x1b[57441;4u\x1b[1;4D\x1b[1;4:3D\x1b[57443;4:3u\x1b[57441;2:3u",
                                                                "mods 02 | key 9B00/0A | mods 00"},
        {"Shift, Alt, Right, Shift up, Alt up",
            "\x1b[57441;2u\x1b[57443;4u\x1b[1;4C\x1b[1;4:3C\x1b[57441;4:3u\x1b[57443;3:3u",
                                                                "mods 02 | key 9D00/0A | mods 00"},
        {"Shift, Alt, Left, Alt up, Shift up",
            "\x1b[57441;2u\x1b[57443;4u\x1b[1;4D\x1b[1;4:3D\x1b[57443;4:3u\x1b[57441;2:3u",
                                                                "mods 02 | key 9B00/0A | mods 00"},
        // The release of Alt was lost (the window lost the focus): the next key lets it go.
        {"lost release",    "\x1b[57443;3u\x1b[97u",                          "key 1E61/00"},
    }, true);
    // clang-format on
}

// Alt alone is Alt pressed and let go with no other key pressed in between: any key at all,
// modifier or not, a key the PC lacks or a click, makes it no menu-bar press.
TEST(InputParser, KittyAltAloneOnlyWithNothingPressedInBetween) {
    const char* const between[][2] = {
        {"Shift", "\x1b[57441;4u\x1b[57441;4:3u"},
        {"right Shift", "\x1b[57447;4u\x1b[57447;4:3u"},
        {"Ctrl", "\x1b[57442;7u\x1b[57442;7:3u"},
        {"right Ctrl", "\x1b[57448;7u\x1b[57448;7:3u"},
        {"Super", "\x1b[57444;11u\x1b[57444;11:3u"},
        {"Hyper", "\x1b[57445;19u\x1b[57445;19:3u"},
        {"Meta", "\x1b[57446;35u\x1b[57446;35:3u"},
        {"AltGr", "\x1b[57453;3u\x1b[57453;3:3u"},
        {"level 5", "\x1b[57454;3u\x1b[57454;3:3u"},
        {"Caps Lock", "\x1b[57358;3u\x1b[57358;67:3u"},
        {"Num Lock", "\x1b[57360;3u\x1b[57360;131:3u"},
        {"Print", "\x1b[57361;3u\x1b[57361;3:3u"},
        {"a", "\x1b[97;3u\x1b[97;3:3u"},
        {"Space", "\x1b[32;3u\x1b[32;3:3u"},
        {"Enter", "\x1b[13;3u\x1b[13;3:3u"},
        {"Esc", "\x1b[27;3u\x1b[27;3:3u"},
        {"Right", "\x1b[1;3C\x1b[1;3:3C"},
        {"F1", "\x1b[1;3P\x1b[1;3:3P"},
        {"F5", "\x1b[15;3~\x1b[15;3:3~"},
        {"KP+", "\x1b[57413;3u\x1b[57413;3:3u"},
        {"click", "\x1b[<8;5;3M\x1b[<8;5;3m"},
    };
    for (const auto& [name, keys] : between) {
        std::string events = parse(std::string("\x1b[57443;3u") + keys + "\x1b[57443;3:3u", true);
        // No modifier event with Alt in it: "mods 08", "mods 0A", "mods 0C", ...
        for (size_t at = events.find("mods "); at != std::string::npos;
             at = events.find("mods ", at + 1)) {
            int flags = std::stoi(events.substr(at + 5, 2), nullptr, 16);
            EXPECT_EQ(flags & 0x08, 0) << name << ": " << events;
        }
    }
    // And it still counts once nothing came between.
    EXPECT_EQ(parse("\x1b[57443;3u\x1b[57443;3:3u\x1b[57443;3u\x1b[57443;3:3u", true),
              "mods 08 | mods 00 | mods 08 | mods 00");
}

TEST(InputParser, ModifierKeysAreIgnoredUntilTheProtocolIsOn) {
    // Outside the kitty protocol a modified key never leaves a modifier held behind.
    EXPECT_EQ(parse("\x1b[1;3C"), "key 9D00/08");
}

TEST(InputParser, MouseReports) {
    // clang-format off
    expectAll({
        {"SGR press",       "\x1b[<0;5;3M",                     "mouse 2,4 b1"},
        {"SGR drag, release", "\x1b[<0;5;3M\x1b[<32;12;5M\x1b[<0;12;5m",
                                                    "mouse 2,4 b1 | mouse 4,11 b1 | mouse 4,11 b0"},
        {"right button",    "\x1b[<2;1;1M\x1b[<2;1;1m",         "mouse 0,0 b2 | mouse 0,0 b0"},
        {"both buttons",    "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m",
                                                    "mouse 0,0 b1 | mouse 0,0 b3 | mouse 0,0 b2"},
        {"Ctrl+click",      "\x1b[<16;3;3M",                    "mouse 2,2 b1"},
        {"middle button",   "\x1b[<1;3;3M",                     ""},
        {"wheel",           "\x1b[<64;3;3M\x1b[<65;3;3M",       ""},
        {"X10 press, release", "\x1b[M\x20\x25\x23\x1b[M\x23\x25\x23",
                                                                "mouse 2,4 b1 | mouse 2,4 b0"},
    }, false);
    // clang-format on
}

TEST(InputParser, PixelMouseReportsGiveCellsAndPixels) {
    InputParser p;
    p.setMousePixels(10, 20);
    for (unsigned char b : std::string("\x1b[<0;25;45M"))
        p.feed(b, 0);
    EXPECT_EQ(drain(p), "mouse 2,2 b1 px 24,44");
}

TEST(InputParser, PasteIsTypedAndCannotStartASequence) {
    // A pasted ESC never acts: "\x1b[31m" inside the paste types "[31m".
    EXPECT_EQ(parse("\x1b[200~ab\x1b[31mc\r\nd\x1b[201~e"),
              "key 1E61/00 | key 3062/00 | key 1A5B/00 | key 0433/00 | key 0231/00 | "
              "key 326D/00 | key 2E63/00 | key 1C0D/00 | key 2064/00 | key 1265/00");
    EXPECT_EQ(parse("\x1b[200~\xc3\xa9\x07\t\x1b[201~"), "key 0082/00 | key 0F09/00");
}

TEST(InputParser, Utf8CharactersBecomeCodePage437) {
    EXPECT_EQ(parse("\xc3\xa9"), "key 0082/00");      // é
    EXPECT_EQ(parse("\xe2\x96\x91"), "key 00B0/00");  // ░
    EXPECT_EQ(parse("\xe2\x82\xac"), "");             // € has no glyph of its own
    // A symbol whose glyph is a low byte would arrive as a control key: it is dropped.
    EXPECT_EQ(parse("\xe2\x98\xba"), "");      // ☺
    EXPECT_EQ(parse("\xc3x"), "key 2D78/00");  // a broken character is dropped
}

TEST(InputParser, CharactersCodePage437LacksAreCountedForTheBell) {
    const std::pair<const char*, int> cases[] = {
        {"\xc3\xa9\xc3\xbc\xc3\xb1\xc2\xa3\xc2\xb0", 0},  // é ü ñ £ °
        {"\xe2\x82\xac", 1},                              // €
        {"\xe2\x98\xba\xe2\x82\xac", 2},                  // ☺ would be a control byte, and €
        {"\x1b[8364u", 1},                                // € by the kitty protocol
        {"\x1b[200~\xe2\x82\xac\x1b[201~", 1},            // € pasted
        {"\xc2\x9b", 0},                                  // a C1 control is no character
    };
    for (const auto& [bytes, refused] : cases) {
        InputParser p;
        for (unsigned char b : std::string(bytes))
            p.feed(b, 1000);
        EXPECT_EQ(p.takeRefused(), refused) << bytes;
        EXPECT_EQ(p.takeRefused(), 0);
    }
}

TEST(InputParser, EscTimeout) {
    InputParser p;
    p.setEscTimeout(10'000);
    p.feed(0x1b, 0);
    EXPECT_EQ(p.deadline(), 10'000);
    p.expire(9'999);
    EXPECT_EQ(drain(p), "");
    p.expire(10'000);
    EXPECT_EQ(drain(p), "key 011B/00");
    EXPECT_EQ(p.deadline(), -1);

    // A byte soon after ESC makes Alt with it; one after the timeout is a key of its own.
    p.feed(0x1b, 100'000);
    p.feed('x', 105'000);
    EXPECT_EQ(drain(p), "key 2D00/08");
    p.feed(0x1b, 200'000);
    p.feed('x', 215'000);
    EXPECT_EQ(drain(p), "key 011B/00 | key 2D78/00");

    // A sequence split over several reads goes on as long as its bytes keep coming.
    p.feed(0x1b, 300'000);
    p.feed('[', 308'000);
    p.feed('A', 316'000);
    EXPECT_EQ(drain(p), "key 48E0/00");

    // ESC [ alone is Alt+[; an unfinished sequence is dropped without typing its bytes.
    p.feed(0x1b, 400'000);
    p.feed('[', 400'000);
    p.expire(500'000);
    EXPECT_EQ(drain(p), "key 1A00/08");
    for (char c : std::string("\x1b[1;5"))
        p.feed(static_cast<uint8_t>(c), 600'000);
    p.expire(700'000);
    p.feed('a', 700'000);
    EXPECT_EQ(drain(p), "key 1E61/00");
}

TEST(InputParser, NoiseIsDroppedWithoutTypingIt) {
    std::string longSequence = "\x1b[";
    for (int i = 0; i < 100; ++i)
        longSequence += "1;";
    EXPECT_EQ(parse(longSequence + "Ax"), "key 2D78/00");
    EXPECT_EQ(parse("\x1b[1;5\x01"), "key 1E01/04");  // a control byte ends a broken sequence
    EXPECT_EQ(parse("\x1b[?5;6X"), "");               // unknown private sequences
}

TEST(InputParser, RepliesOfTheTerminal) {
    InputParser p;
    for (unsigned char b : std::string("\x1b[?31u\x1b[?1016;2$y\x1b[?62;22c"))
        p.feed(b, 0);
    EXPECT_EQ(drain(p), "");
    platform::TerminalReply r;
    ASSERT_TRUE(p.nextReply(r));
    EXPECT_EQ(r.kind, platform::TerminalReply::kittyFlags);
    EXPECT_EQ(r.value, 31);
    ASSERT_TRUE(p.nextReply(r));
    EXPECT_EQ(r.kind, platform::TerminalReply::modeReport);
    EXPECT_EQ(r.mode, 1016);
    EXPECT_EQ(r.value, 2);
    ASSERT_TRUE(p.nextReply(r));
    EXPECT_EQ(r.kind, platform::TerminalReply::deviceAttributes);
    EXPECT_FALSE(p.nextReply(r));
}

// The cursor's style and the palette slots as the terminal answers DECRQSS and OSC 4 with them.
TEST(InputParser, CursorStyleAndPaletteAnswers) {
    struct Answer {
        const char* what;
        std::string bytes;
        const char* reply;  // "cursor 2", "slot 3 rgb:...", or "" for no reply
        const char* events;
    };
    // clang-format off
    const Answer answers[] = {
        {"xterm: a steady block",        "\x1bP1$r2 q\x1b\\",             "cursor 2",  ""},
        {"VT numbering: blinking bar",  "\x1bP0$r5 q\x1b\\",             "cursor 5",  ""},
        {"no number: the default",      "\x1bP1$r q\x1b\\",              "cursor 0",  ""},
        {"refused question",            "\x1bP0$r\x1b\\",                "",          ""},
        {"another setting's answer",    "\x1bP1$r0m\x1b\\",              "",          ""},
        {"a style DECSCUSR lacks",      "\x1bP1$r9 q\x1b\\",             "",          ""},
        {"palette slot, ST",            "\x1b]4;3;rgb:aaaa/5555/0000\x1b\\", "slot 3 rgb:aaaa/5555/0000", ""},
        {"palette slot, BEL",           "\x1b]4;15;rgb:ff/ff/ff\a",      "slot 15 rgb:ff/ff/ff", ""},
        {"a colour that is no colour",  "\x1b]4;3;rgb:aa;(0)\x1b\\",  "",          ""},
        {"a slot beyond 255",           "\x1b]4;999;rgb:0/0/0\x1b\\",     "",          ""},
        {"another OSC",                 "\x1b]11;rgb:0/0/0\x1b\\",        "",          ""},
        // Typed, not answered: the ESC and its letter are Alt with the letter.
        {"Alt+Shift+P typed",           "\x1bP",                         "",          "key 1900/0A"},
        {"Alt+] typed",                 "\x1b]",                         "",          "key 1B00/08"},
        // A control byte cannot be in an answer: what was read is dropped, the key is typed.
        {"a string cut by Enter",       "\x1bP1$r\r",                    "",          "key 1C0D/00"},
        {"a string cut by a key",       "\x1b]4;1\x1b[A",                "",          "key 48E0/00"},
    };
    // clang-format on
    for (const Answer& a : answers) {
        InputParser p;
        for (unsigned char b : a.bytes)
            p.feed(b, 1000);
        p.expire(1000 + InputParser::defaultEscTimeout);
        EXPECT_EQ(drain(p), a.events) << a.what;
        std::string got;
        platform::TerminalReply r;
        while (p.nextReply(r)) {
            if (r.kind == platform::TerminalReply::cursorStyle)
                got += "cursor " + std::to_string(r.value);
            if (r.kind == platform::TerminalReply::paletteColour)
                got += "slot " + std::to_string(r.mode) + " " + r.colour;
        }
        EXPECT_EQ(got, a.reply) << a.what;
        p.feed('a', 2'000'000);
        EXPECT_EQ(drain(p), "key 1E61/00") << a.what << ": keys read right afterwards";
    }
}

TEST(InputParser, RecoversFromAnyNoise) {
    // Random bytes mixed with pieces of real sequences: every event stays sane, and once the
    // noise ends (a paste it may have opened closed, the Esc timeout passed) keys read right.
    const std::string pieces[] = {"\x1b", "\x1b[", "\x1bO",     "[1;5", "~", "u",    "\x1b[<0;",
                                  "M",    "m",     "\x1b[200~", ";",    ":", "\xc3", "\xe2\x96"};
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 16; };
    InputParser p;
    p.setKittyKeyboard(true);
    int64_t now = 0;
    for (int i = 0; i < 200'000; ++i) {
        if (next() % 4 == 0) {
            for (char c : pieces[next() % std::size(pieces)])
                p.feed(static_cast<uint8_t>(c), now);
        } else {
            p.feed(static_cast<uint8_t>(next()), now);
        }
        now += next() % 3 == 0 ? 60'000 : 10;
        InputEvent e;
        while (p.nextEvent(e)) {
            if (e.kind == InputEvent::key) {
                ASSERT_NE(e.keyCode, 0);
            }
            if (e.kind == InputEvent::mouse) {
                ASSERT_GE(e.row, 0);
                ASSERT_GE(e.col, 0);
                ASSERT_EQ(e.buttons & ~3, 0);
            }
        }
    }
    for (char c : std::string("\x1b[201~"))
        p.feed(static_cast<uint8_t>(c), now);
    p.expire(now + InputParser::defaultEscTimeout);
    drain(p);
    p.feed('a', now + InputParser::defaultEscTimeout);
    EXPECT_EQ(drain(p), "key 1E61/00");
}

}  // namespace

namespace {

TEST(InputParser, EveryKeyOfABurstIsKeptInOrder) {
    // Keys typed far ahead of the program (a paste without bracketed paste), as one read.
    InputParser p;
    std::string typed;
    for (int i = 0; i < 5000; ++i)
        typed += static_cast<char>('a' + i % 26);
    for (unsigned char b : typed + "\x1b[1;3C")
        p.feed(b, 1000);
    EXPECT_EQ(p.takeRefused(), 0);
    InputEvent e;
    std::string got;
    while (p.nextEvent(e) && (e.keyCode & 0xFF) != 0)
        got += static_cast<char>(e.keyCode & 0xFF);
    EXPECT_EQ(got, typed);
    EXPECT_EQ(e.keyCode, 0x9D00);  // the Alt+Right after them
    EXPECT_FALSE(p.nextEvent(e));
}

}  // namespace
