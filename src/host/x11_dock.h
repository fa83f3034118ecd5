#pragma once
// X11 properties that make the panel a dock: kept above other windows, never focused.
// For an X11 window only (the caller checks that the application runs on X11); `display`
// is the application's own connection.
struct _XDisplay;

void MarkAsDock(_XDisplay* display, unsigned long x11Window);
