// The " Filter Criteria " dialog: every row of the criteria on one or two screen rows, joins and
// operators typed as text or chosen from a list, dates with the calendar.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dates/calendar.h"
#include "dialog/choices.h"
#include "dialog/dialog.h"
#include "filter/criteria.h"
#include "screen/drawdate.h"
#include "screen/output.h"
#include "view/layout.h"
#include "vocabulary/dates.h"

namespace filter {

namespace {

// The help texts of the items; buildItems hands one to each item it adds, and the two joins of a
// row share the same text.
const char joinHelp[] = "Choose And/Or for this field, or use shift F1.";
const char opHelp[] = "Logical test: =, <, >, >=, <=, <>, or use shift F1.";
const char dateHelp[] = "Date for test, Ctrl F1 for calendar.";
const char descriptionHelp[] = "Task description.";
const char assignedHelp[] = "Assigned to field.";
const char numberHelp[] = "Numeric priority.";
const char letterHelp[] = "ABC priority.";
const char doneJoinHelp[] = "Enter And, Or, Not (for Or Not done), or use shift F1.";

// An empty string ends each of these lists. "Or " and the one-sign operators carry a trailing
// blank, which holdsA, parseOp and parseDoneJoin pass over.
const char* const joinChoices[] = {"And", "Or ", ""};
const char* const opChoices[] = {"= ", "> ", "< ", ">=", "<=", "<>", ""};
// offerChoices turns the position in this list into a DoneJoin value, so a change of order here
// needs the same change there.
const char* const doneChoices[] = {"And", "Or ", "Not", ""};

// What an item holds, for its handler.
enum Role : uint8_t { JOIN_ALL, JOIN_BOTH, FIRST_OP, SECOND_OP, DONE_JOIN, LETTER, OTHER };

constexpr int joinLength = 3;
constexpr int opLength = 2;
// buildItems makes 46 items: 25 on the date rows, 12 on the two text rows, 6 for the numeric
// priority and 3 for the letter. add counts on this limit, so raise it before adding more.
constexpr int maxItems = 48;
constexpr int dateWidth = 8;
constexpr int textShown = 28;
// The First and Second values of the text and number rows stand in this column, one under the
// other; the date rows have the Second date in column 50 instead.
constexpr int valueCol = 33;

// The texts the join, operator and letter items edit.
struct ItemText {
    // Room for the longest text, three characters, and its terminator.
    char text[8];
};

// The extra entry holds the buttons, which follow the last item at index itemCount. roles,
// rowOfItem and texts run parallel to this array, so one index serves all four.
DialogItem items[maxItems + 1];
Role roles[maxItems];
int rowOfItem[maxItems];  // the criteria row an item belongs to
ItemText texts[maxItems];
int itemCount = 0;
// The done join's choice from its list during this edit, or -1.
int doneListChoice = -1;
// True from a choice in the done join's list until that item is next stored; doneListChoice counts
// only while this is set.
bool doneListUsed = false;

// The index is the sum of the operator bits, so 1 + 4 gives "<>" and 2 + 4 gives ">=". The mask
// keeps any stored value inside the table.
const char* opText(unsigned op) {
    static const char* const names[8] = {"", "<", "=", "<=", ">", "<>", ">=", "<=>"};
    return names[op & 7];
}

void add(int row, int col, int16_t kind, int16_t edit, int16_t length, void* var, Role role,
         int criteriaRow, const char* help) {
    DialogItem& item = items[itemCount];
    // The array outlives the dialog, so a fresh item clears the handler and links left by an
    // earlier opening.
    item = DialogItem{};
    item.row = int16_t(row);
    item.col = int16_t(col);
    item.kind = kind;
    item.editWidth = edit;
    item.maxLen = length;
    item.var = var;
    item.help = help;
    roles[itemCount] = role;
    rowOfItem[itemCount] = criteriaRow;
    ++itemCount;
}

void addText(int row, int col, int16_t length, Role role, int criteriaRow, const char* help) {
    // The buffer is chosen by itemCount before add raises it, so an item and its text always have
    // the same index.
    add(row, col, ITEM_TEXT, length, length, texts[itemCount].text, role, criteriaRow, help);
}

// The cases follow the fixed order of the criteria rows: done date, start, due, created. Only rows
// 0 to 3 hold dates; any other row would give the created date.
Date& dateOf(Task& value, int criteriaRow) {
    switch (criteriaRow) {
        case 0:
            return value.doneDate;
        case 1:
            return value.start;
        case 2:
            return value.due;
        default:
            return value.created;
    }
}

// Up and Down go to the item on the nearest row above or below, nearest in column.
void linkItems() {
    for (int i = 0; i < itemCount; ++i) {
        DialogItem& item = items[i];
        // Index itemCount is the buttons entry, so going back from the first item and on from the
        // last one both lead to the buttons.
        item.linkPrev = uint8_t(i == 0 ? itemCount : i - 1);
        item.linkNext = uint8_t(i + 1);
        // With no item above or below, the link stays at the buttons. The done join (row 4, column
        // 61) has none above; below, on row 6, columns 9 to 50 compete and the Second date at 50
        // wins with distance 11.
        int up = itemCount, down = itemCount;
        int upRow = -1, downRow = 1000, upDistance = 1000, downDistance = 1000;
        for (int j = 0; j < itemCount; ++j) {
            const DialogItem& other = items[j];
            int distance = std::abs(other.col - item.col);
            // The nearer row wins first and the column distance only decides within one row. At
            // equal distance the item added earlier is kept, as the test is strict.
            if (other.row < item.row &&
                (other.row > upRow || (other.row == upRow && distance < upDistance))) {
                up = j, upRow = other.row, upDistance = distance;
            }
            if (other.row > item.row &&
                (other.row < downRow || (other.row == downRow && distance < downDistance))) {
                down = j, downRow = other.row, downDistance = distance;
            }
        }
        item.linkUp = uint8_t(up);
        item.linkDown = uint8_t(down);
    }
}

// Items are added in the order in which linkPrev and linkNext run through them. Dates, long texts
// and numbers are bound straight to the value records, while joins, operators and the letter go
// through texts and need storeItem.
void buildItems() {
    itemCount = 0;
    Task& first = firstValue();
    Task& second = secondValue();
    for (int r = 0; r < 4; ++r) {
        // The four date rows stand on screen rows 4, 6, 8 and 10; drawLabels uses the same sum, so
        // both must change together.
        int row = 4 + 2 * r;
        addText(row, 9, joinLength, JOIN_ALL, r, joinHelp);
        addText(row, 30, opLength, FIRST_OP, r, opHelp);
        add(row, valueCol, ITEM_DATE, dateWidth, dateWidth, &dateOf(first, r), OTHER, r, dateHelp);
        addText(row, 42, joinLength, JOIN_BOTH, r, joinHelp);
        addText(row, 48, opLength, SECOND_OP, r, opHelp);
        add(row, 50, ITEM_DATE, dateWidth, dateWidth, &dateOf(second, r), OTHER, r, dateHelp);
        // The done join belongs to no criteria row and appears once; it is given row 0 merely to
        // have a valid index.
        if (r == 0) addText(row, 61, joinLength, DONE_JOIN, r, doneJoinHelp);
    }
    struct TextRow {
        int row;
        int criteriaRow;
        int16_t length;
        const char* help;
    } textRows[] = {{12, 4, int16_t(core::descriptionLength), descriptionHelp},
                    {15, 5, int16_t(core::assignedToLength), assignedHelp}};
    for (const TextRow& t : textRows) {
        char* firstText = t.criteriaRow == 4 ? first.description : first.assignedTo;
        char* secondText = t.criteriaRow == 4 ? second.description : second.assignedTo;
        addText(t.row, 7, joinLength, JOIN_ALL, t.criteriaRow, joinHelp);
        addText(t.row, 30, opLength, FIRST_OP, t.criteriaRow, opHelp);
        // The field shows 28 characters, while the text itself may grow to the full length of the
        // criteria's buffer.
        add(t.row, valueCol, ITEM_TEXT, textShown, t.length, firstText, OTHER, t.criteriaRow,
            t.help);
        addText(t.row + 1, 25, joinLength, JOIN_BOTH, t.criteriaRow, joinHelp);
        addText(t.row + 1, 30, opLength, SECOND_OP, t.criteriaRow, opHelp);
        add(t.row + 1, valueCol, ITEM_TEXT, textShown, t.length, secondText, OTHER, t.criteriaRow,
            t.help);
    }
    addText(18, 7, joinLength, JOIN_ALL, 6, joinHelp);
    addText(18, 30, opLength, FIRST_OP, 6, opHelp);
    add(18, valueCol, ITEM_BYTE, 3, 3, &first.number, OTHER, 6, numberHelp);
    addText(19, 25, joinLength, JOIN_BOTH, 6, joinHelp);
    addText(19, 30, opLength, SECOND_OP, 6, opHelp);
    add(19, valueCol, ITEM_BYTE, 3, 3, &second.number, OTHER, 6, numberHelp);
    // The A-B-C row shares screen row 19 with the second priority test. It has no second half,
    // since matchesFilter makes no second test for the last row.
    addText(19, 58, joinLength, JOIN_ALL, 7, joinHelp);
    addText(19, 63, opLength, FIRST_OP, 7, opHelp);
    addText(19, 66, 1, LETTER, 7, letterHelp);
    items[itemCount] = DialogItem{};
    items[itemCount].kind = ITEM_BUTTONS;
    // The links need the final itemCount and all positions, so this comes last.
    linkItems();
}

void setText(int i, const char* text) {
    snprintf(texts[i].text, sizeof texts[i].text, "%s", text);
}

void showText(int i, const char* text) {
    setText(i, text);
    const DialogItem& item = items[i];
    screen::putField(texts[i].text, item.editWidth, item.row, item.col, settings.colours.dialog);
}

// Each text item shows its stored value.
void fillTexts() {
    for (int i = 0; i < itemCount; ++i) {
        const FilterRow& row = filterRows()[rowOfItem[i]];
        switch (roles[i]) {
            case JOIN_ALL:
                setText(i, row.joinAll ? "And" : "Or");
                break;
            case JOIN_BOTH:
                setText(i, row.joinBoth ? "And" : "Or");
                break;
            case FIRST_OP:
                setText(i, opText(row.firstOp));
                break;
            case SECOND_OP:
                setText(i, opText(row.secondOp));
                break;
            case DONE_JOIN: {
                // Indexed by the DoneJoin value: 0 Not, 1 Or, 2 And. storeItem has the same table.
                static const char* const names[] = {"Not", "Or", "And"};
                setText(i, names[doneJoin() % 3]);
                break;
            }
            case LETTER: {
                int abc = firstValue().abc();
                // Letters are stored as numbers counted from '@', so 1 shows as 'A' and 2 as 'B';
                // 0 means no letter and shows as a blank.
                const char letter[2] = {abc ? char('@' + abc) : ' ', '\0'};
                setText(i, letter);
                break;
            }
            default:
                break;
        }
    }
}

// The row labels are the columns' current headings; the date rows add "Date".
void drawLabels(const DialogSpec&) {
    uint8_t attr = settings.colours.dialog;
    char label[40];
    // The precisions cut long headings so that they stay clear of the items to their right and fit
    // the label buffer.
    for (int r = 0; r < filterRowCount; ++r) {
        const char* heading = view::slotHeading(view::fieldSlot(FieldId(rowKey(r))));
        if (r < 4) {
            snprintf(label, sizeof label, "%.11s Date", heading);
            screen::putText(4 + 2 * r, 13, attr, label);
        } else if (r < 7) {
            snprintf(label, sizeof label, "%.18s", heading);
            screen::putText(r == 4 ? 12 : r == 5 ? 15 : 18, 11, attr, label);
        } else {
            snprintf(label, sizeof label, "%.12s", heading);
            // Right-aligned to end in column 56, just before the join item at 58: a heading of
            // three characters starts in column 54.
            screen::putText(19, int(57 - std::strlen(label)), attr, label);
        }
    }
    snprintf(label, sizeof label, "%.8s", view::slotHeading(view::fieldSlot(FID_DONE)));
    screen::putText(4, 65, attr, label);
}

// Collects the bits in any order, so "=>" gives 2 + 4 = 6 and is shown back as ">=". Other
// characters are blanked in the caller's text, and a text without a sign gives 0, which makes no
// test.
uint16_t parseOp(char* text) {
    uint16_t op = 0;
    for (char* p = text; *p; ++p) {
        if (*p == '<') {
            op |= opLess;
        } else if (*p == '=') {
            op |= opEqual;
        } else if (*p == '>') {
            op |= opGreater;
        } else {
            *p = ' ';
        }
    }
    return op;
}

// One letter decides a join: any text with an A is And, anything else, an empty text included, is
// Or.
bool holdsA(const char* text) {
    return std::strchr(text, 'A') || std::strchr(text, 'a');
}

// Looks for the letter that tells the words apart: D for And, T for Not, R for Or. If several
// occur, the last one counts.
uint8_t parseDoneJoin(const char* text) {
    int join = -1;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case 'D':
            case 'd':
                join = DONE_AND;
                break;
            case 'T':
            case 't':
                join = DONE_NOT;
                break;
            case 'R':
            case 'r':
                join = DONE_OR;
                break;
            default:
                break;
        }
    }
    if (join >= 0) return uint8_t(join);
    // No deciding letter is left. A choice made from the list since the last store still holds,
    // for instance Or after its text was blanked; otherwise the join becomes Not.
    return doneListUsed ? uint8_t(doneListChoice) : uint8_t(DONE_NOT);
}

