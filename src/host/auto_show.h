#pragma once
// Shows the panel while a text field has the keyboard focus, through the accessibility bus
// (AT-SPI): an editable object taking the focus shows it at once; the focus leaving every
// editable object hides it after a short delay (so moving between two fields keeps it up).
#include <functional>
#include <memory>
#include <string>

class AutoShow {
 public:
  // Connects to the accessibility bus; nullptr with *why when there is none.
  static std::unique_ptr<AutoShow> Start(std::function<void()> show, std::function<void()> hide,
                                         std::string* why);
  ~AutoShow();
  AutoShow(const AutoShow&) = delete;
  AutoShow& operator=(const AutoShow&) = delete;

  struct State;

 private:
  explicit AutoShow(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Whether an accessibility bus can be reached in this session (its address in the
// environment, on the root window, or a session bus that can start it).
bool AccessibilityBusReachable();

constexpr int kAutoHideDelayMs = 400;

// `option` 1 or 0 (--auto-show, --no-auto-show), else the number AutoShow under
// HKEY_CURRENT_USER\ControlPanel\Sip (default 1: on whenever the bus is there).
bool AutoShowWanted(int option);
