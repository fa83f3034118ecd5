// siphost on a desktop: panel, tray icon, control socket and the delivery sink.
#include "host/desktop_session.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "host/auto_show.h"
#include "host/auto_show_loader.h"
#include "host/control_server.h"
#include "host/early_sink.h"
#include "host/module_loader.h"
#include "host/panel_band.h"
#include "host/text_pad.h"
#include "host/theme_sound.h"
#include "host/tray_watcher.h"
#include "host/wayland/status_notifier_item.h"
#include "host/wayland/wayland_host.h"
#include "host/x11_dock.h"
#include "host/xtest_sink.h"
#include "platform/control/sip.h"
#include "platform/control/sip_socket.h"
#include "platform/registry/registry.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_qt.h"

namespace {

constexpr int kLatestTrayStartMs = 1000;
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler's only way out: the write end of the live QuitSignalPipe.
volatile int quitSignalFd = -1;

void OnQuitSignal(int) {
  if (quitSignalFd >= 0) {
    char byte = 1;
    ssize_t ignored = write(quitSignalFd, &byte, 1);
    (void)ignored;
  }
}

// How long a second start waits for the host that holds the lock to answer: it may have
// started at the same moment and still be loading.
constexpr int kSecondStartPatienceMs = 10000;

enum class Takeover { kHost, kHandedOver, kFailed };

// Takes the control socket (*listenFd set), or hands `request` to the host that runs or is
// starting (telling the user so). *error for kFailed.
Takeover BecomeHostOrAskIt(const char* request, int* listenFd, std::string* error) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kSecondStartPatienceMs);
  std::string reply;
  while ((*listenFd = platform::OpenSipHostSocket(error)) < 0) {
    if (*error != platform::kAnotherSipHostRuns)
      return Takeover::kFailed;
    if (platform::SendSipHostRequest(request, &reply) == platform::SipRequestResult::kDone) {
      std::fprintf(stderr, "siphost: already running; asked it to %s\n", request);
      return Takeover::kHandedOver;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (!reply.empty())
        *error += " (" + reply + ")";
      return Takeover::kFailed;
    }
    // No answer yet: the host is still starting, or it has just ended and the lock is
    // free again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Takeover::kHost;
}

// A keyboard drawn for the tray: a rounded body and three rows of keys.
QIcon TrayIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(60, 64, 72));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 7, 30, 19, 3, 3);
  p.setBrush(QColor(235, 235, 240));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 6; ++col)
      p.drawRect(4 + col * 4 + (row == 1 ? 1 : 0), 10 + row * 4, 3, 3);
  }
  p.drawRect(9, 22, 14, 2);
  return QIcon(pixmap);
}

// The settings are read in bursts (the start, each show, the options): once the event loop
// has waited a moment with nothing more to read, the host lets go of the store's file and
// of SQLite until the next burst; requests in quick succession (toggles in a row) find the
// store still open.
constexpr int kStoreIdleCloseMs = 100;

std::unique_ptr<QTimer> CloseStoreWhenIdle() {
  auto owned = std::make_unique<QTimer>();
  QTimer* timer = owned.get();
  timer->setSingleShot(true);
  timer->setInterval(kStoreIdleCloseMs);
  // What SQLite let go of, and after the start what the start's threads did, goes back to
  // the system: freed heap is otherwise kept for later allocations, in every thread's arena.
  QObject::connect(timer, &QTimer::timeout, [] {
    if (platform::CloseIdleRegistryStore())
      malloc_trim(0);
  });
  // Armed only while the store is open, so an idle keyboard has no timer running.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   timer, [timer] {
                     if (platform::RegistryStoreOpen())
                       timer->start();
                   });
  return owned;
}

// Panel shown for focused text fields: on with --auto-show or the AutoShow setting.
std::unique_ptr<LoadedAutoShow> StartAutoShow(int option, PanelHost& host) {
  if (!AutoShowWanted(option))
    return nullptr;
  std::string why;
  auto autoShow = LoadedAutoShow::Start([&host] { host.Show(); }, [&host] { host.Hide(); }, &why);
  if (autoShow == nullptr) {
    std::fprintf(stderr,
                 "siphost: %s; the panel does not show itself for text fields (siphost --toggle "
                 "does)\n",
                 why.c_str());
  }
  return autoShow;
}

}  // namespace

std::unique_ptr<DeliverySink> OpenDeliverySink(const DesktopOptions& options, std::string* error) {
  if (options.withPad)
    return std::make_unique<TextPad>();
  // XTest on a connection of its own: on Qt's connection the fake keys measured 0.3-1 ms
  // later at the client (scripts/measure-latency), a cost on every key against about 1 ms once
  // at start.
  std::unique_ptr<DeliverySink> sink = XTestSink::Open(error);
  if (sink == nullptr)
    *error += " (siphost --pad types into its own text pad)";
  return sink;
}

QuitSignalPipe::QuitSignalPipe() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    fds_[0] = fds_[1] = -1;
    return;
  }
  quitSignalFd = fds_[1];
  for (int sig : kQuitSignals)
    std::signal(sig, OnQuitSignal);
}

