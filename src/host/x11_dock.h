#pragma once
// X11 properties that make the panel a dock: kept above other windows, never focused.
// For an X11 window only (the caller checks that the application runs on X11); `display`
// is the application's own connection.
struct _XDisplay;

void MarkAsDock(_XDisplay* display, unsigned long x11Window);

// Reserves the band from `top` to the bottom of the screen between `left` and `right`
// (exclusive, root-window pixels) for the window, so maximised windows end above it
// (_NET_WM_STRUT_PARTIAL and the older _NET_WM_STRUT).
void ReserveBottomBand(_XDisplay* display, unsigned long x11Window, int left, int top, int right);
// Gives the reserved band back.
void ClearReservedBand(_XDisplay* display, unsigned long x11Window);

// Whether the root window has the property `name` (an address a session service left there).
bool RootWindowHasProperty(_XDisplay* display, const char* name);
