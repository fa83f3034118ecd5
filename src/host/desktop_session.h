#pragma once
// siphost on a desktop: the docked panel, the tray icon, the control socket, delivery into
// the focused X11 window (or into the text pad with `withPad`).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/delivery_sink.h"
#include "host/panel_host.h"
#include "platform/system/host_services.h"

class LoadedAutoShow;
class EarlySink;
class ControlServer;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class StatusNotifierItem;
class TrayWatch;
class WaylandHost;

struct DesktopOptions {
  bool withPad = false;
  bool reportFirstPaint = false;  // "first-paint <unix time in ns>" on standard error
  bool optionsOnly = false;       // show the options dialog, then end
  int autoShow = -1;  // panel shown for focused text fields: 1 on, 0 off, -1 the AutoShow setting
  int scale = -1;     // hundredths from --scale; -1: the Scale setting
  bool wayland = false;  // the panel and typing through the Wayland compositor
};

// The sink that the options ask for: the text pad, else XTest into the focused X11 window.
// nullptr with *error when it cannot be opened.
std::unique_ptr<DeliverySink> OpenDeliverySink(const DesktopOptions& options, std::string* error);

// SIGTERM, SIGINT and SIGHUP turned into a readable pipe while it lives, so that ending on
// a signal runs the same clean-up as Quit (no key held down through XTest stays pressed on
// the display, and the socket file goes).
class QuitSignalPipe {
 public:
  QuitSignalPipe();
  ~QuitSignalPipe();
  QuitSignalPipe(const QuitSignalPipe&) = delete;
  QuitSignalPipe& operator=(const QuitSignalPipe&) = delete;
  // The end to watch; -1 when no pipe could be made.
  int ReadEnd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

class DesktopSession final : public platform::HostServices {
 public:
  enum class StartResult {
    kStarted,
    kHandedOver,  // another siphost runs and took the request: nothing more to do
    kFailed,
  };

  // `early`, when given, holds the sink opened while Qt started.
  explicit DesktopSession(const DesktopOptions& options, EarlySink* early = nullptr);
  ~DesktopSession() override;
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Takes the control socket (or hands the request to a running host), opens the delivery
  // sink and selects the current input method into the panel. *error for kFailed.
  StartResult Start(std::string* error);
  // Shows the panel (or, with optionsOnly, just the options) and runs the event loop until
  // Quit, a quit request or a signal; the loop's exit status (1: the display was lost).
  int Run();
  // Releases the input method, the panel, the sink and the socket; idempotent.
  void Stop();

  // The control requests of the socket ("show", "locate 0x41", ...); the reply line.
  std::string HandleRequest(const std::string& request);

  // HostServices.
  std::optional<bool> ShowPanel(bool show) override;
  std::optional<bool> SelectInputMethod(const GUID& clsid) override;
  bool Reboot() override;
  void KeySound() override;
  void WindowPainted(HWND hwnd) override;
  std::optional<platform::ScreenSize> Screen() override;

 private:
  void DockPanel();
  void ListenForRequests();
  void StartTray();
  void StartStatusNotifier();
  void OpenOptions();
  void StartDeferredWork();
  void FirstFrameShown();
  void ReportFirstPaint();
  std::string LocateKeyOnScreen(const std::string& idText);
  void MakePanelChanges();

  DesktopOptions options_;
  EarlySink* early_;
  int listenFd_ = -1;
  std::unique_ptr<WaylandHost> wayland_;
  std::unique_ptr<DeliverySink> sink_;
  std::unique_ptr<PanelHost> host_;
  std::unique_ptr<platform::HostServicesScope> installed_;
  std::unique_ptr<ControlServer> control_;
  std::unique_ptr<QMenu> trayMenu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<TrayWatch> trayWatch_;            // until a system tray appears
  std::unique_ptr<StatusNotifierItem> statusItem_;  // the tray icon on Wayland
  std::unique_ptr<LoadedAutoShow> autoShow_;
  std::function<void()> afterFirstPaint_;
  std::unique_ptr<QTimer> storeCloseTimer_;  // lets go of the settings store when idle
  bool firstPaintSeen_ = false;
  // "show", "hide" and "toggle" requests answered but not carried out yet, in order.
  std::vector<std::string> panelChanges_;
};

int RunDesktop(const DesktopOptions& options, EarlySink* early = nullptr);
