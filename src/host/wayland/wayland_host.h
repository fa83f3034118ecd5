#pragma once
// siphost's Wayland backend: the compositor connection, the panel's layer surface that
// shows the keyboard window's picture and feeds the stylus back into it, and the virtual
// keyboard sink. The module's windows live on Qt's offscreen platform; this presents them.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/delivery_sink.h"
#include "host/panel_scale.h"
#include "platform/system/host_services.h"

class InputMethod;
class InputMethodV1;
class OptionsProcess;
class PanelHost;
class PanelInput;
class PanelSurface;
class QImage;
class QRegion;
class QSocketNotifier;
class WaylandConnection;

class WaylandHost final : public QObject {
 public:
  // Connects and checks the protocols; nullptr with *error naming what is missing.
  static std::unique_ptr<WaylandHost> Open(std::string* error);
  ~WaylandHost() override;

  // The virtual keyboard; nullptr with *error.
  std::unique_ptr<DeliverySink> OpenSink(std::string* error);
  // Shows `host`'s panel on the compositor while it is shown, and stops with nullptr.
  void Follow(PanelHost* host);
  // Whether the compositor tells when a text input activates (zwp_input_method_v2, or
  // zwp_input_method_v1 for the input method it started).
  bool HasTextInput() const { return textInput_ != nullptr || contextInput_ != nullptr; }
  // The panel shows while a text input is active, and hides when it deactivates if it
  // was shown for it (on by default).
  void SetAutoShow(bool on) { autoShow_ = on; }
  // Opens the input method's options as a window on the compositor (a process of its own;
  // see options_process.h).
  void OpenOptions();
  // Called once, after the panel's first frame went to the compositor.
  void OnFirstFrame(std::function<void()> firstFrame) { firstFrame_ = std::move(firstFrame); }
  // The output, as the screen the input method sizes itself for.
  std::optional<platform::ScreenSize> Screen() const;
  // The output the panel docks on, for the automatic scale: its pixels and, where the
  // compositor knows it, its physical size.
  DockScreen Dock() const;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  explicit WaylandHost(WaylandConnection* connection);
  void OnEvents();
  void OutputChanged();
  void SyncPanel();
  void Paint(QImage& target, const QRegion& area);
  void Stylus(UINT message, int x, int y);
  // A text input of the focused client activated or deactivated.
  void TextInputActive(bool active);
  // The keyboard window's rectangle in surface coordinates.
  QRect KeyboardArea() const;
  QWidget* PanelWidget() const;
  QWidget* KeyboardWidget() const;

  std::unique_ptr<WaylandConnection> connection_;
  std::unique_ptr<QSocketNotifier> events_;
  std::unique_ptr<PanelSurface> surface_;
  std::unique_ptr<PanelInput> input_;
  std::unique_ptr<InputMethod> textInput_;
  std::unique_ptr<InputMethodV1> contextInput_;  // then the panel is the input panel
  std::unique_ptr<OptionsProcess> options_;
  bool autoShow_ = true;
  bool autoShown_ = false;  // shown for the active text input, not by hand
  PanelHost* host_ = nullptr;
  bool stylusInKeyboard_ = false;
  std::function<void()> firstFrame_;
  std::optional<platform::ScreenSize> outputSeen_;  // the screen the panel was last fitted to
};
