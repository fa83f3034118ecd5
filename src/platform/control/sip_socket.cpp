// The panel host's per-user control socket (Unix domain, stream, one line each way).
#include "platform/control/sip_socket.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/control/sip_client.h"
#include "platform/system/module.h"
#include "platform/system/text.h"

namespace platform {
namespace {

constexpr char kLockName[] = "tavorn-siphost.lock";

// The lock file of the host in this process, open while it holds the lock.
int heldLockFd = -1;

// The lock file, open; -1 when it cannot be had.
int OpenLockFile() {
  char path[PATH_MAX];
  return SipPrivatePath(kLockName, path, sizeof path)
             ? open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)
             : -1;
}

// siphost beside this library (a build folder), else beside the running program (sipboot
// installed in <prefix>/bin), else the one on PATH.
std::string SipHostProgram() {
  const std::u16string folders[] = {
      ModuleFolder(ModuleFromAddress(reinterpret_cast<void*>(&StartSipHost))),
      ModuleFolder(nullptr)};
  for (const std::u16string& folder : folders) {
    if (folder.empty())
      continue;
    const std::string beside = Utf16ToUtf8(folder.c_str()) + "/siphost";
    if (access(beside.c_str(), X_OK) == 0)
      return beside;
  }
  return "siphost";  // found on PATH by execvp
}

}  // namespace

std::string SipHostSocketPath() {
  sockaddr_un address;
  return SipHostAddress(&address) ? address.sun_path : "";
}

SipRequestResult SendSipHostRequest(const std::string& request, std::string* reply,
                                    int replyTimeoutMs) {
  char line[kSipMaxLine + 1];
  SipRequestResult result =
      ExchangeSipHostRequest(request.c_str(), line, sizeof line, replyTimeoutMs);
  *reply = line;
  return result;
}

bool StartSipHost() {
  std::string program = SipHostProgram();
  pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    // The grandchild runs detached in its own session, so the caller never waits for it.
    setsid();
    if (fork() != 0)
      _exit(0);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execlp(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int OpenSipHostSocket(std::string* error) {
  sockaddr_un address;
  if (!SipHostAddress(&address)) {
    *error = "no private folder for the control socket";
    return -1;
  }
  int lock = OpenLockFile();
  if (lock < 0) {
    *error = std::string("cannot open the host lock: ") + std::strerror(errno);
    return -1;
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    *error = kAnotherSipHostRuns;
    return -1;
  }
  // A host of an older kind may answer without holding the lock.
  int existing = ConnectSipHost();
  if (existing >= 0) {
    close(existing);
    close(lock);
    *error = kAnotherSipHostRuns;
    return -1;
  }
  unlink(address.sun_path);  // a stale socket of a host that ended
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  mode_t oldMask = umask(0177);
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(oldMask);
  if (bound != 0 || chmod(address.sun_path, 0600) != 0 || listen(fd, 16) != 0) {
    *error = std::strerror(errno);
    close(fd);
    close(lock);
    return -1;
  }
  heldLockFd = lock;
  return fd;
}

int AcceptSipHostConnection(int listenFd) {
  while (true) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
      return -1;
    if (SipPeerIsOurUser(fd))
      return fd;
    close(fd);
  }
}

SipRequestRead ReadSipHostRequest(int clientFd, std::string* pending, std::string* request) {
  SipLineBuffer buffer;
  buffer.length = pending->size() < sizeof buffer.bytes ? pending->size() : sizeof buffer.bytes;
  std::memcpy(buffer.bytes, pending->data(), buffer.length);
  size_t lineLength = 0;
  SipRequestRead read = TakeArrivedLine(clientFd, &buffer, &lineLength);
  pending->assign(buffer.bytes, buffer.length);
  if (read == SipRequestRead::kComplete)
    request->assign(buffer.bytes, lineLength);
  return read;
}

bool AcceptSipHostRequest(int listenFd, int* clientFd, std::string* request) {
  int fd = AcceptSipHostConnection(listenFd);
  if (fd < 0)
    return false;
  SipLineBuffer buffer;
  size_t lineLength = 0;
  if (!ReadSipLine(fd, kSipRequestDeadlineMs, &buffer, &lineLength)) {
    close(fd);
    return false;
  }
  request->assign(buffer.bytes, lineLength);
  *clientFd = fd;
  return true;
}

void ReplySipHostRequest(int clientFd, const std::string& reply) {
  const std::string line = reply + "\n";
  SendAllToSipPeer(clientFd, line.data(), line.size());
  close(clientFd);
}

void CloseSipHostSocket(int listenFd) {
  if (listenFd < 0)
    return;
  close(listenFd);
  std::string path = SipHostSocketPath();
  if (!path.empty())
    unlink(path.c_str());
  // Only once the socket file is gone may the next host take over.
  if (heldLockFd >= 0) {
    close(heldLockFd);
    heldLockFd = -1;
  }
}

}  // namespace platform
