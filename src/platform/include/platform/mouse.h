// The mouse driver (int 33h). Positions are in driver units: 8 per text cell in text mode,
// pixels while the graphics library is active. With no mouse every call does nothing.
#pragma once

namespace platform {

int mouseReset();  // AX=0: the number of buttons, 0 when no mouse is present; hides the pointer
void mouseShow();  // AX=1
void mouseHide();  // AX=2
void mouseGetState(int& x, int& y, int& buttons);  // AX=3; buttons bit 0 left, bit 1 right
void mouseSetPos(int x, int y);                    // AX=4
void mouseSetVerticalRange(int minY, int maxY);    // AX=8

}  // namespace platform
