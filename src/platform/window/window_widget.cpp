// The Qt widgets that show windows on screen, stylus routing, and idle-time painting.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "platform/system/host_services.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_qt.h"

namespace platform {
namespace {

QApplication* WidgetApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Shows a window's image and turns the pointer into stylus messages.
class ShownWindow : public QWidget {
 public:
  ShownWindow(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
      : QWidget(parent, flags), hwnd_(hwnd) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

  void Forget() { hwnd_ = nullptr; }
  HWND Handle() const { return IsLiveWindow(hwnd_) ? hwnd_ : nullptr; }
  void ExpectPaint() { paintPending_ = true; }

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::WinIdChange:
        if (isWindow() && isVisible())
          StylusWindowShown(this);
        break;
      case QEvent::WindowBlocked:
      case QEvent::WindowUnblocked:
        StylusWindowBlocked(this, e->type() == QEvent::WindowBlocked);
        break;
      case QEvent::Paint:
        StylusWindowPainted();
        break;
      default:
        break;
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent* event) override {
    if (!IsLiveWindow(hwnd_))
      return;
    QPainter painter(this);
    if (hwnd_->image.isNull())
      painter.fillRect(event->rect(), Qt::white);  // never painted: what a new image shows
    else if (hwnd_->imageScale == hwnd_->scale)
      painter.drawImage(event->rect(), hwnd_->image, event->rect());
    else
      DrawDense(painter, event->rect());
    painter.end();
    HostServices* host = InstalledHostServices();
    if (paintPending_ && host != nullptr) {
      paintPending_ = false;
      host->WindowPainted(hwnd_);
    }
  }
  void mousePressEvent(QMouseEvent* event) override { Deliver(event, WM_LBUTTONDOWN); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { Deliver(event, WM_LBUTTONDBLCLK); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if ((event->buttons() & Qt::LeftButton) != 0)
      Deliver(event, WM_MOUSEMOVE);
  }
  void mouseReleaseEvent(QMouseEvent* event) override { Deliver(event, WM_LBUTTONUP); }

 private:
  void Deliver(QMouseEvent* event, UINT message) {
    if (event->button() != Qt::LeftButton && message != WM_MOUSEMOVE)
      return;
    if (!IsLiveWindow(hwnd_))
      return;
    QPoint p = event->position().toPoint();
    DeliverStylus(hwnd_, message, PixelsToUnits(hwnd_, p.x()), PixelsToUnits(hwnd_, p.y()));
    event->accept();
  }

  // An image painted at more pixels than the widget has (a screen of pixel ratio above 1):
  // each of the widget's pixels shows its block of the image, one image pixel per device
  // pixel, so nothing is stretched.
  void DrawDense(QPainter& painter, const QRect& area) {
    const double k = double(hwnd_->imageScale) / hwnd_->scale;
    painter.drawImage(QRectF(area), hwnd_->image,
                      QRectF(area.x() * k, area.y() * k, area.width() * k, area.height() * k));
  }

  HWND hwnd_;
  bool paintPending_ = false;
};

ShownWindow* WidgetOf(HWND hwnd) {
  return IsLiveWindow(hwnd) ? static_cast<ShownWindow*>(hwnd->widget.data()) : nullptr;
}

Qt::WindowFlags TopLevelFlags(HWND hwnd) {
  Qt::WindowFlags flags = Qt::Window;
  if ((hwnd->style & WS_POPUP) != 0)
    flags |= Qt::FramelessWindowHint;
  if ((hwnd->exStyle & WS_EX_TOPMOST) != 0)
    flags |= Qt::WindowStaysOnTopHint;
  if ((hwnd->exStyle & WS_EX_NOACTIVATE) != 0)
    flags |= Qt::WindowDoesNotAcceptFocus;
  return flags;
}

struct StylusHold {
  bool down = false;
  QElapsedTimer since;  // the last press or lift
};
StylusHold stylusHold;

// Sends the pending paints once the event loop is idle, as an idle message loop would, and
// once the tap's key is on its way (PaintWaitMs).
class PaintScheduler : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User)
      return QObject::event(e);
    Run();
    return true;
  }
  void Run() {
    // Asked again when the wait is over: a press meanwhile holds the paints once more.
    int waitMs = PaintWaitMs(stylusHold.down,
                             stylusHold.since.isValid() ? stylusHold.since.nsecsElapsed() : -1);
    if (waitMs > 0) {
      QTimer::singleShot(waitMs, Qt::PreciseTimer, this, [this] { Run(); });
      return;
    }
    scheduled_ = false;
    DispatchPendingPaints();
  }
  void Schedule() {
    if (scheduled_)
      return;
    scheduled_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
  }

 private:
  bool scheduled_ = false;
};

PaintScheduler* Scheduler() {
  static PaintScheduler* scheduler = nullptr;
  if (scheduler == nullptr && QCoreApplication::instance() != nullptr) {
    scheduler = new PaintScheduler;
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                     [] { scheduler = nullptr; });
  }
  return scheduler;
}

}  // namespace

