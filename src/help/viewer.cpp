// The help viewer: a topic of the help file in a window with Prev, Next, Index and Cancel,
// scrolled by line and by page, and the index of topics offered as a choice list.
#include "help/viewer.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/settings.h"
#include "dialog/choices.h"
#include "dialog/menu.h"
#include "dialog/message.h"
#include "files/filename.h"
#include "help/helpfile.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "vocabulary/contexts.h"

namespace help {

namespace {

// What the buttons give. Each ends a menu; the bar itself reports Up and Down as CMD_UP and
// CMD_DOWN, which scroll.
constexpr Command prevButton = withEnd(CMD_UP);
constexpr Command nextButton = withEnd(CMD_DOWN);
constexpr Command indexButton = withEnd(CMD_CHOICES);
constexpr Command cancelButton = CMD_CANCEL;
constexpr int lastTopic = 50;
constexpr int titleRuleWidth = 40;
constexpr uint8_t ruleChar = 0xC4;
constexpr const char* notFoundText = "Couldn't find the help file.";
constexpr const char* noMemoryText = "Out of Memory.";

// clang-format off
//  row col hot code          on  key      help     name
const MenuItem buttonItems[] = {
    {0,  10, 1,  prevButton,   1,  nullptr, nullptr, "Prev"},
    {0,  20, 1,  nextButton,   1,  nullptr, nullptr, "Next"},
    {0,  40, 1,  indexButton,  1,  nullptr, nullptr, "Index"},
    {0,  60, 1,  cancelButton, 1,  nullptr, nullptr, "Cancel"},
    {0,  0,  0,  0,            0,  nullptr, nullptr, nullptr},
};
// clang-format on

constexpr int buttonCount = std::size(buttonItems) - 1;

enum Scroll {
    SCROLL_LINE_BACK,
    SCROLL_LINE_ON,
    SCROLL_PAGE_BACK,
    SCROLL_PAGE_ON,
    SCROLL_CANCEL,
    SCROLL_NONE
};

// What the buttons' codes do to the topic shown; every other code ends the showing with it.
// clang-format off
//  code                    scroll
const CommandBinding<Scroll> scrollTable[] = {
    {CMD_UP,                 SCROLL_LINE_BACK},
    {CMD_DOWN,               SCROLL_LINE_ON},
    {CMD_PAGE_UP,            SCROLL_PAGE_BACK},
    {withEnd(CMD_PAGE_UP),   SCROLL_PAGE_BACK},
    {CMD_PAGE_DOWN,          SCROLL_PAGE_ON},
    {withEnd(CMD_PAGE_DOWN), SCROLL_PAGE_ON},
    {CMD_DONE,               SCROLL_CANCEL},    // Esc
    {0,                      SCROLL_NONE},
};
// clang-format on

enum Step { STEP_BACK, STEP_ON, STEP_INDEX, STEP_END };

// Where the viewer goes after a topic, by the code that ended its showing.
// clang-format off
//  code          step
const CommandBinding<Step> stepTable[] = {
    {prevButton,   STEP_BACK},
    {nextButton,   STEP_ON},
    {indexButton,  STEP_INDEX},
    {0,            STEP_END},     // Cancel, Esc
};
// clang-format on

// Each viewer has buttons of its own: F1 inside the viewer opens a second one over it.
struct Buttons {
    MenuItem items[std::size(buttonItems)];
    Menu menu;
};

FileOpener fileOpener = nullptr;

// Help files are looked for as settings files are, and in the installed data directory.
std::FILE* searchHelpFile(const char* name) {
    const std::string path = files::findAlongPath(name, files::SearchFor::help);
    return path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
}

std::FILE* openHelpFile(const char* name) {
    std::FILE* file = fileOpener ? fileOpener(name) : searchHelpFile(name);
    if (file == nullptr) dialog::msgBox(notFoundText);
    return file;
}

// The window's geometry for the screen in use.
struct Frame {
    int textTop, textLeft, textRows, textWidth;
};

Frame frame() {
    const int r = screen::lastRow, w = screen::screenWidth;
    return {8, 5, r - 14, w - 12};
}

// The positions at which the lines of the laid-out text begin, as the message layout wraps them.
std::vector<size_t> lineStarts(const std::string& text, int width) {
    std::vector<size_t> starts;
    std::unique_ptr<char[]> line(new char[size_t(width) + 3]);
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        at += size_t(dialog::takeLine(text.c_str() + at, width, line.get()));
    }
    return starts;
}

void drawTitle(const std::string& title) {
    const int w = screen::screenWidth;
    const uint8_t colour = settings.colours.help;
    std::string rule(titleRuleWidth, char(ruleChar));
    screen::putText(7, (w - titleRuleWidth) / 2, colour, rule.c_str());
    if (title.empty()) return;
    std::string shown = " " + title + " ";
    screen::putText(7, (w - int(shown.size())) / 2, colour, shown.c_str());
}

// Draws the lines from `first` on, as many as fit; returns the line after the last one shown.
size_t drawPage(const std::string& text, const std::vector<size_t>& starts, size_t first) {
    const Frame f = frame();
    const uint8_t colour = settings.colours.help;
    screen::scrollArea(0, f.textTop, f.textLeft + 1, f.textTop + f.textRows - 1,
                       f.textLeft + f.textWidth + 1, colour, 6);
    size_t line = first;
    for (int row = 0; row < f.textRows && line < starts.size(); ++row, ++line) {
        dialog::layoutText(f.textTop + row, f.textLeft, text.c_str() + starts[line], f.textWidth,
                           1, colour);
    }
    return line;
}

void drawLine(const std::string& text, const std::vector<size_t>& starts, size_t line, int row) {
    const Frame f = frame();
    dialog::layoutText(f.textTop + row, f.textLeft, text.c_str() + starts[line], f.textWidth, 1,
                       settings.colours.help);
}

void scrollText(int direction) {
    const Frame f = frame();
    screen::scrollArea(1, f.textTop, f.textLeft + 1, f.textTop + f.textRows - 1,
                       f.textLeft + f.textWidth + 1, settings.colours.help, direction);
}

// A topic on show: its lines as the layout wraps them and the part of them in the window.
struct ShownTopic {
    const std::string& text;
    std::vector<size_t> starts;
    size_t first = 0;  // the first line shown
    size_t after = 0;  // the line after the last one shown
};

// One step of scrolling; at either end of the text it turns into Prev or Next (0 otherwise).
Command scroll(ShownTopic& s, Scroll how) {
    const size_t rows = size_t(frame().textRows);
    const size_t lines = s.starts.size();
    switch (how) {
        case SCROLL_LINE_BACK:
            if (s.first == 0) return prevButton;
            --s.first;
            if (s.after - s.first > rows) --s.after;
            scrollText(7);
            drawLine(s.text, s.starts, s.first, 0);
            break;
        case SCROLL_LINE_ON:
            if (s.after >= lines) return nextButton;
            ++s.first;
            scrollText(6);
            drawLine(s.text, s.starts, s.after, int(s.after - s.first));
            ++s.after;
            break;
        case SCROLL_PAGE_BACK:
            if (s.first == 0) return prevButton;
            s.first = s.first > rows + 1 ? s.first - rows - 1 : 0;
            s.after = drawPage(s.text, s.starts, s.first);
            break;
        case SCROLL_PAGE_ON:
            if (s.after >= lines) return nextButton;
            s.first = s.after;
            s.after = drawPage(s.text, s.starts, s.first);
            break;
        case SCROLL_CANCEL:
        case SCROLL_NONE:
            break;
    }
    return 0;
}

// Shows one decoded topic and runs the buttons until a result other than scrolling.
Command showTopic(const DecodedTopic& topic, Buttons& buttons) {
    drawTitle(topic.title);
    ShownTopic shown{topic.text, lineStarts(topic.text, frame().textWidth)};
    shown.after = drawPage(shown.text, shown.starts, 0);
    for (;;) {
        const Command code =
            dialog::runMenu(buttons.menu, 2, MENU_ARROWS, settings.colours.help, nullptr);
        const Scroll how = lookUpCommand(scrollTable, code);
        if (how == SCROLL_CANCEL) return cancelButton;
        if (how == SCROLL_NONE) return code;
        if (const Command end = scroll(shown, how)) return end;
    }
}

// Reads and shows topic t; false when the file has no such topic.
bool findAndShow(std::FILE* file, int t, Buttons& buttons, Command& result) {
    TopicHeader header;
    if (!findTopic(file, t, header)) return false;
    DecodedTopic topic;
    try {
        if (!readTopic(file, header, topic)) return false;
    } catch (const std::bad_alloc&) {
        dialog::msgBox(noMemoryText);
        result = cancelButton;
        return true;
    }
    result = showTopic(topic, buttons);
    return true;
}

screen::Window openViewer(Buttons& buttons) {
    const int r = screen::lastRow, w = screen::screenWidth;
    const uint8_t colour = settings.colours.help;
    screen::Window window = screen::openWindow(7, 5, r - 4, w - 5, colour, colour);
    if (window == nullptr) return nullptr;
    screen::drawSeparator(r - 6, 5, w - 5, colour, colour);
    std::copy(std::begin(buttonItems), std::end(buttonItems), buttons.items);
    for (int i = 0; i < buttonCount; ++i) buttons.items[i].row = int16_t(r - 5);
    //             top           left bottom        right              items
    buttons.menu = {int16_t(r - 5), 6, int16_t(r - 5), int16_t(w - 11), buttons.items, 0};
    return window;
}

}  // namespace

