#pragma once
// Auto-show through libtavorn-autoshow.so, opened from the folder of the host library.
#include <functional>
#include <memory>
#include <string>

class AutoShow;

class LoadedAutoShow {
 public:
  // Opens the library and starts auto-show; nullptr with *why when there is no accessibility
  // bus (the library is then not opened), the library cannot be opened, or AutoShow::Start
  // refuses.
  static std::unique_ptr<LoadedAutoShow> Start(std::function<void()> show,
                                               std::function<void()> hide, std::string* why);
  ~LoadedAutoShow();
  LoadedAutoShow(const LoadedAutoShow&) = delete;
  LoadedAutoShow& operator=(const LoadedAutoShow&) = delete;

 private:
  using StopFunction = void (*)(AutoShow*);
  LoadedAutoShow(AutoShow* autoShow, StopFunction stop) : autoShow_(autoShow), stop_(stop) {}
  AutoShow* autoShow_;
  StopFunction stop_;
};
