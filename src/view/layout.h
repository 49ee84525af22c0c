// The column layout of the task list: which field stands in which slot, where each slot begins,
// the heading of each slot, and the heading lines composed from them.
#pragma once

#include <cstdint>

// The task fields that can be list columns, and the marker that ends the shown ones.
enum FieldId : int16_t {
    FID_ABC = 0,
    FID_START = 1,
    FID_DUE = 2,
    FID_ALLOW = 3,
    FID_COMPLETED = 4,
    FID_REMAINING = 5,
    FID_PRIORITY = 6,
    FID_DESCRIPTION = 7,
    FID_ASSIGNED = 8,
    FID_CREATED = 9,
    FID_CRITPATH = 10,
    FID_DONEDATE = 11,
    FID_DONE = 12,
    FID_HASSUB = 13,
    FID_DIAGRAM = 14,
    FID_LAST = 15,
};

constexpr int fieldCount = 16;     // FieldIds 0 to 15, FID_LAST included
constexpr int slotCount = 17;      // slots 0 to 16; slot 16 always holds an empty heading
constexpr int savedSlots = 16;     // the slots a task file keeps
constexpr int headingLength = 13;  // characters of a heading, without its terminating zero
// The widest heading line: a layout read from a file may claim any right edge.
constexpr int maxHeaderWidth = 132;

struct ColumnLayout {
    char slotHeading[slotCount][headingLength + 1];
    int16_t slotStart[slotCount];   // first screen column of each slot
    int16_t fieldSlot[fieldCount];  // the slot each FieldId occupies: a permutation of 0 to 15
};

// The layout that is not in use (the diagram layout in text mode, the text layout while the
// diagram is shown). The headings are shared; they travel with their fields.
struct AsideLayout {
    int16_t slotStart[savedSlots];
    int16_t fieldSlot[fieldCount];
};

namespace view {

// The active layout and the one kept aside, for the modules that save, read and rearrange them.
ColumnLayout& columnLayout();
AsideLayout& asideLayout();

// The default text layout as active, the default diagram layout aside, the right edge at the
// screen width.
void initColumnLayout();

// Accessors of the active layout. Slots outside 0 to 16 read as the right edge, with an empty
// heading.
int fieldSlot(FieldId field);
int slotStart(int slot);
int shownCount();  // the slot of FID_LAST: slots 0 to shownCount() - 1 are shown
int rightEdge();   // slotStart(shownCount())
int slotWidth(int slot);
const char* slotHeading(int slot);
// Replaces a heading, cut to 13 characters; slot 16 stays empty.
void setSlotHeading(int slot, const char* text);
// The default heading of a field ("Description", "Crit. Path", ...).
const char* defaultHeading(FieldId field);

FieldId fieldAtSlot(int slot);
// Exchanges the fields of two slots and their headings; the start columns stay.
void swapSlots(int a, int b);
// The width a field gets when it is inserted into the shown columns.
int insertWidth(int slot);
// True when order holds every slot 0 to 15 exactly once.
bool isFieldOrder(const int16_t order[fieldCount]);
// Moves fields until fieldSlot equals wanted, the headings following their fields. A wanted
// order that is not a permutation leaves the layout as it was and gives false.
bool applyFieldOrder(const int16_t wanted[fieldCount]);
// Entering or leaving diagram mode: the active and the aside layouts change places.
void exchangeLayouts();
// The last shown column reaches the screen's right edge, whatever width the screen has now; a
// layout whose last column starts beyond it keeps that column one character wide.
void fitColumnsToScreen();

// Number of heading lines: 1, or 2 with the two-line header option.
int headerLines();
// Fills buffer with heading line 0 or 1 (of one or two), as wide as the right edge (at most
// maxHeaderWidth) and terminated; buffer holds maxHeaderWidth + 1 characters. Returns the width.
int composeHeaderLine(char* buffer, int line);
// Draws every heading line on the rows just above the first list row, in the Main menu colour.
void drawHeader();

}  // namespace view