char parseLetter(const char* text) {
    while (*text == ' ')
        ++text;
    return core::abcLetter(core::abcOfLetter(*text));
}

// Offers a choice list; the chosen text goes into the item. False when it was cancelled.
bool choose(int i, const char* const* list, int width, const char* title, int& chosen) {
    // A negative result means cancelled, and the item's text is then left as it was, so each
    // caller decides what cancelling means.
    chosen = dialog::chooseFromList(list, width, title);
    if (chosen < 0) return false;
    char text[8];
    snprintf(text, sizeof text, "%s", list[chosen]);
    showText(i, text);
    return true;
}

// Stores an item's text back into the criteria, and shows the value as it is now stored.
void storeItem(int i) {
    FilterRow& row = filterRows()[rowOfItem[i]];
    char* text = texts[i].text;
    switch (roles[i]) {
        case JOIN_ALL:
            row.joinAll = holdsA(text);
            showText(i, row.joinAll ? "And" : "Or");
            break;
        case JOIN_BOTH:
            row.joinBoth = holdsA(text);
            showText(i, row.joinBoth ? "And" : "Or");
            break;
        case FIRST_OP:
            row.firstOp = parseOp(text);
            showText(i, opText(row.firstOp));
            break;
        case SECOND_OP:
            row.secondOp = parseOp(text);
            showText(i, opText(row.secondOp));
            break;
        case DONE_JOIN: {
            setDoneJoin(parseDoneJoin(text));
            static const char* const names[] = {"Not", "Or", "And"};
            showText(i, names[doneJoin() % 3]);
            break;
        }
        case LETTER: {
            char letter = parseLetter(text);
            // The reverse of fillTexts: 'B' - '@' stores 2, and a blank stores 0, with which the
            // A-B-C row matches nothing.
            firstValue().setAbc(letter == ' ' ? 0 : letter - '@');
            const char shown[2] = {letter, '\0'};
            showText(i, shown);
            break;
        }
        default:
            break;
    }
}

