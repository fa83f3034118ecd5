/*
 * Converts dialog template units to pixels and picks the font size that makes the dialog fit a
 * screen. DialogScaleFor builds a font for each candidate scale, measures it through DialogUnits
 * and keeps the last scale that fits.
 */
#include "options/dialog_units.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <algorithm>

#include "platform/gdi/fonts.h"

namespace {

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 2.0;
constexpr double kScaleStep = 0.025;
// Room for the window frame and title bar around the dialog.
constexpr int kFrameAllowance = 8;
constexpr int kTitleAllowance = 32;

// The static is filled on the first call and kept. The keyboard's fonts are set up before the
// database is asked for Tahoma.
QString DialogFace() {
  static const QString face = [] {
    platform::EnsureKeyboardFonts();
    const QString tahoma = QStringLiteral("Tahoma");
    return QFontDatabase::hasFamily(tahoma) ? tahoma : QApplication::font().family();
  }();
  return face;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // letters / 26 is twice the average width of the 52 letters, so adding 1 and halving rounds: 338
  // pixels give 13, then 7 for an average of 6.5.
  baseX_ = std::max(1, (letters / 26 + 1) / 2);
  baseY_ = std::max(1, metrics.height());
}

// Rounds to nearest, halves away from zero: 161 units at a base of 6 are 966 / 4 = 241.5, so 242.
// The product is 64-bit to avoid overflow.
int DialogUnits::MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QFont DialogFont(double scale) {
  QFont font(DialogFace());
  font.setPointSizeF(kDialogPointSize * scale);
  font.setWeight(QFont::Normal);
  return font;
}

double DialogScaleFor(const QSize& available) {
  const int width = available.width() - kFrameAllowance;
  const int height = available.height() - kFrameAllowance - kTitleAllowance;
  double best = kMinScale;
  // Adding 0.5 keeps the cast from losing the last step when the division lands just under 60.
  const int steps = static_cast<int>((kMaxScale - kMinScale) / kScaleStep + 0.5);
  for (int step = 0; step <= steps; ++step) {
    const double scale = kMinScale + step * kScaleStep;
    const DialogUnits units(DialogFont(scale));
    if (units.X(kDialogWidthUnits) > width || units.Y(kDialogHeightUnits) > height) {
      break;
    }
    best = scale;
  }
  return best;
}
