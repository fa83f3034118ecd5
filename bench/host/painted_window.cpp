/*
 * Reads a viewable window's pixels from the X server and counts distinct values on every second
 * pixel of every second row.
 */
#include "painted_window.h"

#include <X11/Xutil.h>

#include <set>

bool Painted(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return false;
  std::set<unsigned long> colours;
  // Both loops test the count, so the third colour ends the scan.
  for (int y = 0; y < image->height && colours.size() < 3; y += 2) {
    for (int x = 0; x < image->width && colours.size() < 3; x += 2)
      colours.insert(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return colours.size() >= 3;
}
