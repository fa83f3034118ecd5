// The options dialog in a process of its own, on Qt's wayland platform.
#include "host/wayland/options_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <string>

#include "contract/module_exports.h"
#include "host/module_loader.h"
#include "platform/control/sip.h"

namespace {

// The running program is siphost itself (the host library lives inside it).
constexpr char kSelf[] = "/proc/self/exe";
constexpr char kOptionsWindowArgument[] = "--options-window";

}  // namespace

OptionsProcess::OptionsProcess(std::function<void()> lost) : lost_(std::move(lost)) {}

OptionsProcess::~OptionsProcess() {
  // The dialog ends with the host, as it does where it is the host's own window.
  for (QProcess* process : processes_.findChildren<QProcess*>()) {
    process->disconnect();
    process->terminate();
    process->waitForFinished(1000);
  }
}

bool OptionsProcess::Open() {
  if (open_ != nullptr)
    return true;
  auto* process = new QProcess(&processes_);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The host itself runs offscreen; the dialog is a window on the compositor the host
  // docks on.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland;xcb"));
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setProgram(QString::fromLatin1(kSelf));
  process->setArguments({QString::fromLatin1(kOptionsWindowArgument)});
  QObject::connect(process, &QProcess::readyReadStandardOutput, [this, process] {
    if (process->readAllStandardOutput().contains(kOptionsClosedLine) && process == open_)
      open_ = nullptr;
  });
  QObject::connect(process, &QProcess::finished, [this, process] {
    process->deleteLater();
    if (process != open_)
      return;
    open_ = nullptr;
    std::fputs("siphost: the options window ended before its dialog closed\n", stderr);
    lost_();
  });
  process->start();
  if (!process->waitForStarted()) {
    std::fprintf(stderr, "siphost: cannot start the options window: %s\n",
                 process->errorString().toStdString().c_str());
    delete process;
    return false;
  }
  open_ = process;
  return true;
}

int RunOptionsWindow(bool tellClosed) {
  std::u16string classId = platform::CurrentInputMethodText();
  if (classId.empty())
    classId = kTavornClassIdText;
  LoadedInputMethod loaded;
  std::string error;
  if (!LoadInputMethod(classId, &loaded, &error)) {
    std::fprintf(stderr, "siphost: %s\n", error.c_str());
    return 1;
  }
  // No panel here: the dialog's panel requests go to the running host.
  loaded.method->UserOptionsDlg(nullptr);
  if (tellClosed) {
    std::printf("%s\n", kOptionsClosedLine);
    std::fflush(stdout);
  }
  UnloadInputMethod(&loaded);
  return 0;
}
