// Keys as the program reads them: the scan codes and control characters by name, and the one
// shape of key table that every screen reading keys uses. The vocabulary of every layer: this
// header depends on nothing of the program.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;  // scan code high byte, character low byte

// Scan codes: the high byte of a KeyCode, and what the console read gives after a 0. Alt with a
// letter gives the letter key's own scan code.
// clang-format off
constexpr uint8_t
    SCAN_ESC = 0x01, SCAN_1 = 0x02, SCAN_2 = 0x03, SCAN_3 = 0x04, SCAN_4 = 0x05, SCAN_5 = 0x06,
    SCAN_6 = 0x07, SCAN_7 = 0x08, SCAN_8 = 0x09, SCAN_9 = 0x0A, SCAN_0 = 0x0B,
    SCAN_BACKSPACE = 0x0E, SCAN_TAB = 0x0F,
    SCAN_Q = 0x10, SCAN_W = 0x11, SCAN_E = 0x12, SCAN_R = 0x13, SCAN_T = 0x14, SCAN_Y = 0x15,
    SCAN_U = 0x16, SCAN_I = 0x17, SCAN_O = 0x18, SCAN_P = 0x19, SCAN_ENTER = 0x1C,
    SCAN_A = 0x1E, SCAN_S = 0x1F, SCAN_D = 0x20, SCAN_F = 0x21, SCAN_G = 0x22, SCAN_H = 0x23,
    SCAN_J = 0x24, SCAN_K = 0x25, SCAN_L = 0x26, SCAN_Z = 0x2C, SCAN_X = 0x2D, SCAN_C = 0x2E,
    SCAN_V = 0x2F, SCAN_B = 0x30, SCAN_N = 0x31, SCAN_M = 0x32, SCAN_SPACE = 0x39,
    SCAN_F1 = 0x3B, SCAN_F2 = 0x3C, SCAN_F3 = 0x3D, SCAN_F4 = 0x3E, SCAN_F5 = 0x3F,
    SCAN_F6 = 0x40, SCAN_F7 = 0x41, SCAN_F8 = 0x42, SCAN_F9 = 0x43, SCAN_F10 = 0x44,
    SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_KP_MINUS = 0x4A, SCAN_LEFT = 0x4B,
    SCAN_RIGHT = 0x4D, SCAN_KP_PLUS = 0x4E, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51,
    SCAN_INS = 0x52, SCAN_DEL = 0x53,
    SCAN_SHIFT_F1 = 0x54, SCAN_SHIFT_F4 = 0x57, SCAN_SHIFT_F5 = 0x58, SCAN_SHIFT_F7 = 0x5A,
    SCAN_SHIFT_F8 = 0x5B,
    SCAN_CTRL_F1 = 0x5E, SCAN_CTRL_F2 = 0x5F, SCAN_CTRL_F3 = 0x60, SCAN_CTRL_F4 = 0x61,
    SCAN_CTRL_F5 = 0x62, SCAN_CTRL_F7 = 0x64, SCAN_CTRL_F8 = 0x65, SCAN_CTRL_F9 = 0x66,
    SCAN_CTRL_F10 = 0x67,
    SCAN_CTRL_LEFT = 0x73, SCAN_CTRL_RIGHT = 0x74, SCAN_CTRL_END = 0x75, SCAN_CTRL_PGDN = 0x76,
    SCAN_CTRL_HOME = 0x77, SCAN_CTRL_PGUP = 0x84, SCAN_F11 = 0x85, SCAN_F12 = 0x86,
    SCAN_CTRL_UP = 0x8D, SCAN_CTRL_KP_MINUS = 0x8E, SCAN_CTRL_KP_PLUS = 0x90,
    SCAN_CTRL_DOWN = 0x91, SCAN_CTRL_INS = 0x92, SCAN_CTRL_DEL = 0x93,
    SCAN_ALT_LEFT = 0x9B, SCAN_ALT_RIGHT = 0x9D;

// Characters the program reads as keys.
constexpr uint8_t
    CHAR_CTRL_A = 0x01, CHAR_CTRL_D = 0x04, CHAR_BACKSPACE = 0x08, CHAR_TAB = 0x09,
    CHAR_ENTER = 0x0D, CHAR_CTRL_O = 0x0F, CHAR_CTRL_Y = 0x19, CHAR_CTRL_Z = 0x1A,
    CHAR_ESC = 0x1B, CHAR_SPACE = 0x20, CHAR_DEL = 0x7F;
// clang-format on

// The low byte of the KeyCode of the grey cursor keys (arrows, Home, End, PgUp, PgDn, Ins, Del).
constexpr uint8_t GREY_KEY = 0xE0;

// The character of a KeyCode, 0 for an extended key (the grey keys give E0h there).
constexpr uint8_t keyCharacter(KeyCode key) {
    const uint8_t character = uint8_t(key & 0xFF);
    return character == GREY_KEY && (key >> 8) != 0 ? 0 : character;
}
constexpr uint8_t keyScan(KeyCode key) {
    return uint8_t(key >> 8);
}

// A row of a key table: a typed character when `character` is not 0, otherwise an extended key
// by its scan code. The table ends with a row whose character and scan are both 0; its result
// is what every key without a row of its own gives. Tables over command codes have the same
// shape (CommandBinding in vocabulary/commands.h).
template <class Result>
struct KeyBinding {
    uint8_t character;
    uint8_t scan;
    Result result;
};

// The result for a key: `character` as the console read gives it, with `scan` the scan code
// that follows a 0.
template <class Result>
constexpr Result lookUpKey(const KeyBinding<Result>* table, uint8_t character, uint8_t scan) {
    const KeyBinding<Result>* row = table;
    for (; row->character != 0 || row->scan != 0; ++row) {
        if (character != 0 ? row->character == character : row->character == 0 && row->scan == scan)
            return row->result;
    }
    return row->result;
}

template <class Result>
constexpr Result lookUpKey(const KeyBinding<Result>* table, KeyCode key) {
    return lookUpKey(table, keyCharacter(key), keyScan(key));
}
