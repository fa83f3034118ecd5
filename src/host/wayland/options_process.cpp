// The options dialog in a process of its own, on Qt's wayland platform.
#include "host/wayland/options_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <iostream>
#include <string>

#include "contract/module_exports.h"
#include "host/module_loader.h"
#include "platform/control/sip.h"

namespace {

// The running program is siphost itself (the host library lives inside it).
constexpr char kSelf[] = "/proc/self/exe";
constexpr char kOptionsWindowArgument[] = "--options-window";

}  // namespace

OptionsProcess::OptionsProcess(std::function<void(bool)> ended) : ended_(std::move(ended)) {}

OptionsProcess::~OptionsProcess() {
  if (process_ == nullptr)
    return;
  // The dialog ends with the host, as it does where it is the host's own window.
  process_->disconnect();
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    process_->waitForFinished(1000);
  }
}

bool OptionsProcess::Running() const {
  return process_ != nullptr && process_->state() != QProcess::NotRunning;
}

bool OptionsProcess::Open() {
  if (Running())
    return true;
  process_ = std::make_unique<QProcess>();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The host itself runs offscreen; the dialog is a window on the compositor the host
  // docks on.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland;xcb"));
  process_->setProcessEnvironment(environment);
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  process_->setInputChannelMode(QProcess::ForwardedInputChannel);
  process_->setProgram(QString::fromLatin1(kSelf));
  process_->setArguments({QString::fromLatin1(kOptionsWindowArgument)});
  QObject::connect(process_.get(), &QProcess::finished,
                   [this](int status, QProcess::ExitStatus how) {
                     bool normal = how == QProcess::NormalExit && status == 0;
                     if (!normal)
                       std::cerr << "siphost: the options window ended abnormally\n";
                     ended_(normal);
                   });
  process_->start();
  if (!process_->waitForStarted()) {
    std::cerr << "siphost: cannot start the options window: "
              << process_->errorString().toStdString() << '\n';
    process_.reset();
    return false;
  }
  return true;
}

int RunOptionsWindow() {
  std::u16string classId = platform::CurrentInputMethodText();
  if (classId.empty())
    classId = kTavornClassIdText;
  LoadedInputMethod loaded;
  std::string error;
  if (!LoadInputMethod(classId, &loaded, &error)) {
    std::cerr << "siphost: " << error << '\n';
    return 1;
  }
  // No panel here: the dialog's panel requests go to the running host.
  loaded.method->UserOptionsDlg(nullptr);
  UnloadInputMethod(&loaded);
  return 0;
}
