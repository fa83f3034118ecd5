// Choosing the panel's scale.
#include "host/panel_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Turns a screen's size into the panel's scale, and texts or stored numbers into scales.
// MeasuredScreen keeps the physical size only when both sides exceed a millimetre, and
// AutomaticScale takes the zeros left otherwise as a sign to fit by width alone. ParseScale and
// ScaleFromSetting keep to the same range that AutomaticScale clamps to.
DockScreen MeasuredScreen(int widthPixels, int heightPixels, double widthMm, double heightMm) {
  DockScreen screen{widthPixels, heightPixels, 0, 0};
  if (widthPixels > 0 && heightPixels > 0 && widthMm > 1 && heightMm > 1) {
    screen.widthMm = widthMm;
    screen.heightMm = heightMm;
  }
  return screen;
}

int AutomaticScale(const DockScreen& screen, int panelWidth, int keyHeight) {
  if (screen.widthPixels <= 0 || panelWidth <= 0) {
    return 100;
  }
  // Hundredths rounded down, so the panel never grows past the screen's edges.
  const int spanning = int(int64_t(screen.widthPixels) * 100 / panelWidth);
  int scale = spanning;
  if (screen.widthMm > 0 && keyHeight > 0) {
    const double pixelsPerMm = screen.widthPixels / screen.widthMm;
    const int tallest = int(kTallestKeyMm * pixelsPerMm * 100 / keyHeight);
    const int shortest = int(std::ceil(kShortestKeyMm * pixelsPerMm * 100 / keyHeight));
    // On 1000 pixels over 100 mm, a 240-wide panel with 40-high keys has spanning 416, tallest 300
    // and shortest 150, which gives 300.
    scale = std::max(std::min(scale, tallest), std::min(shortest, spanning));
  }
  return std::clamp(scale, kSmallestScale, kLargestScale);
}

int ParseScale(const std::string& text) {
  if (text == "auto") {
    return kScaleAutomatic;
  }
  std::string number = text;
  bool percent = false;
  while (!number.empty() && (number.back() == '%' || number.back() == ' ')) {
    percent = percent || number.back() == '%';
    number.pop_back();
  }
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(number.begin(), number.end(), '.') > 1 || number == ".") {
    return -1;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  // A bare number is a factor and a percentage is already hundredths: "1.5" and "150%" both give
  // 150.
  const long hundredths = std::lround(percent ? value : value * 100);
  if (hundredths < kSmallestScale || hundredths > kLargestScale) {
    return -1;
  }
  return int(hundredths);
}

int ScaleFromSetting(long stored) {
  if (stored < kSmallestScale || stored > kLargestScale) {
    return kScaleAutomatic;
  }
  return int(stored);
}
