// Control socket connections read without blocking, each with its own deadline.
#include "host/control_server.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <map>

#include "platform/control/sip_socket.h"

namespace {

// More waiting connections than this are closed at once: no client can tie up the host's
// descriptors.
constexpr size_t kMaxWaitingConnections = 32;

struct Connection {
  int fd = -1;
  std::string pending;
  std::unique_ptr<QSocketNotifier> readable;
  std::unique_ptr<QTimer> deadline;
};

}  // namespace

struct ControlServer::State {
  int listenFd = -1;
  std::function<std::string(const std::string&)> answer;
  QSocketNotifier listening;
  std::map<int, Connection> connections;

  State(int fd, std::function<std::string(const std::string&)> answerRequest)
      : listenFd(fd), answer(std::move(answerRequest)), listening(fd, QSocketNotifier::Read) {}

  void AcceptWaiting() {
    for (int fd; (fd = platform::AcceptSipHostConnection(listenFd)) >= 0;) {
      if (connections.size() >= kMaxWaitingConnections) {
        close(fd);
        continue;
      }
      Connection& connection = connections[fd];
      connection.fd = fd;
      connection.readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(connection.readable.get(), &QSocketNotifier::activated,
                       [this, fd] { Read(fd); });
      connection.deadline = std::make_unique<QTimer>();
      connection.deadline->setSingleShot(true);
      QObject::connect(connection.deadline.get(), &QTimer::timeout, [this, fd] { Drop(fd); });
      connection.deadline->start(platform::kSipRequestDeadlineMs);
      Read(fd);  // the request may be there already
    }
  }

  void Read(int fd) {
    auto found = connections.find(fd);
    if (found == connections.end())
      return;
    std::string request;
    switch (platform::ReadSipHostRequest(fd, &found->second.pending, &request)) {
      case platform::SipRequestRead::kPending:
        return;
      case platform::SipRequestRead::kFailed:
        Drop(fd);
        return;
      case platform::SipRequestRead::kComplete:
        break;
    }
    // The connection leaves the table before the answer runs: a request such as "options"
    // opens a modal dialog whose event loop may come back here.
    Forget(found);
    platform::ReplySipHostRequest(fd, answer(request));
  }

  void Drop(int fd) {
    auto found = connections.find(fd);
    if (found == connections.end())
      return;
    Forget(found);
    close(fd);
  }

  // Takes the connection out of the table; its descriptor stays open.
  void Forget(std::map<int, Connection>::iterator found) {
    Connection& connection = found->second;
    connection.readable->setEnabled(false);
    connection.deadline->stop();
    // Deleted later: this may run inside one of the connection's own signals.
    connection.readable.release()->deleteLater();
    connection.deadline.release()->deleteLater();
    connections.erase(found);
  }
};

ControlServer::ControlServer(int listenFd, std::function<std::string(const std::string&)> answer)
    : state_(std::make_unique<State>(listenFd, std::move(answer))) {
  State* state = state_.get();
  QObject::connect(&state->listening, &QSocketNotifier::activated,
                   [state] { state->AcceptWaiting(); });
}

ControlServer::~ControlServer() {
  for (auto& [fd, connection] : state_->connections)
    close(fd);
}
