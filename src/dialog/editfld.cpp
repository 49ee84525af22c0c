// The field editor: edits one line of text in place, echoes it on the edit line when the caller
// gives a label, and turns keys and mouse changes into the command that ends editing.
#include "dialog/editfld.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "dialog/menu.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "vocabulary/keys.h"

namespace dialog {

int16_t editLineRow = 1;
int16_t editLineCol = 0;

namespace {

bool shiftMarks = true;
DispatchHook dispatchHook = nullptr;

constexpr const char typingUndoneText[] = "Undone: typing in the field.";
constexpr const char typingRedoneText[] = "Redone: typing in the field.";

constexpr uint8_t shiftKeys = platform::SHIFT_LEFT | platform::SHIFT_RIGHT;
constexpr uint8_t modifierKeys = shiftKeys | platform::SHIFT_CTRL | platform::SHIFT_ALT;

// The keys that end editing with a command of their own; any other control character beeps and
// any other extended key goes to the key map.
// clang-format off
//  char         scan                result
const KeyBinding<Command> editorKeys[] = {
    {CHAR_TAB,    0,                  CMD_NEXT_FIELD},
    {CHAR_ENTER,  0,                  CMD_ENTER},
    {CHAR_ESC,    0,                  CMD_DONE},
    {CHAR_CTRL_A, 0,                  CMD_ADD_SUB},
    {CHAR_CTRL_D, 0,                  CMD_MARK_SUBS_DONE},
    {CHAR_CTRL_O, 0,                  CMD_REARRANGE},
    {CHAR_CTRL_Z, 0,                  CMD_UNDO},
    {CHAR_CTRL_Y, 0,                  CMD_REDO},
    {0,           SCAN_TAB,           CMD_PREV_FIELD},      // Shift+Tab
    {0,           SCAN_PGUP,          CMD_PAGE_UP},
    {0,           SCAN_PGDN,          CMD_PAGE_DOWN},
    {0,           SCAN_SHIFT_F1,      CMD_CHOICES},
    {0,           SCAN_CTRL_END,      CMD_LAST},
    {0,           SCAN_CTRL_HOME,     CMD_FIRST},
    {0,           SCAN_CTRL_KP_MINUS, CMD_CTRL_MINUS},
    {0,           SCAN_CTRL_KP_PLUS,  CMD_CTRL_PLUS},
    {0,           SCAN_CTRL_DOWN,     CMD_INSERT_UNDER},
    {0,           SCAN_ALT_LEFT,      CMD_PROMOTE},
    {0,           SCAN_ALT_RIGHT,     CMD_MAKE_SUB},
    {0,           0,                  0},
};
// clang-format on

// The Alt key held with neither Shift nor Ctrl asks for the menu bar.
bool altAlone() {
    return (screen::shiftState() & modifierKeys) == platform::SHIFT_ALT;
}

// The key waiting is Alt+Left or Alt+Right.
bool altArrowWaiting() {
    uint16_t key = 0;
    if (!platform::biosPeekKey(key) || (key & 0xFF) != 0) return false;
    const uint8_t scan = uint8_t(key >> 8);
    return scan == SCAN_ALT_LEFT || scan == SCAN_ALT_RIGHT;
}

// One place the text shows: the field in the list or form, or the edit line. Each scrolls on
// its own; `cursor` is the screen column of the cursor in it.
struct TextView {
    int row = 0, col = 0, width = 0;
    int scroll = 0;  // index of the first character shown
    int16_t* cursor = nullptr;
};

class FieldEditor {
  public:
    FieldEditor(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                const char* label, bool placeholder, PartEdit* part = nullptr);
    Command run();

  private:
    void enter();
    void drawField();
    void drawEditLine();
    void drawBoth();
    void showCursors();
    void readFieldAttr();
    Command pollMouse(bool& moved);
    Command waitForInput();
    Command typeChar(char ch);
    Command controlKey(uint8_t ch);
    Command takeBackTyping();
    Command typeAgain();
    Command extendedKey(uint8_t scan, uint8_t shift);
    Command upOrDown(Command code, uint8_t shift);
    void moveRight();
    void moveLeft();
    void home();
    void end();
    void wordLeft();
    void wordRight();
    void replacePlaceholder();
    bool endsPart(char ch) const;
    void leave(Command result);

    int length() const { return int(std::strlen(text_)); }

