// The control socket on its own: a host and a client in one process, real sockets in the
// test's own runtime folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "platform/control/sip_socket.h"

namespace {

using control_test::ConnectRaw;
using control_test::FakeHost;
using platform::SipRequestResult;

// Only "ok" alone or followed by a space counts as done. "okay" shows that comparing the first two
// letters isn't enough, and an empty line is a refusal. The reply text is handed back unchanged in
// every case.
TEST(ControlSocket, TheReplyLineDecidesTheResult) {
  struct Case {
    const char* reply;
    SipRequestResult result;
  };
  for (const Case& c :
       {Case{"ok", SipRequestResult::kDone}, Case{"ok 120 300", SipRequestResult::kDone},
        Case{"error no keyboard", SipRequestResult::kRefused},
        Case{"okay", SipRequestResult::kRefused}, Case{"", SipRequestResult::kRefused}}) {
    // Each case gets a host of its own, so Requests holds just the one line sent in this round.
    FakeHost host(c.reply);
    std::string reply;
    EXPECT_EQ(platform::SendSipHostRequest("toggle", &reply), c.result) << c.reply;
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(host.Requests(), std::vector<std::string>{"toggle"});
  }
}

// The connection succeeds here, so the result is a refusal and not kNoHost, and the client fills
// in an error text of its own.
TEST(ControlSocket, AHostThatClosesWithoutAnswerIsRefused) {
  FakeHost host(FakeHost::kNoAnswer);
  std::string reply;
  EXPECT_EQ(platform::SendSipHostRequest("show", &reply), SipRequestResult::kRefused);
  EXPECT_EQ(reply, "error no answer from siphost");
}

TEST(ControlSocket, WithoutAHostNothingIsSent) {
  // Starts filled to show that the call clears the reply even when it reaches no host.
  std::string reply = "stale";
  EXPECT_EQ(platform::SendSipHostRequest("show", &reply), SipRequestResult::kNoHost);
  EXPECT_EQ(reply, "");
}

TEST(ControlSocket, OneHostPerUserAndAStaleSocketFileIsReplaced) {
  const std::string path = platform::SipHostSocketPath();
  ASSERT_FALSE(path.empty());
  // A socket file left by a host that ended: nobody answers on it.
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies one byte less than the array holds, so the zeroed last byte still ends the path.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing a bound socket leaves its file in place, which is just the leftover this test needs.
  close(stale);
  std::string reply;
  EXPECT_EQ(platform::SendSipHostRequest("show", &reply), SipRequestResult::kNoHost);

  std::string error;
  // bind fails on a path that already exists, so opening has to get rid of the leftover file
  // first.
  int first = platform::OpenSipHostSocket(&error);
  ASSERT_GE(first, 0) << error;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the owner may read or write the socket file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The first socket is still open, so this time the file belongs to a living host and must not be
  // taken over.
  EXPECT_EQ(platform::OpenSipHostSocket(&error), -1);
  EXPECT_EQ(error, "another siphost is running");

  platform::CloseSipHostSocket(first);
  // Closing through the platform call also removes the file, unlike the plain close above.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  int second = platform::OpenSipHostSocket(&error);
  EXPECT_GE(second, 0) << error;
  platform::CloseSipHostSocket(second);
}

// The host reads one line of at most 256 bytes and waits half a second for it.
TEST(ControlSocket, TheHostDropsOverlongAndSilentRequests) {
  std::string error;
  int listenFd = platform::OpenSipHostSocket(&error);
  ASSERT_GE(listenFd, 0) << error;
  struct Case {
    std::string sent;
    bool accepted;
  };
  // The limit doesn't count the line feed: 256 characters and a line feed, 257 bytes in all, are
  // accepted, while 257 characters are not.
  for (const Case& c :
       {Case{std::string(256, 'x') + "\n", true}, Case{std::string(257, 'x') + "\n", false},
        Case{"hide", false},  // no line feed, then silence
        Case{"", false}}) {
    // The system queues the connection and its bytes until the host accepts, so one thread can
    // play both sides.
    int client = ConnectRaw();
    ASSERT_GE(client, 0);
    if (!c.sent.empty()) {
      ASSERT_EQ(write(client, c.sent.data(), c.sent.size()), ssize_t(c.sent.size()));
    }
    // Waits at most two seconds for the connection, so a failed connect ends the test instead of
    // blocking it.
    pollfd waiting{listenFd, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 2000), 1);
    int clientFd = -1;
    std::string request;
    EXPECT_EQ(platform::AcceptSipHostRequest(listenFd, &clientFd, &request), c.accepted)
        << c.sent.size() << " bytes";
    if (c.accepted) {
      // The line feed is not part of the request handed back.
      EXPECT_EQ(request, std::string(256, 'x'));
      platform::ReplySipHostRequest(clientFd, "ok");
    }
    close(client);
  }
  platform::CloseSipHostSocket(listenFd);
}

