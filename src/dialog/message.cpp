// The message box, the yes/no prompt, the text layout every message follows, and the last way
// out when not even a message box can be shown.
#include "dialog/message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/listviewstate.h"
#include "core/settings.h"
#include "core/task.h"
#include "dialog/menu.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"

namespace dialog {

namespace {

constexpr char lineBreak = '\x0D';
constexpr char centreMark = '\xA0';
constexpr char literalLead = '\x1B';  // the next byte is shown as its glyph, whatever it is
constexpr int boxTextWidth = 40;

// clang-format off
//  row  col  hot  code            on  key      help     name
MenuItem yesNoItems[] = {
    {12, 24,  1,   CMD_ANSWER_YES, 1,  nullptr, nullptr, "Yes"},
    {12, 40,  1,   CMD_ANSWER_NO,  1,  nullptr, nullptr, "No"},
    {12, 59,  1,   CMD_DONE,       1,  nullptr, nullptr, "Cancel"},
    {0,  0,   0,   0,              0,  nullptr, nullptr, nullptr},
};
// clang-format on

//  top  left bottom right items open
Menu yesNoBar = {12, 10, 12, 69, yesNoItems, 0};

// One glyph of a message text at text[at]: the byte, or the byte a literal lead stands before.
// Moves at past it.
char nextGlyph(const char* text, int& at) {
    if (text[at] == literalLead && text[at + 1] != '\0') {
        at += 2;
        return text[at - 1];
    }
    return text[at++];
}

// A segment between line breaks takes one line for every whole 40 columns, plus one.
int countLines(const char* text) {
    int lines = 0, length = 0;
    for (int at = 0;;) {
        if (text[at] == '\0' || text[at] == lineBreak) {
            lines += length / boxTextWidth + 1;
            if (text[at] == '\0') return lines;
            ++at;
            length = 0;
            continue;
        }
        nextGlyph(text, at);
        ++length;
    }
}

// Message boxes are never taller than the rows between the title line and the status line.
void placeBox(int lines, int& top, int& shownLines) {
    const int last = screen::lastRow;
    shownLines = std::max(1, std::min(lines, last - 3));
    if (listView.cursorRow > last / 2) {
        top = listView.firstListRow;
    } else {
        top = last / 2 - shownLines / 2;
    }
    top = std::max(1, std::min(top, last - shownLines - 2));
}

}  // namespace

void msgBox(const char* text) {
    screen::Window window = openMessageWindow(text);
    if (window == nullptr) outOfMemoryQuit();
    screen::beep(950, 2);
    screen::waitKeyOrClick(10);
    // A press that closed the box takes its release with it, so that it does not reach what
    // lies below the box as a click of its own.
    MouseState mouse;
    screen::mouseRead(mouse);
    while ((mouse.buttons & 1) && !screen::waitMouseChange(mouse)) {
    }
    // The key that closed the box goes, and so does everything typed ahead of it.
    while (screen::keyWaiting())
        screen::readConsoleKey();
    screen::closeWindow(window);
}

uint8_t askYesNo(const char* text) {
    const uint8_t colour = settings.colours.messages;
    screen::Window window = screen::openWindow(8, 9, 13, 70, colour, colour);
    if (window == nullptr) return ANSWER_CANCEL;
    screen::drawSeparator(11, 9, 70, colour, colour);
    layoutText(9, 10, text, 59, 2, colour);
    Command chosen = runMenu(yesNoBar, 1, MENU_BAR, colour, nullptr);
    screen::closeWindow(window);
    // The bar also ends on keys and clicks that choose none of its items; they answer nothing.
    const uint8_t answer = moveByte(withoutEnd(chosen));
    return answer == ANSWER_YES || answer == ANSWER_NO ? answer : ANSWER_CANCEL;
}

screen::Window openMessageWindow(const char* text) {
    const int left = (screen::screenWidth - boxTextWidth) / 2 - 2;
    int top = 0, lines = 0;
    placeBox(countLines(text), top, lines);
    const uint8_t colour = settings.colours.messages;
    screen::Window window =
        screen::openWindow(top, left, top + lines + 1, left + 44, colour, colour);
    if (window == nullptr) return nullptr;
    if (layoutText(top + 1, left, text, boxTextWidth, lines, colour) == nullptr) {
        screen::closeWindow(window);
        return nullptr;
    }
    return window;
}

int takeLine(const char* text, int width, char* line) {
    // Where in the text each glyph of the line ends, to give back how much a cut line took.
    std::unique_ptr<int[]> ends(new (std::nothrow) int[size_t(width) + 2]);
    if (!ends) outOfMemoryQuit();
    int at = 0, n = 0;
    while (n < width + 1 && text[at] != '\0') {
        if (text[at] == lineBreak) {
            line[n] = '\0';
            return at + 1;
        }
        line[n] = nextGlyph(text, at);
        ends[n++] = at;
    }
    line[n] = '\0';
    // A line that fills the width breaks at its last blank, a blank in the first place aside:
    // it would leave an empty line.
    if (n >= width) {
        for (int k = n - 1; k >= 1; --k) {
            if (line[k] == ' ') {
                line[k] = '\0';
                return ends[k];
            }
        }
    }
    return at;
}

std::string literalText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == lineBreak || c == literalLead) out += literalLead;
        out += c;
    }
    return out;
}

const char* layoutText(int row, int col, const char* text, int width, int lines, uint8_t attr) {
    if (width < 1) return text;
    std::unique_ptr<char[]> line(new (std::nothrow) char[size_t(width) + 3]);
    if (!line) return nullptr;
    for (int written = 0; written < lines && *text != '\0'; ++written, ++row) {
        text += takeLine(text, width, line.get());
        int x = col + 2;
        if (char* mark = std::strrchr(line.get(), centreMark)) {
            *mark = ' ';
            x = col + (width - int(std::strlen(line.get()))) / 2 + 2;
        }
        screen::putText(row, x, attr, line.get());
    }
    return text;
}

void outOfMemoryQuit() {
    platform::terminate(1, "Ran out of memory.  Had to quit.\n");
}

void installMessageHooks() {
    core::setMessageHook(msgBox);
    screen::setMessageBoxHook(msgBox);
    screen::setOutOfMemoryHook(outOfMemoryQuit);
}

void resetMessages() {
    yesNoBar.open = 0;
}

}  // namespace dialog