    char* text_;
    std::string entryText_;
    int maxLen_;
    const char* label_;
    // The text stands in for an empty one: the first character typed replaces it.
    bool placeholder_;
    bool entryPlaceholder_;
    // What was typed before Ctrl+Z gave the field its text back, for Ctrl+Y.
    std::string undoneText_;
    // For a part of a value typed in parts: the characters that end it; null for a whole text.
    PartEdit* part_;
    int index_ = 0;
    uint8_t fieldAttr_ = 0;
    uint8_t highlight_ = 0;
    TextView field_;
    TextView line_;
    int16_t lineCursor_ = 0;
};

FieldEditor::FieldEditor(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                         const char* label, bool placeholder, PartEdit* part)
    : text_(text),
      entryText_(text),
      maxLen_(std::max(maxLen, 0)),
      label_(label),
      placeholder_(placeholder || std::strcmp(text, " ") == 0),
      entryPlaceholder_(placeholder_),
      part_(part) {
    field_.row = row;
    field_.col = col;
    field_.width = std::max(0, std::min(width, maxLen_));
    field_.cursor = &cursorCol;
    line_.cursor = &lineCursor_;
}

// The cell's attribute decides the field's colours; positions off the screen read nothing.
void FieldEditor::readFieldAttr() {
    int row = std::clamp<int>(field_.row, 0, screen::lastRow);
    int col = std::clamp<int>(*field_.cursor, 0, screen::screenWidth - 1);
    screen::readAttrs(row, col, 1, &fieldAttr_);
    highlight_ = screen::reverseAttr(fieldAttr_);
}

void FieldEditor::enter() {
    // A text longer than the caller allows would let the edits run past its buffer.
    if (length() > maxLen_) text_[maxLen_] = '\0';
    readFieldAttr();
    if (placeholder_) *field_.cursor = field_.col;
    index_ = std::max(0, std::min({field_.width - 1, length(), *field_.cursor - field_.col}));
    *field_.cursor = int16_t(field_.col + index_);
    if (label_ != nullptr) {
        screen::putText(editLineRow, editLineCol, settings.colours.normal, label_);
        line_.row = editLineRow;
        line_.col = editLineCol + int(std::strlen(label_)) + 1;
        line_.width = std::max(0, std::min(screen::screenWidth - line_.col, maxLen_));
        line_.scroll = std::max(0, index_ - std::max(line_.width - 1, 0));
        lineCursor_ = int16_t(line_.col + index_ - line_.scroll);
        drawEditLine();
    } else {
        screen::hideCursor();
    }
    drawField();
}

void FieldEditor::drawField() {
    if (field_.width > 0) {
        screen::putField(text_ + field_.scroll, field_.width, field_.row, field_.col, highlight_);
    }
}

void FieldEditor::drawEditLine() {
    if (label_ != nullptr && line_.width > 0) {
        screen::putField(text_ + line_.scroll, line_.width, line_.row, line_.col,
                         settings.colours.editLine);
    }
}

void FieldEditor::drawBoth() {
    drawField();
    drawEditLine();
}

void FieldEditor::showCursors() {
    if (label_ != nullptr) {
        screen::setCursor(line_.row, std::min<int>(lineCursor_, screen::screenWidth - 1));
    }
    if (field_.width > 0) screen::showMarker(field_.row, *field_.cursor);
}

// A mouse change ends editing unless the pointer only moved; `moved` tells whether anything
// changed at all.
Command FieldEditor::pollMouse(bool& moved) {
    MouseState mouse;
    int changed = screen::mousePoll(mouse);
    moved = changed != 0;
    if (changed == 0) return 0;
    if (mouse.buttons & 1) return CMD_MOUSE_DOWN;
    if (changed & 2) return screen::doubleClick(mouse) ? CMD_MOUSE_DOUBLE : CMD_MOUSE_CLICK;
    showCursors();
    return 0;
}

// Waits for a key, a mouse change or the Alt key; returns a mouse or menu code, or 0 when a key
// is waiting.
Command FieldEditor::waitForInput() {
    for (;;) {
        bool moved = false, movedLater = false;
        if (Command code = pollMouse(moved)) return code;
        if (altAlone() && !altArrowWaiting()) return CMD_MENU_BAR;
        if (screen::keyWaiting()) {
            // Alt held with a key is the menu bar's: the key stays for it to read. Alt+Right
            // and Alt+Left are the editor's own, though the terminal sends them as one key
            // with Alt held.
            return altAlone() && !altArrowWaiting() ? CMD_MENU_BAR : 0;
        }
        // Looking for a key may have brought in a mouse change; it is not left waiting.
        if (Command code = pollMouse(movedLater)) return code;
        if (!moved && !movedLater) screen::idleWait();
    }
}

Command FieldEditor::typeChar(char ch) {
    undoneText_.clear();
    const int len = length();
    if (runState.insertOn || (index_ == len && index_ < maxLen_)) {
        insertChar(text_, index_, ch, maxLen_);
    } else if (index_ < len) {
        text_[index_] = ch;
    }
    // A full text with the cursor after it takes nothing more: the character is dropped.
    if (index_ >= maxLen_ - 1) return CMD_RIGHT_OUT;
    moveRight();
    return 0;
}

Command FieldEditor::controlKey(uint8_t ch) {
    if (ch == CHAR_BACKSPACE) {
        if (index_ == 0) return CMD_LEFT_OUT;
        --index_;
        deleteChar(text_, index_);
        moveLeft();
        return 0;
    }
    // What is typed in the field is the newest change: Ctrl+Z takes it back first, and only
    // a field as it was entered hands the key on to undo the last step.
    if (ch == CHAR_CTRL_Z && text_ != entryText_) return takeBackTyping();
    if (ch == CHAR_CTRL_Y && !undoneText_.empty() && text_ == entryText_) return typeAgain();
    Command code = lookUpKey(editorKeys, ch, 0);
    if (code == 0) screen::beep(800, 3);
    return code;
}

Command FieldEditor::takeBackTyping() {
    undoneText_ = text_;
    std::strcpy(text_, entryText_.c_str());
    placeholder_ = entryPlaceholder_;
    home();
    drawBoth();
    screen::showStatus(typingUndoneText);
    return 0;
}

Command FieldEditor::typeAgain() {
    std::strcpy(text_, undoneText_.c_str());
    undoneText_.clear();
    placeholder_ = false;
    end();
    drawBoth();
    screen::showStatus(typingRedoneText);
    return 0;
}

Command FieldEditor::upOrDown(Command code, uint8_t shift) {
    if ((shift & shiftKeys) && shiftMarks) {
        // Marking redraws the task's row in the marked colours and the field keeps them on
        // return. The marker goes first, so that its blink is not taken for the row's colour.
        if (field_.width > 0) {
            screen::putField(text_, field_.width, field_.row, field_.col, fieldAttr_);
        }
        if (dispatchHook) dispatchHook(CMD_MARK);
        readFieldAttr();
    } else if (code == CMD_DOWN && shift == platform::SHIFT_CTRL) {
        return CMD_INSERT_UNDER;
    }
    return code;
}

Command FieldEditor::extendedKey(uint8_t scan, uint8_t shift) {
    switch (scan) {
        case SCAN_LEFT:
            if (index_ == 0) {
                --*field_.cursor;
                return CMD_LEFT_OUT;
            }
            --index_;
            moveLeft();
            return 0;
        case SCAN_RIGHT:
            if (index_ < length() && index_ < maxLen_ - 1) {
                moveRight();
                return 0;
            }
            return CMD_RIGHT_OUT;
        case SCAN_HOME:
            home();
            return 0;
        case SCAN_END:
            end();
            return 0;
        case SCAN_DEL:
            if (length() > 0) deleteChar(text_, index_);
            return 0;
        case SCAN_INS:
            runState.insertOn = !runState.insertOn;
            screen::showInsertState(runState.insertOn);
            return 0;
        case SCAN_CTRL_LEFT:
            // On the second character the cursor leaves for the previous word; on the first it
            // has nowhere to go and stays.
            if (index_ == 1) return CMD_WORD_LEFT_OUT;
            wordLeft();
            return 0;
        case SCAN_CTRL_RIGHT:
            if (index_ >= length()) return CMD_RIGHT_OUT;
            wordRight();
            return 0;
        case SCAN_UP:
            return upOrDown(CMD_UP, shift);
        case SCAN_DOWN:
            return upOrDown(CMD_DOWN, shift);
        default:
            break;
    }
    Command code = lookUpKey(editorKeys, 0, scan);
    return code != 0 ? code : commandForKey(scan);
}

// One step right in both views; the index grows afterwards.
void FieldEditor::moveRight() {
    for (TextView* view : {&field_, &line_}) {
        if (index_ - view->scroll + 1 >= view->width) {
            ++view->scroll;
        } else {
            ++*view->cursor;
        }
    }
    ++index_;
}

// One step left in both views; the index has already shrunk.
void FieldEditor::moveLeft() {
    for (TextView* view : {&field_, &line_}) {
        if (index_ < view->scroll) {
            --view->scroll;
        } else {
            --*view->cursor;
        }
    }
}

void FieldEditor::home() {
    index_ = 0;
    for (TextView* view : {&field_, &line_}) {
        view->scroll = 0;
        *view->cursor = int16_t(view->col);
    }
}

// The cursor goes after the last character; a text as wide as the view scrolls so that its
// last width - 1 characters show before the cursor.
void FieldEditor::end() {
    index_ = length();
    for (TextView* view : {&field_, &line_}) {
        int shown = std::max(view->width - 1, 0);
        if (index_ >= view->width) {
            view->scroll = index_ - shown;
            *view->cursor = int16_t(view->col + shown);
        } else {
            view->scroll = 0;
            *view->cursor = int16_t(view->col + index_);
        }
    }
}

void FieldEditor::wordLeft() {
    while (index_ > 0) {
        --index_;
        moveLeft();
        if (index_ == 0 || text_[index_ - 1] == ' ') return;
    }
}

void FieldEditor::wordRight() {
    const int len = length();
    while (index_ < len && text_[index_] != ' ')
        moveRight();
    if (index_ < len) moveRight();
}

// The placeholder stands for an empty text until a character is typed: keys that only move the
// cursor or switch the insert mode leave it, so that it never ends up beside the typed text.
// Once Del or Backspace has changed it, there is nothing left to replace.
void FieldEditor::replacePlaceholder() {
    placeholder_ = false;
    if (entryText_ != text_) return;
    text_[0] = '\0';
    home();
}

bool FieldEditor::endsPart(char ch) const {
    return part_ != nullptr && part_->separators != nullptr &&
           std::strchr(part_->separators, ch) != nullptr;
}

void FieldEditor::leave(Command result) {
    if (result == CMD_DONE) std::strcpy(text_, entryText_.c_str());
    if (field_.width > 0) {
        screen::hideMarker();
        screen::putField(text_, field_.width, field_.row, field_.col, fieldAttr_);
    }
    if (label_ != nullptr) {
        int width = screen::screenWidth - editLineCol;
        screen::putField("", width, editLineRow, editLineCol, settings.colours.normal);
    }
}

Command FieldEditor::run() {
    enter();
    Command result = 0;
    while (result == 0) {
        showCursors();
        result = waitForInput();
        if (result != 0) break;
        uint8_t ch = screen::readConsoleKey();
        // Letters of code page 437 above 126 (é, ü, ñ, £) are typed like the others; DEL and
        // the blank 255 are not characters to type.
        const bool typed = ch >= 32 && ch != 127 && ch != 255;
        if (typed && endsPart(char(ch))) {
            part_->endedBySeparator = true;
            result = CMD_RIGHT_OUT;
            break;
        }
        if (typed && placeholder_) replacePlaceholder();
        if (typed) {
            result = typeChar(char(ch));
        } else if (ch != 0) {
            result = controlKey(ch);
        } else {
            uint8_t scan = screen::readConsoleKey();
            result = extendedKey(scan, screen::shiftState() & modifierKeys);
        }
        if (result == 0) drawBoth();
    }
    leave(result);
    return result;
}

}  // namespace

Command editField(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                  const char* label) {
    FieldEditor editor(text, row, col, cursorCol, width, maxLen, label, false);
    return editor.run();
}

Command editFieldReplacing(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                           const char* label) {
    FieldEditor editor(text, row, col, cursorCol, width, maxLen, label, true);
    return editor.run();
}

Command editFieldPart(char* text, int row, int col, int16_t& cursorCol, int width, int maxLen,
                      const char* label, PartEdit& part) {
    part.endedBySeparator = false;
    FieldEditor editor(text, row, col, cursorCol, width, maxLen, label, part.replacing, &part);
    return editor.run();
}

void setDispatchHook(DispatchHook hook) {
    dispatchHook = hook;
}

bool setShiftMarks(bool on) {
    bool previous = shiftMarks;
    shiftMarks = on;
    return previous;
}

void insertChar(char* text, int pos, char ch, int maxLen) {
    const int len = int(std::strlen(text));
    if (pos < 0 || pos >= maxLen || pos > len) return;
    // A full text makes room by dropping its last character.
    const int kept = std::min(len, maxLen - 1);
    std::memmove(text + pos + 1, text + pos, size_t(kept - pos));
    text[pos] = ch;
    text[kept + 1] = '\0';
}

void deleteChar(char* text, int pos) {
    const int len = int(std::strlen(text));
    if (pos < 0 || pos >= len) return;
    std::memmove(text + pos, text + pos + 1, size_t(len - pos));
}

void resetEditLine() {
    editLineRow = 1;
    editLineCol = 0;
    shiftMarks = true;
}

}  // namespace dialog