QuitSignalPipe::~QuitSignalPipe() {
  if (fds_[0] < 0)
    return;
  for (int sig : kQuitSignals)
    std::signal(sig, SIG_DFL);
  quitSignalFd = -1;
  for (int fd : fds_)
    close(fd);
}

DesktopSession::DesktopSession(const DesktopOptions& options, EarlySink* early)
    : options_(options), early_(early) {}

DesktopSession::~DesktopSession() {
  Stop();
}

DesktopSession::StartResult DesktopSession::Start(std::string* error) {
  switch (BecomeHostOrAskIt(options_.optionsOnly ? "options" : "show", &listenFd_, error)) {
    case Takeover::kHost:
      break;
    case Takeover::kHandedOver:
      return StartResult::kHandedOver;
    case Takeover::kFailed:
      return StartResult::kFailed;
  }
  if (options_.wayland && (wayland_ = WaylandHost::Open(error)) == nullptr) {
    Stop();
    return StartResult::kFailed;
  }
  if (wayland_ != nullptr)
    sink_ = wayland_->OpenSink(error);
  else
    sink_ = early_ != nullptr ? early_->Take(error) : OpenDeliverySink(options_, error);
  if (sink_ == nullptr) {
    Stop();
    return StartResult::kFailed;
  }
  host_ = std::make_unique<PanelHost>(sink_.get(), nullptr);
  host_->SetScaleOverride(options_.scale);
  if (wayland_ != nullptr)
    host_->SetScreenSource([wayland = wayland_.get()] { return wayland->Dock(); });
  installed_ = std::make_unique<platform::HostServicesScope>(*this);
  if (!host_->Start(CurrentInputMethodClassId(), error)) {
    Stop();
    return StartResult::kFailed;
  }
  if (wayland_ != nullptr) {
    // There the first frame is the one the compositor got, not the offscreen paint.
    wayland_->OnFirstFrame([this] { FirstFrameShown(); });
    wayland_->Follow(host_.get());
  }
  return StartResult::kStarted;
}

int DesktopSession::Run() {
  if (options_.optionsOnly) {
    host_->OpenOptions();
    return 0;
  }
  DockPanel();
  sink_->Show();
  host_->Show();
  const bool compositorTells = wayland_ != nullptr && wayland_->HasTextInput();
  if (compositorTells)
    wayland_->SetAutoShow(AutoShowWanted(options_.autoShow));
  ListenForRequests();
  // Drawing the keyboard needs neither the accessibility bus (which shows it for text
  // fields) nor the tray, which may need the session bus, and either can take long to
  // reach: they come once the keyboard is on screen (the tray icon once a tray starts).
  afterFirstPaint_ = [this, compositorTells] {
    storeCloseTimer_ = CloseStoreWhenIdle();
    if (!compositorTells)
      autoShow_ = StartAutoShow(options_.autoShow, *host_);
    if (wayland_ != nullptr)
      StartStatusNotifier();
    else
      trayWatch_ = WatchForSystemTray([this] { StartTray(); });
  };
  QTimer::singleShot(kLatestTrayStartMs, [this] { StartDeferredWork(); });
  QuitSignalPipe quitSignals;
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (quitSignals.ReadEnd() >= 0) {
    signalNotifier =
        std::make_unique<QSocketNotifier>(quitSignals.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated,
                     [] { QCoreApplication::quit(); });
  }
  QApplication::setQuitOnLastWindowClosed(false);
  return QApplication::exec();
}

void DesktopSession::Stop() {
  if (wayland_ != nullptr)
    wayland_->Follow(nullptr);
  afterFirstPaint_ = nullptr;
  panelChanges_.clear();
  autoShow_.reset();
  control_.reset();
  trayWatch_.reset();
  statusItem_.reset();
  tray_.reset();
  trayMenu_.reset();
  if (host_ != nullptr)
    host_->Stop();
  installed_.reset();
  host_.reset();
  sink_.reset();
  wayland_.reset();
  if (listenFd_ >= 0) {
    platform::CloseSipHostSocket(listenFd_);
    listenFd_ = -1;
  }
}

void DesktopSession::DockPanel() {
  QWidget* panel = platform::WindowWidget(host_->Panel());
  if (panel == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr)
    return;
  MarkAsDock(x11->display(), panel->winId());
  KeepPanelBandReserved(panel, x11->display());
}

void DesktopSession::ListenForRequests() {
  control_ = std::make_unique<ControlServer>(
      listenFd_, [this](const std::string& request) { return HandleRequest(request); });
}

// Showing and hiding always succeed, so the asking command hears "ok" at once and the panel
// changes right after; any later request finds the change made.
void DesktopSession::MakePanelChanges() {
  std::vector<std::string> changes;
  changes.swap(panelChanges_);
  for (const std::string& change : changes) {
    if (change == "show")
      host_->Show();
    else if (change == "hide")
      host_->Hide();
    else
      host_->Toggle();
  }
}

