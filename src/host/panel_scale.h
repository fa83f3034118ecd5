#pragma once
// How large the panel is drawn: the scale in hundredths of a screen pixel per keyboard
// pixel (150: 1.5 screen pixels), chosen from the command line, the Scale setting or the
// screen the panel docks on.
#include <string>

constexpr int kScaleAutomatic = 0;
constexpr int kSmallestScale = 50;
constexpr int kLargestScale = 800;

// A key is drawn no taller than this, nor shorter where the screen is wide enough.
constexpr double kTallestKeyMm = 12.0;
constexpr double kShortestKeyMm = 6.0;

struct DockScreen {
  int widthPixels = 0;
  int heightPixels = 0;
  double widthMm = 0;  // 0 when the screen does not report its physical size
  double heightMm = 0;
};

// A screen of `widthPixels` × `heightPixels` whose physical size is `widthMm` × `heightMm`
// as the display system reports it; a size of a millimetre or less (unknown) is none.
DockScreen MeasuredScreen(int widthPixels, int heightPixels, double widthMm, double heightMm);

// The scale at which a panel `panelWidth` keyboard pixels wide spans the screen, lowered
// so that a key `keyHeight` keyboard pixels tall is at most kTallestKeyMm, and raised
// towards kShortestKeyMm as far as the screen's width allows, where the screen reports its
// size. Within kSmallestScale..kLargestScale.
int AutomaticScale(const DockScreen& screen, int panelWidth, int keyHeight);

// "1.5", "2", "150%", "150 %" or "auto" as hundredths (kScaleAutomatic for "auto"); -1 for
// anything else or a scale outside kSmallestScale..kLargestScale.
int ParseScale(const std::string& text);

// A stored Scale value as a scale to use: kScaleAutomatic for 0 or a value out of range.
int ScaleFromSetting(long stored);
