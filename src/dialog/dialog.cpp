// The dialog engine: draws a form from its table, moves between its items by the links, the
// button row and the mouse, and edits each item in place with the field editor.
#include "dialog/dialog.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "dialog/editfld.h"
#include "screen/drawdate.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "vocabulary/contexts.h"

namespace dialog {

namespace {

constexpr uint8_t blinkBit = 0x80;
constexpr uint8_t altFlag = 0x08;
constexpr int buttonWidth = 8;
constexpr int helpLineWidth = 65;
constexpr int statusFieldWidth = 66;
constexpr int scratchSize = 160;
constexpr char markChar = 0x07;

enum Button { BUTTON_ACCEPT, BUTTON_CANCEL, BUTTON_HELP, BUTTON_COUNT };

struct ButtonText {
    const char* text;
    const char* help;
    Command code;  // what pressing it gives
};

// clang-format off
//  text        help line                            pressed
const ButtonText buttonTable[] = {
    {"[Accept]", "Accept the information as shown.", CMD_ACCEPT},
    {"[Cancel]", "Cancel this dialog box.",          CMD_CANCEL},
    {"[ Help ]", "Display additional information.",  CMD_HELP},
    {nullptr,    nullptr,                            0},
};
// clang-format on

DateEntry dateEntry = nullptr;

// Keeps Shift+Up and Shift+Down from marking the list's task while a dialog runs, also when the
// run is left by an exception.
class ShiftMarksOff {
  public:
    ShiftMarksOff() : previous_(setShiftMarks(false)) {}
    ~ShiftMarksOff() { setShiftMarks(previous_); }
    ShiftMarksOff(const ShiftMarksOff&) = delete;
    ShiftMarksOff& operator=(const ShiftMarksOff&) = delete;

  private:
    bool previous_;
};

// The state of one dialog while it runs; dialogs opened from callbacks get their own.
struct DialogRun {
    const DialogSpec& form;
    DialogItem* items;
    int count = 0;  // real items; items[count] is the button row
    int right = 0;
    int buttonRow = 0;
    int buttonCol[BUTTON_COUNT] = {};
    uint8_t attr = 0;       // the Dialog colour
    uint8_t highlight = 0;  // its highlight colour
    screen::Window window = nullptr;
    DialogItem* current = nullptr;
    int button = BUTTON_ACCEPT;              // the selected button
    int highlighted = BUTTON_ACCEPT;         // the button drawn in the highlight colour
    const DialogItem* cursorItem = nullptr;  // the item the cursor column belongs to
    int16_t cursor = 0;
    Command arrival = 0;  // the code that made the current item current
    int passes = 0;       // date items passed over in a row
    char scratch[scratchSize] = {};

