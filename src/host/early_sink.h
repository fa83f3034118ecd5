#pragma once
// The XTest sink opened on a thread of its own while Qt connects to the display (its own X
// connection takes a few round trips); the desktop session takes it when it starts. The text
// pad and the Wayland sinks are opened by the session itself, on the Qt thread.
#include <memory>
#include <string>
#include <thread>

#include "host/delivery_sink.h"
#include "host/desktop_session.h"

class EarlySink {
 public:
  explicit EarlySink(const DesktopOptions& options);
  ~EarlySink();
  EarlySink(const EarlySink&) = delete;
  EarlySink& operator=(const EarlySink&) = delete;
  // Waits for the thread, if one was started.
  void Wait();
  // What OpenDeliverySink gives for the options, waiting for the thread.
  std::unique_ptr<DeliverySink> Take(std::string* error);

 private:
  DesktopOptions options_;
  bool started_ = false;
  std::thread opening_;
  std::unique_ptr<DeliverySink> sink_;
  std::string error_;
};
