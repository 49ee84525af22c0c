// Command codes: every key, menu choice and dialog result reaches the program as one of these.
// The vocabulary of every layer: this header depends on nothing of the program.
#pragma once

#include <cstdint>

using Command = uint16_t;

// The bits of a code, by what they tell.
// Menus add this to navigation codes; it also marks a code that ends a dialog or a menu.
constexpr Command CMD_END_FLAG = 0x0400;
// A code with any of these set leaves a menu whatever its mode (commands, mouse codes).
constexpr Command CMD_LEAVE_BITS = 0x0F00;
// Set in the codes a pull-down goes on with (4) and clear in those the bar goes on with (3).
constexpr Command CMD_PULLDOWN_BIT = 0x0004;
// The low byte names the move; CMD_LEFT_OUT and CMD_WORD_LEFT_OUT share it, and so do the
// right-hand pair.
constexpr Command CMD_MOVE_BYTE = 0x00FF;

constexpr bool endsDialog(Command code) {
    return (code & CMD_END_FLAG) != 0;
}
constexpr Command withEnd(Command code) {
    return Command(code | CMD_END_FLAG);
}
constexpr Command withoutEnd(Command code) {
    return Command(code & ~CMD_END_FLAG);
}
constexpr bool leavesMenu(Command code) {
    return (code & CMD_LEAVE_BITS) != 0;
}
constexpr uint8_t moveByte(Command code) {
    return uint8_t(code & CMD_MOVE_BYTE);
}

