#pragma once
// siphost on a desktop: the docked panel, the tray icon, the control socket, delivery into
// the focused X11 window (or into the text pad with `withPad`).
struct DesktopOptions {
  bool withPad = false;
  bool reportFirstPaint = false;  // "first-paint <unix time in ns>" on standard error
  bool optionsOnly = false;       // show the options dialog, then end
  int scale = -1;                 // hundredths from --scale; -1: the Scale setting
};

int RunDesktop(const DesktopOptions& options);
