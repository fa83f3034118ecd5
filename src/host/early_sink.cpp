#include "host/early_sink.h"

#include <X11/Xlib.h>

#include "platform/system/background.h"

EarlySink::EarlySink(const DesktopOptions& options) : options_(options) {
  if (options.withPad || options.wayland)
    return;
  // Xlib serves two threads only once told so before any other call (Qt tells it too).
  XInitThreads();
  opening_ = std::thread([this] {
    platform::GiveWayToForegroundWork();
    sink_ = OpenDeliverySink(options_, &error_);
  });
}

EarlySink::~EarlySink() {
  if (opening_.joinable())
    opening_.join();
}

std::unique_ptr<DeliverySink> EarlySink::Take(std::string* error) {
  if (!opening_.joinable())
    return OpenDeliverySink(options_, error);
  opening_.join();
  if (sink_ == nullptr)
    *error = error_;
  return std::move(sink_);
}
