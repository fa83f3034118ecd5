// The Wayland backend of the host.
#include "host/wayland/wayland_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "host/panel_host.h"
#include "host/wayland/input_method.h"
#include "host/wayland/input_method_v1.h"
#include "host/wayland/input_method_v1_sink.h"
#include "host/wayland/options_process.h"
#include "host/wayland/panel_input.h"
#include "host/wayland/panel_surface.h"
#include "host/wayland/virtual_keyboard_sink.h"
#include "host/wayland/wayland_connection.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace {

// What the panel shows where the keyboard window does not cover it.
const QColor kPanelBackground(128, 128, 128);

}  // namespace

std::unique_ptr<WaylandHost> WaylandHost::Open(std::string* error) {
  WaylandConnection* connection = WaylandConnection::Open(error);
  if (connection == nullptr)
    return nullptr;
  std::string missing = connection->MissingProtocols();
  if (!missing.empty()) {
    delete connection;
    *error = "the Wayland compositor offers no " + missing;
    return nullptr;
  }
  return std::unique_ptr<WaylandHost>(new WaylandHost(connection));
}

WaylandHost::WaylandHost(WaylandConnection* connection) : connection_(connection) {
  events_ = std::make_unique<QSocketNotifier>(connection_->Fd(), QSocketNotifier::Read);
  QObject::connect(events_.get(), &QSocketNotifier::activated, this, [this] { OnEvents(); });
  connection_->Globals().outputChanged = [this] { OutputChanged(); };
  outputSeen_ = Screen();
  surface_ = std::make_unique<PanelSurface>(
      connection_.get(), [this](QImage& target, const QRegion& area) { Paint(target, area); });
  surface_->SetPresented([this] {
    if (firstFrame_)
      std::exchange(firstFrame_, nullptr)();
  });
  input_ =
      std::make_unique<PanelInput>(connection_.get(), surface_->Surface(),
                                   [this](UINT message, int x, int y) { Stylus(message, x, y); });
  input_->SetScale([this] { return surface_->Scale(); });
  // The dialog shows the panel again as it closes; one that never closed could not.
  options_ = std::make_unique<OptionsProcess>([this] {
    if (host_ != nullptr)
      host_->Show();
  });
  if (connection_->InputPanel()) {
    contextInput_.reset(InputMethodV1::Open(connection_.get()));
    contextInput_->SetActivation([this](bool active) { TextInputActive(active); });
  } else {
    textInput_.reset(InputMethod::Open(connection_.get()));
  }
  if (textInput_ != nullptr) {
    textInput_->SetActivation([this](bool active) { TextInputActive(active); });
  }
}

WaylandHost::~WaylandHost() {
  connection_->Globals().outputChanged = nullptr;
  Follow(nullptr);
  options_.reset();
  events_.reset();
  input_.reset();
  surface_.reset();
  textInput_.reset();
  contextInput_.reset();
}

std::unique_ptr<DeliverySink> WaylandHost::OpenSink(std::string* error) {
  if (contextInput_ != nullptr)
    return std::make_unique<InputMethodV1Sink>(contextInput_.get());
  return VirtualKeyboardSink::Open(connection_.get(), textInput_.get(), error);
}

void WaylandHost::Follow(PanelHost* host) {
  if (host_ != nullptr)
    QCoreApplication::instance()->removeEventFilter(this);
  host_ = host;
  if (host_ == nullptr) {
    if (surface_ != nullptr)
      surface_->Hide();
    return;
  }
  // Every widget's events pass here first: the panel's show, hide and size, and the
  // keyboard window's paints (the keyboard window changes with the input method).
  QCoreApplication::instance()->installEventFilter(this);
  SyncPanel();
}

void WaylandHost::OpenOptions() {
  options_->Open();
}

std::optional<platform::ScreenSize> WaylandHost::Screen() const {
  const WaylandGlobals& g = connection_->Globals();
  if (g.outputWidth <= 0 || g.outputHeight <= 0)
    return std::nullopt;
  // The mode is the output's own; turned a quarter, its width is the screen's height.
  if (g.outputTurned)
    return platform::ScreenSize{g.outputHeight, g.outputWidth, 0};
  return platform::ScreenSize{g.outputWidth, g.outputHeight, 0};
}

void WaylandHost::OutputChanged() {
  // Another size or a turn: the panel fits the new screen (scale, width, its place).
  std::optional<platform::ScreenSize> screen = Screen();
  const bool resized =
      screen.has_value() != outputSeen_.has_value() ||
      (screen && (screen->width != outputSeen_->width || screen->height != outputSeen_->height));
  outputSeen_ = screen;
  if (resized && host_ != nullptr)
    host_->FitScreen();
  if (surface_ != nullptr)
    surface_->OutputChanged();
}

