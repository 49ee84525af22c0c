// The "Sort" and "Sort Order" commands and the "Set Sort Priority" dialog, whose items renumber
// the priorities as they are typed.
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/task.h"
#include "dialog/dialog.h"
#include "screen/output.h"
#include "sort/sort.h"
#include "view/layout.h"
#include "view/listview.h"
#include "view/redraw.h"

namespace sort {

namespace {

const char priorityHelp[] = "Enter the sort priority.  Zero if not ordered.";

Command renumberItem(Command result, DialogItem** current);

// clang-format off
//  row col prev next up  down kind      edit len var      onEdit        help          label
DialogItem priorityItems[] = {
    { 8, 35, 13,  1,  13,  1, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_ABC
    { 9, 35,  0,  2,   0,  2, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_START
    {10, 35,  1,  3,   1,  3, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_DUE
    {11, 35,  2,  4,   2,  4, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_ALLOW
    {12, 35,  3,  5,   3,  5, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_COMPLETED
    {13, 35,  4,  6,   4,  6, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_REMAINING
    { 8, 53,  5,  7,   5,  7, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_PRIORITY
    { 9, 53,  6,  8,   6,  8, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_DESCRIPTION
    {10, 53,  7,  9,   7,  9, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_ASSIGNED
    {11, 53,  8, 10,   8, 10, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_CREATED
    {12, 53,  9, 11,   9, 11, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_CRITPATH
    {13, 53, 10, 12,  10, 12, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_DONE
    {14, 53, 11, 13,  11, 13, ITEM_INT,   2,  2, nullptr, renumberItem, priorityHelp, ""},  // FID_DONEDATE
    { 0,  0,  0,  0,   0,  0, ITEM_BUTTONS, 0, 0, nullptr, nullptr,     nullptr,      ""},
};
// clang-format on

// The key each item sets, in the order of the items.
constexpr FieldId itemKey[sortKeyCount] = {
    FID_ABC,       FID_START,    FID_DUE,         FID_ALLOW,    FID_COMPLETED,
    FID_REMAINING, FID_PRIORITY, FID_DESCRIPTION, FID_ASSIGNED, FID_CREATED,
    FID_CRITPATH,  FID_DONE,     FID_DONEDATE,
};

const DialogSpec priorityForm = {6, 13, 18, priorityItems, nullptr, "Set Sort Priority"};

void drawPriorities() {
    char text[8];
    for (int i = 0; i < sortKeyCount; ++i) {
        const DialogItem& item = priorityItems[i];
        snprintf(text, sizeof text, "%d", *static_cast<int16_t*>(item.var));
        screen::putField(text, item.maxLen, item.row, item.col, settings.colours.dialog);
    }
}

Command renumberItem(Command result, DialogItem** current) {
    int index = int(*current - priorityItems);
    if (index >= 0 && index < sortKeyCount) {
        renumberPriorities(sortPriority(), itemKey[index]);
        drawPriorities();
    }
    return result;
}

// Every item shows the heading its field has now, so renamed columns keep their names here.
void prepareItems() {
    for (int i = 0; i < sortKeyCount; ++i) {
        DialogItem& item = priorityItems[i];
        item.var = sortPriority() + itemKey[i];
        const char* heading = view::slotHeading(view::fieldSlot(itemKey[i]));
        snprintf(item.label, sizeof item.label, "%s", heading);
    }
}

}  // namespace

Command sortCommand(Command) {
    sortWholeList();
    view::requestListFrom(1);
    return CMD_DONE;
}

Command setSortOrder(Command) {
    prepareItems();
    Command result = dialog::runDialogTypingOver(priorityForm);
    if (result != CMD_DONE) sortCommand(result);
    return CMD_DONE;
}

}  // namespace sort
