// Drawing a date on the screen, cut to its field.
#include "screen/drawdate.h"

#include "screen/output.h"

namespace dates {

namespace {

// Shared by every call, as each draw is written out at once.
char drawBuffer[9];

}  // namespace

void drawDate(int row, int col, const Date& date, bool withYear, uint8_t attr, int width) {
    int longest = withYear ? 8 : 5;
    int length = width < longest ? width : longest;
    if (length <= 0) return;
    formatDate(drawBuffer, date, withYear);
    drawBuffer[length] = '\0';
    screen::putText(row, col, attr, drawBuffer);
}

}  // namespace dates
