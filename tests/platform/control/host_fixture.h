#pragma once
// A panel host of the tests' own on the real control socket: it records each request line
// and answers every one with the same reply.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace control_test {

class FakeHost {
 public:
  // A reply that makes the host close the connection without answering.
  static constexpr const char* kNoAnswer = nullptr;

  explicit FakeHost(const char* reply);
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  std::vector<std::string> Requests();

 private:
  void Serve();

  const char* reply_;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A client connection to the control socket that speaks no protocol; -1 when none.
int ConnectRaw();

}  // namespace control_test
