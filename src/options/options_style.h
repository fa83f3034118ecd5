#pragma once
// The look of the dialog's controls at its scale: check boxes, the track bar's thumb and
// scroll bars grow with the dialog's font (the toolkit sizes them in pixels regardless of
// it), so that they stay easy to hit with a stylus, and the tabs share the row's width.
#include <QProxyStyle>

class OptionsStyle : public QProxyStyle {
 public:
  // `scale` multiplies the indicator, thumb and scroll bar sizes (at least 1).
  explicit OptionsStyle(double scale);

  // The room beside each tab's caption, so that all tabs fit in one row.
  void SetTabSpace(int pixels) { tabSpace_ = pixels; }

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;

 private:
  double scale_;
  int tabSpace_ = -1;
};
