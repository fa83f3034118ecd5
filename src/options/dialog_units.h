#pragma once
// Dialog units: the templates place controls in units of a quarter of the dialog font's
// average character width (x) and an eighth of its height (y), so the whole dialog grows
// with its font. The font is chosen per screen so that the dialog fits it.
#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
 public:
  // Base units from the font: the average width of the 52 Latin letters, rounded, and the
  // font's height.
  explicit DialogUnits(const QFont& font);

  int X(int units) const { return MulDiv(units, baseX_, 4); }
  int Y(int units) const { return MulDiv(units, baseY_, 8); }
  // A template rectangle in pixels; its corners are converted, as the dialog manager does.
  QRect Rect(int x, int y, int width, int height) const;
  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

 private:
  static int MulDiv(int value, int numerator, int denominator);
  int baseX_;
  int baseY_;
};

// The template's own font size: 8 points.
constexpr double kDialogPointSize = 8.0;
// The size of the whole dialog in units: the template (161 x 160) and the button row.
constexpr int kDialogWidthUnits = 161;
constexpr int kDialogHeightUnits = 178;

// The dialog's font at `scale` times the template's 8 points, in the face the keyboard uses
// ("Tahoma" when installed, else the application's own face).
QFont DialogFont(double scale);
// The largest scale from 0.5 to 2 at which the dialog fits into `available` (a screen's
// free area), so that it fills a handheld's screen and stays modest on a desktop.
double DialogScaleFor(const QSize& available);
