// The pop-up calendar: the window, the month grid with its marks and highlight, the four buttons
// run as a horizontal menu, the keys that move the current day, and the mouse on the grid.
#include "dates/calendar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialog/menu.h"
#include "core/settings.h"
#include "dialog/editfld.h"
#include "dialog/message.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"

namespace dates {

namespace {

// What the buttons give: the three date buttons have codes of their own in the range that ends
// a menu whatever its mode.
constexpr Command startButton = 0x0208;
constexpr Command dueButton = 0x0209;
constexpr Command acceptButton = CMD_ENTER;
constexpr Command doneButton = 0x020E;

enum Action {
    ACT_DAY_BACK,
    ACT_DAY_ON,
    ACT_WEEK_BACK,
    ACT_WEEK_ON,
    ACT_MONTH_BACK,
    ACT_MONTH_ON,
    ACT_PRESS,
    ACT_ACCEPT,
    ACT_MOUSE,
    ACT_CANCEL,
    ACT_OTHER,  // a code that ends a dialog leaves the calendar with it; the rest are ignored
};

// What the button bar's codes do; the bar runs with the arrows reported (Left, Right, Up, Down).
// clang-format off
//  code                 action
const CommandBinding<Action> codeTable[] = {
    {CMD_WORD_LEFT_OUT,  ACT_DAY_BACK},    // Left
    {CMD_WORD_RIGHT_OUT, ACT_DAY_ON},      // Right
    {withEnd(CMD_UP),    ACT_WEEK_BACK},   // Up
    {withEnd(CMD_DOWN),  ACT_WEEK_ON},     // Down
    {CMD_PAGE_UP,        ACT_MONTH_BACK},
    {CMD_PAGE_DOWN,      ACT_MONTH_ON},
    {startButton,        ACT_PRESS},
    {dueButton,          ACT_PRESS},
    {doneButton,         ACT_PRESS},
    {acceptButton,       ACT_ACCEPT},
    {CMD_MOUSE_DOWN,     ACT_MOUSE},
    {CMD_DONE,           ACT_CANCEL},
    {0,                  ACT_OTHER},
};
// clang-format on

constexpr int ACTIVE_ACCEPT = 3;
constexpr int captionLength = 6;
constexpr int gridWidth = 28;  // seven days of four columns
constexpr uint8_t startMark = '[', dueMark = ']', doneMark = 0xFB;

constexpr const char* monthNames[13] = {"",        "January",  "February", "March",  "April",
                                        "May",     "June",     "July",     "August", "September",
                                        "October", "November", "December"};
constexpr const char* weekdayHeading = "  S   M   T   W  Th   F   S  ";
constexpr const char* captionIntro = "This date is for: ";
constexpr const char* orderText = " date is before\xa0";
// A range whose first button reads so is a filter's, not a task's: it has no order to keep.
constexpr const char* unorderedCaption = "Firs";

Date lastPicked;

bool usableYear(unsigned year) {
    return year >= 80 && year <= 179;
}

bool hasDay(const Date& date) {
    return date.day != 0;
}

// The day a mark or the highlight stands on, and where its number is drawn.
struct Cell {
    int row;
    int col;
};

// One run of the calendar.
class Calendar {
  public:
    Calendar(Date& start, Date& due, Date& done, int active, const CalendarFrame& frame);
    Command run(const char* caption);

  private:
    void layOut();
    void makeButtons();
    void drawFrame(const char* caption);
    void normalise();
    void drawMonth();
    void drawMarks();
    bool shown(const Date& date) const;
    Cell cellOf(const Date& date) const;
    void putMark(const Date& date, int offset, uint8_t mark);
    void paintCurrent(uint8_t attr);
    void moveBy(int days);
    void moveByMonth(int direction);
    void moveTo(const Date& date);
    void setDate(Date& which, int offset, uint8_t mark);
    void press(Command button);
    bool accept();
    int dayAt(int row, int col) const;
    Command mouse();
    void restore(bool undo);
    Command act(Action action, Command code);

