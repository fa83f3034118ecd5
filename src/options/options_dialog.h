#pragma once
// The options dialog as the module sees it: plain calls, no toolkit types.
#include "platform/system/types.h"

// Runs the options dialog modally over `owner` (a window of this process, or nullptr).
// The dialog reads the settings when it starts; closed with OK it stores every setting
// with RefreshFlag 1 and returns 1, closed otherwise it stores nothing and returns 0.
// Returns 0 at once when no Qt Widgets application runs in the process. The input panel is
// lowered while the dialog is open; UserOptionsDlg hides and shows it afterwards, so that
// the panel's Showing re-reads the settings and re-initialises the keyboard.
int RunOptionsDialog(HWND owner);
