// The entry points of libtavorn-autoshow.so.
#include "host/auto_show_module.h"

#include <memory>

#include "host/auto_show.h"

extern "C" __attribute__((visibility("default"))) AutoShow* tavorn_auto_show_start(
    std::function<void()> show, std::function<void()> hide, std::string* why) {
  // The caller takes ownership of the raw pointer; a refused start passes through as nullptr.
  return AutoShow::Start(std::move(show), std::move(hide), why).release();
}

extern "C" __attribute__((visibility("default"))) void tavorn_auto_show_stop(AutoShow* autoShow) {
  // Must run once per started object; the destructor deregisters its listener.
  delete autoShow;
}
