#pragma once
// X11 properties that make the panel a dock: kept above other windows, never focused.
// For an X11 window only (the caller checks that the application runs on X11).
void MarkAsDock(unsigned long x11Window);