DockScreen WaylandHost::Dock() const {
  const WaylandGlobals& g = connection_->Globals();
  // The mode and the millimetres are the output's own; turned a quarter, both swap.
  if (g.outputTurned)
    return MeasuredScreen(g.outputHeight, g.outputWidth, g.outputHeightMm, g.outputWidthMm);
  return MeasuredScreen(g.outputWidth, g.outputHeight, g.outputWidthMm, g.outputHeightMm);
}

void WaylandHost::OnEvents() {
  if (connection_->DispatchPending())
    return;
  std::fputs("siphost: the connection to the Wayland compositor was lost\n", stderr);
  events_->setEnabled(false);
  QCoreApplication::exit(1);
}

QWidget* WaylandHost::PanelWidget() const {
  return host_ != nullptr ? platform::WindowWidget(host_->Panel()) : nullptr;
}

QWidget* WaylandHost::KeyboardWidget() const {
  return host_ != nullptr ? platform::WindowWidget(host_->KeyboardWindow()) : nullptr;
}

bool WaylandHost::eventFilter(QObject* object, QEvent* event) {
  if (host_ == nullptr || !object->isWidgetType())
    return false;
  QEvent::Type type = event->type();
  bool geometry = type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize ||
                  type == QEvent::Move;
  if (object == PanelWidget()) {
    if (geometry)
      SyncPanel();
  } else if (object == KeyboardWidget()) {
    if (type == QEvent::Paint) {
      // The window's picture is already up to date: present the repainted part.
      QRect area = KeyboardArea();
      surface_->Damage(static_cast<QPaintEvent*>(event)->region().translated(area.topLeft()));
    } else if (geometry) {
      surface_->Damage(QRegion(0, 0, surface_->Width(), surface_->Height()));
    }
  }
  return false;
}

void WaylandHost::SyncPanel() {
  QWidget* panel = PanelWidget();
  if (!host_->Visible() || panel == nullptr) {
    surface_->Hide();
    return;
  }
  // The widgets' geometry is in the output's pixels, at the panel's scale: the buffer's.
  if (!surface_->Show(panel->height()))
    surface_->Damage(QRegion(0, 0, surface_->Width(), surface_->Height()));
}

QRect WaylandHost::KeyboardArea() const {
  QWidget* panel = PanelWidget();
  QWidget* keyboard = KeyboardWidget();
  if (panel == nullptr || keyboard == nullptr || !keyboard->isVisible())
    return QRect();
  // The surface spans the output's width from its left edge; its top is the panel's top.
  QPoint at = keyboard->mapTo(panel, QPoint(0, 0)) + QPoint(panel->x(), 0);
  return QRect(at, keyboard->size());
}

void WaylandHost::Paint(QImage& target, const QRegion& area) {
  QPainter painter(&target);
  painter.setClipRegion(area);
  painter.fillRect(target.rect(), kPanelBackground);
  QRect keyboard = KeyboardArea();
  if (!keyboard.isEmpty()) {
    QImage picture = platform::WindowImage(host_->KeyboardWindow());
    if (picture.isNull())
      painter.fillRect(keyboard, Qt::white);
    else if (picture.size() == keyboard.size())
      painter.drawImage(keyboard.topLeft(), picture);
    else  // painted for a denser screen than the output
      painter.drawImage(keyboard, picture);
  }
}

void WaylandHost::TextInputActive(bool active) {
  if (host_ == nullptr || !autoShow_)
    return;
  if (active && !host_->Visible()) {
    host_->Show();
    autoShown_ = true;
  } else if (active) {
    autoShown_ = false;  // shown by hand already: it stays when the input goes
  } else if (autoShown_) {
    autoShown_ = false;
    host_->Hide();
  }
}

void WaylandHost::Stylus(UINT message, int x, int y) {
  if (host_ == nullptr)
    return;
  QRect keyboard = KeyboardArea();
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    stylusInKeyboard_ = keyboard.contains(x, y);
    if (!stylusInKeyboard_)
      return;
  } else if (!stylusInKeyboard_) {
    return;
  }
  if (message == WM_LBUTTONUP)
    stylusInKeyboard_ = false;
  platform::DeliverStylusPixels(host_->KeyboardWindow(), message, x - keyboard.left(),
                                y - keyboard.top());
  connection_->Flush();
}