// The host's own reading never waits: what has come so far stays pending until the line
// feed arrives, and a line that grows past 256 bytes or ends without one fails.
TEST(ControlSocket, ARequestInPiecesIsCollectedUntilItsLineFeed) {
  using platform::SipRequestRead;
  std::string error;
  int listenFd = platform::OpenSipHostSocket(&error);
  ASSERT_GE(listenFd, 0) << error;
  struct Case {
    // Written one at a time, with a read after each.
    std::vector<std::string> pieces;
    bool closeAfter;
    // Result of the read after the last piece; each earlier read must give kPending.
    SipRequestRead last;
    std::string request;
  };
  // The limit applies to the sum of the pieces: 200 + 56 = 256 passes, 200 + 57 = 257 fails, and
  // 200 + 100 fails without any line feed. Bytes after the line feed, such as "extra", don't reach
  // the request.
  const Case cases[] = {
      {{"tog", "gle\n"}, false, SipRequestRead::kComplete, "toggle"},
      {{"locate ", "0x41", "\nextra"}, false, SipRequestRead::kComplete, "locate 0x41"},
      {{std::string(200, 'x'), std::string(56, 'x') + "\n"},
       false,
       SipRequestRead::kComplete,
       std::string(256, 'x')},
      {{std::string(200, 'x'), std::string(57, 'x') + "\n"}, false, SipRequestRead::kFailed, ""},
      {{std::string(200, 'x'), std::string(100, 'x')}, false, SipRequestRead::kFailed, ""},
      {{"hid"}, true, SipRequestRead::kFailed, ""},
  };
  for (const Case& c : cases) {
    int client = ConnectRaw();
    ASSERT_GE(client, 0);
    pollfd waiting{listenFd, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 2000), 1);
    int fd = platform::AcceptSipHostConnection(listenFd);
    ASSERT_GE(fd, 0);
    std::string pending, request;
    // Nothing has been sent yet, so this read would hang here if it waited for data.
    EXPECT_EQ(platform::ReadSipHostRequest(fd, &pending, &request), SipRequestRead::kPending);
    SipRequestRead read = SipRequestRead::kPending;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      ASSERT_EQ(write(client, c.pieces[i].data(), c.pieces[i].size()), ssize_t(c.pieces[i].size()));
      // Ends only the sending direction, so the host sees the end of input after "hid" while the
      // client's descriptor stays open.
      if (c.closeAfter && i + 1 == c.pieces.size())
        shutdown(client, SHUT_WR);
      // The read doesn't wait, so the test must, or it could read before the piece has arrived.
      pollfd readable{fd, POLLIN, 0};
      ASSERT_EQ(poll(&readable, 1, 2000), 1);
      // `pending` carries the earlier pieces from call to call, so one connection has to keep
      // using the same string.
      read = platform::ReadSipHostRequest(fd, &pending, &request);
      if (i + 1 < c.pieces.size()) {
        EXPECT_EQ(read, SipRequestRead::kPending) << c.pieces[0] << " piece " << i;
      }
    }
    EXPECT_EQ(read, c.last) << c.pieces[0];
    if (c.last == SipRequestRead::kComplete) {
      EXPECT_EQ(request, c.request);
    }
    close(fd);
    close(client);
  }
  platform::CloseSipHostSocket(listenFd);
}

}  // namespace
