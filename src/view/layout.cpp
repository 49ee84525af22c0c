// The column layout: the default text and diagram layouts, the slot operations that keep every
// heading with its field, and the composing and drawing of the heading lines.
#include "view/layout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/history.h"
#include "core/listviewstate.h"
#include "core/settings.h"
#include "screen/modes.h"
#include "screen/output.h"

namespace {

// Keeps two column arrangements, one in use and one aside, each made of a start column per slot
// and a table from field to slot. initColumnLayout must fill both before the accessors give useful
// answers. The slot of FID_LAST decides how many slots show and where the right edge lies, so
// moving that marker shows or hides columns. Rearranging goes through swapSlots, which carries the
// headings along, and drawHeader reads the result through composeHeaderLine.
struct FieldInfo {
    const char* heading;
    int16_t insertWidth;
};

// clang-format off
//  heading         width   field
const FieldInfo fieldInfo[fieldCount] = {
    {"ABC",         2},   // FID_ABC
    {"Start",       5},   // FID_START
    {"Due",         5},   // FID_DUE
    {"Allow",       4},   // FID_ALLOW
    {"Completed",   4},   // FID_COMPLETED
    {"Remaining",   4},   // FID_REMAINING
    {"Priority",    4},   // FID_PRIORITY
    {"Description", 30},  // FID_DESCRIPTION
    {"Assigned to", 8},   // FID_ASSIGNED
    {"Created",     5},   // FID_CREATED
    {"Crit. Path",  1},   // FID_CRITPATH
    {"Done",        5},   // FID_DONEDATE
    {"Done?",       2},   // FID_DONE
    {"Has sub?",    1},   // FID_HASSUB
    {"Diagram",     20},  // FID_DIAGRAM
    {"Last",        0},   // FID_LAST: never inserted
};

// One row serves two independent layouts: the fields on it share only the slot number, and each
// field column must name all 16 fields once.
struct DefaultSlot {
    FieldId textField;
    int16_t textStart;
    FieldId diagramField;
    int16_t diagramStart;
};

// The text layout's right edge (slot 11) is replaced by the screen width at start-up.
//  text field        start  diagram field     start     slot
const DefaultSlot defaultSlots[savedSlots] = {
    {FID_ABC,         0,     FID_ABC,          0},    // 0
    {FID_HASSUB,      2,     FID_START,        2},    // 1
    {FID_START,       4,     FID_DUE,          11},   // 2
    {FID_DUE,         13,    FID_ALLOW,        17},   // 3
    {FID_ALLOW,       19,    FID_PRIORITY,     20},   // 4
    {FID_COMPLETED,   23,    FID_DESCRIPTION,  22},   // 5
    {FID_REMAINING,   27,    FID_DIAGRAM,      50},   // 6
    {FID_PRIORITY,    32,    FID_LAST,         80},   // 7
    {FID_DESCRIPTION, 35,    FID_COMPLETED,    85},   // 8
    {FID_ASSIGNED,    59,    FID_REMAINING,    85},   // 9
    {FID_CREATED,     73,    FID_ASSIGNED,     85},   // 10
    {FID_LAST,        80,    FID_CREATED,      85},   // 11
    {FID_CRITPATH,    90,    FID_CRITPATH,     85},   // 12
    {FID_DIAGRAM,     90,    FID_DONEDATE,     90},   // 13
    {FID_DONEDATE,    90,    FID_DONE,         90},   // 14
    {FID_DONE,        90,    FID_HASSUB,       90},   // 15
};
// clang-format on

ColumnLayout active;
AsideLayout aside;
// The PC's screen width, and the width the layouts were last fitted to.
constexpr int pcColumns = 80;
int fittedWidth = pcColumns;

bool validSlot(int slot) {
    return slot >= 0 && slot < slotCount;
}

// strncpy writes no terminator when the text has 13 or more characters, so the last byte is set
// separately.
void copyHeading(char* to, const char* from) {
    std::strncpy(to, from, headingLength);
    to[headingLength] = '\0';
}

// Writes text into the line at col, cut or padded to n characters, never past width.
void writeCell(char* line, int width, int col, const char* text, int n) {
    int length = int(std::strlen(text));
    for (int i = 0; i < n; ++i) {
        int at = col + i;
        // A cell starting left of column 0 loses its first characters, but the rest still land in
        // their proper columns.
        if (at < 0) continue;
        if (at >= width) return;
        line[at] = i < length ? text[i] : ' ';
    }
}

// The end (exclusive) of the room a heading of slot s may fill on a line of two.
int twoLineLimit(int s, int width) {
    // The next heading on the same line is two slots on. With s + 2 equal to shown, slotStart
    // gives the right edge; beyond that there is no such slot and the width is the limit.
    const int shown = view::shownCount();
    if (s + 2 > shown) return width;
    return std::min<int>(view::slotStart(s + 2), width);
}

}  // namespace

