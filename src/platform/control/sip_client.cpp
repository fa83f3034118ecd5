// The control socket's client side and line reading, on the C library alone.
#include "platform/control/sip_client.h"

#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr char kSocketName[] = "tavorn-siphost.socket";

// Creates the folder and any missing parents, each private to this user.
void MakeFolders(const char* path) {
  char part[PATH_MAX];
  size_t length = std::strlen(path);
  if (length >= sizeof part)
    return;
  std::memcpy(part, path, length + 1);
  // The loop runs up to and including the terminating NUL, so the last folder is made as well, and
  // it starts at 1 so that a leading slash does not give an empty name. "/run/user/5" makes
  // "/run", "/run/user" and "/run/user/5" in turn.
  for (size_t i = 1; i <= length; ++i) {
    if (part[i] != '/' && part[i] != 0)
      continue;
    char kept = part[i];
    part[i] = 0;
    // The result is ignored because parents that exist already make mkdir fail in the normal case.
    mkdir(part, 0700);
    part[i] = kept;
  }
}

// False when the text was cut: snprintf returns the length the whole text needs, so a result equal
// to `size` already means the NUL took the last character's place.
bool Copy(const char* text, char* out, size_t size) {
  int n = std::snprintf(out, size, "%s", text);
  return n >= 0 && size_t(n) < size;
}

// Deadlines use the monotonic clock so that setting the system time neither stretches nor shortens
// a wait.
long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// $XDG_RUNTIME_DIR, else /tmp/tavorn-<uid> made 0700 and checked to be ours and no
// symbolic link.
bool SipPrivateFolder(char* folder, size_t size) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute path counts; a relative one would name a different folder for each working
  // directory.
  if (runtime != nullptr && runtime[0] == '/') {
    MakeFolders(runtime);
    return Copy(runtime, folder, size);
  }
  char own[64];
  std::snprintf(own, sizeof own, "/tmp/tavorn-%u", unsigned(geteuid()));
  if (mkdir(own, 0700) != 0 && errno != EEXIST)
    return false;
  struct stat st;
  // EEXIST above proves nothing about who made the folder, so it is examined here. lstat does not
  // follow a link, which therefore fails S_ISDIR. Any group or other permission bit refuses the
  // folder: mode 0755 leaves 055 after the mask, 0700 leaves 0.
  if (lstat(own, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    return false;
  }
  return Copy(own, folder, size);
}

bool SipPrivatePath(const char* name, char* path, size_t size) {
  char folder[PATH_MAX];
  if (!SipPrivateFolder(folder, sizeof folder))
    return false;
  int n = std::snprintf(path, size, "%s/%s", folder, name);
  return n >= 0 && size_t(n) < size;
}

bool SipHostAddress(sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // sun_path is far shorter than PATH_MAX, so a long folder name fails here instead of yielding a
  // cut path.
  return SipPrivatePath(kSocketName, address->sun_path, sizeof address->sun_path);
}

int ConnectSipHost() {
  sockaddr_un address;
  if (!SipHostAddress(&address))
    return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SipPeerIsOurUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

void SendAllToSipPeer(int fd, const char* text, size_t length) {
  size_t done = 0;
  // send may take only part of the text, so `done` marks where the next call goes on.
  while (done < length) {
    ssize_t n = send(fd, text + done, length - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    done += size_t(n);
  }
}

SipRequestRead TakeArrivedLine(int fd, SipLineBuffer* buffer, size_t* lineLength) {
  while (true) {
    // Tested before recv, because asking recv for zero bytes would return 0 and look like a closed
    // peer.
    if (buffer->length == sizeof buffer->bytes)
      return SipRequestRead::kFailed;  // no line feed within the longest line
    ssize_t n = recv(fd, buffer->bytes + buffer->length, sizeof buffer->bytes - buffer->length,
                     MSG_DONTWAIT);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno == EAGAIN || errno == EWOULDBLOCK ? SipRequestRead::kPending
                                                     : SipRequestRead::kFailed;
    if (n == 0)
      return SipRequestRead::kFailed;
    const char* start = buffer->bytes + buffer->length;
    buffer->length += size_t(n);
    // Only the new bytes need searching, since an earlier line feed would have ended the call that
    // received it.
    if (const void* end = std::memchr(start, '\n', size_t(n))) {
      *lineLength = size_t(static_cast<const char*>(end) - buffer->bytes);
      return SipRequestRead::kComplete;
    }
  }
}

bool ReadSipLine(int fd, int timeoutMs, SipLineBuffer* buffer, size_t* lineLength) {
  buffer->length = 0;
  // One deadline covers the whole line, so a peer that sends a byte at a time cannot prolong the
  // wait.
  long long deadline = MonotonicMs() + timeoutMs;
  while (true) {
    SipRequestRead read = TakeArrivedLine(fd, buffer, lineLength);
    if (read != SipRequestRead::kPending)
      return read == SipRequestRead::kComplete;
    long long left = deadline - MonotonicMs();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, int(left)) <= 0)
      return false;
  }
}

SipRequestResult ExchangeSipHostRequest(const char* request, char* reply, size_t replySize,
                                        int replyTimeoutMs) {
  reply[0] = 0;
  int fd = ConnectSipHost();
  if (fd < 0)
    return SipRequestResult::kNoHost;
  // Checked before anything is sent, so another user's process never sees the request.
  if (!SipPeerIsOurUser(fd)) {
    close(fd);
    Copy("error the socket belongs to another user", reply, replySize);
    return SipRequestResult::kRefused;
  }
  // One send: the host may take a request that arrives in pieces, but need not wait.
  char line[kSipMaxLine + 2];
  size_t length = std::strlen(request);
  if (length <= kSipMaxLine) {
    std::memcpy(line, request, length);
    line[length] = '\n';
    SendAllToSipPeer(fd, line, length + 1);
  } else {
    SendAllToSipPeer(fd, request, length);
    SendAllToSipPeer(fd, "\n", 1);
  }
  SipLineBuffer buffer;
  size_t lineLength = 0;
  bool answered = ReadSipLine(fd, replyTimeoutMs, &buffer, &lineLength);
  close(fd);
  if (!answered) {
    Copy("error no answer from siphost", reply, replySize);
    return SipRequestResult::kRefused;
  }
  // lineLength is at most kSipMaxLine, so the line and its NUL fit the smallest reply buffer the
  // header permits.
  std::memcpy(reply, buffer.bytes, lineLength);
  reply[lineLength] = 0;
  // The space in "ok " keeps a reply such as "okay" from counting as success.
  bool ok = std::strcmp(reply, "ok") == 0 || std::strncmp(reply, "ok ", 3) == 0;
  return ok ? SipRequestResult::kDone : SipRequestResult::kRefused;
}

}  // namespace platform
