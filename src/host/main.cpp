// siphost: the input panel host. See README.md for the commands.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "contract/module_exports.h"
#include "host/host_main.h"
#include "host/install_defaults.h"
#include "host/module_loader.h"
#include "platform/control/sip.h"
#include "platform/control/sip_socket.h"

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

int Usage() {
  std::cerr << kUsage;
  return 2;
}

void* OpenHostLibrary();

int Registration(const char* module, bool registering) {
  if (OpenHostLibrary() == nullptr)
    return 1;
  std::string error;
  HRESULT hr = CallModuleRegistration(module, registering, &error);
  if (FAILED(hr)) {
    std::cerr << "siphost: " << error << '\n';
    return 1;
  }
  if (registering && !WriteInstallDefaults()) {
    std::cerr << "siphost: registered, but the keyboard and skin settings cannot be written\n";
    return 1;
  }
  return 0;
}

// Sends a request to the running host; "ok DETAILS" prints the details.
int Request(const std::string& request) {
  std::string reply;
  switch (platform::SendSipHostRequest(request, &reply)) {
    case platform::SipRequestResult::kDone:
      if (reply.size() > 3)
        std::cout << reply.substr(3) << '\n';
      return 0;
    case platform::SipRequestResult::kRefused:
      std::cerr << "siphost: " << reply << '\n';
      return 1;
    case platform::SipRequestResult::kNoHost:
      std::cerr << "siphost: no siphost is running\n";
      return 1;
  }
  return 1;
}

// The host library lies beside the platform libraries this program links (bin/ of a build,
// lib/tavorn/ of an installation). It is opened by its full path: a sanitizer that wraps
// dlopen would otherwise search with the wrapper's library path instead of this program's.
std::string HostLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&platform::SendSipHostRequest), &info) == 0 ||
      info.dli_fname == nullptr) {
    return kSiphostHostLibrary;
  }
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? kSiphostHostLibrary
                                    : path.substr(0, slash + 1) + kSiphostHostLibrary;
}

// Opens the host library; Qt is loaded only here. With it come the platform libraries a module
// needs, wherever the module itself lies.
void* OpenHostLibrary() {
  void* library = dlopen(HostLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    std::cerr << "siphost: cannot load the host: " << dlerror() << '\n';
  return library;
}

int RunHost(int argc, char** argv) {
  void* library = OpenHostLibrary();
  if (library == nullptr)
    return 1;
  auto entry = reinterpret_cast<int (*)(int, char**)>(dlsym(library, kSiphostHostEntry));
  if (entry == nullptr) {
    std::cerr << "siphost: " << kSiphostHostLibrary << " has no " << kSiphostHostEntry << '\n';
    return 1;
  }
  // The library stays loaded: Qt's clean-up at exit runs code inside it.
  return entry(argc, argv);
}

// A second siphost only asks the running one; true when it did.
bool AskRunningHost(bool optionsOnly) {
  std::string reply;
  const char* request = optionsOnly ? "options" : "show";
  if (platform::SendSipHostRequest(request, &reply) != platform::SipRequestResult::kDone)
    return false;
  std::cerr << "siphost: already running; asked it to " << request << '\n';
  return true;
}

// An installed siphost that finds no registration registers the module it came with.
void RegisterOnFirstStart() {
  const std::u16string current = platform::CurrentInputMethodText();
  std::string error;
  if (!RegisterInstalledModuleOnFirstStart(current.empty() ? kTavornClassIdText : current,
                                           &error) &&
      !error.empty()) {
    std::cerr << "siphost: registering " << InstalledModulePath() << ": " << error << '\n';
  }
}

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform != nullptr && platform[0] != 0) || std::getenv("DISPLAY") != nullptr ||
         std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr;
}

}  // namespace

// Everything a client does, and the choice whether to be the host, happens before any Qt
// library is loaded.
int main(int argc, char** argv) {
  if (argc >= 2) {
    std::string first = argv[1];
    if (first == "--register" || first == "--unregister") {
      if (argc != 3)
        return Usage();
      return Registration(argv[2], first == "--register");
    }
    if (first == "--toggle")
      return argc == 2 ? Request("toggle") : Usage();
    if (first == "--quit")
      return argc == 2 ? Request("quit") : Usage();
    if (first == "--locate")
      return argc == 3 ? Request(std::string("locate ") + argv[2]) : Usage();
    // The options dialog that a running Wayland host opens in a process of its own.
    if (first == "--options-window")
      return argc == 2 ? RunHost(argc, argv) : Usage();
    if (first == "--script") {
      RegisterOnFirstStart();
      return RunHost(argc, argv);
    }
    if (first == "--help" || first == "-h") {
      std::cout << kUsage;
      return argc == 2 ? 0 : Usage();
    }
    if (first == "--version") {
      if (argc != 2)
        return Usage();
      std::cout << "siphost (Tavorn) " << TAVORN_VERSION_TEXT << '\n';
      return 0;
    }
  }
  bool optionsOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--options")
      optionsOnly = true;
    else if ((a == "--scale" || a == "--backend") && i + 1 < argc)
      ++i;  // the host reads the factor and the backend
    else if (a != "--pad" && a != "--report-first-paint" && a != "--auto-show" &&
             a != "--no-auto-show")
      return Usage();
  }
  if (!HasDisplay()) {
    std::cerr << "siphost: no display (siphost --script runs a session without one)\n";
    return 1;
  }
  if (AskRunningHost(optionsOnly))
    return 0;
  RegisterOnFirstStart();
  return RunHost(argc, argv);
}
