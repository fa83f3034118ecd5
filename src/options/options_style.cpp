/*
 * Wraps a fresh instance of the application's style and alters a few of its pixel metrics.
 */
#include "options/options_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <algorithm>

OptionsStyle::OptionsStyle(double scale)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      scale_(std::max(1.0, scale)) {}

int OptionsStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_CheckBoxLabelSpacing:
    case PM_SliderThickness:
    case PM_SliderLength:
    case PM_SliderControlThickness:
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
      // Adding 0.5 before the cast rounds to nearest: 13 at scale 1.5 gives 20.
      return static_cast<int>(base * scale_ + 0.5);
    case PM_TabBarTabHSpace:
      // The limit can only narrow tabs; until SetTabSpace is called, -1 keeps the base value.
      return tabSpace_ >= 0 ? std::min(base, tabSpace_) : base;
    default:
      return base;
  }
}
