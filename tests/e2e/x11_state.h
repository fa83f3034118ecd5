#pragma once
// The display's keyboard state as the user's own keyboard sets it, for the Xvfb tests (kept
// apart from the tests: Xlib's macros clash with GoogleTest's names).

// Locks keyboard group `group` (0 the first) on the display named by DISPLAY.
bool LockKeyboardGroup(int group);
// The locked keyboard group, or -1 without a display.
int LockedKeyboardGroup();