    Date& start_;
    Date& due_;
    Date& done_;
    const Date keptStart_, keptDue_, keptDone_;
    int active_;
    const CalendarFrame& frame_;
    Date current_;
    int top_ = 0;   // T: the first row of weeks
    int left_ = 0;  // L: the column of Sundays' numbers
    uint8_t attr_ = 0;
    uint8_t inverse_ = 0;
    screen::Window window_ = nullptr;
    uint16_t* editLine_ = nullptr;
    char captions_[3][captionLength + 1] = {};
    MenuItem items_[5] = {};  // four buttons and the end row
    Menu buttons_ = {};
};

Calendar::Calendar(Date& start, Date& due, Date& done, int active, const CalendarFrame& frame)
    : start_(start),
      due_(due),
      done_(done),
      keptStart_(start),
      keptDue_(due),
      keptDone_(done),
      active_(active == CALENDAR_DUE ? CALENDAR_DUE : CALENDAR_START),
      frame_(frame),
      current_(calendarStart(start, due, active_)) {}

// The calendar opens in the half of the screen that does not hold the cursor, beside the Due
// column when there is room.
void Calendar::layOut() {
    const int half = screen::lastRow / 2;
    top_ = half > frame_.cursorRow ? half + 2 : frame_.firstListRow + 2;
    const int rightmost = screen::screenWidth - 36;
    left_ = frame_.left < rightmost ? frame_.left : rightmost;
    attr_ = settings.colours.help;
    inverse_ = screen::reverseAttr(attr_);
}

void Calendar::makeButtons() {
    const char* texts[3] = {frame_.startCaption, frame_.dueCaption, frame_.doneCaption};
    for (int i = 0; i < 3; ++i)
        std::snprintf(captions_[i], sizeof captions_[i], "%s", texts[i] ? texts[i] : "");
    const int row = top_ + 7;
    // clang-format off
    //          row  column        hot  code          on  key      help     name
    items_[0] = {int16_t(row), int16_t(left_),      1, startButton,  1, nullptr, nullptr, captions_[0]};
    items_[1] = {int16_t(row), int16_t(left_ + 8),  1, dueButton,    1, nullptr, nullptr, captions_[1]};
    items_[2] = {int16_t(row), int16_t(left_ + 15), 1, acceptButton, 1, nullptr, nullptr, "Accept"};
    items_[3] = {int16_t(row), int16_t(left_ + 22), 3, doneButton,   1, nullptr, nullptr, captions_[2]};
    // clang-format on
    buttons_ = Menu{int16_t(row), int16_t(left_), int16_t(row), int16_t(left_ + 27), items_, 0};
}

void Calendar::drawFrame(const char* caption) {
    screen::drawSeparator(top_ + 6, left_ - 2, left_ + 28, attr_, attr_);
    screen::putText(top_ - 1, left_ - 1, inverse_, weekdayHeading);
    for (const MenuItem* item = items_; item->name != nullptr; ++item)
        screen::putText(item->row, item->col, attr_, item->name);
    const int width = screen::screenWidth;
    editLine_ = screen::saveLine(dialog::editLineRow, 0, width - 1, settings.colours.normal);
    char line[256];
    std::snprintf(line, sizeof line, "%s%s", captionIntro, caption ? caption : "");
    line[std::clamp(width - 1, 0, int(sizeof line) - 1)] = '\0';
    screen::putField(line, width, dialog::editLineRow, 0, settings.colours.normal);
}

// A month the grid can show: months past December show December, a day past the month's end
// its last day, and a year the grid cannot show today's year.
void Calendar::normalise() {
    Date& d = current_;
    if (d.month > 12) d.month = 12;
    if (d.month == 0) d.month = 1;
    if (!usableYear(d.year)) d.year = dates::today().year;
    if (dateInvalid(d)) d.day = uint16_t(monthLength(d.month, d.year));
}

bool Calendar::shown(const Date& date) const {
    return hasDay(date) && date.month == current_.month && date.year == current_.year &&
           !dateInvalid(date);
}

Cell Calendar::cellOf(const Date& date) const {
    const Date first{date.month, 1, date.year};
    const int weekday = dayOfWeek(date);
    const int row = top_ + (date.day - 1 + dayOfWeek(first)) / 7;
    return Cell{row, left_ + 4 * weekday};
}

void Calendar::putMark(const Date& date, int offset, uint8_t mark) {
    if (!shown(date)) return;
    const Cell cell = cellOf(date);
    const char text[2] = {char(mark), '\0'};
    screen::putText(cell.row, cell.col + offset, attr_, text);
}

void Calendar::drawMarks() {
    putMark(start_, -1, startMark);
    putMark(due_, 2, dueMark);
    putMark(done_, 3, doneMark);
}

void Calendar::paintCurrent(uint8_t attr) {
    const Cell cell = cellOf(current_);
    screen::setAttrs(cell.row, cell.col, 2, attr);
}

void Calendar::drawMonth() {
    normalise();
    screen::mousePointer(2);
    screen::scrollArea(0, top_ - 2, left_ - 1, top_ - 2, left_ + 27, attr_, 6);
    screen::scrollArea(0, top_, left_ - 1, top_ + 5, left_ + 27, attr_, 6);
    const char* name = monthNames[current_.month];
    screen::putText(top_ - 2, left_ + (gridWidth - int(std::strlen(name))) / 2, attr_, name);
    char text[16];
    std::snprintf(text, sizeof text, "%02u", current_.year % 100u);
    screen::putText(top_ - 2, left_ + 25, attr_, text);
    const int length = monthLength(current_.month, current_.year);
    for (int day = 1; day <= length; ++day) {
        const Cell cell = cellOf(Date{current_.month, uint16_t(day), current_.year});
        std::snprintf(text, sizeof text, "%2d", day);
        screen::putText(cell.row, cell.col, attr_, text);
    }
    drawMarks();
    paintCurrent(inverse_);
    screen::mousePointer(1);
}

void Calendar::moveTo(const Date& date) {
    const bool sameMonth = date.month == current_.month && date.year == current_.year;
    if (sameMonth) paintCurrent(attr_);
    current_ = date;
    if (sameMonth) {
        paintCurrent(inverse_);
    } else {
        drawMonth();
    }
}

void Calendar::moveBy(int days) {
    Date next = current_;
    addDays(next, days);
    moveTo(next);
}

// By the length of the current month, back or on.
void Calendar::moveByMonth(int direction) {
    Date next = current_;
    if (direction < 0) {
        subtractDays(next, monthDays[current_.month]);
    } else {
        addDays(next, monthDays[current_.month]);
    }
    moveTo(next);
}

// A button sets its date to the current day and moves its mark there.
void Calendar::setDate(Date& which, int offset, uint8_t mark) {
    if (hasDay(current_)) lastPicked = current_;
    putMark(which, offset, ' ');
    which = current_;
    putMark(which, offset, mark);
}

void Calendar::press(Command button) {
    if (button == startButton) {
        setDate(start_, -1, startMark);
    } else if (button == dueButton) {
        setDate(due_, 2, dueMark);
    } else {
        setDate(done_, 3, doneMark);
    }
    // The next button to press is the one whose date is still missing.
    int next = ACTIVE_ACCEPT;
    if (button == startButton && !hasDay(due_)) {
        next = CALENDAR_DUE;
    } else if (button != startButton && !hasDay(start_)) {
        next = CALENDAR_START;
    }
    active_ = next;
    if (next != ACTIVE_ACCEPT) moveTo(calendarStart(start_, due_, next));
    drawMarks();
}

// False when the start lies after the due date: the user is told and picks again.
bool Calendar::accept() {
    const bool ordered = std::strncmp(captions_[0], unorderedCaption, 4) != 0;
    if (ordered && hasDay(start_) && hasDay(due_) && toDayNumber(start_) > toDayNumber(due_)) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%s%s", captions_[1], orderText, captions_[0]);
        dialog::msgBox(text);
        active_ = CALENDAR_START;
        current_ = start_;
        drawMonth();
        return false;
    }
    if (hasDay(current_)) lastPicked = current_;
    return true;
}

// The day whose cell (its number and the column before it) holds the position, 0 for none.
int Calendar::dayAt(int row, int col) const {
    if (row < top_ || row > top_ + 5 || col < left_ - 1 || col > left_ + 26) return 0;
    const int offset = col - (left_ - 1);
    if (offset % 4 == 3) return 0;
    const int weekday = offset / 4;
    const Date first{current_.month, 1, current_.year};
    const int day = (row - top_) * 7 + weekday - dayOfWeek(first) + 1;
    return day >= 1 && day <= monthLength(current_.month, current_.year) ? day : 0;
}

// A press on the grid: the cell under the pointer follows it while the button is held, and the
// day it is released on becomes the current day. A press outside the window closes it.
Command Calendar::mouse() {
    MouseState m;
    screen::mouseRead(m);
    const bool outside =
        m.row < top_ - 3 || m.row > top_ + 8 || m.col < left_ - 2 || m.col > left_ + 28;
    if (outside) {
        // The release belongs to this click, not to what lies under the window.
        while ((m.buttons & 1) && !screen::waitMouseChange(m)) {
        }
        return CMD_DONE;
    }
    for (;;) {
        const int day = dayAt(m.row, m.col);
        Cell cell{};
        if (day != 0) {
            cell = cellOf(Date{current_.month, uint16_t(day), current_.year});
            screen::setAttrs(cell.row, cell.col - 1, 3, inverse_);
        }
        const bool released = !(m.buttons & 1) || screen::waitMouseChange(m);
        if (day != 0) {
            screen::setAttrs(cell.row, cell.col - 1, 3, attr_);
            paintCurrent(inverse_);
        }
        if (!released) continue;
        break;
    }
    if (screen::doubleClick(m)) return CMD_MOUSE_DOUBLE;
    if (const int day = dayAt(m.row, m.col))
        moveTo(Date{current_.month, uint16_t(day), current_.year});
    return 0;
}

void Calendar::restore(bool undo) {
    if (window_ != nullptr) screen::closeWindow(window_);
    if (editLine_ != nullptr) {
        screen::putCells(dialog::editLineRow, 0, editLine_);
        delete[] editLine_;
    }
    if (undo) {
        start_ = keptStart_;
        due_ = keptDue_;
        done_ = keptDone_;
    }
}

// Carries out one code of the button bar; gives the code the calendar ends with, 0 to go on.
Command Calendar::act(Action action, Command code) {
    switch (action) {
        case ACT_DAY_BACK:
            moveBy(-1);
            break;
        case ACT_DAY_ON:
            moveBy(1);
            break;
        case ACT_WEEK_BACK:
            moveBy(-7);
            break;
        case ACT_WEEK_ON:
            moveBy(7);
            break;
        case ACT_MONTH_BACK:
            moveByMonth(-1);
            break;
        case ACT_MONTH_ON:
            moveByMonth(1);
            break;
        case ACT_PRESS:
            press(code);
            break;
        case ACT_ACCEPT:
            return accept() ? CMD_ACCEPT : 0;
        case ACT_MOUSE:
            return mouse();
        case ACT_CANCEL:
            return CMD_DONE;
        case ACT_OTHER:
            return endsDialog(code) ? code : 0;
    }
    return 0;
}

Command Calendar::run(const char* caption) {
    layOut();
    window_ = screen::openWindow(top_ - 3, left_ - 2, top_ + 8, left_ + 28, attr_, attr_);
    if (window_ == nullptr) return CMD_DONE;
    makeButtons();
    drawFrame(caption);
    drawMonth();
    for (;;) {
        const Command code = dialog::runMenu(buttons_, active_, MENU_ARROWS_FLAGGED, attr_, nullptr);
        const Command result = act(lookUpCommand(codeTable, code), code);
        if (result != 0) {
            restore(result == CMD_DONE);
            return result;
        }
    }
}

}  // namespace

Date calendarStart(const Date& start, const Date& due, int active) {
    const Date& reference = active == CALENDAR_START ? due : start;
    if (reference.month != 0 && !dateInvalid(reference) && usableYear(reference.year))
        return reference;
    if (hasDay(lastPicked)) return lastPicked;
    Date date = dates::today();
    addDays(date, settings.defaultDueDays);
    return date;
}

Command popCalendar(Date& start, Date& due, Date& done, int active, const char* caption,
                    const CalendarFrame& frame) {
    Calendar calendar(start, due, done, active, frame);
    return calendar.run(caption);
}

void resetCalendar() {
    lastPicked = Date{};
}

}  // namespace dates
