#pragma once
// The screen behind GetDC(nullptr): a way to read its pixels. On the offscreen platform the
// screen is composed from the shown top-level windows; tests may replace the grabber with
// their own picture. The screen's size is GetSystemMetrics'.
#include <cstdint>

namespace platform {

// Fills pixels (width * height values 0x00RRGGBB, top row first) with the screen area at
// (x, y); false when the screen cannot be read.
using ScreenGrabber = bool (*)(int x, int y, int width, int height, uint32_t* pixels);

// nullptr restores the real screen.
void SetScreenGrabber(ScreenGrabber grabber);

}  // namespace platform
