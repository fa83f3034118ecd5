// Whether a window is on screen with a picture in it, for the probes that time panels.
#pragma once

#include <X11/Xlib.h>

// True once the window is viewable and shows three colours or more (more than a plain
// background and a border).
bool Painted(Display* display, Window window);