// clang-format off
//        name                   code      what it does
constexpr Command CMD_LEFT_OUT          = 0x0001;  // cursor left out of the field
constexpr Command CMD_RIGHT_OUT         = 0x0002;  // cursor right out of the field
constexpr Command CMD_PREV_FIELD        = 0x0003;  // Shift+Tab
constexpr Command CMD_NEXT_FIELD        = 0x0004;  // Tab
constexpr Command CMD_UP                = 0x0006;  // previous shown task
constexpr Command CMD_DOWN              = 0x0007;  // next shown task, or a new one at the end
constexpr Command CMD_CTRL_PLUS         = 0x000A;  // Ctrl + keypad plus
constexpr Command CMD_CTRL_MINUS        = 0x000B;  // Ctrl + keypad minus
constexpr Command CMD_MENU_BAR          = 0x000C;  // the Alt key alone
constexpr Command CMD_ENTER             = 0x000D;  // Enter
constexpr Command CMD_CHOICES           = 0x000E;  // Shift+F1: offer a choice list
constexpr Command CMD_DONE              = 0x001B;  // Esc, or a command that is done
constexpr Command CMD_START             = 0x0200;  // begin or resume editing
constexpr Command CMD_WORD_LEFT_OUT     = 0x0201;  // Ctrl+Left on the second character
constexpr Command CMD_WORD_RIGHT_OUT    = 0x0202;  // Right, as a menu in mode 3 reports it
constexpr Command CMD_PAGE_UP           = 0x0206;
constexpr Command CMD_PAGE_DOWN         = 0x0207;
constexpr Command CMD_FIRST             = 0x0208;  // Ctrl+Home
constexpr Command CMD_LAST              = 0x0209;  // Ctrl+End
constexpr Command CMD_CALENDAR          = 0x0460;
constexpr Command CMD_DELETE            = 0x0710;
constexpr Command CMD_COPY_MARKED       = 0x0720;
constexpr Command CMD_MOVE_MARKED       = 0x0730;
constexpr Command CMD_ADD_SUB           = 0x0740;
constexpr Command CMD_MAKE_SUB          = 0x0750;
constexpr Command CMD_MARK              = 0x0760;
constexpr Command CMD_UNMARK_ALL        = 0x0770;
constexpr Command CMD_INSERT_ABOVE      = 0x0780;
constexpr Command CMD_PRINT_ALL         = 0x0790;
constexpr Command CMD_PRINT_LEVELS      = 0x07A0;
constexpr Command CMD_PRINT_MARKED      = 0x07B0;
constexpr Command CMD_PAGE_OPTIONS      = 0x07C0;
constexpr Command CMD_FIND              = 0x07D0;
constexpr Command CMD_SORT              = 0x07E0;
constexpr Command CMD_SORT_ORDER        = 0x07F0;
constexpr Command CMD_PROMOTE           = 0x0850;
constexpr Command CMD_UNDO              = 0x0860;  // Ctrl+Z: the last change taken back
constexpr Command CMD_REDO              = 0x0870;  // Ctrl+Y: the change taken back made again
constexpr Command CMD_MOUSE_CLICK       = 0x0C10;
constexpr Command CMD_MOUSE_DOWN        = 0x0C20;
constexpr Command CMD_MOUSE_DOUBLE      = 0x0C30;
constexpr Command CMD_FILTER            = 0x0F10;
constexpr Command CMD_FILTER_LOGIC      = 0x0F20;
constexpr Command CMD_REARRANGE         = 0x0F30;
constexpr Command CMD_RENAME            = 0x0F40;
constexpr Command CMD_COLOURS           = 0x0F50;
constexpr Command CMD_ZOOM              = 0x0F60;
constexpr Command CMD_INSTALL_PRINTER   = 0x0F70;
constexpr Command CMD_GENERAL_OPTIONS   = 0x0F80;
constexpr Command CMD_CALCULATE         = 0x0F90;
constexpr Command CMD_HELP_INDEX        = 0x0FA0;
constexpr Command CMD_MENU_HELP         = 0x0FB0;
constexpr Command CMD_FILTER_MARKED     = 0x0FC0;
constexpr Command CMD_DELETE_FILTERED   = 0x0FD0;
constexpr Command CMD_ARCHIVE           = 0x0FE0;
constexpr Command CMD_SAVE_LOGIC        = 0x0FF0;
constexpr Command CMD_MENU_VIEW         = 0x1400;
constexpr Command CMD_LOAD_LOGIC        = 0x1FF0;
constexpr Command CMD_SAVE              = 0x2410;
constexpr Command CMD_SAVE_AS           = 0x2420;
constexpr Command CMD_EXIT              = 0x2430;
constexpr Command CMD_GET_FILE          = 0x2440;
constexpr Command CMD_MENU_FILE         = 0x2480;
constexpr Command CMD_RETRIEVE_ARCHIVE  = 0x2FF0;
constexpr Command CMD_MENU_TASKS        = 0x3480;
constexpr Command CMD_DIAGRAM           = 0x3FF0;
constexpr Command CMD_MENU_PRINT        = 0x4480;
constexpr Command CMD_MENU_SORT         = 0x4580;
constexpr Command CMD_INSERT_UNDER      = 0x5FF0;
constexpr Command CMD_MENU_OPTIONS      = 0x6480;
constexpr Command CMD_TOGGLE_LEVELS     = 0x6FF0;
constexpr Command CMD_NEW_LIST          = 0x7FF0;
constexpr Command CMD_FILTER_OFF        = 0x8FF0;
constexpr Command CMD_MARK_SUBS_DONE    = 0x9FF0;
constexpr Command CMD_HELP              = 0xA480;
// clang-format on

// A row of a code table: what a screen does with a code that a menu or the field editor gave
// it. The table ends with a row whose code is 0; its action is what every other code gets. Key
// tables have the same shape over keys (KeyBinding in vocabulary/keys.h).
template <class Action>
struct CommandBinding {
    Command code;
    Action action;
};

template <class Action>
constexpr Action lookUpCommand(const CommandBinding<Action>* table, Command code) {
    const CommandBinding<Action>* row = table;
    for (; row->code != 0; ++row) {
        if (row->code == code) return row->action;
    }
    return row->action;
}

// Answers of a yes/no question, as the prompt gives them.
constexpr int ANSWER_NO = 0;
constexpr int ANSWER_YES = 1;
constexpr int ANSWER_CANCEL = CMD_DONE;  // Cancel, Esc, or no room for the prompt

// Codes that are results rather than commands.
constexpr Command CMD_ANSWER_NO = withEnd(0);                     // "No" of the yes/no bar
constexpr Command CMD_ANSWER_YES = withEnd(1);                    // "Yes" of the yes/no bar
constexpr Command CMD_ACCEPT = withEnd(CMD_ENTER);                // [Accept] of a dialog
constexpr Command CMD_CANCEL = withEnd(CMD_DONE);                 // [Cancel] of a dialog
constexpr Command CMD_ITEM_CLICKED = withoutEnd(CMD_MOUSE_DOWN);  // a dialog item pressed
