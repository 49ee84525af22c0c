// The completed-versus-allowed check of a task's times and its " Complete greater than Allow "
// dialog.
#include "view/timecheck.h"

#include "dialog/dialog.h"

namespace view {

namespace {

// The two choices share this value: 1 revises Completed, 0 revises Allow.
uint8_t choice = 0;

const char completeHelp[] = "Revise Complete so that it is equal to Allow";
const char allowHelp[] = "Revise Allow so that it is equal to Complete";

// clang-format off
//  row col  prev next up down  kind       edit val var      on edit  help          label
DialogItem timeCheckItems[] = {
    {10, 30, 2, 1, 2, 1, ITEM_MARK,    1, 1, &choice, nullptr, completeHelp, "Change Complete."},
    {11, 30, 0, 2, 0, 2, ITEM_MARK,    1, 0, &choice, nullptr, allowHelp,    "Change Allow."},
    {13, 0,  0, 0, 1, 0, ITEM_BUTTONS, 0, 0, nullptr, nullptr, nullptr,      ""},
};
// clang-format on

const char title[] = " Complete greater than Allow ";
// The box spans rows 8 to 14 and columns 20 to 59.
const DialogSpec timeCheckDialog = {8, 20, 14, timeCheckItems, nullptr, title};

}  // namespace

Command checkCompletedVsAllow(Task& task, int which) {
    if (task.allow >= task.completed) return 0;
    choice = which == TIME_ALLOW ? 0 : 1;
    if (dialog::runDialog(timeCheckDialog) == CMD_DONE) return CMD_DONE;
    if (choice == 1)
        task.completed = task.allow;
    else
        task.allow = task.completed;
    return 0;
}

void resetTimeCheck() {
    choice = 0;
}

}  // namespace view
