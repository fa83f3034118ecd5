// siphost: the input panel host. See README.md for the commands.
//
// This program is only the front: it answers the command-line calls to a running host
// itself and opens the host library (host/host_main.h) when it has to be the host or to
// register a module. It is written on the C library alone, so a call such as --toggle loads
// nothing else: the C++ runtime's start (its streams and locale) and the settings store
// would cost more than the request's round trip.
#include <dlfcn.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/host_main.h"
#include "host/registration_entry.h"
#include "platform/control/sip_client.h"

namespace {

constexpr char kUsage[] =
    "usage: siphost [--pad] [--auto-show | --no-auto-show] [--report-first-paint] [--scale F]\n"
    "               [--backend x11|wayland]\n"
    "       siphost --toggle | --options | --locate KEY-ID | --quit\n"
    "       siphost --register MODULE | --unregister MODULE\n"
    "       siphost --script FILE|- [--screen WIDTHxHEIGHT[+MENUBAR]] [--scale F]\n"
    "       siphost --help | --version\n"
    "  --scale F   panel size: 1.5, 150% or auto (default: the Scale setting;\n"
    "              scripts: 1)\n";

// How long a client call waits for the host's reply.
constexpr int kReplyTimeoutMs = 2000;

// Writes the parts (at most eight, none null) one after the other, in one write where the
// stream takes it whole.
void Print(int fd, std::initializer_list<const char*> parts) {
  iovec pieces[8];
  int count = 0;
  for (const char* part : parts) {
    if (count < 8)
      pieces[count++] = iovec{const_cast<char*>(part), std::strlen(part)};
  }
  int first = 0;
  while (first < count) {
    ssize_t n = writev(fd, pieces + first, count - first);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    size_t done = size_t(n);
    for (; first < count && done >= pieces[first].iov_len; ++first)
      done -= pieces[first].iov_len;
    if (first < count) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
      pieces[first].iov_len -= done;
    }
  }
}

bool Is(const char* argument, const char* option) {
  return std::strcmp(argument, option) == 0;
}

int Usage() {
  Print(2, {kUsage});
  return 2;
}

// Sends a request to the running host; "ok DETAILS" prints the details.
int Request(const char* request) {
  char reply[platform::kSipMaxLine + 1];
  switch (platform::ExchangeSipHostRequest(request, reply, sizeof reply, kReplyTimeoutMs)) {
    case platform::SipRequestResult::kDone:
      if (std::strlen(reply) > 3)
        Print(1, {reply + 3, "\n"});
      return 0;
    case platform::SipRequestResult::kRefused:
      Print(2, {"siphost: ", reply, "\n"});
      return 1;
    case platform::SipRequestResult::kNoHost:
      Print(2, {"siphost: no siphost is running\n"});
      return 1;
  }
  return 1;
}

int Locate(const char* key) {
  static constexpr char kVerb[] = "locate ";
  size_t size = sizeof kVerb + std::strlen(key);
  char* request = static_cast<char*>(std::malloc(size));
  if (request == nullptr)
    return 1;
  std::memcpy(request, kVerb, sizeof kVerb - 1);
  std::memcpy(request + sizeof kVerb - 1, key, size - sizeof kVerb + 1);
  int status = Request(request);
  std::free(request);
  return status;
}

