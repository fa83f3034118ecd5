#include "host/early_sink.h"

#include <X11/Xlib.h>

EarlySink::EarlySink(const DesktopOptions& options) : options_(options) {
  if (options.withPad || options.wayland)
    return;
  // Xlib serves two threads only once told so before any other call (Qt tells it too).
  XInitThreads();
  started_ = true;
  opening_ = std::thread([this] { sink_ = OpenDeliverySink(options_, &error_); });
}

EarlySink::~EarlySink() {
  Wait();
}

void EarlySink::Wait() {
  if (opening_.joinable())
    opening_.join();
}

std::unique_ptr<DeliverySink> EarlySink::Take(std::string* error) {
  if (!started_)
    return OpenDeliverySink(options_, error);
  Wait();
  if (sink_ == nullptr)
    *error = error_;
  return std::move(sink_);
}
