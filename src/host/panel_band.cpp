// The panel's reserved band follows its window's show, hide, move and resize events.
#include "host/panel_band.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cmath>

#include "host/x11_dock.h"

namespace {

// Owned by the panel as its QObject child, so it goes away with the panel; the display is only
// borrowed.
class PanelBandKeeper final : public QObject {
 public:
  PanelBandKeeper(QWidget* panel, _XDisplay* display)
      : QObject(panel), panel_(panel), display_(display) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_) {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
          Update();
          break;
        case QEvent::Hide:
          ClearReservedBand(display_, panel_->winId());
          break;
        default:
          break;
      }
    }
    // Watching only: false lets the panel still handle the event itself.
    return false;
  }

  void Update() {
    // A hidden panel reserves nothing; its Show event brings the call back here.
    if (!panel_->isVisible())
      return;
    // Root-window pixels: the widget's geometry scaled by its screen's pixel ratio.
    qreal ratio = panel_->devicePixelRatioF();
    QRect band = panel_->geometry();
    auto px = [ratio](int v) { return int(std::lround(v * ratio)); };
    // The right edge is left + width because QRect::right() is one less: 800 wide from 0 at ratio
    // 1.5 gives 1200, not 1199.
    ReserveBottomBand(display_, panel_->winId(), px(band.left()), px(band.top()),
                      px(band.left() + band.width()));
  }

 private:
  QWidget* panel_;
  _XDisplay* display_;
};

}  // namespace

void KeepPanelBandReserved(QWidget* panel, _XDisplay* display) {
  if (panel == nullptr || display == nullptr)
    return;
  auto* keeper = new PanelBandKeeper(panel, display);
  panel->installEventFilter(keeper);
  // A panel already on screen sends no Show event, so its band is set at once.
  keeper->Update();
}