void setFileOpener(FileOpener opener) { fileOpener = opener; }

void showHelp(int topic) {
    std::FILE* file = openHelpFile(helpFileName);
    if (file == nullptr) return;
    Buttons buttons;
    screen::Window window = openViewer(buttons);
    if (window == nullptr) {
        std::fclose(file);
        return;
    }
    int h = helpDepth();
    for (int t = topic; t > 0;) {
        Command result = cancelButton;
        if (!findAndShow(file, t, buttons, result)) {
            t = helpIndex();
            continue;
        }
        switch (lookUpCommand(stepTable, result)) {
            case STEP_BACK:
                t = h > 1 ? helpAt(--h) : helpIndex();
                break;
            case STEP_ON:
                if (h < helpDepth()) {
                    t = helpAt(++h);
                } else {
                    t = t < lastTopic ? t + 1 : helpIndex();
                }
                break;
            case STEP_INDEX:
                t = helpIndex();
                break;
            case STEP_END:
                t = 0;
                break;
        }
    }
    screen::closeWindow(window);
    std::fclose(file);
}

int helpIndex() {
    std::FILE* file = openHelpFile(indexFileName);
    if (file == nullptr) return -1;
    std::vector<std::string> titles = readIndex(file);
    std::fclose(file);
    std::vector<const char*> list;
    for (const std::string& title : titles) list.push_back(title.c_str());
    list.push_back("");
    int chosen = dialog::chooseFromList(list.data(), 25, " Help Topics ");
    return chosen >= 0 ? chosen + 1 : 0;
}

void viewContextHelp() { showHelp(currentHelp()); }

}  // namespace help
