#pragma once
// The host's side of the control socket on Qt's event loop. Each connection is read
// whenever its bytes arrive, never waited for, so a slow or silent client holds up neither
// the panel nor other clients; one that has not sent its request line within
// kSipRequestDeadlineMs is dropped.
#include <functional>
#include <memory>
#include <string>

class ControlServer {
 public:
  // Serves the listening socket `listenFd` (not taken over); `answer` turns a request into
  // its reply.
  ControlServer(int listenFd, std::function<std::string(const std::string&)> answer);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
