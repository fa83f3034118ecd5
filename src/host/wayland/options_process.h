#pragma once
// The options dialog of a running Wayland host, as a window of its own: the host's windows
// live on Qt's offscreen platform, so the dialog runs in a second siphost process on Qt's
// wayland platform. That process talks to the running host as any program does: the dialog's
// SipShowIM calls (the panel lowered while it is open, hidden and shown once it closes, which
// makes the panel read the stored settings again) reach it through the control socket.
#include <QObject>
#include <functional>

class QProcess;

class OptionsProcess {
 public:
  // `lost` is called when a process ends before its dialog has closed (it crashed, or was
  // ended): the dialog could not show the panel again then.
  explicit OptionsProcess(std::function<void()> lost);
  ~OptionsProcess();
  OptionsProcess(const OptionsProcess&) = delete;
  OptionsProcess& operator=(const OptionsProcess&) = delete;

  // Starts `siphost --options-window`; while its dialog is open, asking again starts no
  // second one (a process whose dialog has closed may still be ending). False when the
  // process cannot be started.
  bool Open();

 private:
  std::function<void()> lost_;
  QObject processes_;         // the parent of every process still running
  QProcess* open_ = nullptr;  // the process whose dialog is open
};

// The line `siphost --options-window` prints on standard output once its dialog has closed.
inline constexpr char kOptionsClosedLine[] = "closed";

// The current input method's options dialog in this process (a QApplication must exist),
// without a panel of its own; with `tellClosed` kOptionsClosedLine follows on standard output.
// The exit status: 0 when the dialog ran, 1 with a message on standard error when the input
// method cannot be loaded.
int RunOptionsWindow(bool tellClosed);
