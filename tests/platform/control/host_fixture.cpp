/*
 * Serves the control socket from a background thread: each accepted request is recorded under a
 * mutex, then answered with the fixed reply or closed unanswered. The socket is opened before the
 * thread starts, and the destructor joins the thread before closing it, so the loop never polls a
 * closed descriptor.
 */
#include "host_fixture.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/control/sip_socket.h"

namespace control_test {

FakeHost::FakeHost(const char* reply) : reply_(reply) {
  std::string error;
  listenFd_ = platform::OpenSipHostSocket(&error);
  EXPECT_GE(listenFd_, 0) << error;
  thread_ = std::thread([this] { Serve(); });
}

FakeHost::~FakeHost() {
  stop_ = true;
  thread_.join();
  platform::CloseSipHostSocket(listenFd_);
}

std::vector<std::string> FakeHost::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void FakeHost::Serve() {
  while (!stop_ && listenFd_ >= 0) {
    pollfd waiting{listenFd_, POLLIN, 0};
    int clientFd = -1;
    std::string request;
    // The 20 ms timeout brings an idle loop back to stop_, so the destructor's join returns
    // without a client.
    if (poll(&waiting, 1, 20) != 1 ||
        !platform::AcceptSipHostRequest(listenFd_, &clientFd, &request)) {
      continue;
    }
    {
      // Stored before the reply goes out, so a client that has its answer finds its request in
      // Requests().
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    if (reply_ == kNoAnswer)
      close(clientFd);
    else
      platform::ReplySipHostRequest(clientFd, reply_);
  }
}

int ConnectRaw() {
  const std::string path = platform::SipHostSocketPath();
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace control_test