    explicit DialogRun(const DialogSpec& s) : form(s), items(s.items) {}
    DialogItem* buttons() const { return items + count; }
    bool onButtons() const { return current == buttons(); }
};

int labelLength(const DialogItem& item) {
    return static_cast<int>(strnlen(item.label, sizeof item.label));
}

// Longest text typed into the scratch text; it must hold the editor's maxLen + 1 bytes.
int scratchLength(const DialogItem& item) {
    return std::clamp<int>(item.maxLen, 1, scratchSize - 8);
}

bool withYear(const DialogItem& item) {
    return item.editWidth >= 8;
}

uint8_t& byteVar(const DialogItem& item) {
    return *static_cast<uint8_t*>(item.var);
}

bool markSelected(const DialogItem& item) {
    return byteVar(item) == static_cast<uint8_t>(item.maxLen);
}

// The value of a decimal text: leading blanks and a sign allowed, 0 without leading digits.
long parseWhole(const char* text) {
    while (*text == ' ')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min(value * 10 + (*text - '0'), 1L << 20);
    return negative ? -value : value;
}

double parseDecimal(const char* text) {
    while (*text == ' ')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    double value = 0.0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10.0 + (*text - '0');
    if (*text == '.') {
        double scale = 0.1;
        for (++text; *text >= '0' && *text <= '9'; ++text, scale /= 10.0)
            value += (*text - '0') * scale;
    }
    return negative ? -value : value;
}

void trimRight(char* text) {
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
}

// The number of a number item as its decimal text, cut to the longest text typed.
void wholeText(char* out, const DialogItem& item) {
    long value = item.kind == ITEM_BYTE ? byteVar(item) : *static_cast<int16_t*>(item.var);
    snprintf(out, scratchSize, "%ld", value);
    out[scratchLength(item)] = '\0';
}

void storeWhole(const DialogItem& item, long value) {
    if (item.kind == ITEM_BYTE)
        byteVar(item) = static_cast<uint8_t>(std::clamp(value, 0L, 255L));
    else
        *static_cast<int16_t*>(item.var) = static_cast<int16_t>(std::clamp(value, -32768L, 32767L));
}

// The float of a number item with one decimal, without the blanks that pad it.
void floatText(char* out, const DialogItem& item) {
    if (!screen::formatNumber(out, *static_cast<float*>(item.var), scratchLength(item), 1))
        out[0] = '\0';
    out[scratchLength(item)] = '\0';
    trimRight(out);
}

void showHelpLine(const char* text) {
    screen::putField(text ? text : "", helpLineWidth, screen::lastRow, 0,
                     settings.colours.editLine);
}

// Labels of value fields end two columns before the field.
void drawLabel(const DialogRun& run, const DialogItem& item) {
    int length = labelLength(item);
    if (length == 0) return;
    int start = item.col - 1 - length;
    int skip = start < 0 ? -start : 0;
    if (skip >= length) return;
    screen::putText(item.row, start + skip, run.attr, item.label + skip);
}

void drawMark(const DialogRun& run, const DialogItem& item) {
    const char mark[2] = {markSelected(item) ? markChar : ' ', '\0'};
    screen::putText(item.row, item.col, run.attr, mark);
}

void drawValue(DialogRun& run, const DialogItem& item) {
    char* text = run.scratch;
    switch (item.kind) {
        case ITEM_MARK:
            drawMark(run, item);
            break;
        case ITEM_TEXT:
            screen::putField(static_cast<const char*>(item.var), item.editWidth, item.row, item.col,
                             run.attr);
            break;
        case ITEM_BYTE:
        case ITEM_INT:
            wholeText(text, item);
            screen::putField(text, item.maxLen, item.row, item.col, run.attr);
            break;
        case ITEM_DATE:
            dates::drawDate(item.row, item.col, *static_cast<Date*>(item.var), withYear(item),
                            run.attr, item.editWidth);
            break;
        case ITEM_FLOAT:
            floatText(text, item);
            screen::putField(text, item.maxLen, item.row, item.col, run.attr);
            break;
        default:
            break;
    }
}

void drawItem(DialogRun& run, const DialogItem& item) {
    if (item.kind == ITEM_MARK) {
        screen::putText(item.row, item.col - 1, run.attr, "( )");
        if (labelLength(item) > 0) screen::putText(item.row, item.col + 3, run.attr, item.label);
    } else {
        drawLabel(run, item);
    }
    drawValue(run, item);
}

// Marks that share a variable form one group of choices: selecting one clears the others.
void redrawMarkGroup(const DialogRun& run, const DialogItem& changed) {
    for (int i = 0; i < run.count; ++i) {
        const DialogItem& item = run.items[i];
        if (item.kind == ITEM_MARK && item.var == changed.var && &item != &changed)
            drawMark(run, item);
    }
}

void toggleMark(DialogRun& run, const DialogItem& item) {
    toggleMarkItem(run.scratch, 0, item);
    redrawMarkGroup(run, item);
}

void paintButton(const DialogRun& run, int button, uint8_t attr) {
    screen::setAttrs(run.buttonRow, run.buttonCol[button], buttonWidth, attr);
}

// Moves the highlight to the button; a blinking highlight marks the button being waited on.
void selectButton(DialogRun& run, int button, bool blink) {
    if (run.highlighted != button) paintButton(run, run.highlighted, run.attr);
    run.button = button;
    run.highlighted = button;
    paintButton(run, button, blink ? run.highlight | blinkBit : run.highlight);
}

// Enter in a field always means [Accept], so leaving the button row for a field selects it again.
void setCurrent(DialogRun& run, DialogItem* target, Command how) {
    if (target != run.buttons() && run.button != BUTTON_ACCEPT)
        selectButton(run, BUTTON_ACCEPT, false);
    run.current = target;
    run.arrival = how;
}

void followLink(DialogRun& run, uint8_t link, Command how) {
    setCurrent(run, link < run.count ? run.items + link : run.buttons(), how);
}

bool openDialog(DialogRun& run) {
    const DialogSpec& form = run.form;
    run.count = itemCount(form);
    // A link past the button row is a fault in the table; it would lead to the button row.
    assert(firstBadLink(form) < 0);
    run.right = screen::screenWidth - form.left - 1;
    run.buttonRow = form.bottom - 1;
    run.buttonCol[BUTTON_ACCEPT] = form.left + 5;
    run.buttonCol[BUTTON_CANCEL] = (screen::screenWidth - 1) / 2 - 4;
    run.buttonCol[BUTTON_HELP] = run.right - 11;
    run.attr = settings.colours.dialog;
    run.highlight = screen::reverseAttr(run.attr);

    run.window = screen::openWindow(form.top, form.left, form.bottom, run.right, run.attr,
                                    settings.colours.dialogFrame);
    if (!run.window) return false;
    screen::clearStatus();
    help::pushHelp(help::HELP_DIALOG);
    if (form.title) {
        int length = static_cast<int>(strlen(form.title));
        screen::putText(form.top, form.left + (run.right - form.left - length) / 2, run.attr,
                        form.title);
    }

    screen::mousePointer(2);
    for (int i = 0; i < run.count; ++i) {
        drawItem(run, run.items[i]);
        int nextRow = run.items[i + 1].row;
        if (nextRow - run.items[i].row > 2)
            screen::drawSeparator(nextRow - 1, form.left, run.right, run.attr,
                                  settings.colours.dialogFrame);
    }
    screen::mousePointer(1);
    if (form.onOpen) form.onOpen(form);

    for (int b = 0; b < BUTTON_COUNT; ++b)
        screen::putText(run.buttonRow, run.buttonCol[b], run.attr, buttonTable[b].text);
    paintButton(run, BUTTON_ACCEPT, run.highlight);
    screen::drawSeparator(form.bottom - 2, form.left, run.right, run.attr,
                          settings.colours.dialogFrame);
    run.current = run.items;
    return true;
}

void closeDialog(DialogRun& run) {
    screen::closeWindow(run.window);
    screen::putField(" ", statusFieldWidth, screen::lastRow, 0, settings.colours.editLine);
    help::popHelp(help::HELP_DIALOG);
}

// Alt with a letter means nothing in a dialog, but the editor reports Alt for as long as the
// key waits: the key is dropped. With Alt shown and no key, wait for input rather than go round.
void settleAlt() {
    if (!(screen::shiftState() & altFlag)) return;
    if (!screen::keyWaiting()) {
        screen::idleWait();
    } else if (screen::shiftState() & altFlag) {
        screen::readBiosKey();
    }
}

bool outsideBox(const DialogRun& run, const MouseState& m) {
    return m.row < run.form.top || m.row > run.form.bottom || m.col < run.form.left ||
           m.col > run.right;
}

int buttonAt(const DialogRun& run, int col) {
    if (col <= (run.buttonCol[BUTTON_ACCEPT] + run.buttonCol[BUTTON_CANCEL] + buttonWidth) / 2)
        return BUTTON_ACCEPT;
    if (col > (run.buttonCol[BUTTON_CANCEL] + run.buttonCol[BUTTON_HELP]) / 2) return BUTTON_HELP;
    return BUTTON_CANCEL;
}

DialogItem* itemUnder(const DialogRun& run, const MouseState& m) {
    for (int i = 0; i < run.count; ++i) {
        DialogItem& item = run.items[i];
        if (item.row != m.row) continue;
        int length = labelLength(item);
        bool inside = item.kind == ITEM_MARK
                          ? m.col >= item.col && m.col <= item.col + length
                          : m.col >= item.col - length && m.col < item.col + item.maxLen;
        if (inside) return &item;
    }
    return nullptr;
}

// The item on the row nearest the pointer and, among those, the one whose centre is nearest its
// column; the button row when no item is nearer than it.
DialogItem* nearestItem(const DialogRun& run, const MouseState& m) {
    int closestRow = std::abs(run.buttonRow - m.row);
    DialogItem* candidate = run.buttons();
    int candidateCentre = 0;
    for (int i = 0; i < run.count; ++i) {
        DialogItem& item = run.items[i];
        int distance = std::abs(item.row - m.row);
        if (distance > closestRow) continue;
        int length = labelLength(item);
        int centre = item.kind == ITEM_MARK ? item.col + length / 2
                                            : (item.col - length + item.col + item.maxLen) / 2;
        if (distance < closestRow || std::abs(centre - m.col) < std::abs(candidateCentre - m.col)) {
            candidate = &item;
            candidateCentre = centre;
        }
        closestRow = distance;
    }
    return candidate;
}

int highlightWidth(const DialogItem& item) {
    return item.kind == ITEM_MARK ? 1 : std::max<int>(item.editWidth, 1);
}

// A press of the left button: follows the pointer while the button is held, then acts on the
// item or button under it.
Command mouseDown(DialogRun& run) {
    for (;;) {
        MouseState m;
        screen::mouseRead(m);
        if (outsideBox(run, m)) {
            // The release belongs to this click, not to whatever lies under the box.
            MouseState after = m;
            while ((after.buttons & 1) && !screen::waitMouseChange(after)) {
            }
            return CMD_CANCEL;
        }

        Command result;
        DialogItem* target = nullptr;
        if (m.row == run.buttonRow) {
            int button = buttonAt(run, m.col);
            run.current = run.buttons();
            selectButton(run, button, true);
            result = buttonTable[button].code;
        } else {
            target = itemUnder(run, m);
            if (!target) target = nearestItem(run, m);
            setCurrent(run, target, CMD_MOUSE_DOWN);
            if (target == run.buttons()) target = nullptr;
            if (target) {
                // A click inside a text puts the cursor where it was clicked.
                run.cursorItem = target;
                run.cursor = static_cast<int16_t>(std::max<int>(m.col, target->col));
                screen::setAttrs(target->row, target->col, highlightWidth(*target), run.highlight);
            }
            result = CMD_ITEM_CLICKED;
        }

        // The state read may already be the release.
        MouseState after = m;
        bool released = !(m.buttons & 1) || screen::waitMouseChange(after);
        if (target)
            screen::setAttrs(target->row, target->col, highlightWidth(*target), run.attr);
        else
            paintButton(run, run.button, run.highlight);
        if (!released) continue;

        if (screen::doubleClick(after)) return withEnd(result);
        if (target && target->kind == ITEM_MARK) {
            toggleMark(run, *target);
            if (target->onEdit) result = target->onEdit(result, &run.current);
        }
        return result;
    }
}

void placeCursor(DialogRun& run, const DialogItem& item) {
    if (run.cursorItem == &item) return;
    run.cursorItem = &item;
    run.cursor = item.col;
    // Coming back from the field to the right, the cursor goes to the end of the text.
    if (run.arrival == CMD_LEFT_OUT && item.kind == ITEM_TEXT)
        run.cursor = static_cast<int16_t>(item.col + std::max<int>(item.editWidth - 1, 0));
}

Command editMark(DialogRun& run, DialogItem& item) {
    char* text = run.scratch;
    text[0] = markSelected(item) ? markChar : '_';
    text[1] = '\0';
    Command result = editField(text, item.row, item.col, run.cursor, 1, 1, nullptr);
    if (result != CMD_DONE && text[0] != '\0' && strchr("Xx .", text[0])) toggleMark(run, item);
    drawMark(run, item);
    return result;
}

// Numbers are stored back only when their text was changed, so that passing through a field
// never alters a value the field cannot show exactly.
Command editNumber(DialogRun& run, DialogItem& item) {
    char* text = run.scratch;
    char entry[scratchSize];
    if (item.kind == ITEM_FLOAT)
        floatText(text, item);
    else
        wholeText(text, item);
    strcpy(entry, text);
    const char* label = item.kind == ITEM_FLOAT && labelLength(item) > 0 ? item.label : nullptr;
    Command result =
        editField(text, item.row, item.col, run.cursor, item.editWidth, scratchLength(item), label);
    if (strcmp(text, entry) != 0) {
        if (item.kind == ITEM_FLOAT)
            *static_cast<float*>(item.var) = static_cast<float>(parseDecimal(text));
        else
            storeWhole(item, parseWhole(text));
    }
    drawValue(run, item);
    return result;
}

// Without a date entry a date item is passed over in the direction the user was moving.
Command passOver(DialogRun& run) {
    if (++run.passes > run.count) return CMD_LAST;
    switch (run.arrival) {
        case CMD_LEFT_OUT:
        case CMD_PREV_FIELD:
        case CMD_RIGHT_OUT:
        case CMD_NEXT_FIELD:
        case CMD_UP:
        case CMD_DOWN:
            return run.arrival;
        default:
            return CMD_NEXT_FIELD;
    }
}

Command editItem(DialogRun& run, DialogItem& item) {
    placeCursor(run, item);
    switch (item.kind) {
        case ITEM_MARK:
            return editMark(run, item);
        case ITEM_TEXT: {
            const char* label = labelLength(item) > 0 ? item.label : nullptr;
            Command result = editField(static_cast<char*>(item.var), item.row, item.col, run.cursor,
                                       item.editWidth, item.maxLen, label);
            drawValue(run, item);
            return result;
        }
        case ITEM_BYTE:
        case ITEM_INT:
        case ITEM_FLOAT:
            return editNumber(run, item);
        case ITEM_DATE: {
            Command result = dateEntry(*static_cast<Date*>(item.var), item.row, run.cursor,
                                       item.col, withYear(item), run.attr, item.editWidth);
            drawValue(run, item);
            return result;
        }
        default:
            return CMD_NEXT_FIELD;
    }
}

// The codes both the items and the button row treat alike; false for the others.
bool commonCode(DialogRun& run, Command& result) {
    switch (result) {
        case CMD_HELP:
            help::showContextHelp();
            result = 0;
            return true;
        case CMD_MOUSE_DOWN:
            result = mouseDown(run);
            return true;
        case CMD_MOUSE_CLICK:  // the right button, or a release whose press went elsewhere
            result = 0;
            return true;
        case CMD_MENU_BAR:
            settleAlt();
            result = 0;
            return true;
        case CMD_DONE:
        case CMD_PAGE_UP:
        case CMD_PAGE_DOWN:
            result = withEnd(result);
            return true;
        default:
            return false;
    }
}

Command actOnItem(DialogRun& run, Command result) {
    if (commonCode(run, result)) return result;
    switch (result) {
        case CMD_LEFT_OUT:
        case CMD_PREV_FIELD:
            followLink(run, run.current->linkPrev, result);
            break;
        case CMD_RIGHT_OUT:
        case CMD_NEXT_FIELD:
            followLink(run, run.current->linkNext, result);
            break;
        case CMD_UP:
            followLink(run, run.current->linkUp, result);
            break;
        case CMD_DOWN:
            followLink(run, run.current->linkDown, result);
            break;
        case CMD_ENTER:
        case CMD_CHOICES:
            result = withEnd(result);
            break;
        case CMD_MOUSE_DOUBLE:
            result = CMD_ACCEPT;
            break;
        case CMD_FIRST:
            setCurrent(run, run.items, result);
            break;
        case CMD_LAST:
            setCurrent(run, run.buttons(), result);
            break;
        default:
            break;
    }
    return result;
}

Command itemStep(DialogRun& run) {
    DialogItem* item = run.current;
    if (!screen::statusShown()) showHelpLine(item->help);
    Command result;
    if (item->kind == ITEM_DATE && !dateEntry) {
        result = passOver(run);
    } else {
        run.passes = 0;
        result = editItem(run, *item);
        if (item->onEdit) result = item->onEdit(result, &run.current);
    }
    return actOnItem(run, result);
}

Command buttonStep(DialogRun& run) {
    run.passes = 0;
    selectButton(run, run.button, true);
    if (!screen::statusShown()) showHelpLine(buttonTable[run.button].help);
    // The editor runs on an invisible field only to read the next key or mouse action.
    char nothing[2] = "";
    int16_t cursor = 0;
    Command result = editField(nothing, screen::lastRow, 0, cursor, 0, 1, nullptr);
    paintButton(run, run.button, run.highlight);

    if (commonCode(run, result)) return result;
    DialogItem* first = run.count > 0 ? run.items : run.buttons();
    DialogItem* last = run.count > 0 ? run.items + run.count - 1 : run.buttons();
    switch (result) {
        case CMD_ENTER:
        case CMD_DOWN:
            return buttonTable[run.button].code;
        case CMD_LEFT_OUT:
        case CMD_PREV_FIELD:
            if (run.button == BUTTON_ACCEPT)
                setCurrent(run, last, result);
            else
                selectButton(run, run.button - 1, false);
            break;
        case CMD_RIGHT_OUT:
        case CMD_NEXT_FIELD:
            if (run.button == BUTTON_HELP)
                setCurrent(run, first, result);
            else
                selectButton(run, run.button + 1, false);
            break;
        case CMD_UP:
            selectButton(run, BUTTON_ACCEPT, false);
            setCurrent(run, last, result);
            break;
        case CMD_FIRST:
            setCurrent(run, first, result);
            break;
        case CMD_LAST:
            selectButton(run, BUTTON_HELP, false);
            break;
        default:
            break;
    }
    return result;
}

}  // namespace

int itemCount(const DialogSpec& form) {
    int count = 0;
    while (form.items[count].kind != ITEM_BUTTONS)
        ++count;
    return count;
}

int firstBadLink(const DialogSpec& form) {
    const int count = itemCount(form);
    for (int i = 0; i <= count; ++i) {
        const DialogItem& item = form.items[i];
        for (uint8_t link : {item.linkPrev, item.linkNext, item.linkUp, item.linkDown}) {
            if (link > count) return i;
        }
    }
    return -1;
}

void setDateEntry(DateEntry entry) {
    dateEntry = entry;
}

Command runDialog(const DialogSpec& form) {
    DialogRun run(form);
    if (!openDialog(run)) return CMD_DONE;
    ShiftMarksOff shiftMarksOff;
    DialogItem* terminator = run.buttons();
    Command result = 0;
    do {
        result = run.onButtons() ? buttonStep(run) : itemStep(run);
        if (endsDialog(result) && result != CMD_CANCEL && result != CMD_HELP &&
            run.button == BUTTON_ACCEPT && terminator->onEdit)
            result = terminator->onEdit(result, &run.current);
        if (result == CMD_HELP) {
            help::showContextHelp();
            result = 0;
        }
    } while (!endsDialog(result));
    closeDialog(run);
    return result == CMD_CANCEL ? CMD_DONE : result;
}

Command runDialogTypingOver(const DialogSpec& form) {
    const bool insert = runState.insertOn;
    runState.insertOn = false;
    screen::showInsertState(false);
    const Command result = runDialog(form);
    runState.insertOn = insert;
    screen::showInsertState(insert);
    return result;
}

Command toggleMarkItem(char* scratch, Command result, const DialogItem& item) {
    uint8_t& var = byteVar(item);
    uint8_t value = static_cast<uint8_t>(item.maxLen);
    if (var == value) {
        var = value == 0 ? 1 : 0;
        scratch[0] = ' ';
    } else {
        var = value;
        scratch[0] = markChar;
    }
    scratch[1] = '\0';
    screen::putText(item.row, item.col, settings.colours.dialog, scratch);
    return result;
}

}  // namespace dialog
