// One host per user and a control socket that no client can hold up.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/control/sip_socket.h"
#include "robustness_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The file name carries the pid of the test process, not of the host, so the test can rebuild the
// name when it reports a failure.
Started StartHost(int startFd = -1, int startGate = -1) {
  StartOptions options;
  options.startFd = startFd;
  options.startGate = startGate;
  options.errorFile = Home() + "/host-" + std::to_string(getpid()) + ".err";
  return Start({BinaryPath("siphost"), "--pad"}, options);
}

// A full round trip to the host. Anything other than kDone counts as no, which lets the start test
// also use it to show that no host is left.
bool Locates() {
  std::string reply;
  return platform::SendSipHostRequest("locate 0x41", &reply) == platform::SipRequestResult::kDone;
}

// Waits (at most 20 s) until the host answers.
bool Answers() {
  auto start = Clock::now();
  while (MillisecondsSince(start) < 20000) {
    if (Locates())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Status 0 shows that the host ended by itself: a timeout would give -1 and a signal at least 129.
void Quit(pid_t host) {
  std::string reply;
  EXPECT_EQ(platform::SendSipHostRequest("quit", &reply), platform::SipRequestResult::kDone);
  EXPECT_EQ(Wait(host, 10000), 0);
}

int ConnectToHost() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = platform::SipHostSocketPath();
  // The extra byte is the terminating zero; path and zero together have to fit in sun_path.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A client that sends its request one byte a second; the time from connecting until the
// host closed the connection goes to `droppedAfterMs`.
void ByteASecondClient(std::atomic<bool>& stop, std::atomic<int>& drops, double& droppedAfterMs) {
  // Reconnects after each drop, until told to stop or until the host no longer accepts a
  // connection.
  while (!stop) {
    int fd = ConnectToHost();
    if (fd < 0)
      return;
    auto connected = Clock::now();
    const char request[] = "locate 0x41\n";
    // The request has 12 characters, so at one a second it takes about 11 seconds to reach its
    // newline.
    for (const char* c = request; *c != 0 && !stop; ++c) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the
      // whole test process.
      if (send(fd, c, 1, MSG_NOSIGNAL) != 1)
        break;
      pollfd p{fd, POLLIN, 0};
      // The poll is both the one-second pause and the watch for the host hanging up, so a drop is
      // timed when it happens and not at the next byte.
      if (poll(&p, 1, 1000) > 0) {
        char byte;
        if (recv(fd, &byte, 1, 0) <= 0) {
          droppedAfterMs = std::max(droppedAfterMs, MillisecondsSince(connected));
          ++drops;
          break;
        }
      }
    }
    close(fd);
  }
}

TEST(SingleHost, ByteASecondClientsWhileLocateAnswersWithin100Milliseconds) {
  RegisterModule();
  Started host = StartHost();
  if (!Answers()) {
    // FAIL leaves the test at once, so the host has to be killed and reaped first.
    kill(host.pid, SIGKILL);
    Wait(host.pid, 1000);
    FAIL() << "siphost did not answer: "
           << ReadBytes(Home() + "/host-" + std::to_string(getpid()) + ".err");
  }
  std::atomic<bool> stop{false};
  std::atomic<int> drops{0};
  // Each client thread writes its own slot, and the slots are read only after the joins, so they
  // need no atomics.
  double droppedAfterMs[3] = {0, 0, 0};
  std::vector<std::thread> clients;
  for (double& dropped : droppedAfterMs)
    clients.emplace_back([&] { ByteASecondClient(stop, drops, dropped); });
  double slowestMs = 0;
  // The pauses alone stretch the requests over 2.5 seconds, long enough for slow clients to be
  // connected and dropped meanwhile.
  for (int i = 0; i < 25; ++i) {
    auto start = Clock::now();
    EXPECT_TRUE(Locates());
    slowestMs = std::max(slowestMs, MillisecondsSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Runs before stop is set, so a separate process is also answered beside the slow clients.
  RunResult locate = RunToEnd({BinaryPath("siphost"), "--locate", "0x41"});
  stop = true;
  for (std::thread& client : clients)
    client.join();
  std::printf(
      "25 requests beside 3 byte-a-second clients: slowest answer %.1f ms; slow clients "
      "dropped %d times, at most %.0f ms after connecting\n",
      slowestMs, drops.load(), *std::max_element(droppedAfterMs, droppedAfterMs + 3));
  EXPECT_LT(slowestMs, 100);
  EXPECT_EQ(locate.status, 0) << locate.err;
  EXPECT_GT(drops, 0);
  // A client that was never dropped leaves 0 here; the check on drops is what demands at least
  // one.
  for (double dropped : droppedAfterMs)
    EXPECT_LT(dropped, 1000);
  Quit(host.pid);
}

TEST(SingleHost, EightSimultaneousStartsLeaveExactlyOneHost) {
  RegisterModule();
  constexpr int kStarts = 8;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    // No byte is written to this pipe. Each child blocks until the last copy of the write end
    // closes, which is the parent's, after all eight forks.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> hosts;
    for (int i = 0; i < kStarts; ++i)
      hosts.push_back(StartHost(gate[0], gate[1]).pid);

    close(gate[0]);
    close(gate[1]);  // all of them go at once
    // The losers hand "show" to the winner and end.
    std::vector<pid_t> running = hosts;  // started and not yet reaped
    // Whatever the round finds, no host of it outlives the test.
    struct KillAll {
      // A reference, so the destructor sees the erasures: the system may reuse a reaped pid, which
      // must not be killed.
      std::vector<pid_t>& pids;
      ~KillAll() {
        for (pid_t pid : pids) {
          kill(pid, SIGKILL);
          Wait(pid, 1000);
        }
      }
    } cleanup{running};
    int losers = 0;
    auto start = Clock::now();
    while (running.size() > 1 && MillisecondsSince(start) < 30000) {
      for (size_t i = 0; i < running.size(); ++i) {
        int status = -1;
        if (Ended(running[i], &status)) {
          EXPECT_EQ(status, 0) << "round " << round;
          ++losers;
          running.erase(running.begin() + long(i));
          // Erasing shifts the later indexes, so the scan starts afresh on the next pass.
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(running.size(), 1u) << "round " << round << ": hosts left running";
    // The loop stops with one pid left without asking whether that host still runs; an answer here
    // shows that one does.
    ASSERT_TRUE(Answers()) << "round " << round;
    Quit(running[0]);
    // Quit has reaped the last host, so its pid is withdrawn from the cleanup.
    running.clear();
    EXPECT_FALSE(Locates()) << "round " << round << ": a second host was still there";
    EXPECT_EQ(losers, kStarts - 1);
  }
  std::printf("%d rounds of %d simultaneous starts: exactly one host each time\n", kRounds,
              kStarts);
}

}  // namespace