namespace view {

ColumnLayout& columnLayout() {
    return active;
}
AsideLayout& asideLayout() {
    return aside;
}

namespace {

// The layouts as the history keeps them: both of them, and which one was in use, since the
// diagram may have been shown or left between a step and its undo.
std::string savedLayouts() {
    std::string bytes(sizeof active + sizeof aside + 1, '\0');
    std::memcpy(bytes.data(), &active, sizeof active);
    std::memcpy(bytes.data() + sizeof active, &aside, sizeof aside);
    bytes.back() = runState.diagramShown ? '\1' : '\0';
    return bytes;
}

void restoreLayouts(const std::string& bytes) {
    if (bytes.size() != sizeof active + sizeof aside + 1) return;
    std::memcpy(&active, bytes.data(), sizeof active);
    std::memcpy(&aside, bytes.data() + sizeof active, sizeof aside);
    if ((bytes.back() != '\0') != runState.diagramShown) view::exchangeLayouts();
}

}  // namespace

void initColumnLayout() {
    core::keepWithHistory({savedLayouts, restoreLayouts});
    for (int s = 0; s < savedSlots; ++s) {
        const DefaultSlot& d = defaultSlots[s];
        copyHeading(active.slotHeading[s], fieldInfo[d.textField].heading);
        active.slotStart[s] = d.textStart;
        active.fieldSlot[d.textField] = int16_t(s);
        aside.slotStart[s] = d.diagramStart;
        aside.fieldSlot[d.diagramField] = int16_t(s);
    }
    active.slotHeading[slotCount - 1][0] = '\0';
    active.slotStart[slotCount - 1] = active.slotStart[savedSlots - 1];
    active.slotStart[active.fieldSlot[FID_LAST]] = screen::screenWidth;
    fittedWidth = screen::screenWidth;
}

int fieldSlot(FieldId field) {
    // An unknown field gets a slot just past the shown ones, so a test against shownCount() treats
    // it as hidden.
    if (field < 0 || field >= fieldCount) return shownCount();
    return active.fieldSlot[field];
}

int slotStart(int slot) {
    if (!validSlot(slot)) return rightEdge();
    return active.slotStart[slot];
}

int shownCount() {
    // The clamp keeps the result a valid index even when the stored slot of FID_LAST is out of
    // range.
    return std::clamp<int>(active.fieldSlot[FID_LAST], 0, savedSlots - 1);
}

int rightEdge() {
    // Indexes the array directly, because slotStart falls back on this function for invalid slots.
    return active.slotStart[shownCount()];
}

int slotWidth(int slot) {
    // The width includes the blank before the next column, and is zero or negative where starts do
    // not ascend.
    return slotStart(slot + 1) - slotStart(slot);
}

const char* slotHeading(int slot) {
    return validSlot(slot) ? active.slotHeading[slot] : "";
}

void setSlotHeading(int slot, const char* text) {
    if (slot < 0 || slot >= savedSlots) return;
    copyHeading(active.slotHeading[slot], text);
}

const char* defaultHeading(FieldId field) {
    if (field < 0 || field >= fieldCount) return "";
    return fieldInfo[field].heading;
}

FieldId fieldAtSlot(int slot) {
    // FID_ABC is left out of the search because it is the answer when no other field matches, also
    // for slot 16.
    for (int f = fieldCount - 1; f >= 1; --f) {
        if (active.fieldSlot[f] == slot) return FieldId(f);
    }
    return FID_ABC;
}

void swapSlots(int a, int b) {
    if (a < 0 || a >= savedSlots || b < 0 || b >= savedSlots || a == b) return;
    // Both fields are looked up before either is moved; after the first store two fields would
    // claim slot b.
    const FieldId fa = fieldAtSlot(a);
    const FieldId fb = fieldAtSlot(b);
    active.fieldSlot[fa] = int16_t(b);
    active.fieldSlot[fb] = int16_t(a);
    char kept[headingLength + 1];
    std::memcpy(kept, active.slotHeading[a], sizeof kept);
    std::memcpy(active.slotHeading[a], active.slotHeading[b], sizeof kept);
    std::memcpy(active.slotHeading[b], kept, sizeof kept);
}

int insertWidth(int slot) {
    return fieldInfo[fieldAtSlot(slot)].insertWidth;
}

bool isFieldOrder(const int16_t order[fieldCount]) {
    bool seen[fieldCount] = {};
    for (int f = 0; f < fieldCount; ++f) {
        // The range test comes first so that seen is indexed within bounds. Sixteen in-range
        // values without a repeat must cover every slot.
        if (order[f] < 0 || order[f] >= fieldCount || seen[order[f]]) return false;
        seen[order[f]] = true;
    }
    return true;
}

bool applyFieldOrder(const int16_t wanted[fieldCount]) {
    if (!isFieldOrder(wanted) || !isFieldOrder(active.fieldSlot)) return false;
    for (int f = 0; f < fieldCount; ++f) {
        // Each swap settles field f without disturbing earlier ones, since their wanted slots
        // differ. With fields 0, 1, 2 in slots 0, 1, 2 and 1, 2, 0 wanted, the first swap gives 1,
        // 0, 2 and the second 1, 2, 0.
        if (active.fieldSlot[f] != wanted[f]) swapSlots(active.fieldSlot[f], wanted[f]);
    }
    return true;
}

void exchangeLayouts() {
    for (int s = 0; s < savedSlots; ++s)
        std::swap(active.slotStart[s], aside.slotStart[s]);
    int16_t wanted[fieldCount];
    // The wanted order is copied out first because the next line overwrites it. The active order
    // then changes by swaps, not by copying, so that the shared headings move too.
    std::copy(aside.fieldSlot, aside.fieldSlot + fieldCount, wanted);
    std::copy(active.fieldSlot, active.fieldSlot + fieldCount, aside.fieldSlot);
    applyFieldOrder(wanted);
}

void fitColumnsToScreen() {
    const int shown = shownCount();
    const int width = screen::screenWidth;
    if (shown < 0 || shown >= slotCount) return;
    // A layout that reached the right edge of the screen it was made on (the PC's 80 columns,
    // or the screen it was last fitted to) reaches this one's; a narrower one stays as it is,
    // and one wider than the screen is cut at its edge.
    const int edge = active.slotStart[shown];
    const bool reachedEdge = edge == fittedWidth || edge == pcColumns;
    fittedWidth = width;
    if (!reachedEdge && edge <= width) return;
    int fitted = width;
    if (shown > 0) fitted = std::max(fitted, slotStart(shown - 1) + 1);
    active.slotStart[shown] = int16_t(fitted);
}

int headerLines() {
    return settings.twoLineHeader ? 2 : 1;
}

int composeHeaderLine(char* buffer, int line) {
    const int width = std::clamp(rightEdge(), 0, maxHeaderWidth);
    std::memset(buffer, ' ', size_t(width));
    buffer[width] = '\0';
    const int shown = shownCount();
    if (headerLines() == 1) {
        for (int s = 0; s < shown; ++s) {
            // One column stays blank between headings, but a narrow slot still shows one
            // character: ABC, 2 wide by default, shows as "A".
            int n = std::max(1, slotWidth(s) - 1);
            writeCell(buffer, width, slotStart(s), active.slotHeading[s], n);
        }
        return width;
    }
    for (int s = line & 1; s < shown; s += 2) {
        int n = std::max(1, twoLineLimit(s, width) - slotStart(s) - 1);
        writeCell(buffer, width, slotStart(s), active.slotHeading[s], n);
    }
    return width;
}

void drawHeader() {
    char line[maxHeaderWidth + 1];
    const int lines = headerLines();
    const uint8_t colour = settings.colours.mainMenu;
    for (int i = 0; i < lines; ++i) {
        const int width = composeHeaderLine(line, i);
        // With two lines and the list starting on row 4, the headings take rows 2 and 3.
        const int row = viewState.firstListRow - lines + i;
        screen::putField(line, width, row, 0, colour);
    }
}

}  // namespace view
