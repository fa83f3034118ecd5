// siphost on a desktop: panel, tray icon, control socket and the delivery sink.
#include "host/desktop_session.h"

#include <fcntl.h>
#include <unistd.h>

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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>

#include "contract/module_exports.h"
#include "host/panel_host.h"
#include "host/text_pad.h"
#include "host/x11_dock.h"
#include "host/xtest_sink.h"
#include "platform/control/sip.h"
#include "platform/control/sip_socket.h"
#include "platform/system/reboot.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_qt.h"

namespace {

PanelHost* activeHost = nullptr;
DeliverySink* activeSink = nullptr;
bool firstPaintReported = false;

bool GiveSecureAttention() {
  return activeSink != nullptr && activeSink->SecureAttention();
}

std::function<void()> afterFirstPaint;
volatile int quitSignalFd = -1;

void OnQuitSignal(int) {
  if (quitSignalFd >= 0) {
    char byte = 1;
    ssize_t ignored = write(quitSignalFd, &byte, 1);
    (void)ignored;
  }
}

bool reportFirstPaint = false;
constexpr int kLatestTrayStartMs = 1000;

void StartDeferredWork() {
  if (!afterFirstPaint)
    return;
  auto work = std::move(afterFirstPaint);
  afterFirstPaint = nullptr;
  work();
}

void ReportFirstPaint(HWND hwnd) {
  if (firstPaintReported || activeHost == nullptr || hwnd != activeHost->KeyboardWindow()) {
    return;
  }
  firstPaintReported = true;
  QTimer::singleShot(0, [] { StartDeferredWork(); });
  if (!reportFirstPaint)
    return;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "first-paint %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stderr);
}

std::u16string CurrentClassId() {
  std::u16string id = platform::CurrentInputMethodText();
  return id.empty() ? std::u16string(kTavornClassIdText) : id;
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

// "ok X Y": the screen point, in screen pixels at the panel's scale, at the centre of the
// key (hex id like 0x41) in the current layout, for automation that clicks keys.
std::string LocateKeyOnScreen(PanelHost& host, const std::string& idText) {
  char* end = nullptr;
  long id = std::strtol(idText.c_str(), &end, 0);
  RECT key;
  HWND keyboard = host.KeyboardWindow();
  if (end == idText.c_str() || *end != 0 || id < 0 || id > 0xFFFF ||
      !platform::LocateKey(int(id), &key) || !IsWindow(keyboard)) {
    return "error no such key in the current layout";
  }
  POINT centre = platform::ClientToScreenPixels(
      keyboard, POINT{(key.left + key.right) / 2, (key.top + key.bottom) / 2});
  return "ok " + std::to_string(centre.x) + " " + std::to_string(centre.y);
}

std::unique_ptr<QSystemTrayIcon> CreateTray(PanelHost& host, QMenu& menu) {
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    return nullptr;
  menu.addAction(QStringLiteral("Show/Hide"), [&host] { host.Toggle(); });
  menu.addAction(QStringLiteral("Options"), [&host] { host.OpenOptions(); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Quit"), [] { QCoreApplication::quit(); });
  auto tray = std::make_unique<QSystemTrayIcon>(TrayIcon());
  tray->setToolTip(QStringLiteral("Tavorn keyboard"));
  tray->setContextMenu(&menu);
  QObject::connect(tray.get(), &QSystemTrayIcon::activated,
                   [&host](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger)
                       host.Toggle();
                   });
  tray->show();
  return tray;
}

std::string HandleRequest(PanelHost& host, const std::string& request) {
  if (request == "show") {
    host.Show();
  } else if (request == "hide") {
    host.Hide();
  } else if (request == "toggle") {
    host.Toggle();
  } else if (request == "options") {
    host.OpenOptions();
  } else if (request == "quit") {
    QCoreApplication::quit();
  } else if (request.rfind("locate ", 0) == 0) {
    return LocateKeyOnScreen(host, request.substr(7));
  } else if (request.rfind("select ", 0) == 0) {
    std::string id = request.substr(7);
    std::string error;
    if (!host.SwitchTo(std::u16string(id.begin(), id.end()), &error))
      return "error " + error;
  } else {
    return "error unknown request";
  }
  return "ok";
}

}  // namespace

int RunDesktop(const DesktopOptions& options) {
  std::string error;
  int listenFd = platform::OpenSipHostSocket(&error);
  if (listenFd < 0) {
    std::string reply;
    const char* request = options.optionsOnly ? "options" : "show";
    if (platform::SendSipHostRequest(request, &reply) == platform::SipRequestResult::kDone) {
      std::cerr << "siphost: already running; asked it to " << request << '\n';
      return 0;
    }
    std::cerr << "siphost: " << error << '\n';
    return 1;
  }

  std::unique_ptr<DeliverySink> sink;
  TextPad* pad = nullptr;
  if (options.withPad) {
    auto ownPad = std::make_unique<TextPad>(false);
    pad = ownPad.get();
    sink = std::move(ownPad);
  } else {
    sink = XTestSink::Open(&error);
    if (sink == nullptr) {
      std::cerr << "siphost: " << error << " (siphost --pad types into its own text pad)\n";
      platform::CloseSipHostSocket(listenFd);
      return 1;
    }
  }

  PanelHost host(sink.get(), nullptr);
  host.SetScaleOverride(options.scale);
  activeHost = &host;
  activeSink = sink.get();
  reportFirstPaint = options.reportFirstPaint;
  platform::SetPaintObserver(ReportFirstPaint);
  if (!host.Start(CurrentClassId(), &error)) {
    std::cerr << "siphost: " << error << '\n';
    platform::CloseSipHostSocket(listenFd);
    return 1;
  }
  host.InstallAsProcessHost();
  platform::SetRebootHandler(GiveSecureAttention);

  if (options.optionsOnly) {
    host.OpenOptions();
  } else {
    QWidget* panel = platform::WindowWidget(host.Panel());
    if (panel != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")) {
      auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
      if (x11 != nullptr)
        MarkAsDock(x11->display(), panel->winId());
    }
    if (pad != nullptr)
      pad->Show();
    host.Show();

    QSocketNotifier notifier(listenFd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&host, listenFd] {
      int client;
      std::string request;
      if (platform::AcceptSipHostRequest(listenFd, &client, &request)) {
        platform::ReplySipHostRequest(client, HandleRequest(host, request));
      }
    });

    // The tray may need the session bus, which can take long to reach: it comes once the
    // keyboard is on screen.
    std::unique_ptr<QSystemTrayIcon> tray;
    QMenu menu;
    afterFirstPaint = [&] { tray = CreateTray(host, menu); };
    QTimer::singleShot(kLatestTrayStartMs, [] { StartDeferredWork(); });
    // Ending on a signal goes through the same clean-up as Quit, so no key the host holds
    // down through XTest stays pressed on the display, and the socket file goes.
    int signalPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
      quitSignalFd = signalPipe[1];
      for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, OnQuitSignal);
      signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
      QObject::connect(signalNotifier.get(), &QSocketNotifier::activated,
                       [] { QCoreApplication::quit(); });
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
      std::signal(sig, SIG_DFL);
    quitSignalFd = -1;
    signalNotifier.reset();
    for (int fd : signalPipe) {
      if (fd >= 0)
        close(fd);
    }
  }

  platform::SetRebootHandler(nullptr);
  platform::SetPaintObserver(nullptr);
  afterFirstPaint = nullptr;
  host.Stop();
  activeHost = nullptr;
  activeSink = nullptr;
  platform::CloseSipHostSocket(listenFd);
  return 0;
}