std::string DesktopSession::HandleRequest(const std::string& request) {
  MakePanelChanges();
  if (request == "show" || request == "hide" || request == "toggle") {
    panelChanges_.push_back(request);
    if (panelChanges_.size() == 1)
      QTimer::singleShot(0, [this] { MakePanelChanges(); });
  } else if (request == "options") {
    // The dialog runs its own loop: the asking command hears at once that it opened.
    QTimer::singleShot(0, [this] { OpenOptions(); });
  } else if (request == "quit") {
    QCoreApplication::quit();
  } else if (request.rfind("locate ", 0) == 0) {
    return LocateKeyOnScreen(request.substr(7));
  } else if (request.rfind("select ", 0) == 0) {
    std::string id = request.substr(7);
    std::string error;
    if (!host_->SwitchTo(std::u16string(id.begin(), id.end()), &error))
      return "error " + error;
  } else {
    return "error unknown request";
  }
  return "ok";
}

// "ok X Y": the screen point, in screen pixels at the panel's scale, at the centre of the
// key (hex id like 0x41) in the current layout, for automation that clicks keys.
std::string DesktopSession::LocateKeyOnScreen(const std::string& idText) {
  char* end = nullptr;
  long id = std::strtol(idText.c_str(), &end, 0);
  RECT key;
  HWND keyboard = host_->KeyboardWindow();
  if (end == idText.c_str() || *end != 0 || id < 0 || id > 0xFFFF ||
      !platform::LocateKey(int(id), &key) || !IsWindow(keyboard)) {
    return "error no such key in the current layout";
  }
  POINT centre = platform::ClientToScreenPixels(
      keyboard, POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2});
  return "ok " + std::to_string(centre.x) + " " + std::to_string(centre.y);
}

void DesktopSession::StartTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    return;
  trayMenu_ = std::make_unique<QMenu>();
  trayMenu_->addAction(QStringLiteral("Show/Hide"), [this] { host_->Toggle(); });
  trayMenu_->addAction(QStringLiteral("Options"), [this] { OpenOptions(); });
  trayMenu_->addSeparator();
  trayMenu_->addAction(QStringLiteral("Quit"), [] { QCoreApplication::quit(); });
  tray_ = std::make_unique<QSystemTrayIcon>(TrayIcon());
  tray_->setToolTip(QStringLiteral("Tavorn keyboard"));
  tray_->setContextMenu(trayMenu_.get());
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger)
                       host_->Toggle();
                   });
  tray_->show();
}

void DesktopSession::StartStatusNotifier() {
  TrayCommands commands{[this] { host_->Toggle(); }, [this] { OpenOptions(); },
                        [] { QCoreApplication::quit(); }};
  std::string error;
  statusItem_ = StatusNotifierItem::Start(TrayIcon().pixmap(32, 32).toImage(),
                                          QStringLiteral("Tavorn keyboard"), commands, &error);
  if (statusItem_ == nullptr) {
    std::fprintf(stderr,
                 "siphost: %s; siphost --toggle, siphost --options and siphost --quit do what its "
                 "menu does\n",
                 error.c_str());
  }
}

// On Wayland the dialog is a window of its own process; on X11 one of this process.
void DesktopSession::OpenOptions() {
  if (wayland_ != nullptr)
    wayland_->OpenOptions();
  else
    host_->OpenOptions();
}

void DesktopSession::StartDeferredWork() {
  if (!afterFirstPaint_)
    return;
  auto work = std::move(afterFirstPaint_);
  afterFirstPaint_ = nullptr;
  work();
}

std::optional<bool> DesktopSession::ShowPanel(bool show) {
  return host_->AnswerShowRequest(show);
}

std::optional<bool> DesktopSession::SelectInputMethod(const GUID& clsid) {
  return host_->AnswerSelectRequest(clsid);
}

std::optional<platform::ScreenSize> DesktopSession::Screen() {
  return wayland_ != nullptr ? wayland_->Screen() : std::nullopt;
}

bool DesktopSession::Reboot() {
  return sink_->SecureAttention();
}

void DesktopSession::KeySound() {
  PlayKeyClick();
}

void DesktopSession::WindowPainted(HWND hwnd) {
  if (firstPaintSeen_ || hwnd != host_->KeyboardWindow() || wayland_ != nullptr)
    return;
  FirstFrameShown();
}

void DesktopSession::FirstFrameShown() {
  if (firstPaintSeen_)
    return;
  firstPaintSeen_ = true;
  QTimer::singleShot(0, [this] { StartDeferredWork(); });
  if (options_.reportFirstPaint)
    ReportFirstPaint();
}

void DesktopSession::ReportFirstPaint() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "first-paint %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stderr);
}

int RunDesktop(const DesktopOptions& options, EarlySink* early) {
  DesktopSession session(options, early);
  std::string error;
  switch (session.Start(&error)) {
    case DesktopSession::StartResult::kHandedOver:
      return 0;
    case DesktopSession::StartResult::kFailed:
      std::fprintf(stderr, "siphost: %s\n", error.c_str());
      return 1;
    case DesktopSession::StartResult::kStarted:
      break;
  }
  const int status = session.Run();
  session.Stop();
  return status;
}
