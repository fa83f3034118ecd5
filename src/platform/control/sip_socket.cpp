// The panel host's per-user control socket (Unix domain, stream, one line each way).
#include "platform/control/sip_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/system/module.h"
#include "platform/system/text.h"

namespace platform {
namespace {

constexpr char kSocketName[] = "tavorn-siphost.socket";
constexpr char kLockName[] = "tavorn-siphost.lock";
constexpr size_t kMaxLine = 256;

// The lock file of the host in this process, open while it holds the lock.
int heldLockFd = -1;

// Creates the folder and any missing parents, each private to this user.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos)
      return;
  }
}

// A folder only this user can enter: $XDG_RUNTIME_DIR, else /tmp/tavorn-<uid> made 0700
// and checked to be ours and no symbolic link.
std::string PrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    MakeFolders(runtime);
    return runtime;
  }
  std::string folder = "/tmp/tavorn-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return "";
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    return "";
  }
  return folder;
}

bool FillAddress(sockaddr_un* address) {
  std::string path = SipHostSocketPath();
  if (path.empty() || path.size() >= sizeof address->sun_path)
    return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsOurUser(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

// Moves what has arrived on `fd` into *pending without waiting; kComplete with the line in
// *line once a line feed came.
SipRequestRead TakeArrived(int fd, std::string* pending, std::string* line) {
  char chunk[kMaxLine + 1];
  while (true) {
    ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno == EAGAIN || errno == EWOULDBLOCK ? SipRequestRead::kPending
                                                     : SipRequestRead::kFailed;
    if (n == 0)
      return SipRequestRead::kFailed;
    pending->append(chunk, size_t(n));
    size_t end = pending->find('\n');
    if (end != std::string::npos) {
      if (end > kMaxLine)
        return SipRequestRead::kFailed;
      *line = pending->substr(0, end);
      return SipRequestRead::kComplete;
    }
    if (pending->size() > kMaxLine)
      return SipRequestRead::kFailed;
  }
}

// Reads up to the first line feed within `timeoutMs` in all; false on timeout, end of
// data before a line feed, or a line longer than kMaxLine.
bool ReadLine(int fd, int timeoutMs, std::string* line) {
  line->clear();
  std::string pending;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    SipRequestRead read = TakeArrived(fd, &pending, line);
    if (read != SipRequestRead::kPending)
      return read == SipRequestRead::kComplete;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MillisecondsUntil(deadline)) <= 0)
      return false;
  }
}

std::string LockPath() {
  std::string folder = PrivateFolder();
  return folder.empty() ? "" : folder + "/" + kLockName;
}

// The lock file, open; -1 when it cannot be had.
int OpenLockFile() {
  std::string path = LockPath();
  return path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    done += size_t(n);
  }
}

int Connect() {
  sockaddr_un address;
  if (!FillAddress(&address))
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
  std::string folder = PrivateFolder();
  return folder.empty() ? "" : folder + "/" + kSocketName;
}

SipRequestResult SendSipHostRequest(const std::string& request, std::string* reply,
                                    int replyTimeoutMs) {
  reply->clear();
  int fd = Connect();
  if (fd < 0)
    return SipRequestResult::kNoHost;
  if (!PeerIsOurUser(fd)) {
    close(fd);
    *reply = "error the socket belongs to another user";
    return SipRequestResult::kRefused;
  }
  WriteAll(fd, request + "\n");
  bool answered = ReadLine(fd, replyTimeoutMs, reply);
  close(fd);
  if (!answered) {
    *reply = "error no answer from siphost";
    return SipRequestResult::kRefused;
  }
  bool ok = *reply == "ok" || reply->rfind("ok ", 0) == 0;
  return ok ? SipRequestResult::kDone : SipRequestResult::kRefused;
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
  if (!FillAddress(&address)) {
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
  int existing = Connect();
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
    if (PeerIsOurUser(fd))
      return fd;
    close(fd);
  }
}

SipRequestRead ReadSipHostRequest(int clientFd, std::string* pending, std::string* request) {
  return TakeArrived(clientFd, pending, request);
}

bool AcceptSipHostRequest(int listenFd, int* clientFd, std::string* request) {
  int fd = AcceptSipHostConnection(listenFd);
  if (fd < 0)
    return false;
  if (!ReadLine(fd, kSipRequestDeadlineMs, request)) {
    close(fd);
    return false;
  }
  *clientFd = fd;
  return true;
}

void ReplySipHostRequest(int clientFd, const std::string& reply) {
  WriteAll(clientFd, reply + "\n");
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
