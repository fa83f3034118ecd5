#pragma once
// The desktop calls the keyboard model makes (the calculator's beep, the locale's decimal
// separator), answered without Qt; the beep rings the bell of the panel's X display.
#include "xcb_panel.h"

// The panel whose display rings for MessageBeep; nullptr: none (painting into a file).
void SetBellPanel(XcbPanel* panel);
