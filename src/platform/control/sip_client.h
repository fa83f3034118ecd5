#pragma once
// The client side of the panel host's control socket (platform/control/sip_socket.h) on the
// C library alone. siphost's command-line calls use it before anything else is loaded: the
// C++ runtime's own start (its streams and locale) costs more than the request's round trip.
#include <sys/un.h>

#include <cstddef>

namespace platform {

// The longest request or reply line, without its line feed.
constexpr size_t kSipMaxLine = 256;

enum class SipRequestResult { kDone, kRefused, kNoHost };
enum class SipRequestRead { kPending, kComplete, kFailed };

// A line as it arrives: at most kSipMaxLine bytes and the line feed.
struct SipLineBuffer {
  char bytes[kSipMaxLine + 1];
  size_t length = 0;
};

// The private folder the socket and the host lock live in, made when missing, into
// folder[size]; false when none can be had.
bool SipPrivateFolder(char* folder, size_t size);
// folder + "/" + name into path[size]; false when there is no private folder or no room.
bool SipPrivatePath(const char* name, char* path, size_t size);
// The socket's address; false when there is no private folder or the path is too long.
bool SipHostAddress(sockaddr_un* address);

// A stream socket connected to the host's socket; -1 when nothing listens there.
int ConnectSipHost();
bool SipPeerIsOurUser(int fd);
// Sends all of `text` (no SIGPIPE); stops at the first error.
void SendAllToSipPeer(int fd, const char* text, size_t length);

// Moves what has arrived on `fd` into *buffer without waiting. kComplete once a line feed
// came: bytes[0, *lineLength) is the line. kFailed when the peer closed before that or the
// line grows past kSipMaxLine bytes.
SipRequestRead TakeArrivedLine(int fd, SipLineBuffer* buffer, size_t* lineLength);
// Waits at most `timeoutMs` in all for a whole line; false on timeout, on the end of the
// data before a line feed, or for a line longer than kSipMaxLine.
bool ReadSipLine(int fd, int timeoutMs, SipLineBuffer* buffer, size_t* lineLength);

// Sends the request line `request` (no line feed) to the running host and waits at most
// `replyTimeoutMs` for its reply line, which lands in reply[replySize] (NUL-terminated;
// "" for kNoHost). kRefused: the host answered with an error, or not in time ("error no
// answer from siphost"), or is not our user's ("error the socket belongs to another user").
// `replySize` must be at least kSipMaxLine + 1.
SipRequestResult ExchangeSipHostRequest(const char* request, char* reply, size_t replySize,
                                        int replyTimeoutMs);

}  // namespace platform