// The host library lies beside this program in a build folder (bin/) and in
// <prefix>/lib/tavorn beside the platform libraries of an installation (<prefix>/bin). It
// is opened by its full path: a sanitizer that wraps dlopen would otherwise search with the
// wrapper's library path instead of this program's. Where neither holds it, dlopen's
// error names the path beside this program.
bool HostLibraryPath(char* path, size_t size) {
  char program[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  if (n <= 0)
    return false;
  program[n] = 0;
  char* slash = std::strrchr(program, '/');
  if (slash == nullptr)
    return false;
  *slash = 0;
  for (const char* below : {"", "/../lib/tavorn"}) {
    char candidate[PATH_MAX];
    int length =
        std::snprintf(candidate, sizeof candidate, "%s%s/%s", program, below, kSiphostHostLibrary);
    if (length <= 0 || size_t(length) >= sizeof candidate)
      return false;
    char resolved[PATH_MAX];
    if (realpath(candidate, resolved) != nullptr)
      return size_t(std::snprintf(path, size, "%s", resolved)) < size;
  }
  return size_t(std::snprintf(path, size, "%s/%s", program, kSiphostHostLibrary)) < size;
}

// Opens the host library; Qt is loaded only here. With it come the platform libraries a
// module needs, wherever the module itself lies. Functions are bound when first called, as
// for a program linked with Qt: binding all of them at once (the C++ runtime's, X11's, ours)
// was a sixth of the loader's work here, mostly for functions a session never calls.
void* OpenHostLibrary() {
  char path[PATH_MAX];
  void* library = dlopen(HostLibraryPath(path, sizeof path) ? path : kSiphostHostLibrary,
                         RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    Print(2, {"siphost: cannot load the host: ", why != nullptr ? why : "unknown error", "\n"});
  }
  return library;
}

// The entry `name` of the host library, opening it; nullptr after telling why not.
void* HostEntry(const char* name) {
  void* library = OpenHostLibrary();
  if (library == nullptr)
    return nullptr;
  void* entry = dlsym(library, name);
  if (entry == nullptr)
    Print(2, {"siphost: ", kSiphostHostLibrary, " has no ", name, "\n"});
  return entry;
}

int Registration(const char* module, bool registering) {
  auto entry = reinterpret_cast<int (*)(const char*, int)>(HostEntry(kSiphostRegistrationEntry));
  return entry == nullptr ? 1 : entry(module, registering ? 1 : 0);
}

// Runs the host; the first start after an installation registers the module it came with
// (host/module_loader.h). The library stays loaded: Qt's clean-up at exit runs code inside it.
int RunHost(int argc, char** argv) {
  auto entry = reinterpret_cast<int (*)(int, char**)>(HostEntry(kSiphostHostEntry));
  return entry == nullptr ? 1 : entry(argc, argv);
}

// A second siphost only asks the running one; true when it did.
bool AskRunningHost(bool optionsOnly) {
  char reply[platform::kSipMaxLine + 1];
  const char* request = optionsOnly ? "options" : "show";
  if (platform::ExchangeSipHostRequest(request, reply, sizeof reply, kReplyTimeoutMs) !=
      platform::SipRequestResult::kDone) {
    return false;
  }
  Print(2, {"siphost: already running; asked it to ", request, "\n"});
  return true;
}

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform != nullptr && platform[0] != 0) || std::getenv("DISPLAY") != nullptr ||
         std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr;
}

}  // namespace

// Everything a client does, and the choice whether to be the host, happens before any
// library of the host is loaded.
int main(int argc, char** argv) {
  if (argc >= 2) {
    const char* first = argv[1];
    if (Is(first, "--register") || Is(first, "--unregister")) {
      if (argc != 3)
        return Usage();
      return Registration(argv[2], Is(first, "--register"));
    }
    if (Is(first, "--toggle"))
      return argc == 2 ? Request("toggle") : Usage();
    if (Is(first, "--quit"))
      return argc == 2 ? Request("quit") : Usage();
    if (Is(first, "--locate"))
      return argc == 3 ? Locate(argv[2]) : Usage();
    // The options dialog that a running Wayland host opens in a process of its own.
    if (Is(first, "--options-window"))
      return argc == 2 ? RunHost(argc, argv) : Usage();
    if (Is(first, "--script"))
      return RunHost(argc, argv);
    if (Is(first, "--help") || Is(first, "-h")) {
      Print(1, {kUsage});
      return argc == 2 ? 0 : Usage();
    }
    if (Is(first, "--version")) {
      if (argc != 2)
        return Usage();
      Print(1, {"siphost (Tavorn) ", TAVORN_VERSION_TEXT, "\n"});
      return 0;
    }
  }
  bool optionsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (Is(a, "--options"))
      optionsOnly = true;
    else if ((Is(a, "--scale") || Is(a, "--backend")) && i + 1 < argc)
      ++i;  // the host reads the factor and the backend
    else if (!Is(a, "--pad") && !Is(a, "--report-first-paint") && !Is(a, "--auto-show") &&
             !Is(a, "--no-auto-show"))
      return Usage();
  }
  if (!HasDisplay()) {
    Print(2, {"siphost: no display (siphost --script runs a session without one)\n"});
    return 1;
  }
  if (AskRunningHost(optionsOnly))
    return 0;
  return RunHost(argc, argv);
}