// Shift+F1 on an item with a choice list; gives the code the engine goes on with.
Command offerChoices(int i) {
    int chosen = 0;
    switch (roles[i]) {
        case JOIN_ALL:
        case JOIN_BOTH:
            // Esc in the list picks "And".
            if (!choose(i, joinChoices, 8, " And/Or ", chosen)) showText(i, "And");
            break;
        case FIRST_OP:
        case SECOND_OP:
            // Cancelling leaves the operator's text alone, and CMD_DONE makes itemEdited return
            // before it stores anything.
            if (!choose(i, opChoices, 6, " Logic ", chosen)) return CMD_DONE;
            break;
        case DONE_JOIN:
            if (!choose(i, doneChoices, 8, " And/Or/Not ", chosen)) {
                showText(i, "And");
                chosen = 0;
            }
            // Remembered here because itemEdited does not store the done join at once;
            // parseDoneJoin may need the choice when the item is stored later.
            doneListUsed = true;
            doneListChoice = chosen == 0 ? DONE_AND : chosen == 1 ? DONE_OR : DONE_NOT;
            break;
        default:
            return 0;
    }
    return 0;
}

Command itemEdited(Command result, DialogItem** current) {
    int i = int(*current - items);
    // The current item can be the buttons entry, which has no role, row or text of its own.
    if (i < 0 || i >= itemCount) return result;
    if (result == CMD_CHOICES && roles[i] != OTHER && roles[i] != LETTER) {
        Command next = offerChoices(i);
        if (next == CMD_DONE) return next;
        // Joins and operators are stored as soon as they are chosen; the done join waits until the
        // edit of its item ends.
        if (roles[i] != DONE_JOIN) storeItem(i);
        return 0;  // editing stays in the item
    }
    storeItem(i);
    // The list choice is used up by the store; a later edit of the item starts without it.
    if (roles[i] == DONE_JOIN) doneListUsed = false;
    return result;
}

