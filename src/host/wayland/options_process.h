#pragma once
// The options dialog of a running Wayland host, as a window of its own: the host's windows
// live on Qt's offscreen platform, so the dialog runs in a second siphost process on Qt's
// wayland platform. That process talks to the running host as any program does: the dialog's
// SipShowIM calls (the panel lowered while it is open, hidden and shown once it closes, which
// makes the panel read the stored settings again) reach it through the control socket.
#include <functional>
#include <memory>

class QProcess;

class OptionsProcess {
 public:
  // `ended` is called when a started dialog's process is gone (normally or not).
  explicit OptionsProcess(std::function<void(bool closedNormally)> ended);
  ~OptionsProcess();
  OptionsProcess(const OptionsProcess&) = delete;
  OptionsProcess& operator=(const OptionsProcess&) = delete;

  // Starts `siphost --options-window`; while one runs, asking again starts no second one.
  // False when the process cannot be started.
  bool Open();
  bool Running() const;

 private:
  std::function<void(bool)> ended_;
  std::unique_ptr<QProcess> process_;
};

// siphost --options-window: the current input method's options dialog in this process (a
// QApplication must exist), without a panel of its own. The exit status: 0 when the dialog
// ran, 1 with a message on standard error when the input method cannot be loaded.
int RunOptionsWindow();
