#pragma once
// The display's keyboard state as another keyboard sets it (kept apart from the benchmarks:
// Xlib's macros clash with Qt's names).

// Turns the Caps Lock of the display named by DISPLAY on or off; false without a display.
bool SetServerCapsLock(bool on);