void CreateWindowWidget(HWND hwnd) {
  if (WidgetApplication() == nullptr)
    return;
  ShownWindow* widget;
  if (hwnd->parent != nullptr) {
    QWidget* parentWidget = hwnd->parent->widget.data();
    if (parentWidget == nullptr)
      return;
    widget = new ShownWindow(hwnd, parentWidget, Qt::Widget);
  } else {
    widget = new ShownWindow(hwnd, nullptr, TopLevelFlags(hwnd));
  }
  hwnd->widget = widget;
  SyncWidgetGeometry(hwnd);
  InstallStylusEventFilter();
}

HWND ShownWindowHandle(QWidget* widget) {
  auto* shown = dynamic_cast<ShownWindow*>(widget);
  return shown != nullptr ? shown->Handle() : nullptr;
}

void DestroyWindowWidget(HWND hwnd) {
  ShownWindow* widget = WidgetOf(hwnd);
  if (widget == nullptr)
    return;
  widget->Forget();
  widget->hide();
  // The widget may be inside one of its own event handlers right now.
  widget->deleteLater();
  hwnd->widget = nullptr;
}

void SyncWidgetGeometry(HWND hwnd) {
  ShownWindow* widget = WidgetOf(hwnd);
  if (widget == nullptr)
    return;
  const RECT& r = hwnd->rect;
  widget->setGeometry(r.left, r.top, UnitsToPixels(hwnd, r.right - r.left),
                      UnitsToPixels(hwnd, r.bottom - r.top));
}

double PixelRatioOf(HWND hwnd) {
  ShownWindow* widget = WidgetOf(hwnd);
  return widget != nullptr ? std::max(1.0, widget->devicePixelRatioF()) : 1.0;
}

void SyncWidgetVisibility(HWND hwnd) {
  ShownWindow* widget = WidgetOf(hwnd);
  if (widget == nullptr)
    return;
  widget->setVisible(hwnd->visible);
}

void ShowPaintedArea(HWND hwnd, const RECT& area) {
  ShownWindow* widget = WidgetOf(hwnd);
  if (widget == nullptr || IsRectEmpty(area))
    return;
  widget->ExpectPaint();
  const RECT pixels = PixelArea(hwnd, area);
  widget->update(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

// While the stylus is down, paints wait up to this long for the lift, so that the keys a
// tap sends never queue behind the pressed key's repaint (the lift usually follows within
// a millisecond; one frame later the key is drawn pressed in any case).
constexpr int64_t kPaintHoldAfterPressNs = 16'000'000;
// After the lift, paints wait this long more. The lift has just written its key to the X
// server, and the kernel, expecting the writer to sleep, runs the server on this processor
// next: painting at once would keep the server, and the key, waiting for the whole repaint,
// while a millisecond of sleep lets the key reach its client first.
constexpr int64_t kPaintDelayAfterLiftNs = 1'000'000;

int PaintWaitMs(bool stylusDown, int64_t sinceNs) {
  if (sinceNs < 0)
    return 0;
  int64_t wait = (stylusDown ? kPaintHoldAfterPressNs : kPaintDelayAfterLiftNs) - sinceNs;
  return wait > 0 ? int((wait + 999'999) / 1'000'000) : 0;
}

void SchedulePendingPaints() {
  if (PaintScheduler* scheduler = Scheduler())
    scheduler->Schedule();
}

QWidget* WindowWidget(HWND hwnd) {
  return WidgetOf(hwnd);
}

QImage WindowImage(HWND hwnd) {
  return IsLiveWindow(hwnd) ? hwnd->image : QImage();
}

void DeliverStylus(HWND hwnd, UINT message, int x, int y) {
  if (!IsLiveWindow(hwnd))
    return;
  HWND target = hwnd;
  HWND capture = GetCapture();
  if (capture != nullptr && capture != hwnd && IsLiveWindow(capture)) {
    POINT screen = ClientToScreenPixels(hwnd, POINT{x, y});
    POINT to = ClientOriginOnScreen(capture);
    x = PixelsToUnits(capture, screen.x - to.x);
    y = PixelsToUnits(capture, screen.y - to.y);
    target = capture;
  }
  if (message == WM_LBUTTONDBLCLK && (target->windowClass->style & CS_DBLCLKS) == 0) {
    message = WM_LBUTTONDOWN;
  }
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    stylusHold.down = true;
    stylusHold.since.start();
  } else if (message == WM_LBUTTONUP) {
    stylusHold.down = false;
    stylusHold.since.start();
  }
  WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  SendMessage(target, message, keys, MAKELPARAM(x, y));
}

void DeliverStylusPixels(HWND hwnd, UINT message, int x, int y) {
  if (IsLiveWindow(hwnd))
    DeliverStylus(hwnd, message, PixelsToUnits(hwnd, x), PixelsToUnits(hwnd, y));
}

}  // namespace platform