// Declared ahead because installHandlers needs its address.
Command dateEdited(Command result, DialogItem** current);

// The calendar on a row's two dates, the First as its start date and the Second as its due
// date, with a scratch done date; editing stays in the item afterwards.
Command showCalendar(Date& first, Date& second, bool secondActive, int row, int col,
                     const char* caption) {
    Date scratch;
    const CalendarFrame frame{"First", "Second", "Done", col, row, listView.firstListRow};
    dates::popCalendar(first, second, scratch, secondActive ? CALENDAR_DUE : CALENDAR_START,
                       caption, frame);
    return 0;
}

// Runs after buildItems, as it goes by the kinds and roles set there. Text and number items bound
// to the value records get no handler.
void installHandlers() {
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].kind == ITEM_DATE) {
            items[i].onEdit = dateEdited;
        } else if (roles[i] != OTHER) {
            items[i].onEdit = itemEdited;
        }
    }
}

// The calendar for the row's two dates: the First as its start, the Second as its due date.
Command dateEdited(Command result, DialogItem** current) {
    int i = int(*current - items);
    if (result != CMD_CALENDAR || i < 0 || i >= itemCount) return result;
    int r = rowOfItem[i];
    Date& first = dateOf(firstValue(), r);
    Date& second = dateOf(secondValue(), r);
    char caption[40];
    snprintf(caption, sizeof caption, "%s Date",
             view::slotHeading(view::fieldSlot(FieldId(rowKey(r)))));
    // The column tells which date is being edited: First dates stand in column 33 and Second dates
    // in column 50, so any limit between them works.
    Command next =
        showCalendar(first, second, items[i].col >= 45, items[i].row, items[i].col, caption);
    // The calendar is given both dates of the row and may change either, so both are drawn again,
    // found by the variable they edit.
    for (int j = 0; j < itemCount; ++j) {
        if (items[j].var == &first || items[j].var == &second)
            dates::drawDate(items[j].row, items[j].col, *static_cast<Date*>(items[j].var), true,
                            settings.colours.dialog, dateWidth);
    }
    return next;
}

void openForm(const DialogSpec& form) {
    drawLabels(form);
}

}  // namespace

Command editFilterCriteria(Command) {
    // The order matters: the handlers and texts are set by walking the items built here, and the
    // dialog starts only when all are filled.
    buildItems();
    installHandlers();
    fillTexts();
    doneListUsed = false;
    const DialogSpec form = {3, 5, 22, items, openForm, " Filter Criteria "};
    Command result = dialog::runDialogTypingOver(form);
    // Any result but CMD_DONE counts as accepted and leads back to the menu.
    return result == CMD_DONE ? CMD_DONE : CMD_MENU_SORT;
}

}  // namespace filter
