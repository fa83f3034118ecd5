#pragma once
// What the input panel host of this process gives the platform layer, and through it the
// input method: the panel behind SipShowIM and SipSetCurrentIM, the soft reset, a word on
// every painted window, and, for a session that must be reproducible, its own clock, local
// time, message-box answers, clipboard, screen, sounds and screen pixels.
//
// A session installs one object for its lifetime (HostServicesScope); without one, and
// wherever the object leaves a service to the system (the defaults below: nullopt, false,
// nullptr), every call does what the desktop does.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/types.h"

struct GUID;
struct SYSTEMTIME;

namespace platform {

struct ScreenSize {
  int width = 0;
  int height = 0;
  int menuBarHeight = 0;  // SM_CYMENU
};

class HostServices {
 public:
  virtual ~HostServices() = default;

  // SipShowIM and SipSetCurrentIM reaching the panel of this process: whether the panel
  // took the request; nullopt when this process has no panel (the request then goes to a
  // running siphost).
  virtual std::optional<bool> ShowPanel(bool /*show*/) { return std::nullopt; }
  virtual std::optional<bool> SelectInputMethod(const GUID& /*clsid*/) { return std::nullopt; }
  // The soft reset (KernelIoControl with IOCTL_HAL_REBOOT): whether it was given.
  virtual bool Reboot() { return false; }
  // Once after each WM_PAINT of `hwnd` has reached the screen.
  virtual void WindowPainted(HWND /*hwnd*/) {}

  // GetTickCount.
  virtual std::optional<DWORD> TickCount() { return std::nullopt; }
  // GetLocalTime: true when *time was filled.
  virtual bool LocalTime(SYSTEMTIME* /*time*/) { return false; }
  // MessageBox: the button chosen, in place of the dialog.
  virtual std::optional<int> AnswerMessageBox(const WCHAR* /*text*/, const WCHAR* /*caption*/,
                                              UINT /*type*/) {
    return std::nullopt;
  }
  // A clipboard of the host's own in place of the desktop's (nullopt inside: no text at
  // all), read by GetClipboardData and written by WriteClipboardText.
  virtual std::optional<std::u16string>* OwnClipboard() { return nullptr; }
  // The screen that GetSystemMetrics reports.
  virtual std::optional<ScreenSize> Screen() { return std::nullopt; }
  // MessageBeep: true when the host took the sound.
  virtual bool Beep(UINT /*type*/) { return false; }
  // The key click of a press or release made with sound on (KeySound, KeyRepeatSound).
  // The desktop gives none of its own: without a host the keys are silent.
  virtual void KeySound() {}
  // The screen behind GetDC(nullptr): fills `pixels` (0x00RRGGBB, top row first) and says
  // whether it could; nullopt reads the real screen.
  virtual std::optional<bool> GrabScreen(int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                                         uint32_t* /*pixels*/) {
    return std::nullopt;
  }
};

// The services installed for the process, or nullptr.
HostServices* InstalledHostServices();

// Installs `services` for its own lifetime; the services it replaced come back when it ends.
class HostServicesScope {
 public:
  explicit HostServicesScope(HostServices& services);
  ~HostServicesScope();
  HostServicesScope(const HostServicesScope&) = delete;
  HostServicesScope& operator=(const HostServicesScope&) = delete;

 private:
  HostServices* replaced_;
};

}  // namespace platform
